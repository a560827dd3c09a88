import QtQuick
import QtQuick.Controls
import QARN 1.0

// A message that closes itself after its time-out, or by its button.
QarnPopup {
    id: popup

    property bool goodStatus: true
    property alias title: titleLabel.text
    property alias message: messageLabel.text
    property alias description: descriptionLabel.text
    property bool descriptionLabelVisible: false
    property int timeout: 7000
    property string buttonText: qsTr("Awesome!")
    property alias titleObjectName: titleLabel.objectName
    property alias messageObjectName: messageLabel.objectName
    property alias buttonObjectName: button.objectName

    // The icon font's glyph for an icon name (the name itself while the font has no lookup).
    function glyph(name) {
        return typeof FontFactory.icon === "function" ? FontFactory.icon(name) : name
    }

    signal buttonClicked()

    function showPopup() {
        popup.visible = true
        closeTimer.restart()
    }

    function closePopup() {
        closeTimer.stop()
        popup.visible = false
        popup.buttonClicked()
    }

    onOpened: button.forceActiveFocus()

    Timer {
        id: closeTimer
        interval: popup.timeout
        onTriggered: popup.closePopup()
    }

    contentItem: Rectangle {
        color: UI.popupColor
        radius: UI.widgetRadius
        implicitHeight: column.implicitHeight + 25

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 12

            Item { width: 1; height: 20 }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                radius: 44
                color: "transparent"
                border.width: 3
                border.color: popup.goodStatus ? "#eef8e7" : "#ec7474"

                Text {
                    anchors.centerIn: parent
                    font.family: FontFactory.awesomeSolid ? FontFactory.awesomeSolid.name : ""
                    font.pixelSize: 40
                    color: popup.goodStatus ? "#9ac81d" : "#ec7474"
                    text: popup.glyph(popup.goodStatus ? "check" : "times")
                }
            }

            Text {
                id: titleLabel
                width: parent.width - 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.family: UI.fontFamily
                font.pixelSize: 30
                color: UI.popupTextColor
            }

            Text {
                id: messageLabel
                width: parent.width - 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.family: UI.fontFamily
                font.pixelSize: 16
                color: UI.popupMessageColor
            }

            Text {
                id: descriptionLabel
                width: parent.width - 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: popup.descriptionLabelVisible
                font.family: UI.fontFamily
                font.pixelSize: 14
                font.italic: true
                color: UI.popupDescriptionColor
            }

            QarnButton {
                id: button
                anchors.horizontalCenter: parent.horizontalCenter
                width: 146
                height: UI.widgetHeight
                text: popup.buttonText
                onClicked: popup.closePopup()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}
