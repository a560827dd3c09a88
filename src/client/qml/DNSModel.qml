pragma Singleton
import QtQuick
import Qt.labs.settings 1.0 as Labs

// The DNS choice and the custom servers, read by the controller on every connect. The store is a
// file the user can edit, and its addresses go to the daemon's DNS command: rows are checked on load.
QtObject {
    id: dnsModel

    property int mode: 0
    // The build's servers: {"dns4": […], "dns6": […], "adblock4": […], "adblock6": […]}.
    readonly property var providerServers: typeof qmlApp !== "undefined" && qmlApp.providerDnsServers
                                           ? qmlApp.providerDnsServers() : ({})

    readonly property string _storeFolder: typeof qmlApp !== "undefined" ? qmlApp.dataStoragePath() : ""

    property Labs.Settings store: Labs.Settings {
        fileName: dnsModel._storeFolder !== "" ? dnsModel._storeFolder + "/dns.conf" : ""
    }

    property ListModel custom: ListModel {
        id: customList

        function addServer(server) {
            if (!dnsModel.isServerValid(server))
                return
            for (let i = 0; i < count; ++i) {
                if (get(i).dnsIP === server)
                    return
            }
            append({ "dnsIP": server })
            saveData()
        }

        function updateServer(serverPrev, serverNew) {
            if (!dnsModel.isServerValid(serverNew))
                return
            for (let i = 0; i < count; ++i) {
                if (get(i).dnsIP === serverPrev) {
                    setProperty(i, "dnsIP", serverNew)
                    saveData()
                    return
                }
            }
        }

        function saveData() {
            const rows = []
            for (let i = 0; i < count; ++i)
                rows.push({ "dnsIP": get(i).dnsIP })
            dnsModel.store.setValue("dnsListJson", JSON.stringify(rows))
            dnsModel.store.sync()
        }

        function updateDNSList() {
            const text = dnsModel.store.value("dnsListJson", "")
            if (typeof text !== "string" || text === "")
                return
            clear()
            let rows
            try {
                rows = JSON.parse(text)
            } catch (e) {
                console.log("DNSModel: dropped a stored DNS list that is not JSON")
                return
            }
            if (!Array.isArray(rows)) {
                console.log("DNSModel: dropped a stored DNS list that is not an array")
                return
            }
            for (const row of rows) {
                const server = row !== null && typeof row === "object" ? row.dnsIP : undefined
                if (typeof server === "string" && dnsModel.isServerValid(server))
                    append({ "dnsIP": server })
                else
                    console.log("DNSModel: dropped a stored DNS row: " + JSON.stringify(row))
            }
        }

        function _listOf(test) {
            const out = []
            for (let i = 0; i < count; ++i) {
                const server = get(i).dnsIP
                if (test(server))
                    out.push(server)
            }
            return out
        }

        function getCustomIPv4List() { return _listOf(dnsModel._isIPv4) }
        function getCustomIPv6List() { return _listOf(dnsModel._isIPv6) }
    }

    function saveMode(newMode) {
        mode = newMode
        store.setValue("mode", newMode)
        store.sync()
    }

    // Four decimal numbers 0 to 255 without leading zeros, the whole text.
    function _isIPv4(server) {
        return typeof server === "string"
            && /^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}$/.test(server)
    }

    // The textual forms of RFC 4291: eight groups, one "::" standing for one or more zero groups, a
    // dotted IPv4 tail in place of the last two groups, and an optional zone of letters and digits.
    function _isIPv6(server) {
        if (typeof server !== "string")
            return false
        let address = server
        const zone = server.indexOf("%")
        if (zone >= 0) {
            if (!/^[A-Za-z0-9]+$/.test(server.slice(zone + 1)))
                return false
            address = server.slice(0, zone)
        }
        const halves = address.split("::")
        if (halves.length > 2)
            return false
        const head = halves[0] === "" ? [] : halves[0].split(":")
        const tail = halves.length === 2 && halves[1] !== "" ? halves[1].split(":") : []
        const groups = head.concat(tail)
        let width = 0
        for (let i = 0; i < groups.length; ++i) {
            if (i === groups.length - 1 && groups[i].indexOf(".") >= 0) {
                if (!_isIPv4(groups[i]))
                    return false
                width += 2
            } else if (/^[0-9A-Fa-f]{1,4}$/.test(groups[i])) {
                width += 1
            } else {
                return false
            }
        }
        return halves.length === 2 ? width <= 7 : width === 8
    }

    function isServerIPv4(server) {
        const valid = _isIPv4(server)
        console.log(">>> isServerIPv4: " + server + " " + valid)
        return valid
    }

    function isServerIPv6(server) {
        const valid = _isIPv6(server)
        console.log(">>> isServerIPv6: " + server + " " + valid)
        return valid
    }

    function isServerValid(server) { return isServerIPv4(server) || isServerIPv6(server) }

    function isDefault() { return mode === 0 }
    function isAdBlock() { return mode === 1 }
    function isCustom() { return mode === 2 }

    function _provider(name) {
        const list = providerServers ? providerServers[name] : undefined
        return list ? Array.from(list) : []
    }

    function getIPv4List() {
        switch (mode) {
        case 0: return _provider("dns4")
        case 1: return _provider("adblock4")
        case 2: return custom.getCustomIPv4List()
        }
        return []
    }

    function getIPv6List() {
        switch (mode) {
        case 0: return _provider("dns6")
        case 1: return _provider("adblock6")
        case 2: return custom.getCustomIPv6List()
        }
        return []
    }

    Component.onCompleted: {
        const stored = parseInt(store.value("mode", 0))
        mode = isNaN(stored) ? 0 : stored
        custom.updateDNSList()
    }
}
