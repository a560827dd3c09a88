import QtQuick
import QtQuick.Controls
import QARN 1.0

// The message box: a scrolling, word-wrapped text area that reports whether its text is long
// enough to send.
Rectangle {
    id: box

    property alias edit: area

    // 1: empty, 2: shorter than 5 characters, 0: long enough.
    signal enteredMessageChecked(int value)

    function _check() {
        const length = area.text.length
        enteredMessageChecked(length === 0 ? 1 : length < 5 ? 2 : 0)
    }

    implicitWidth: 300
    implicitHeight: 210
    radius: 4
    color: UI.textAreaColor
    border.color: area.activeFocus ? UI.borderSelectedColor : UI.borderColor

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.margins: 1
        clip: true

        TextArea {
            id: area
            wrapMode: TextEdit.Wrap
            leftPadding: 12
            font.family: UI.fontFamily
            font.pixelSize: UI.fontSize
            color: UI.defaultFontColor
            placeholderTextColor: UI.placeholderTextColor
            selectByMouse: true
            background: null

            // Text set without keys (the automation channel) is checked as well as typed text.
            onTextChanged: box._check()
            Keys.onReleased: box._check()

            ContextMenu {
                objectName: "contextMenu"
            }
        }
    }

    onVisibleChanged: if (!visible)
                          area.focus = false
}
