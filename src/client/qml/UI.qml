pragma Singleton
import QtQuick

QtObject {
    readonly property int pageOffset: 25
    readonly property int widgetHeight: 40
    readonly property int fontSize: 13
    readonly property bool unix: true
    readonly property bool boldFont: unix
    readonly property string fontFamily: Qt.application.font.family
    readonly property string boldFontFamily: Qt.application.font.family
    readonly property color backgroundColor: "#ffffff"
    readonly property color busyIndicatorColor: "#d3d3d3"
    readonly property color defaultFontColor: "#303030"
    readonly property color footerColor: "#f6f6f6"
    readonly property color linkColor: "#459ce7"
}
