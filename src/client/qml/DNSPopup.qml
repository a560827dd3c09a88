import QtQuick
import QtQuick.Controls
import QARN 1.0

// Adds or edits one custom DNS server; Ok only while the text is a valid address.
QarnPopup {
    id: dnsPopup

    property bool editMode: false
    property string previousValue: ""
    property alias field: dnsField

    closePolicy: Popup.NoAutoClose
    width: UI.popupWidth > 0 ? UI.popupWidth : 470
    height: 200
    anchors.centerIn: Overlay.overlay
    modal: true

    function showAddMode() {
        editMode = false
        previousValue = ""
        dnsField.text = ""
        _check()
        open()
    }

    function showEditMode(value) {
        editMode = true
        previousValue = value
        dnsField.text = value
        _check()
        open()
    }

    function _check() {
        okButton.enabled = DNSModel.isServerValid(dnsField.text)
    }

    // The model checks the text again; the popup closes either way.
    function accept() {
        if (editMode)
            DNSModel.custom.updateServer(previousValue, dnsField.text)
        else
            DNSModel.custom.addServer(dnsField.text)
        close()
    }

    onOpened: dnsField.forceActiveFocus()

    background: Rectangle {
        color: UI.popupColor
        radius: 6
    }

    contentItem: Item {
        objectName: "dnsPopupContent"

        QarnLabel {
            id: title
            anchors.top: parent.top
            anchors.topMargin: 30
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 30
            anchors.rightMargin: 30
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: UI.popupTextColor
            text: dnsPopup.editMode ? qsTr("Edit custom DNS server") : qsTr("Add custom DNS server")
        }

        QarnTextField {
            id: dnsField
            objectName: "editDNS"
            anchors.top: title.bottom
            anchors.topMargin: 15
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 30
            anchors.rightMargin: 30
            maximumLength: 255
            placeholderText: qsTr("DNS server IPv4 or IPv6")
            Keys.onReleased: dnsPopup._check()
            onTextChanged: dnsPopup._check()
            onEditingFinished: dnsPopup._check()
            onAccepted: dnsPopup.accept()
        }

        Row {
            anchors.top: dnsField.bottom
            anchors.topMargin: 15
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            QarnButton {
                id: okButton
                objectName: "btnApplyDNSAdd"
                text: qsTr("Ok")
                enabled: false
                onClicked: dnsPopup.accept()
            }
            QarnButtonSecondary {
                objectName: "btnCancelDNS"
                text: qsTr("Cancel")
                onClicked: dnsPopup.close()
            }
        }
    }
}
