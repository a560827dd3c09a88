import QtQuick
import QtQuick.Controls

ComboBox {
    property bool pixmapsListViewEnabled: true
    property bool pixmapControlEnabled: true
    property bool extendedMode: false
    property bool searchTextArea: false
    property string placeholderText: ""
    property int filterMode: 0
    property int comboBoxRole: 0
    property int multihopException: -1
    property int styleMaxPopupHeight: 430
    signal popupOpened()

    function close() { popup.close() }
    function reloadImage(index) {}

    Connections {
        target: popup
        function onVisibleChanged() { popupOpened() }
    }
}
