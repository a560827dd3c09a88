import QtQuick
import QtQuick.Controls
import QARN 1.0

Item {
    property bool multihopMode: false
    signal disconnectFromVpnClicked()
    signal reconnectToVpnClicked()
}
