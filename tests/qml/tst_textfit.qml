import QtQuick
import QtTest
import QARN 1.0

// Every visible text of every page, popup and open drop-down of the root document (main.qml), in
// each of the four catalogues, in the fixed 500-px window: a text may not be cut unless it elides
// by design, nor be painted past its parent or the window. Screenshots per language for review.
TestCase {
    id: testCase
    name: "TextFit"
    width: 500
    height: 650
    when: windowShown
    visible: true

    property var main: null
    property var faults: []
    property int textsSeen: 0
    property string language: ""

    function find(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) {
            const hit = find(children[i], name)
            if (hit)
                return hit
        }
        return null
    }

    function item(name) {
        const hit = find(main, name)
        verify(hit !== null, "no item " + name)
        return hit
    }

    function isText(it) {
        return typeof it.text === "string" && it.truncated !== undefined && it.elide !== undefined
                && it.paintedWidth !== undefined
    }

    function label(it) {
        return (it.objectName ? it.objectName : String(it).split("(")[0]) + " \"" + it.text.substring(0, 60) + "\""
    }

    // The texts' faults under one item, with where they were seen.
    function walk(it, where) {
        if (!it || !it.visible || it.opacity === 0 || it.width === undefined)
            return
        if (isText(it) && it.text.length > 0 && it.width > 0) {
            ++textsSeen
            if (/\[object |^undefined$|^null$/.test(it.text))
                faults.push(language + " " + where + ": " + label(it) + " shows a script value, not a text")
            if (it.truncated && it.elide === Text.ElideNone)
                faults.push(language + " " + where + ": " + label(it) + " is cut (no elide)")
            const origin = it.mapToItem(null, 0, 0)
            const painted = Math.min(it.paintedWidth, it.elide === Text.ElideNone ? it.paintedWidth : it.width)
            let left = origin.x
            if (it.effectiveHorizontalAlignment === Text.AlignRight)
                left += it.width - painted
            else if (it.effectiveHorizontalAlignment === Text.AlignHCenter)
                left += (it.width - painted) / 2
            const right = left + painted
            const window = testCase.Window.window
            if (right > window.width + 1 || left < -1)
                faults.push(language + " " + where + ": " + label(it) + " runs past the window ("
                            + Math.round(left) + ".." + Math.round(right) + ")")
            const cell = it.parent
            if (cell && cell.width > 0) {
                const p = cell.mapToItem(null, 0, 0)
                if (right > p.x + cell.width + 1 || left < p.x - 1)
                    faults.push(language + " " + where + ": " + label(it) + " runs past its cell ("
                                + Math.round(left) + ".." + Math.round(right) + " in " + Math.round(p.x) + ".."
                                + Math.round(p.x + cell.width) + ")")
            }
        }
        const children = it.children || []
        for (let i = 0; i < children.length; ++i)
            walk(children[i], where)
    }

    function comboBoxes(it, out) {
        if (!it || !it.visible)
            return out
        if (it.popup !== undefined && it.displayText !== undefined && it.popup && typeof it.popup.open === "function")
            out.push(it)
        const children = it.children || []
        for (let i = 0; i < children.length; ++i)
            comboBoxes(children[i], out)
        return out
    }

    function grab(name) {
        const folder = artifactsDir + "/languages/"
        let done = false
        wait(50)
        const root = testCase.Window.window.contentItem
        verify(root.grabToImage(function (result) {
            verify(result.saveToFile(folder + language + "-" + name + ".png"), folder + name)
            done = true
        }))
        tryVerify(() => done, 3000, "grab " + name)
    }

    // The page as it stands, then each of its drop-downs opened.
    function check(where, withDropDowns) {
        wait(20)
        walk(testCase.Window.window.contentItem, where)
        grab(where)
        const boxes = withDropDowns === false ? [] : comboBoxes(main, [])
        for (let i = 0; i < boxes.length; ++i) {
            const box = boxes[i]
            if (box.count === 0)
                continue
            box.popup.open()
            tryVerify(() => box.popup.opened, 2000)
            wait(20)
            walk(testCase.Window.window.contentItem, where + " drop-down " + (box.objectName || i))
            grab(where + "-dropdown-" + (box.objectName || i))
            box.popup.close()
            tryVerify(() => !box.popup.visible, 2000)
        }
    }

    function popups() {
        const out = []
        const data = main.data
        for (let i = 0; i < data.length; ++i) {
            const o = data[i]
            if (o && o.opened !== undefined && typeof o.open === "function" && o.closePolicy !== undefined)
                out.push(o)
        }
        return out
    }

    function closePopups() {
        for (const popup of popups())
            popup.close()
        tryVerify(() => popups().every(p => !p.visible), 2000, "popups closed")
    }

    function init() {
        qarn.state = "stopped"
        qmlApp.maintenanceMode = false
        clientSettings.wireguardUse = true
        clientSettings.tmpOpenVPNUse = false
        faults = []
        textsSeen = 0
    }

    function cleanup() {
        if (main)
            main.destroy()
        main = null
        testSupport.removeCatalogues()
        wait(0)
    }

    // The walk itself: a cut text without an elide and one painted past its cell are both found,
    // an eliding one is not.
    function test_walkFindsFaults() {
        const cell = Qt.createQmlObject('import QtQuick; Item { width: 120; height: 40; '
            + 'Text { objectName: "cut"; width: 80; height: 16; text: "a text far too long for its cell"; wrapMode: Text.WordWrap; maximumLineCount: 1 } '
            + 'Text { objectName: "past"; x: 60; text: "a text far too long for its cell" } '
            + 'Text { objectName: "elided"; width: 80; elide: Text.ElideRight; text: "a text far too long for its cell" } }', testCase)
        language = "xx"
        wait(0)
        walk(cell, "fixture")
        cell.destroy()
        const found = faults.map(f => f.split(": ")[1].split(" ")[0]).sort()
        compare(found.join(","), "cut,past")
    }

    function test_fit_data() {
        return [{ tag: "en" }, { tag: "sv" }, { tag: "de" }, { tag: "no" }]
    }

    function test_fit(data) {
        language = data.tag
        verify(testSupport.installCatalogue(language), "catalogue " + language)
        catalogueFixture.load(false)
        catalogueFixture.loadAddons(true, true)
        const component = Qt.createComponent("qrc:/qml/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = component.createObject(testCase)
        verify(main !== null)

        check("login")
        item("loginPage").visible = false

        const tabs = item("tabWidget")
        qarn.state = "stopped"
        tabs.selectedIndex = 0
        check("location")
        qarn.state = "prepare"
        check("process")
        qarn.state = "connected"
        closePopups()
        check("connected")
        tabs.selectedIndex = 1
        check("statistics")
        tabs.selectedIndex = 2
        check("support")
        tabs.selectedIndex = 3
        const settings = item("settingsPage")
        const sidebar = item("settingsSidebar")
        for (const entry of settings.entries) {
            settings.select(entry)
            // The sidebar grows in on entry; the page is read once it stands.
            tryVerify(() => sidebar.height === settings.height, 2000, "sidebar")
            check("settings-" + entry.objectName)
        }
        qarn.state = "stopped"
        tabs.selectedIndex = 0

        closePopups()
        let index = 0
        for (const popup of popups()) {
            const name = (popup.objectName || String(popup).split("(")[0].split("_")[0]) + (++index)
            if (popup.daysLeft !== undefined) {
                popup.report(3, 0, false)
            } else if (popup.critical === true && popup.title === "") {
                popup.title = qsTranslate("main", "Connection failed")
                popup.description = qsTranslate("main", "The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support.")
            } else if (typeof popup.showResult === "function") {
                popup.showResult(true)
            } else if (typeof popup.showInfo === "function") {
                popup.description = qsTranslate("Qarnet::Qarn::QarnProcess", "You cannot have more than %1 public keys. <br>Check ").arg(5)
                    + "<a href=\"https://example.invalid/keys\">" + qsTranslate("Qarnet::Qarn::QarnProcess", "QARN keys control page") + "</a>"
            }
            popup.open()
            tryVerify(() => popup.opened, 2000, name)
            check("popup-" + name, false)
            popup.close()
            tryVerify(() => !popup.visible, 2000, name)
        }

        // The renewal page shows once the subscription has run out.
        for (const popup of popups()) {
            if (popup.daysLeft !== undefined)
                popup.daysLeft = 0
        }
        closePopups()
        check("renewal")

        console.log(language + ": " + textsSeen + " texts read")
        // A walk that reaches no texts proves nothing: the pages are there and full of them.
        verify(textsSeen > 200, "only " + textsSeen + " texts reached")
        compare(faults.join("\n"), "", faults.length + " texts do not fit")
    }
}
