import QtQuick
import QtQuick.Controls
import QARN 1.0

// Cut, Copy and Paste for the text field or area it is declared in, opened by a right-button
// press at the press point. In a masked field Cut and Copy stay off even with a selection: the
// text must not reach the clipboard.
Menu {
    id: menu

    // The field it serves: by default the item it is declared in.
    property Item textItem: parent

    property int _selectionStart: 0
    property int _selectionEnd: 0
    readonly property bool _masked: textItem !== null && textItem.echoMode !== undefined
                                    && textItem.echoMode !== TextInput.Normal
    readonly property bool _editable: textItem !== null && !textItem.readOnly
    readonly property bool _hasSelection: _selectionEnd > _selectionStart

    function openAt(x, y) {
        if (!textItem)
            return
        // Opening moves the focus into the menu, and a field without a persistent selection
        // drops its selection then; the entries act on the one the user saw.
        _selectionStart = textItem.selectionStart
        _selectionEnd = textItem.selectionEnd
        popup(textItem, x, y)
    }

    function _restoreSelection() {
        textItem.forceActiveFocus()
        if (_hasSelection)
            textItem.select(_selectionStart, _selectionEnd)
    }

    onClosed: if (textItem && textItem.visible)
                  _restoreSelection()

    readonly property Shortcut _cutKeys: Shortcut {
        enabled: false
        sequence: "Ctrl+X"
    }
    readonly property Shortcut _copyKeys: Shortcut {
        enabled: false
        sequence: "Ctrl+C"
    }
    readonly property Shortcut _pasteKeys: Shortcut {
        enabled: false
        sequence: "Ctrl+V"
    }

    // The fields answer the standard keys themselves; the menu shows them in the user's words.
    Action {
        readonly property string keys: menu._cutKeys.nativeText
        text: qsTr("Cut")
        enabled: menu._hasSelection && !menu._masked && menu._editable
        onTriggered: {
            menu._restoreSelection()
            menu.textItem.cut()
        }
    }
    Action {
        readonly property string keys: menu._copyKeys.nativeText
        text: qsTr("Copy")
        enabled: menu._hasSelection && !menu._masked
        onTriggered: {
            menu._restoreSelection()
            menu.textItem.copy()
        }
    }
    Action {
        readonly property string keys: menu._pasteKeys.nativeText
        text: qsTr("Paste")
        enabled: menu._editable && menu.textItem.canPaste
        onTriggered: {
            menu._restoreSelection()
            menu.textItem.paste()
        }
    }

    delegate: MenuItem {
        id: entry
        implicitHeight: 28
        contentItem: Item {
            implicitWidth: label.implicitWidth + keys.implicitWidth + 32
            implicitHeight: label.implicitHeight
            Text {
                id: label
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font.family: UI.fontFamily
                font.pixelSize: UI.fontSize
                color: UI.defaultFontColor
                opacity: entry.enabled ? 1 : 0.4
            }
            Text {
                id: keys
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: entry.action && entry.action.keys !== undefined ? entry.action.keys : ""
                font.family: UI.fontFamily
                font.pixelSize: UI.footerFontSize
                color: UI.footerFontColor
                opacity: entry.enabled ? 1 : 0.4
            }
        }
        background: Rectangle {
            implicitWidth: 160
            color: entry.highlighted && entry.enabled ? UI.borderSelectedColor : "transparent"
        }
    }

    background: Rectangle {
        implicitWidth: 160
        color: UI.popupColor
        border.color: UI.borderColor
        radius: 2
    }

    // The press that opens the menu; it lies over the field for the right button only.
    readonly property Component _rightPress: Component {
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            cursorShape: Qt.IBeamCursor
            onPressed: mouse => menu.openAt(mouse.x, mouse.y)
        }
    }

    Component.onCompleted: if (textItem)
                               _rightPress.createObject(textItem)
}
