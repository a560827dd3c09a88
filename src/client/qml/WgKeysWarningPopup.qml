import QtQuick
import QtQuick.Controls
import QARN 1.0

// The WireGuard key notice: a rich-text description and two stacked buttons, the first outlined.
QarnPopup {
    id: popup

    property bool ignoreEvents: false
    property date ignoreEventsTime: new Date(0)
    property alias title: titleLabel.text
    property alias description: descriptionLabel.text
    property alias firstButtonText: firstButton.text
    property alias secondButtonText: secondButton.text

    // The icon font's glyph for an icon name (the name itself while the font has no lookup).
    function glyph(name) {
        return typeof FontFactory.icon === "function" ? FontFactory.icon(name) : name
    }

    signal closeButtonClicked()
    signal secondaryButtonClicked()
    signal linkActivated(string link)

    onOpened: firstButton.forceActiveFocus()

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
                border.color: "#f5c980"

                Text {
                    anchors.centerIn: parent
                    font.family: FontFactory.awesomeSolid ? FontFactory.awesomeSolid.name : ""
                    font.pixelSize: 40
                    color: parent.border.color
                    text: popup.glyph("info")
                }
            }

            Text {
                id: titleLabel
                objectName: "textVpnInfoTitle"
                width: parent.width - 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.family: UI.fontFamily
                font.pixelSize: 30
                color: UI.popupTextColor
            }

            Text {
                id: descriptionLabel
                objectName: "textVpnInfo"
                width: parent.width - 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.RichText
                font.family: UI.fontFamily
                font.pixelSize: 16
                color: UI.popupDescriptionColor
                linkColor: UI.linkColor
                onLinkActivated: (link) => popup.linkActivated(link)
            }

            QarnButtonSecondary {
                id: firstButton
                objectName: "btnUseOpenVpn"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: UI.widgetHeight
                onClicked: {
                    popup.visible = false
                    popup.closeButtonClicked()
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }

            QarnButton {
                id: secondButton
                objectName: "btnVpnInfoRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: UI.widgetHeight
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
