import QtQuick
import QtQuick.Controls
import QARN 1.0

// A warning or error message: the round mark, the title, the description and one or two buttons.
QarnPopup {
    id: popup

    property bool critical: false
    property alias title: titleLabel.text
    property alias description: descriptionLabel.text
    property alias firstButtonText: firstButton.text
    property alias secondButtonText: secondButton.text
    property bool useFirstTransparentButton: false
    // Object names of the inner items, so that every instance's items can be told apart.
    property alias titleObjectName: titleLabel.objectName
    property alias descriptionObjectName: descriptionLabel.objectName
    property alias firstButtonObjectName: firstButton.objectName
    property alias secondButtonObjectName: secondButton.objectName

    // The icon font's glyph for an icon name (the name itself while the font has no lookup).
    function glyph(name) {
        return typeof FontFactory.icon === "function" ? FontFactory.icon(name) : name
    }

    signal closeButtonClicked()
    signal secondaryButtonClicked()
    signal linkActivated(string link)

    function closePopup() {
        popup.visible = false
        popup.closeButtonClicked()
    }

    onOpened: (useFirstTransparentButton ? firstTransparentButton : firstButton).forceActiveFocus()

    contentItem: Rectangle {
        color: UI.popupColor
        radius: UI.widgetRadius
        implicitHeight: column.implicitHeight + 25

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 15

            Item { width: 1; height: 10 }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                radius: 44
                color: "transparent"
                border.width: 3
                border.color: popup.critical ? "#ec7474" : "#f5c980"

                Text {
                    anchors.centerIn: parent
                    font.family: FontFactory.awesomeSolid ? FontFactory.awesomeSolid.name : ""
                    font.pixelSize: 40
                    color: parent.border.color
                    text: popup.glyph(popup.critical ? "times" : "info")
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

            // The same text at the full size, unseen: a description (a longer translation) that
            // needs more than three lines there is drawn smaller rather than cut.
            Text {
                id: descriptionProbe
                visible: false
                width: descriptionLabel.width
                wrapMode: Text.WordWrap
                font.family: UI.fontFamily
                font.pixelSize: 16
                text: descriptionLabel.text
            }

            Text {
                id: descriptionLabel
                width: parent.width - 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: UI.fontFamily
                font.pixelSize: descriptionProbe.lineCount > 3 ? 13 : 16
                color: UI.popupDescriptionColor
                linkColor: UI.linkColor
                onLinkActivated: (link) => popup.linkActivated(link)
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10

                QarnButton {
                    id: firstButton
                    width: secondButton.visible ? 210 : Math.max(implicitWidth, 140)
                    height: UI.widgetHeight
                    visible: !popup.useFirstTransparentButton
                    onClicked: popup.closePopup()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }

                QarnButtonSecondary {
                    id: firstTransparentButton
                    width: firstButton.width
                    height: UI.widgetHeight
                    text: firstButton.text
                    visible: popup.useFirstTransparentButton
                    onClicked: popup.closePopup()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }

                QarnButton {
                    id: secondButton
                    width: 210
                    height: UI.widgetHeight
                    visible: text !== ""
                    onClicked: {
                        popup.visible = false
                        popup.secondaryButtonClicked()
                    }
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
            }
        }
    }
}
