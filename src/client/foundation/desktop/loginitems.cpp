// Launch at login, handed to the platform's back end.
#include "foundation/desktop/loginitems.h"

#include "foundation/desktop/linux/loginitemslinux.h"

bool LoginItems::enabled()
{
    return Qarnet::Utils::LoginItemsLinux::enabled();
}

void LoginItems::setEnabled(bool enable)
{
    Qarnet::Utils::LoginItemsLinux::setEnabled(enable);
}
