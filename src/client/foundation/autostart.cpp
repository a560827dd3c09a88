// Launch at login over the login items.
#include "foundation/autostart.h"

#include "foundation/loginitems.h"

namespace Qarnet {
namespace Utils {

void Autostart::setLaunchOnStartup(bool enabled)
{
    LoginItems::setEnabled(enabled);
}

bool Autostart::launchOnStarup()
{
    return LoginItems::enabled();
}

} // namespace Utils
} // namespace Qarnet
