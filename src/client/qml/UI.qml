pragma Singleton
import QtQuick

QtObject {
    readonly property int headerHeight: 60
    readonly property int widgetHeight: 40
    readonly property int fontSize: 13
    readonly property int footerFontSize: 12
    readonly property int popupWidth: 470
    readonly property color errorColor: "#d0413f"
    readonly property color borderColor: "#cdcdcd"
    readonly property color borderSelectedColor: "#9fd4ff"
    readonly property color footerFontColor: "grey"
    readonly property string fontFamily: ""
    readonly property string boldFontFamily: ""
    readonly property bool boldFont: true
    property color backgroundColor: "#ffffff"
    property color defaultFontColor: "#303030"
    property color footerColor: "#f6f6f6"
    property color headerColor: "#0c3d6e"
    property color headerTextColor: "#324c69"
    property color linkColor: "#459ce7"
    property color popupColor: "#ffffff"
    property color popupTextColor: "#565656"
    property color textAreaColor: "#ffffff"
}
