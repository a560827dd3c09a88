import QtQuick
import QtQuick.Controls
import QARN 1.0

// Asks whether to quit; each button answers and hides the popup. Escape or a press outside answers
// nothing.
QarnPopup {
    id: popup

    signal buttonClicked(bool result)

    function answer(result) {
        popup.visible = false
        popup.buttonClicked(result)
    }

    onOpened: okButton.forceActiveFocus()

    contentItem: Rectangle {
        color: UI.popupColor
        radius: UI.widgetRadius
        implicitHeight: Math.max(200, text.y + text.height + 40 + buttons.height + 25)

        Text {
            id: text
            objectName: "textExit"
            y: 70
            width: parent.width - 40
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.family: UI.fontFamily
            font.pixelSize: 14
            color: UI.popupTextColor
            text: qsTr("Do you really want to exit QARN?")
        }

        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: text.bottom
            anchors.topMargin: 40
            spacing: 10

            QarnButton {
                id: okButton
                objectName: "btnExitOk"
                width: 140
                height: UI.widgetHeight
                text: qsTr("Ok")
                onClicked: popup.answer(true)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            QarnButtonSecondary {
                objectName: "btnExitCancel"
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
