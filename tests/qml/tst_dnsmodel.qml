import QtQuick
import QtTest
import Qt.labs.settings 1.0 as Labs
import QARN 1.0

// The registered DNS choice model on its real store file in the runner's private home.
TestCase {
    id: testCase
    name: "DNSModel"

    readonly property string storeFile: qmlApp.dataStoragePath() + "/dns.conf"

    function storedValue(key) {
        // A second reader of the same file sees only what was written to disk.
        const reader = Qt.createQmlObject('import Qt.labs.settings 1.0 as Labs; Labs.Settings {}', testCase)
        reader.fileName = storeFile
        const value = reader.value(key, "")
        reader.destroy()
        return value
    }

    function setStored(key, value) {
        const writer = Qt.createQmlObject('import Qt.labs.settings 1.0 as Labs; Labs.Settings {}', testCase)
        writer.fileName = storeFile
        writer.setValue(key, value)
        writer.sync()
        writer.destroy()
    }

    function rows() {
        const out = []
        for (let i = 0; i < DNSModel.custom.count; ++i)
            out.push(DNSModel.custom.get(i).dnsIP)
        return out
    }

    function init() {
        DNSModel.custom.clear()
        DNSModel.custom.saveData()
        DNSModel.saveMode(0)
    }

    function test_validators_data() {
        const accepted = ["192.0.2.1", "0.0.0.0", "255.255.255.255", "::", "::1", "2001:db8::53",
            "::ffff:192.0.2.1", "fe80::1%en0", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8",
            "1:2:3:4:5:6:1.2.3.4", "ABCD:ef01::"]
        const refused = ["1.2.3.04", "256.1.1.1", "1.2.3", " 1.2.3.4", "1.2.3.4 ", "1.2.3.4.5",
            "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "1::2::3", "fe80::1%", "fe80::1%en0;x", "", ":1::",
            "12345::", "::1.2.3.04", "1:2:3:4:5:6:7:1.2.3.4", "::1.2.3.4:5", "g::1", "localhost"]
        return accepted.map(a => ({ tag: "ok " + a, server: a, valid: true }))
            .concat(refused.map(r => ({ tag: "no '" + r + "'", server: r, valid: false })))
    }

    function test_validators(data) {
        compare(DNSModel.isServerValid(data.server), data.valid)
        const v4 = data.server.indexOf(":") < 0
        if (data.valid)
            compare(DNSModel.isServerIPv4(data.server), v4)
        compare(DNSModel.isServerIPv6(data.server), data.valid && !v4)
    }

    function test_addTwiceStoresOneRowExactly() {
        DNSModel.custom.addServer("192.0.2.1")
        DNSModel.custom.addServer("2001:db8::53")
        DNSModel.custom.addServer("192.0.2.1")
        DNSModel.custom.addServer("1.2.3.04")
        compare(rows(), ["192.0.2.1", "2001:db8::53"])
        compare(storedValue("dnsListJson"), '[{"dnsIP":"192.0.2.1"},{"dnsIP":"2001:db8::53"}]')
    }

    function test_update() {
        DNSModel.custom.addServer("192.0.2.1")
        DNSModel.custom.addServer("192.0.2.2")
        DNSModel.custom.updateServer("192.0.2.2", "256.0.0.1")
        compare(rows(), ["192.0.2.1", "192.0.2.2"])
        DNSModel.custom.updateServer("192.0.2.9", "192.0.2.3")
        compare(rows(), ["192.0.2.1", "192.0.2.2"])
        DNSModel.custom.updateServer("192.0.2.2", "2001:db8::2")
        compare(rows(), ["192.0.2.1", "2001:db8::2"])
        compare(storedValue("dnsListJson"), '[{"dnsIP":"192.0.2.1"},{"dnsIP":"2001:db8::2"}]')
    }

    function test_modeIsStored() {
        DNSModel.saveMode(2)
        compare(String(storedValue("mode")), "2")
        verify(DNSModel.isCustom() && !DNSModel.isDefault() && !DNSModel.isAdBlock())
        DNSModel.saveMode(1)
        verify(DNSModel.isAdBlock())
    }

    // A store the user edited by hand: only its valid rows come in, and nothing throws.
    function test_handEditedStore_data() {
        return [
            { tag: "mixed rows", text: '[{"dnsIP":"192.0.2.1"},{"dnsIP":"1.2.3.04"},{"dnsIP":"8.8.8.8; rm -rf /"},'
                + '{"dnsIP":7},null,"192.0.2.5",{"other":1},{"dnsIP":"2001:db8::53"}]',
              rows: ["192.0.2.1", "2001:db8::53"] },
            { tag: "not JSON", text: '[{"dnsIP":', rows: [] },
            { tag: "an object", text: '{"dnsIP":"192.0.2.1"}', rows: [] },
            { tag: "a number", text: '3', rows: [] },
        ]
    }

    function test_handEditedStore(data) {
        DNSModel.custom.addServer("198.51.100.1")
        setStored("dnsListJson", data.text)
        DNSModel.custom.updateDNSList()
        compare(rows(), data.rows)
        DNSModel.saveMode(2)
        compare(DNSModel.getIPv4List().concat(DNSModel.getIPv6List()), data.rows)
    }

    function test_listsPerMode() {
        DNSModel.custom.addServer("192.0.2.1")
        DNSModel.custom.addServer("2001:db8::53")
        DNSModel.custom.addServer("198.51.100.7")
        const cases = [
            { mode: 0, v4: ["192.0.2.10", "192.0.2.11"], v6: ["2001:db8::10", "2001:db8::11"] },
            { mode: 1, v4: ["198.51.100.20", "198.51.100.21"], v6: ["2001:db8::20", "2001:db8::21"] },
            { mode: 2, v4: ["192.0.2.1", "198.51.100.7"], v6: ["2001:db8::53"] },
            { mode: 3, v4: [], v6: [] },
        ]
        for (const c of cases) {
            DNSModel.saveMode(c.mode)
            compare(DNSModel.getIPv4List(), c.v4, "mode " + c.mode)
            compare(DNSModel.getIPv6List(), c.v6, "mode " + c.mode)
        }
    }
}
