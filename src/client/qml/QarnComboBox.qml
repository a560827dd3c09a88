import QtQuick
import QtQuick.Controls

ComboBox {
    property bool pixmapsListViewEnabled: true
    property bool pixmapControlEnabled: true
    signal popupOpened()
    textRole: "textDescription"
    Connections { target: popup; function onVisibleChanged() { popupOpened() } }
}
