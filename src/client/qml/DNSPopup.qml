import QtQuick
import QtQuick.Controls
import QARN 1.0

QarnPopup {
    function showAddMode() { visible = true }
    function showEditMode(value) { visible = true }
}
