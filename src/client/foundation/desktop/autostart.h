// Launch at login for the settings store and the application shell; the login items are the only record.
#pragma once

namespace Qarnet {
namespace Utils {

class Autostart
{
public:
    static void setLaunchOnStartup(bool enabled);
    static bool launchOnStarup();
};

} // namespace Utils
} // namespace Qarnet
