import QtQuick
import QARN 1.0

Item {
    property var dnsModel: DNSModel
}
