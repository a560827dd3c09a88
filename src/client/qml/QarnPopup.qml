import QtQuick
import QtQuick.Controls
import QARN 1.0

// Stand-in base popup with the base's behaviour only: modal, centred, closed by Escape or a press
// outside, over the theme's overlay.
Popup {
    width: UI.popupWidth
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Item {}
    Overlay.modal: Rectangle { color: UI.overlayColor }
}
