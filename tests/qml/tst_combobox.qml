import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/qml/"

// The searchable drop-down over the real location models, filled from a small catalogue.
Item {
    id: root
    width: 500
    height: 700

    // One-word, two-word and three-word cities, an offline server, two centres in one country.
    readonly property var catalogue: ({
            "success": true,
            "datacenters": [
                centre("se", "Sweden", "Stockholm", "10.0.1", [["VPN01-SE", true, 50], ["VPN02-SE", false, 0]]),
                centre("us", "USA", "New York", "10.0.2", [["VPN10-US", true, 3], ["VPN11-US", false, 0]]),
                centre("us", "USA", "Los Angeles", "10.0.3", [["VPN12-US", true, 20]]),
                centre("de", "Germany", "Frankfurt am Main", "10.0.4", [["VPN20-DE", true, 70]])
            ]
        })
    readonly property var pings: ["10.0.1.1:12", "10.0.1.2:12", "10.0.2.1:80", "10.0.2.2:80", "10.0.3.1:140",
        "10.0.4.1:30"]

    function centre(code, country, city, net, servers) {
        return {
            "country": code,
            "country_name": country,
            "city": city,
            "slug": code + "-" + city.toLowerCase().replace(/ /g, "-"),
            "ping_address": net + ".1",
            "pools": [code + ".pool.qarn.test"],
            "servers": servers.map((s, i) => ({
                                                  "ip": net + "." + (i + 1),
                                                  "name": s[0],
                                                  "online": s[1],
                                                  "load": s[2],
                                                  "ptr": s[0].toLowerCase() + ".qarn.test",
                                                  "public_key": "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg="
                                              }))
        }
    }

    // Many centres of ten servers each: a search that hides most rows must not build them all.
    function bigCatalogue(centres) {
        const list = []
        for (let c = 0; c < centres; ++c) {
            const servers = []
            for (let s = 0; s < 9; ++s)
                servers.push(["VPN" + (c * 10 + s) + "-X", true, (c + s) % 100])
            list.push(centre("c" + (c % 60), "Country " + (c % 60), "City" + c,
                             "127." + (1 + Math.floor(c / 250)) + "." + (c % 250), servers))
        }
        return { "success": true, "datacenters": list }
    }

    Component {
        id: locationsComponent
        QarnComboBox {
            width: 300
            model: dataCenterListModel
            searchTextArea: true
            filterMode: 1
        }
    }
    Component {
        id: serversComponent
        QarnComboBox {
            width: 300
            model: serverListModel
            extendedMode: true
            searchTextArea: true
            filterMode: 2
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "ComboBox"
        when: windowShown

        function initTestCase() {
            verify(catalogueFixture.loadCatalogue(JSON.stringify(root.catalogue)))
        }

        function cleanup() {
            clientSettings.addon = 0
        }

        function openList(combo) {
            combo.popup.open()
            tryVerify(() => combo.popup.opened)
            return findChild(combo.popup.contentItem, "comboList")
        }

        function shownTexts(combo) {
            return combo._shownRows().map(i => combo.model.featuredText(i))
        }

        function rowOf(model, text) {
            for (let i = 0; i < model.rowCount(); ++i) {
                if (model.featuredText(i) === text)
                    return i
            }
            return -1
        }

        function test_processText_data() {
            const auto = "Choose the best server automatically"
            const manual = "Choose server manually"
            return [
                { tag: "no add-on, country", addon: 0, role: 0, text: "___ Sweden", shown: "Choose the best server in Sweden" },
                { tag: "no add-on, auto", addon: 0, role: 2, text: auto, shown: auto },
                { tag: "no add-on, manual", addon: 0, role: 1, text: manual, shown: manual },
                { tag: "no add-on, server", addon: 0, role: 0, text: "VPN01 - 50% load", shown: "VPN01 - 50% load" },
                { tag: "public IPv4, exit role ignored", addon: 1, role: 2, text: "___ USA", shown: "Choose the best server in USA" },
                { tag: "multihop entry, auto", addon: 2, role: 1, text: auto, shown: "Choose the best entry server automatically" },
                { tag: "multihop entry, manual", addon: 2, role: 1, text: manual, shown: "Choose entry server manually" },
                { tag: "multihop entry, country", addon: 2, role: 1, text: "___ Sweden", shown: "Choose the best entry server in Sweden" },
                { tag: "multihop exit, auto", addon: 2, role: 2, text: auto, shown: "Choose the best exit server automatically" },
                { tag: "multihop exit, manual", addon: 2, role: 2, text: manual, shown: "Choose exit server manually" },
                { tag: "multihop exit, country", addon: 2, role: 2, text: "___ USA", shown: "Choose the best exit server in USA" },
                { tag: "multihop, no role", addon: 2, role: 0, text: "___ USA", shown: "___ USA" },
                { tag: "multihop, server", addon: 2, role: 2, text: "VPN10 - 3% load", shown: "VPN10 - 3% load" }
            ]
        }

        function test_processText(data) {
            const combo = createTemporaryObject(locationsComponent, root, { comboBoxRole: data.role })
            clientSettings.addon = data.addon
            compare(combo.processText(data.text), data.shown)
        }

        function test_closedControlFollowsAddon() {
            const combo = createTemporaryObject(locationsComponent, root, { comboBoxRole: 2, currentIndex: 0 })
            compare(combo.displayText, "Choose the best server automatically")
            clientSettings.addon = 2
            compare(combo.displayText, "Choose the best exit server automatically")
        }

        function test_englishCatalogue() {
            // An empty catalogue does not load: skipped until the catalogues hold the drop-down's texts.
            if (!testSupport.installCatalogue("en"))
                skip("the bundle's English catalogue is empty")
            try {
                if (qsTranslate("QarnComboBox", "Choose the best exit server automatically")
                        === "Choose the best exit server automatically")
                    skip("the English catalogue holds no drop-down texts yet")
                const combo = createTemporaryObject(locationsComponent, root, { comboBoxRole: 2 })
                clientSettings.addon = 2
                compare(combo.processText("Choose the best server automatically"), "Best exit server automatically")
                compare(combo.processText("___ Sweden"), "Best exit server in Sweden")
            } finally {
                testSupport.removeCatalogues()
            }
        }

        // Mode 1 matches the model text in any case, not the shown text.
        function test_locationSearch_data() {
            return [
                { tag: "SWE", search: "SWE", exception: -1, shown: ["___ Sweden"] },
                { tag: "usa lower case", search: "usa", exception: -1, shown: ["___ USA"] },
                { tag: "shown text does not match", search: "best server in", exception: -1, shown: [] },
                { tag: "empty keeps all", search: "", exception: -1,
                  shown: ["Choose the best server automatically", "___ Germany", "___ Sweden", "___ USA",
                          "Choose server manually"] },
                { tag: "the exception is hidden", search: "", exception: 2,
                  shown: ["Choose the best server automatically", "___ Germany", "___ USA", "Choose server manually"] }
            ]
        }

        function test_locationSearch(data) {
            const combo = createTemporaryObject(locationsComponent, root)
            compare(dataCenterListModel.featuredText(2), "___ Sweden")
            combo.multihopException = data.exception
            openList(combo)
            combo.filterText = data.search
            compare(shownTexts(combo), data.shown)
        }

        // Mode 2: a country or a city keeps all of its servers, before and after the pings.
        function test_serverSearch_data() {
            const cases = [
                { tag: "one-word city country", search: "sweden",
                  shown: ["Stockholm, Sweden", "VPN01- Stockholm", "VPN02- Stockholm"] },
                { tag: "two-word city country", search: "USA",
                  shown: ["Los Angeles, USA", "VPN12- Los Angeles", "New York, USA", "VPN10- New York",
                          "VPN11- New York"] },
                { tag: "three-word city", search: "frankfurt am",
                  shown: ["Frankfurt am Main, Germany", "VPN20- Frankfurt am Main"] },
                { tag: "city of two words", search: "new york",
                  shown: ["New York, USA", "VPN10- New York", "VPN11- New York"] },
                { tag: "one server", search: "vpn11", shown: ["VPN11- New York"] },
                { tag: "the ping is not searched", search: "ms", shown: [] }
            ]
            const out = []
            for (const pinged of [false, true])
                for (const c of cases)
                    out.push(Object.assign({}, c, { tag: c.tag + (pinged ? ", after pings" : ", before pings"),
                                                    pinged: pinged }))
            return out
        }

        function test_serverSearch(data) {
            if (data.pinged)
                serverListModel.onPingFinished(root.pings)
            else
                verify(catalogueFixture.loadCatalogue(JSON.stringify(root.catalogue)))
            const combo = createTemporaryObject(serversComponent, root)
            openList(combo)
            combo.filterText = data.search
            // The row texts carry the ping once known; compare without it.
            compare(shownTexts(combo).map(t => t.replace(/ \(\d+ ms\)$/, "")), data.shown)
            if (data.pinged && data.shown.length > 1)
                verify(shownTexts(combo)[0].endsWith("ms)"), shownTexts(combo)[0])
        }

        function test_serverSearchLearnsCities() {
            serverListModel.onPingFinished(root.pings)
            const combo = createTemporaryObject(serversComponent, root)
            openList(combo)
            combo.filterText = "usa"
            compare(combo.cities["new york"], "usa")
            compare(combo.cities["frankfurt am main"], "germany")
        }

        function test_searchField() {
            const combo = createTemporaryObject(locationsComponent, root, { placeholderText: "Search" })
            openList(combo)
            const field = findChild(combo.popup.contentItem, "comboSearch")
            verify(field.visible)
            verify(field.activeFocus, "typed keys go to the search field")
            compare(field.placeholderText, "Search")
            for (const c of "abcdefghijklmnopqrstuvwxyzabcdefghi")
                keyClick(c)
            compare(field.text, "abcdefghijklmnopqrstuvwxyzabcd")
            compare(combo.filterText, "abcdefghijklmnopqrstuvwxyzabcd")
            combo.filterText = "x".repeat(35)
            compare(combo.filterText.length, 30)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !combo.popup.visible)
            compare(combo.filterText, "", "hiding empties the field")
            combo.filterText = "sw"
            openList(combo)
            compare(combo.filterText, "", "showing empties the field")
            compare(combo._shownRows().length, dataCenterListModel.rowCount())
        }

        function test_popupGeometryAndSignal() {
            const combo = createTemporaryObject(locationsComponent, root, { y: 200 })
            const spy = createTemporaryObject(spyComponent, root, { target: combo, signalName: "popupOpened" })
            const view = openList(combo)
            compare(spy.count, 1)
            const topLeft = combo.popup.contentItem.mapToItem(combo, 0, 0)
            verify(Math.abs(combo.popup.y) < 1, "the list opens over the control")
            compare(combo.popup.width, combo.width)
            verify(combo.popup.height <= combo.styleMaxPopupHeight)
            verify(view.count === dataCenterListModel.rowCount())
            combo.close()
            tryVerify(() => !combo.popup.visible)
            compare(spy.count, 2)
            tryCompare(combo.popup.contentItem, "item", null)
        }

        function test_extendedSelection() {
            const combo = createTemporaryObject(serversComponent, root)
            const stockholm = rowOf(serverListModel, "Stockholm, Sweden")
            verify(stockholm >= 0)
            const firstServer = stockholm + 1
            combo.currentIndex = firstServer
            const view = openList(combo)
            const activated = createTemporaryObject(spyComponent, root, { target: combo, signalName: "activated" })
            // A data-centre row: no change, the list stays open.
            tryVerify(() => view.itemAtIndex(stockholm) !== null)
            mouseClick(view.itemAtIndex(stockholm))
            compare(combo.currentIndex, firstServer)
            verify(combo.popup.visible)
            compare(activated.count, 0)
            // Under a filter the index taken is the model's row, not the row's place in the list.
            combo.filterText = "new york"
            const newYork = rowOf(serverListModel, "VPN10- New York")
            const place = combo._shownRows().indexOf(newYork)
            verify(place >= 0 && place !== newYork)
            waitForItemPolished(view)
            compare(view.itemAtIndex(place).children[0].text, "VPN10 - 3% load")
            mouseClick(view.itemAtIndex(place))
            compare(combo.currentIndex, newYork)
            compare(activated.signalArguments[0][0], newYork)
            tryVerify(() => !combo.popup.visible)
            compare(combo.displayText, "VPN10- New York")
            combo.currentIndex = -1
            compare(combo.currentIndex, 0)
        }

        function test_keys() {
            const combo = createTemporaryObject(serversComponent, root)
            const row = text => rowOf(serverListModel, text)
            combo.currentIndex = row("VPN01- Stockholm")
            openList(combo)
            compare(combo._highlighted, row("VPN01- Stockholm"))
            // Over selectable rows only: not the offline VPN02, not the heading of Los Angeles.
            keyClick(Qt.Key_Down)
            compare(combo._highlighted, row("VPN12- Los Angeles"))
            keyClick(Qt.Key_Up)
            compare(combo._highlighted, row("VPN01- Stockholm"))
            keyClick(Qt.Key_Up)
            compare(combo._highlighted, row("VPN20- Frankfurt am Main"))
            keyClick(Qt.Key_Up)
            compare(combo._highlighted, row("VPN20- Frankfurt am Main"), "the first row is a heading")
            // Over shown rows only.
            combo.filterText = "usa"
            keyClick(Qt.Key_Down)
            compare(combo._highlighted, row("VPN12- Los Angeles"))
            keyClick(Qt.Key_Down)
            compare(combo._highlighted, row("VPN10- New York"))
            keyClick(Qt.Key_Down)
            compare(combo._highlighted, row("VPN10- New York"), "VPN11 is offline")
            keyClick(Qt.Key_Return)
            tryVerify(() => !combo.popup.visible)
            compare(combo.currentIndex, row("VPN10- New York"))
            // Escape closes without a change.
            openList(combo)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !combo.popup.visible)
            compare(combo.currentIndex, row("VPN10- New York"))
            // The closed control steps the same way.
            combo.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(combo.currentIndex, row("VPN10- New York"))
            keyClick(Qt.Key_Up)
            compare(combo.currentIndex, row("VPN12- Los Angeles"))
        }

        function test_wheel() {
            verify(catalogueFixture.loadCatalogue(JSON.stringify(root.bigCatalogue(40))))
            const combo = createTemporaryObject(serversComponent, root, { currentIndex: 251 })
            const view = openList(combo)
            const bar = view.ScrollBar.vertical
            waitForItemPolished(view)
            compare(view.contentY, view.originY, "the list opens at its top")
            mouseWheel(view, 50, 50, 0, 120)
            compare(view.contentY, view.originY, "not above the top")
            mouseWheel(view, 50, 50, 0, -120)
            compare(view.contentY - view.originY, 60, "15 degrees scroll 3 lines of 20 pixels")
            verify(bar.active, "the bar shows after a wheel event")
            mouseWheel(view, 50, 50, 0, -60)
            compare(view.contentY - view.originY, 90)
            for (let i = 0; i < 300; ++i)
                mouseWheel(view, 50, 50, 0, -1200)
            compare(view.contentY, view.originY + view.contentHeight - view.height, "not below the bottom")
            tryVerify(() => !bar.active, 3000, "the bar hides again")
            verify(catalogueFixture.loadCatalogue(JSON.stringify(root.catalogue)))
        }

        // A search that hides most rows hands the view only the rest: it builds no more rows than
        // fit, however many the model has.
        function test_filterBuildsOnlyShownRows() {
            verify(catalogueFixture.loadCatalogue(JSON.stringify(root.bigCatalogue(300))))
            compare(serverListModel.rowCount(), 3000)
            const combo = createTemporaryObject(serversComponent, root)
            const view = openList(combo)
            combo.filterText = "city27"
            // City27 and City270 to City279, each heading with nine servers.
            compare(combo._shownRows().length, 110)
            compare(view.count, 110)
            wait(0)
            verify(view.contentItem.children.length < 60, view.contentItem.children.length)
            combo.filterText = "vpn2999"
            compare(shownTexts(combo), [])
            combo.filterText = "vpn2998"
            compare(shownTexts(combo), ["VPN2998- City299"])
            verify(catalogueFixture.loadCatalogue(JSON.stringify(root.catalogue)))
        }
    }
}
