import QtQml

// The kill switch as the interface sees it: its signals, and every call recorded.
QtObject {
    property var calls: []
    signal killSwitchActivatedChanged(bool killSwitchActivated)
    signal killSwitchStopForced()
    signal killswitchState(string state)

    function _record(name, args) { calls.push({ name: name, args: args }); callsChanged() }
    function setMode(mode) { _record("setMode", [mode]) }
    function runTaskToRemoveKillSwitch() { _record("runTaskToRemoveKillSwitch", []) }
    function forceStop() { _record("forceStop", []) }
}
