pragma Singleton
import QtQuick

// Stand-in theme: only the members the settings and statistics pages use, until the theme lands.
QtObject {
    readonly property bool _dark: typeof clientSettings !== "undefined" && clientSettings.themeDark
    readonly property int headerHeight: 60
    readonly property int pageOffset: 25
    readonly property int widgetHeight: 40
    readonly property int fontSize: 13
    readonly property int popupWidth: 470
    readonly property bool boldFont: true
    readonly property string fontFamily: "Roboto"
    readonly property string boldFontFamily: "Roboto Medium"
    readonly property color borderColor: "#cdcdcd"
    readonly property color backgroundColor: _dark ? "#121212" : "#ffffff"
    readonly property color defaultFontColor: _dark ? "#f5f5f5" : "#303030"
    readonly property color footerColor: _dark ? "#1f1f1f" : "#f6f6f6"
    readonly property color headerTextColor: _dark ? "#f5f5f5" : "#324c69"
    readonly property color linkColor: _dark ? "#8ab4f8" : "#459ce7"
    readonly property color popupColor: _dark ? "#404040" : "#ffffff"
    readonly property color popupTextColor: _dark ? "#a9a9a9" : "#565656"
    readonly property color settingsBorderColor: _dark ? "#585858" : "#dedede"
    readonly property color settingsTextColor: _dark ? "#f5f5f5" : "#213853"
    readonly property color sidebarBackgroundColor: _dark ? "#1f1f1f" : "#2E4F70"
    readonly property color sidebarContrastColor: _dark ? "#121212" : "#213A52"
    readonly property color sidebarSelectedColor: _dark ? "#414141" : "#1569BD"
    readonly property color textAreaColor: _dark ? "#1f1f1f" : "#ffffff"
}
