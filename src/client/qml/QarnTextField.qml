import QtQuick
import QtQuick.Controls
import QARN 1.0

// The one-line input field, with the cut-copy-paste menu.
TextField {
    id: control

    implicitHeight: UI.widgetHeight
    leftPadding: 32
    font.family: UI.fontFamily
    font.pixelSize: UI.fontSize
    color: UI.defaultFontColor
    placeholderTextColor: UI.placeholderTextColor
    selectByMouse: true
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        implicitHeight: UI.widgetHeight
        radius: UI.widgetRadius
        color: UI.textAreaColor
        border.color: UI.borderColor
    }

    ContextMenu {
        objectName: "contextMenu"
    }

    onVisibleChanged: if (!visible)
                          focus = false
}
