import QtQml

// The script object: version, platform and the log folder.
QtObject {
    property var calls: []
    readonly property string version: "1.0.0"
    readonly property var platform: ({ os: "linux" })

    function openLogsFolder() { calls.push({ name: "openLogsFolder", args: [] }); callsChanged() }
}
