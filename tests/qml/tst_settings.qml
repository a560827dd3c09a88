import QtQuick
import QtTest
import QARN 1.0
import "qrc:/qml"

// The settings page on the real client settings and the registered DNS model, driven by clicks
// and keys as a user would.
TestCase {
    id: testCase
    name: "Settings"
    when: windowShown
    visible: true
    width: 600
    height: 800

    Component {
        id: pageComponent
        SettingsPage { width: 600; height: 800 }
    }

    property var page: null

    Component {
        id: backgroundComponent
        Rectangle { width: 600; height: 800; color: UI.backgroundColor }
    }

    function init() {
        qmlApp.clearCalls()
        clientSettings.wireguardUse = true
        clientSettings.encryptionDefault = true
        clientSettings.mtuDefault = false
        clientSettings.mtu = 1400
        qmlApp.settingsIPv6 = false
        qmlApp.settingsCompression = false
        DNSModel.custom.clear()
        DNSModel.custom.saveData()
        DNSModel.saveMode(0)
        page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        waitForRendering(page)
    }

    function open(entryName) {
        mouseClick(findChild(page, entryName))
        waitForRendering(page)
    }

    function item(name) {
        const found = findChild(page, name)
        verify(found, name)
        return found
    }

    function storedMode() {
        const reader = Qt.createQmlObject('import Qt.labs.settings 1.0 as Labs; Labs.Settings {}', testCase)
        reader.fileName = qmlApp.dataStoragePath() + "/dns.conf"
        const value = reader.value("mode", "")
        reader.destroy()
        return value
    }

    function type(text) {
        for (const ch of text)
            keyClick(ch)
    }

    // The QarnSwitch that owns the mouse area of that object name.
    function switchOf(name) { return item(name).parent }

    function test_sidebarSelectsViewAndHeader() {
        compare(page.body.headerText, "General")
        verify(page.body.generalView.visible)
        open("btnAccount")
        compare(page.body.headerText, "Account")
        verify(page.body.accountView.visible && !page.body.generalView.visible)
        open("btnConnection")
        compare(page.body.headerText, "Connection")
        verify(page.body.parametersView.visible)
    }

    function test_protocolPairIsOneChoice() {
        open("btnProtocol")
        verify(switchOf("cbWireguard").checked && !switchOf("cbOpenVPN").checked)
        verify(page.body.wireguardView.visible && !page.body.openVpnView.visible)
        mouseClick(item("cbOpenVPN"))
        compare(clientSettings.wireguardUse, false)
        verify(!switchOf("cbWireguard").checked && switchOf("cbOpenVPN").checked)
        verify(!page.body.wireguardView.visible && page.body.openVpnView.visible)
        wait(Qt.styleHints.mouseDoubleClickInterval + 20) // a second click, not a double click
        mouseClick(item("cbOpenVPN")) // turning OpenVPN off turns WireGuard on
        compare(clientSettings.wireguardUse, true)
        verify(switchOf("cbWireguard").checked && !switchOf("cbOpenVPN").checked)
        // The temporary OpenVPN choice shows OpenVPN at once.
        clientSettings.tmpOpenVPNUse = true
        verify(!switchOf("cbWireguard").checked && switchOf("cbOpenVPN").checked)
    }

    function test_encryptionRows() {
        clientSettings.wireguardUse = false
        open("btnProtocol")
        const strongRow = item("cbStrongEnc").parent.parent
        verify(!strongRow.visible)
        mouseClick(item("cbRecommentedEnc"))
        compare(clientSettings.encryptionDefault, false)
        verify(item("cbStrongEnc").parent.parent.visible, "rebuilt list shows the strongest-encryption row")
        const before = switchOf("cbStrongEnc").checked
        mouseClick(item("cbStrongEnc"))
        compare(clientSettings.encryption, before ? Settings.Aes128Gcm : Settings.Aes256Gcm)
        mouseClick(item("cbStrongEnc"))
        compare(clientSettings.encryption, before ? Settings.Aes256Gcm : Settings.Aes128Gcm)
    }

    // Stripes follow the shown rows: with row 3 hidden the list still alternates 0, 2.
    function test_stripesCountShownRowsOnly() {
        const general = page.body.generalView
        const rowOf = uid => general.switchItems[uid].parent
        verify(rowOf(0).striped && !rowOf(1).striped && rowOf(2).striped)
        general.setRowVisible(1, false)
        verify(rowOf(0).striped && !rowOf(2).striped && rowOf(3).striped)
    }

    function test_providerSwitchShowsTheReportedValue_data() {
        return [
            { tag: "ipv6", view: "btnGeneral", name: "cbUseIPv6", call: "requestSetIPv6",
              signal: "settingsIPv6Changed", wireguard: true },
            { tag: "compression", view: "btnProtocol", name: "cbUseCompression", call: "requestSetCompression",
              signal: "settingsCompressionChanged", wireguard: false },
        ]
    }

    function test_providerSwitchShowsTheReportedValue(data) {
        clientSettings.wireguardUse = data.wireguard
        open(data.view)
        const sw = switchOf(data.name)
        mouseClick(item(data.name))
        compare(qmlApp.callsOf(data.call).length, 1)
        compare(qmlApp.callsOf(data.call)[0].args, [true])
        verify(!sw.enabled, "busy while the provider answers")
        mouseClick(item(data.name)) // ignored while busy
        compare(qmlApp.callsOf(data.call).length, 1)
        qmlApp[data.signal](false) // the provider kept it off
        verify(sw.enabled)
        compare(sw.checked, false)
    }

    // A long (German-length) name wraps inside its row, left of the switch and the help mark.
    function test_longNamesWrap() {
        const general = page.body.generalView
        const rows = general.rows.slice()
        rows[2] = Object.assign({}, rows[2], { name: "Beim Start des Clients automatisch mit QARN verbinden, "
                                              + "auch wenn das Netzwerk noch nicht bereit ist" })
        general.rows = rows
        waitForRendering(page)
        const sw = general.switchItems[2]
        const row = sw.parent
        let label = null
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i].text === rows[2].name)
                label = row.children[i]
        }
        verify(label)
        verify(label.lineCount > 1, "wrapped")
        verify(label.x + label.width <= sw.x, "ends left of the switch")
        verify(row.height >= label.y + label.height, "the row grows with its name")
    }

    function test_maintenanceDisablesProviderRows() {
        qmlApp.maintenanceMode = true
        verify(!switchOf("cbUseIPv6").parent.enabled)
        verify(switchOf("cbLaunchOnStart").parent.enabled)
        qmlApp.maintenanceMode = false
        verify(switchOf("cbUseIPv6").parent.enabled)
    }

    function test_generalRowsWrite() {
        const before = clientSettings.enableNotifications
        mouseClick(item("cbEnableNotifications"))
        compare(clientSettings.enableNotifications, !before)
        const dark = clientSettings.themeDark
        mouseClick(item("cbDarkMode"))
        compare(clientSettings.themeDark, !dark)
        clientSettings.themeDark = dark
    }

    function test_mtu_data() {
        return [
            { tag: "50 then Return", text: "50", end: "return", stored: 1500, shown: "1500" },
            { tag: "50 then focus loss", text: "50", end: "blur", stored: 1500, shown: "1500" },
            { tag: "99999", text: "99999", end: "return", stored: 9202, shown: "9202" },
            { tag: "abc", text: "abc", end: "return", stored: 1400, shown: "1400" },
            { tag: "1280", text: "1280", end: "blur", stored: 1280, shown: "1280" },
            { tag: "68", text: "68", end: "return", stored: 68, shown: "68" },
        ]
    }

    function test_mtu(data) {
        open("btnConnection")
        const field = item("spinboxMTU")
        compare(field.text, "1400")
        const written = []
        const record = () => written.push(clientSettings.mtu)
        clientSettings.mtuChanged.connect(record)
        mouseClick(field)
        field.selectAll()
        keyClick(Qt.Key_Delete)
        type(data.text)
        if (data.end === "return")
            keyClick(Qt.Key_Return)
        else
            field.focus = false
        clientSettings.mtuChanged.disconnect(record)
        compare(clientSettings.mtu, data.stored)
        compare(field.text, data.shown)
        for (const value of written)
            verify(value >= 68 && value <= 9202, "wrote MTU " + value)
    }

    // The automation channel sets the text and then emits editingFinished.
    function test_mtuTypedByTheChannel() {
        open("btnConnection")
        const field = item("spinboxMTU")
        field.text = "50"
        compare(clientSettings.mtu, 1400, "a value below 68 is never written")
        field.editingFinished()
        compare(clientSettings.mtu, 1500)
        field.text = "1300"
        compare(clientSettings.mtu, 1300)
    }

    function test_mtuSwitchHidesTheField() {
        open("btnConnection")
        verify(item("spinboxMTU").visible)
        mouseClick(item("cbMTU"))
        compare(clientSettings.mtuDefault, true)
        verify(!item("spinboxMTU").visible)
    }

    function test_regenerateKey() {
        open("btnProtocol")
        const button = item("btnWgRegenerate")
        let clicks = 0
        page.wgRegenerationClick.connect(() => ++clicks)
        mouseClick(button)
        compare(clicks, 1)
        compare(qmlApp.callsOf("vpnInfoRetry").length, 1)
        verify(button.busy && !button.enabled)
        qmlApp.setKeyInfo(true, 0, "key", "10.0.0.2", "", 5)
        verify(!button.busy)
        verify(!button.enabled, "still off right after a success")
        wait(5000)
        mouseClick(button)
        compare(qmlApp.callsOf("vpnInfoRetry").length, 1, "a second click within 10 s does nothing")
        tryVerify(() => button.enabled, 6500)
        mouseClick(button)
        qmlApp.setKeyInfo(false, 500, "", "", "", 0)
        verify(button.enabled && !button.busy, "enabled at once after a failure")
    }

    function test_wireguardPeriodAndUnits() {
        open("btnProtocol")
        const slider = item("sliderWgPeriod")
        slider.value = 1
        compare(item("textWgPeriod").text, "1 day")
        compare(clientSettings.wireguardUpdatePeriod, 1)
        slider.value = 28
        compare(item("textWgPeriod").text, "28 days")
        compare(clientSettings.wireguardUpdatePeriod, 28)
        slider.value = 40
        compare(clientSettings.wireguardUpdatePeriod, 28)
        compare(item("textWgKey").text, clientSettings.wireguardPubKey !== "" ? clientSettings.wireguardPubKey
                                                                              : "Unregistered")
    }

    function test_killSwitchDropDown() {
        open("btnConnection")
        const box = item("dropboxKillSwitch")
        const dns = item("dropboxDNS")
        dns.popup.open()
        tryVerify(() => dns.popup.visible)
        box.popup.open()
        tryVerify(() => !dns.popup.visible, 1000, "opening the kill-switch list closes the DNS list")
        box.popup.close()
        box.currentIndex = 2 // as the automation channel's set_index does
        compare(clientSettings.killSwitch, 2)
        clientSettings.killSwitch = 1
        compare(box.currentIndex, 1)
        box.currentIndex = 0
        compare(clientSettings.killSwitch, 0)
    }

    function test_customDnsRows() {
        open("btnConnection")
        const dns = item("dropboxDNS")
        verify(!item("btnAddDNS").visible)
        dns.currentIndex = 2
        compare(DNSModel.mode, 2)
        compare(String(storedMode()), "2")
        verify(item("btnAddDNS").visible)

        mouseClick(item("btnAddDNS"))
        const popup = page.body.parametersView._dnsPopup()
        tryVerify(() => popup.opened)
        const ok = popup.contentItem.children.length ? findChild(popup.contentItem, "btnApplyDNSAdd") : null
        verify(ok && !ok.enabled)
        type("192.0.2.")
        verify(!ok.enabled)
        keyClick(Qt.Key_1)
        verify(ok.enabled)
        keyClick(Qt.Key_Escape)
        verify(popup.opened, "Escape does not close it")
        keyClick(Qt.Key_Return)
        tryVerify(() => !popup.visible)
        compare(DNSModel.custom.count, 1)
        compare(DNSModel.custom.get(0).dnsIP, "192.0.2.1")

        // Edit through a click on the address; a refused text still closes the popup.
        waitForRendering(page)
        mouseClick(item("btnEditDNS0"))
        tryVerify(() => popup.opened)
        compare(popup.field.text, "192.0.2.1")
        keyClick(Qt.Key_End)
        type("999")
        verify(!ok.enabled)
        keyClick(Qt.Key_Return)
        tryVerify(() => !popup.visible)
        compare(DNSModel.custom.get(0).dnsIP, "192.0.2.1")

        mouseClick(item("btnRemoveDNS0"))
        compare(DNSModel.custom.count, 0)
    }

    function test_accountView() {
        open("btnAccount")
        compare(item("textUserName").text, "Username:  -  ")
        compare(item("textSubscription").text, " - ")
        qmlApp.setAnswer("userName", "alice")
        qmlApp.subscriptionDaysLeft(12, 0, true)
        compare(item("textUserName").text, "Username: alice ")
        compare(item("textSubscription").text, "Subscription: 12 days")
        qmlApp.subscriptionDaysLeft(0, 10, false)
        verify(item("textSubscription").text.indexOf("No active subscription") === 0)

        let logouts = 0
        page.logout.connect(() => ++logouts)
        mouseClick(item("btnLogout"))
        compare(logouts, 1)

        const clean = item("btnCleanLogs")
        mouseClick(clean)
        compare(qmlApp.callsOf("cleanLogs").length, 1)
        verify(!clean.enabled)
        tryVerify(() => clean.enabled, 3000)

        mouseClick(item("linkPrivacyPolicy"))
        const opened = qmlApp.callsOf("openUrl")
        compare(opened[opened.length - 1].args, ["https://example.invalid/privacy-policy"])
    }

    // Every view, light and dark, kept for review.
    function test_screenshots_data() {
        const views = [
            { view: "btnGeneral", name: "general" }, { view: "btnAccount", name: "account" },
            { view: "btnProtocol", name: "wireguard", wireguard: true },
            { view: "btnProtocol", name: "openvpn", wireguard: false },
            { view: "btnConnection", name: "connection" },
        ]
        const out = []
        for (const dark of [false, true]) {
            for (const v of views)
                out.push({ tag: v.name + (dark ? " dark" : " light"), view: v.view, file: v.name + (dark ? "-dark" : "-light"),
                           wireguard: v.wireguard !== false, dark: dark })
        }
        return out
    }

    function test_screenshots(data) {
        clientSettings.themeDark = data.dark
        clientSettings.wireguardUse = data.wireguard
        clientSettings.encryptionDefault = false
        const background = createTemporaryObject(backgroundComponent, testCase)
        const shown = createTemporaryObject(pageComponent, background)
        DNSModel.saveMode(2)
        DNSModel.custom.addServer("192.0.2.1")
        DNSModel.custom.addServer("2001:db8::53")
        mouseClick(findChild(shown, data.view))
        qmlApp.setAnswer("userName", "alice@example.com")
        qmlApp.subscriptionDaysLeft(42, 0, true)
        waitForRendering(shown)
        let saved = false
        background.grabToImage(function(result) {
            saved = result.saveToFile("../../test-artifacts/settings/settings-" + data.file + ".png")
        })
        tryVerify(() => saved, 3000)
        clientSettings.themeDark = false
    }
}
