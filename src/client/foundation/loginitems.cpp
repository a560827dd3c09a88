// Launch at login, handed to the platform's back end.
#include "foundation/loginitems.h"

#include "foundation/linux/loginitemslinux.h"

bool LoginItems::enabled()
{
    return Qarnet::Utils::LoginItemsLinux::enabled();
}

void LoginItems::setEnabled(bool enable)
{
    Qarnet::Utils::LoginItemsLinux::setEnabled(enable);
}
