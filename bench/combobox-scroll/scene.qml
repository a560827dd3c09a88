import QtQuick
import QtQuick.Controls
import "qrc:/qml/"

// The server drop-down as the location page shows it, and a plain list of empty rows to compare.
Item {
    width: 400
    height: 600

    QarnComboBox {
        objectName: "servers"
        x: 50
        y: 50
        width: 300
        model: serverListModel
        extendedMode: true
        searchTextArea: true
        filterMode: 2
    }

    // Scrolled by the drop-down's own wheel rule, so only the rows differ.
    MouseArea {
        x: 50
        y: 50
        width: 300
        height: 430
        visible: false
        objectName: "emptyArea"
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const dy = wheel.angleDelta.y / 8 / 15 * 60
            const bottom = plain.originY + Math.max(0, plain.contentHeight - plain.height)
            plain.contentY = Math.max(plain.originY, Math.min(bottom, plain.contentY - dy))
        }

        ListView {
            id: plain
            objectName: "emptyList"
            anchors.fill: parent
            clip: true
            interactive: false
            model: 5000
            delegate: Item {
                width: 300
                height: 38
            }
        }
    }
}
