pragma Singleton
import QtQml
import QARN.Placeholder 1.0

// The provider's default servers, the one choice of the stand-in set.
QtObject {
    function isCustom() { return false }
    function isAdBlock() { return false }
    function isDefault() { return true }
    function getIPv4List() { return ProviderDns.ipv4 }
    function getIPv6List() { return [] }
}
