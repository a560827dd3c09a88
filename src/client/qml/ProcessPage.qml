import QtQuick
import QtQuick.Controls
import QARN 1.0

Item {
    property int progressValue: -1
    property int connectionProcess: 1
    property bool abortedState: false
    signal abortConnection()
    signal cancelConnection()
    signal goBack()
    signal supportFeedback()

    function setConnectionState() { abortedState = false; connectionProcess = 1; progressValue = 0 }
    function setReconnectionState() { connectionProcess = -1; progressValue = 0 }
    function setDisconnectionState() { if (!abortedState) { connectionProcess = 0; progressValue = 0 } }
}
