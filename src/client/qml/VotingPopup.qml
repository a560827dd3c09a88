import QtQuick
import QtQuick.Controls
import QARN 1.0

// After a disconnect: how was the connection? A bad vote may carry a message.
QarnPopup {
    id: votingPopup

    signal buttonClicked(bool good, string message)

    property alias badVoteVisible: badVote.visible

    function resetState() {
        messageArea.edit.text = ""
        badVote.visible = false
        badButton.reset()
    }

    function closePopup() {
        resetState()
        visible = false
    }

    focus: true
    // Escape or a press outside closes it too: the next showing starts afresh.
    onClosed: resetState()

    background: Rectangle {
        color: UI.footerColor
        radius: 6
    }

    contentItem: Item {
        implicitWidth: 470
        implicitHeight: content.anchors.topMargin + content.implicitHeight + 30

        CloseButton {
            objectName: "btnVoteClose"
            anchors.top: parent.top
            anchors.right: parent.right
            onClicked: votingPopup.closePopup()
        }

        Column {
            id: content
            anchors.top: parent.top
            anchors.topMargin: badVote.visible ? 30 : 70
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 40
            spacing: 15

            QarnLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                text: qsTr("How was your connection?")
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20

                VotingButton {
                    id: goodButton
                    good: true
                    onClicked: {
                        votingPopup.buttonClicked(true, "")
                        votingPopup.closePopup()
                    }
                }
                VotingButton {
                    id: badButton
                    good: false
                    onClicked: {
                        badVote.visible = true
                        badButton.highlighted = true
                        badButton.lockState = true
                    }
                }
            }

            Column {
                id: badVote
                visible: false
                width: parent.width
                spacing: 10

                QarnLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    text: qsTr("We're sorry to hear that!")
                }
                QarnLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    text: qsTr("Your feedback is important to us. How can we improve your experience?")
                }
                QarnLabel {
                    text: qsTr("Message")
                    font.family: UI.boldFontFamily
                    font.bold: UI.boldFont
                    font.weight: Font.DemiBold
                }
                QarnTextArea {
                    id: messageArea
                    width: parent.width
                    height: 125
                }
                QarnButton {
                    id: sendButton
                    objectName: "btnVoteSend"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 140
                    text: qsTr("Send message")
                    onClicked: {
                        // Sent as it stands, empty or not.
                        votingPopup.buttonClicked(false, messageArea.edit.text)
                        votingPopup.closePopup()
                    }
                }
            }
        }
    }

    Component.onCompleted: messageArea.edit.objectName = "editVoteMessage"
}
