import QtQuick
import QtQuick.Controls
import QARN 1.0
import "../"

// MTU, kill-switch mode and the DNS choice with its custom servers.
Column {
    id: parametersView

    // The drop-downs' rows, {textDescription}; the DNS server popup, the root's or our own.
    property var killSwitchModel: []
    property var dnsChoiceModel: []
    property var dnsPopup: null
    property var _ownPopup: null
    // The given popup, else the root's (whose content the automation channel reaches), else our own.
    readonly property var _popup: {
        if (dnsPopup)
            return dnsPopup
        if (typeof mainWindow !== "undefined" && mainWindow && typeof mainWindow.showAddDNSPopup === "function")
            return { showAddMode: mainWindow.showAddDNSPopup, showEditMode: mainWindow.showEditDNSPopup }
        return null
    }

    function _dnsPopup() {
        if (_popup)
            return _popup
        if (!_ownPopup)
            _ownPopup = ownPopupComponent.createObject(parametersView)
        return _ownPopup
    }
    property alias mtuField: mtuField
    property alias mtuSwitch: mtuSwitch

    readonly property int mtuMinimum: 68
    readonly property int mtuMaximum: 9202
    readonly property int mtuFallback: 1500

    spacing: 10

    // Every edit that is a usable MTU is written at once; an unusable one waits for the end of editing.
    function mtuEdited() {
        const value = parseInt(mtuField.text, 10)
        if (isNaN(value))
            return
        const bounded = Math.min(value, mtuMaximum)
        if (bounded >= mtuMinimum)
            clientSettings.mtu = bounded
    }

    function mtuEditingFinished() {
        const value = parseInt(mtuField.text, 10)
        if (isNaN(value)) {
            mtuField.text = String(clientSettings.mtu)
            return
        }
        let corrected = value
        if (value < mtuMinimum)
            corrected = mtuFallback
        else if (value > mtuMaximum)
            corrected = mtuMaximum
        clientSettings.mtu = corrected
        if (mtuField.text !== String(corrected))
            mtuField.text = String(corrected)
    }

    onVisibleChanged: if (visible) mtuSwitch.checked = clientSettings.mtuDefault

    Item {
        width: parent.width
        height: Math.max(34, mtuDefaultLabel.implicitHeight)
        QarnLabel {
            id: mtuDefaultLabel
            anchors.left: parent.left
            anchors.right: mtuSwitch.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.WordWrap
            text: qsTr("MTU default")
            color: UI.settingsTextColor
        }
        QarnSwitch {
            id: mtuSwitch
            objName: "cbMTU"
            anchors.right: mtuHelp.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            checked: clientSettings.mtuDefault
            onManualChange: clientSettings.mtuDefault = checked
        }
        FaqLink {
            id: mtuHelp
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            url: qmlApp.localizedUrl("mtu")
        }
    }

    Item {
        width: parent.width
        height: visible ? Math.max(40, mtuValueLabel.implicitHeight) : 0
        visible: !mtuSwitch.checked
        QarnLabel {
            id: mtuValueLabel
            anchors.left: parent.left
            anchors.right: mtuField.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.WordWrap
            text: qsTr("MTU value")
            color: UI.settingsTextColor
        }
        QarnTextField {
            id: mtuField
            objectName: "spinboxMTU"
            width: 100
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8
            maximumLength: 5
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            text: "1500"
            // Also the automation channel's typing, which sets the text without key presses.
            onTextChanged: parametersView.mtuEdited()
            onEditingFinished: parametersView.mtuEditingFinished()
            Component.onCompleted: text = String(clientSettings.mtu)
        }
    }

    Item {
        width: parent.width
        height: killSwitchBox.height
        QarnComboBox {
            id: killSwitchBox
            objectName: "dropboxKillSwitch"
            anchors.left: parent.left
            anchors.right: killSwitchHelp.left
            anchors.rightMargin: 8
            pixmapsListViewEnabled: false
            pixmapControlEnabled: false
            model: parametersView.killSwitchModel
            textRole: "textDescription"
            currentIndex: clientSettings.killSwitch
            // A choice in the list or an index set by the automation channel.
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && currentIndex !== clientSettings.killSwitch)
                    clientSettings.killSwitch = currentIndex
            }
            Connections {
                target: clientSettings
                function onKillSwitchChanged() { killSwitchBox.currentIndex = clientSettings.killSwitch }
            }
            onPopupOpened: if (popup.visible) dnsBox.popup.close()
        }
        FaqLink {
            id: killSwitchHelp
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            url: qmlApp.localizedUrl("killSwitch")
        }
    }

    Item {
        width: parent.width
        height: dnsBox.height
        QarnComboBox {
            id: dnsBox
            objectName: "dropboxDNS"
            anchors.left: parent.left
            anchors.right: dnsHelp.left
            anchors.rightMargin: 8
            pixmapsListViewEnabled: false
            pixmapControlEnabled: false
            model: parametersView.dnsChoiceModel
            textRole: "textDescription"
            currentIndex: DNSModel.mode
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && currentIndex !== DNSModel.mode)
                    DNSModel.saveMode(currentIndex)
            }
            Connections {
                target: DNSModel
                function onModeChanged() { dnsBox.currentIndex = DNSModel.mode }
            }
        }
        FaqLink {
            id: dnsHelp
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            url: qmlApp.localizedUrl("dnsForce")
        }
    }

    QarnButton {
        objectName: "btnAddDNS"
        visible: DNSModel.mode === 2
        width: 200
        text: qsTr("Add DNS server")
        onClicked: parametersView._dnsPopup().showAddMode()
    }

    Column {
        objectName: "listCustomDNS"
        visible: DNSModel.mode === 2
        width: parent.width
        Repeater {
            model: DNSModel.custom
            delegate: Item {
                required property string dnsIP
                required property int index
                width: parent ? parent.width : 0
                height: 30
                QarnLabel {
                    id: removeMark
                    width: 24
                    height: 24
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: "\u2715"
                    color: UI.settingsTextColor
                    MouseArea {
                        objectName: "btnRemoveDNS" + index
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            DNSModel.custom.remove(index)
                            DNSModel.custom.saveData()
                        }
                    }
                }
                QarnLabel {
                    objectName: "textDNS" + index
                    anchors.left: removeMark.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: dnsIP
                    color: UI.settingsTextColor
                    MouseArea {
                        objectName: "btnEditDNS" + index
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: parametersView._dnsPopup().showEditMode(dnsIP)
                    }
                }
            }
        }
    }

    Component {
        id: ownPopupComponent
        DNSPopup {}
    }
}
