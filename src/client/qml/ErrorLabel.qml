import QtQuick
import QARN 1.0

// A form's error line: one of the texts of status, hidden until shown.
QarnLabel {
    id: error

    property var status: []

    function showError(index) {
        text = index >= 0 && index < status.length ? status[index] : ""
        visible = true
    }

    color: UI.errorColor
    visible: false
    wrapMode: Text.WordWrap
}
