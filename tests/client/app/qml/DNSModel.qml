pragma Singleton
import QtQml

QtObject {
    property bool custom: true
    property var ipv4: ["10.1.1.1", "10.1.1.2"]
    function isCustom() { return custom }
    function isAdBlock() { return false }
    function isDefault() { return !custom }
    function getIPv4List() { return ipv4 }
    function getIPv6List() { return ["fd00::1"] }
}
