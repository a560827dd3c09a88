import QtQuick
import QtQuick.Controls
import QARN 1.0

// The page shown while a connection is made, taken down or remade, and after an attempt that took
// too long was given up.
Item {
    id: page

    property int progressValue: -1
    property int connectionProcess: 1
    property bool abortedState: false
    readonly property bool logoTurning: visible && !abortedState
    property alias stageText: stageLabel.text
    property alias takingLongerVisible: takingLongerLabel.visible
    property alias progressVisible: progressColumn.visible

    signal abortConnection()
    signal cancelConnection()
    signal goBack()
    signal supportFeedback()

    function setConnectionState() {
        qmlApp.startCounterTimer()
        abortedState = false
        progressColumn.visible = true
        takingLongerLabel.visible = false
        connectionProcess = 1
        progressValue = 0
    }

    function setReconnectionState() {
        qmlApp.startCounterTimer()
        progressColumn.visible = true
        takingLongerLabel.visible = false
        connectionProcess = -1
        progressValue = 0
    }

    function setDisconnectionState() {
        qmlApp.stopCounterTimer()
        if (abortedState)
            return
        progressColumn.visible = true
        takingLongerLabel.visible = false
        connectionProcess = 0
        progressValue = 0
    }

    function _stageText(value) {
        if (connectionProcess === 0)
            return qsTr("Disconnecting...")
        if (connectionProcess === -1)
            return qsTr("Reconnecting...")
        if (value < 16)
            return qsTr("Connecting...")
        if (value < 41)
            return qsTr("Authorizing...")
        if (value < 66)
            return qsTr("Getting configuration...")
        return qsTr("Assigning IP address...")
    }

    function _showStage() {
        progressBar.realValue = connectionProcess !== 0 ? progressValue : 0
        stageLabel.text = _stageText(progressValue)
    }

    // A stage set again with the same value still refreshes the line (a new attempt starts at 0).
    onProgressValueChanged: _showStage()
    onConnectionProcessChanged: _showStage()

    onLogoTurningChanged: logoTurning ? logo.startRotation() : logo.stopRotation()
    Component.onCompleted: {
        _showStage()
        if (logoTurning)
            logo.startRotation()
    }

    Connections {
        target: qmlApp
        function onCounterTimerTakeLonger(step) {
            if (!step) {
                takingLongerLabel.visible = true
            } else {
                page.abortedState = true
                progressColumn.visible = false
                page.abortConnection()
            }
        }
    }

    Item {
        id: upperHalf
        width: parent.width
        height: parent.height / 2

        LogoImage {
            id: logo
            anchors.centerIn: parent
            bigImage: false
        }
    }

    Column {
        id: progressColumn
        anchors.top: upperHalf.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * UI.pageOffset
        spacing: 15

        QarnLabel {
            id: stageLabel
            objectName: "textConnectionStage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 24
            wrapMode: Text.WordWrap
        }

        QarnLabel {
            objectName: "textConnectionCounter"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            visible: page.connectionProcess !== 0
            text: qmlApp.counterTimer
        }

        QarnLabel {
            id: takingLongerLabel
            objectName: "textTakingLonger"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: false
            text: qsTr("This is taking longer than usual")
        }

        QarnProgressBar {
            id: progressBar
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250
            visible: page.connectionProcess !== 0
            onVisibleChanged: {
                if (!visible)
                    realValue = 0
            }
        }

        Item {
            width: 1
            height: 35 - 2 * parent.spacing
            visible: cancelButton.visible
        }

        QarnButton {
            id: cancelButton
            objectName: "btnCancelConnection"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 215
            visible: page.connectionProcess !== 0
            text: qsTr("Cancel connection attempt")
            onClicked: {
                page.abortedState = false
                page.cancelConnection()
            }
        }
    }

    Column {
        id: abortedView
        objectName: "panelConnectionAborted"
        anchors.top: upperHalf.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * UI.pageOffset
        spacing: 15
        visible: page.abortedState

        QarnLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 24
            text: qsTr("Connection attempt aborted")
        }

        QarnLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("The connection was automatically aborted because it took longer than 50 seconds. We recommend sending the logs to QARN for analysis.")
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 15

            QarnButton {
                objectName: "btnSendToQarn"
                width: 140
                visible: !qmlApp.maintenanceMode
                text: qsTr("Send to QARN")
                onClicked: {
                    page.abortedState = false
                    page.supportFeedback()
                }
            }

            QarnButton {
                objectName: "btnGoBack"
                width: 140
                text: qsTr("Go back")
                onClicked: {
                    page.abortedState = false
                    page.goBack()
                }
            }
        }

        QarnLink {
            objectName: "btnShowLogs"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Show logs")
            onClicked: application.openLogsFolder()
        }
    }
}
