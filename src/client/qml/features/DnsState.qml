import QtQuick
import QtQuick.Controls
import "../"

QtObject {
    readonly property int kDnsDisconnected: 0
    readonly property int kDnsTesting: 2
    readonly property int kDnsOk: 3
    readonly property int kDnsUnprotected: 4
    property int state: kDnsDisconnected

    function setState(value) { state = value }
}
