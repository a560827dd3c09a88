import QtQuick
import QtQuick.Controls
import QARN 1.0

// The modal popup frame: centred, over a dark overlay, closed by Escape or a press outside.
Popup {
    id: popup

    width: UI.popupWidth
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle {
        color: UI.overlayColor
    }

    background: Rectangle {
        color: "transparent"
        radius: UI.widgetRadius
    }
}
