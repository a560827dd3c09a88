// Launch at login over the login items.
#include "foundation/desktop/autostart.h"

#include "foundation/desktop/loginitems.h"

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
