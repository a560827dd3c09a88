pragma Singleton
import QtQuick

// Stand-in theme: only the members the main view reads, with the theme's values.
QtObject {
    readonly property int headerHeight: 60
    readonly property int widgetHeight: 40
    readonly property int widgetRadius: 6
    readonly property int fontSize: 13
    readonly property int popupWidth: 470
    readonly property color overlayColor: "#aa000000"
    readonly property color errorColor: "#d0413f"
    readonly property color borderColor: "#cdcdcd"

    property bool darkMode: false
    readonly property color backgroundColor: darkMode ? "#121212" : "#ffffff"
    readonly property color defaultFontColor: darkMode ? "#f5f5f5" : "#303030"
    readonly property color footerColor: darkMode ? "#1f1f1f" : "#f6f6f6"
    readonly property color footerButtonColor: darkMode ? "#bcbcbc" : "#0c3d6e"
    readonly property color linkColor: darkMode ? "#8ab4f8" : "#459ce7"
    readonly property color popupColor: darkMode ? "#404040" : "#ffffff"
    readonly property color popupDescriptionColor: darkMode ? "#858585" : "#7a7a7a"
    readonly property color popupMessageColor: darkMode ? "#a0a0a0" : "#898989"
    readonly property color popupTextColor: darkMode ? "#a9a9a9" : "#565656"
    readonly property color tabItemTextColor: "#ffffff"
    readonly property color tabWidgetColor: darkMode ? "#1f1f1f" : "#0c3d6e"
    readonly property color baseButtonColor: "#0c3d6e"
    readonly property color baseButtonTextColor: "#ffffff"
    readonly property color textAreaColor: darkMode ? "#1f1f1f" : "#ffffff"

    function setDarkMode(state) { darkMode = state }
}
