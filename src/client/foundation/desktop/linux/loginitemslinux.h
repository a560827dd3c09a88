// Launch at login on Linux: an XDG autostart entry "qarn.desktop" in the user's config folder.
#pragma once

#include <QString>

namespace Qarnet {
namespace Utils {

class LoginItemsLinux
{
public:
    static const char* const kDesktopFileName;

    // The entry exists, is not switched off and starts this very executable.
    static bool enabled();
    static void setEnabled(bool enable);

    // $XDG_CONFIG_HOME/autostart/qarn.desktop
    static QString desktopFilePath();
    // The Exec value that starts the given program, quoted as desktop entries require.
    static QString execValue(const QString& program);
};

} // namespace Utils
} // namespace Qarnet
