import QtQuick
import QtQuick.Controls

Label {
    property var status: []
    function showError(index) { text = status[index]; visible = true }
    visible: false
}
