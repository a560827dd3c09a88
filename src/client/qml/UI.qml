pragma Singleton
import QtQuick

// The theme: fixed sizes and colours, the fonts, and the light and dark palettes.
QtObject {
    id: ui

    readonly property int headerHeight: 60
    readonly property int pageOffset: 25
    readonly property int widgetHeight: 40
    readonly property int widgetRadius: 6
    readonly property int editFieldRadius: 4
    readonly property int fontSize: 13
    readonly property int footerFontSize: 12
    readonly property int popupWidth: 470
    readonly property color widgetDisabledColor: "#6492b7"
    readonly property color errorColor: "#d0413f"
    readonly property color borderColor: "#cdcdcd"
    readonly property color borderSelectedColor: "#9fd4ff"
    readonly property color overlayColor: "#aa000000"
    readonly property color footerFontColor: "grey"
    // A font that failed to load leaves the family empty, which some font setups turn into a serif.
    readonly property string fontFamily: FontFactory.robotoRegular.name !== "" ? FontFactory.robotoRegular.name
                                                                              : Qt.application.font.family
    readonly property string boldFontFamily: FontFactory.robotoMedium.name !== "" ? FontFactory.robotoMedium.name
                                                                                 : Qt.application.font.family
    readonly property bool unix: qmlApp.runningOnUnix()
    // Texts in the medium font also set the bold flag where it is true, and always DemiBold.
    readonly property bool boldFont: unix

    // The palette follows this; it is set only through setDarkMode.
    property bool _dark: false

    readonly property color backgroundColor: _dark ? "#121212" : "#ffffff"
    readonly property color baseButtonColor: "#0c3d6e"
    readonly property color baseButtonTextColor: "#ffffff"
    readonly property color busyIndicatorColor: _dark ? "#ffffff" : "#d3d3d3"
    readonly property color comboBoxBorderColor: _dark ? "#9fd4ff" : "#f0cb79"
    readonly property color connectionButtonColor: "#ecb400"
    readonly property color connectionButtonHoverColor: "#f4c92d"
    readonly property color connectionButtonTextColor: "#962704"
    readonly property color defaultFontColor: _dark ? "#f5f5f5" : "#303030"
    readonly property color featuredBorderColor: _dark ? "#bcbcbc" : "#1c619e"
    readonly property color footerButtonColor: _dark ? "#bcbcbc" : "#0c3d6e"
    readonly property color footerColor: _dark ? "#1f1f1f" : "#f6f6f6"
    readonly property color headerColor: _dark ? "#1f1f1f" : "#0c3d6e"
    readonly property color headerTextColor: _dark ? "#f5f5f5" : "#324c69"
    readonly property color placeholderTextColor: _dark ? "#f5f5f5" : "#324c69"
    readonly property color linkColor: _dark ? "#8ab4f8" : "#459ce7"
    readonly property color popupColor: _dark ? "#404040" : "#ffffff"
    readonly property color popupDescriptionColor: _dark ? "#858585" : "#7a7a7a"
    readonly property color popupMessageColor: _dark ? "#a0a0a0" : "#898989"
    readonly property color popupTextColor: _dark ? "#a9a9a9" : "#565656"
    readonly property color settingsBorderColor: _dark ? "#585858" : "#dedede"
    readonly property color settingsTextColor: _dark ? "#f5f5f5" : "#213853"
    readonly property color sidebarBackgroundColor: _dark ? "#1f1f1f" : "#2E4F70"
    readonly property color sidebarContrastColor: _dark ? "#121212" : "#213A52"
    readonly property color sidebarSelectedColor: _dark ? "#414141" : "#1569BD"
    readonly property color switchCheckedColor: "#d99000"
    readonly property color switchColor: "#cdcdcd"
    readonly property color switchIndicatorCheckedColor: "#ffffff"
    readonly property color switchIndicatorColor: "#ffffff"
    readonly property color tabItemTextColor: "#ffffff"
    readonly property color tabWidgetColor: _dark ? "#1f1f1f" : "#0c3d6e"
    readonly property color textAreaColor: _dark ? "#1f1f1f" : "#ffffff"

    function setDarkMode(state) {
        _dark = !!state
    }

    readonly property Connections _settings: Connections {
        target: clientSettings
        function onThemeDarkChanged(value) {
            console.log(">>> onThemeDarkChanged: " + value)
            ui.setDarkMode(value)
        }
    }

    Component.onCompleted: setDarkMode(clientSettings.themeDark)
}
