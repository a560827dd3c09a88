import QtQml

// The tray icon as the interface sees it: the action signal, and every call recorded.
QtObject {
    property var calls: []
    signal enable(bool enable)
    signal action(string action, string data)
    signal disableKillSwitchAction()

    function _record(name, args) { calls.push({ name: name, args: args }); callsChanged() }
    function sendConnectSignal(manually) { _record("sendConnectSignal", [manually]) }
    function sendDisconnectSignal() { _record("sendDisconnectSignal", []) }
    function sendReconnectSignal() { _record("sendReconnectSignal", []) }
    function setPossibleConnect(possible) { _record("setPossibleConnect", [possible]) }
}
