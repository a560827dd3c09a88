import QtQuick
import QtQuick.Controls
import QARN 1.0

// Offers the new version; it stays until one of its buttons answers.
QarnPopup {
    id: popup

    property string newVersion: ""

    signal buttonClicked(bool result)

    function answer(result) {
        popup.visible = false
        popup.buttonClicked(result)
    }

    closePolicy: Popup.NoAutoClose
    onOpened: okButton.forceActiveFocus()

    contentItem: Rectangle {
        color: UI.popupColor
        radius: UI.widgetRadius
        implicitHeight: Math.max(200, text.y + text.height + 40 + buttons.height + 25)

        Text {
            id: text
            objectName: "textUpdate"
            y: 70
            width: parent.width - 40
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.family: UI.fontFamily
            font.pixelSize: 14
            color: UI.popupTextColor
            text: qsTr("Do you want to update to %1 version %2 ?")
                .arg(typeof clientSettings !== "undefined" && clientSettings.enableBetaUpdates ? qsTr("BETA") : "")
                .arg(popup.newVersion)
        }

        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: text.bottom
            anchors.topMargin: 40
            spacing: 10

            QarnButton {
                id: okButton
                objectName: "btnUpdateOk"
                width: 140
                height: UI.widgetHeight
                text: qsTr("Ok")
                onClicked: popup.answer(true)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            QarnButtonSecondary {
                objectName: "btnUpdateCancel"
                width: 140
                height: UI.widgetHeight
                text: qsTr("Cancel")
                onClicked: popup.answer(false)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}
