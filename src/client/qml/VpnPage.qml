import QtQuick
import QtQuick.Controls
import QARN 1.0

Item {
    property bool multihopMode: false
    property int selectedTab: 0
    signal disconnectFromVpnClicked()
    signal reconnectToVpnClicked()
}
