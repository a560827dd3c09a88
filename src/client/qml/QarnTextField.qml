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

    // At the start of the text the insertion bar stands one pixel left, in the padding, so it does
    // not cover the first letter of the text or of the placeholder. It blinks while the field has
    // the focus and shows at once after every move.
    cursorDelegate: Item {
        id: cursorBar
        width: 1
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd

        Rectangle {
            objectName: "textCursor"
            x: control.cursorPosition === 0 ? -1 : 0
            width: 1
            height: parent.height
            color: control.color
        }

        Connections {
            target: control
            function onCursorPositionChanged() {
                cursorBar.opacity = 1
                blink.restart()
            }
        }

        Timer {
            id: blink
            running: control.activeFocus && !control.readOnly && interval > 0
            repeat: true
            interval: Qt.styleHints.cursorFlashTime / 2
            onTriggered: cursorBar.opacity = cursorBar.opacity > 0 ? 0 : 1
            onRunningChanged: cursorBar.opacity = 1
        }
    }

    ContextMenu {
        objectName: "contextMenu"
    }

    onVisibleChanged: if (!visible)
                          focus = false
}
