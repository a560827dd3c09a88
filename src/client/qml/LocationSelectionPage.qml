import QtQuick
import QtQuick.Controls
import QARN 1.0

Item {
    property bool waitingConnection: false
    property bool multihopActivated: false
    signal connectToVpnClicked()
    signal waitWgKeys()
}
