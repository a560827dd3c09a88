import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/qml/"

// The restyled controls: the behaviours of their own beyond the look.
Item {
    id: root
    width: 600
    height: 500

    Component {
        id: progressComponent
        QarnProgressBar {
            width: 250
            // The test drives the ticks: the timer's own would make the count depend on the clock.
            _timer.interval: 1000000
        }
    }
    Component {
        id: textAreaComponent
        QarnTextArea {
            width: 300
        }
    }
    Component {
        id: fieldComponent
        QarnTextField {
            width: 300
        }
    }
    Component {
        id: switchComponent
        QarnSwitch {
            objName: "cbSample"
        }
    }
    Component {
        id: popupComponent
        QarnPopup {
            height: 200
            contentItem: QarnButton {
                text: "Inside"
            }
        }
    }
    Component {
        id: logoComponent
        LogoImage {}
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function ticks(bar, count) {
            for (let i = 0; i < count; ++i)
                bar._tick()
        }

        // Ticks, never wall time: 0.04 points per 20-ms tick whatever the distance.
        function test_progress_data() {
            return [
                { tag: "0 to 30 is not there after 749 ticks", start: 0, target: 30, ticks: 749,
                  value: 29.96, running: true },
                { tag: "0 to 30 takes 750 ticks", start: 0, target: 30, ticks: 750, value: 30, running: false },
                { tag: "one tick towards 99 is 0.04", start: 0, target: 99, ticks: 1, value: 0.04, running: true },
                { tag: "one tick towards 1 is 0.04 too", start: 0, target: 1, ticks: 1, value: 0.04, running: true },
                { tag: "a lower target on the first tick", start: 60, target: 30, ticks: 1, value: 30,
                  running: false },
                { tag: "0 stops at once, no tick", start: 15, target: 0, ticks: 0, value: 0, running: false },
                { tag: "the same target does not start", start: 40, target: 40, ticks: 0, value: 40,
                  running: false }
            ]
        }

        function test_progress(data) {
            const bar = createTemporaryObject(progressComponent, root)
            bar.value = data.start
            bar.realValue = data.start
            bar.realValue = data.target
            ticks(bar, data.ticks)
            fuzzyCompare(bar.value, data.value, 1e-6)
            compare(bar._timer.running, data.running)
        }

        function test_progress_zero_while_walking() {
            const bar = createTemporaryObject(progressComponent, root)
            bar.realValue = 30
            ticks(bar, 100)
            verify(bar.value > 3.9 && bar.value < 4.1, bar.value)
            bar.realValue = 0
            compare(bar.value, 0)
            verify(!bar._timer.running)
            bar.realValue = 60
            verify(bar._timer.running)
            ticks(bar, 1)
            fuzzyCompare(bar.value, 0.04, 1e-9)
        }

        // 1 empty, 2 under five characters, 0 otherwise; typed or set without keys.
        function test_textArea_data() {
            return [
                { tag: "four typed", text: "abcd", typed: true, value: 2 },
                { tag: "five typed", text: "abcde", typed: true, value: 0 },
                { tag: "four set", text: "abcd", typed: false, value: 2 },
                { tag: "five set", text: "abcde", typed: false, value: 0 },
                { tag: "emptied", text: "", typed: false, value: 1 }
            ]
        }

        function test_textArea(data) {
            const area = createTemporaryObject(textAreaComponent, root)
            const spy = createTemporaryObject(signalSpyComponent, root,
                                              { target: area, signalName: "enteredMessageChecked" })
            if (data.typed) {
                area.edit.forceActiveFocus()
                for (const c of data.text)
                    keyClick(c)
            } else {
                area.edit.text = "first"
                area.edit.text = data.text
            }
            verify(spy.count > 0)
            compare(spy.signalArguments[spy.count - 1][0], data.value)
            compare(area.edit.text, data.text)
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }

        function menuOf(field) {
            return findChild(field, "contextMenu")
        }

        // Selection x masking x clipboard. The clipboard starts empty in the test's process, so
        // the cases without text in it come first.
        function test_contextMenu_data() {
            return [
                { tag: "plain, no selection, empty clipboard", password: false, select: false, fill: false,
                  cut: false, copy: false, paste: false },
                { tag: "password, selection, empty clipboard", password: true, select: true, fill: false,
                  cut: false, copy: false, paste: false },
                { tag: "plain, selection, clipboard", password: false, select: true, fill: true,
                  cut: true, copy: true, paste: true },
                { tag: "plain, no selection, clipboard", password: false, select: false, fill: true,
                  cut: false, copy: false, paste: true },
                { tag: "password, selection, clipboard", password: true, select: true, fill: true,
                  cut: false, copy: false, paste: true },
                { tag: "password, no selection, clipboard", password: true, select: false, fill: true,
                  cut: false, copy: false, paste: true }
            ]
        }

        function test_contextMenu(data) {
            if (data.fill) {
                const source = createTemporaryObject(fieldComponent, root, { text: "from clipboard" })
                source.selectAll()
                source.copy()
            }
            const field = createTemporaryObject(fieldComponent, root, { y: 100, text: "secret words" })
            if (data.password)
                field.echoMode = TextInput.Password
            field.forceActiveFocus()
            if (data.select)
                field.select(0, 6)
            const menu = menuOf(field)
            verify(menu)
            mousePress(field, 60, 10, Qt.RightButton)
            mouseRelease(field, 60, 10, Qt.RightButton)
            tryVerify(() => menu.opened)
            // At the press point, in the field's coordinates.
            fuzzyCompare(menu.x, 60, 1)
            fuzzyCompare(menu.y, 10, 1)
            compare(menu.count, 3)
            compare([menu.itemAt(0).enabled, menu.itemAt(1).enabled, menu.itemAt(2).enabled],
                    [data.cut, data.copy, data.paste])
            menu.close()
            tryVerify(() => !menu.visible)
        }

        function test_contextMenu_actions() {
            const field = createTemporaryObject(fieldComponent, root, { text: "cut this" })
            const menu = menuOf(field)
            field.forceActiveFocus()
            field.select(0, 4)
            menu.openAt(5, 5)
            tryVerify(() => menu.opened)
            // Opening moved the focus into the menu; Cut still acts on the selection the user saw.
            mouseClick(menu.itemAt(0))
            tryVerify(() => !menu.visible)
            compare(field.text, "this")

            const target = createTemporaryObject(fieldComponent, root, { y: 60, text: "" })
            const targetMenu = menuOf(target)
            target.forceActiveFocus()
            targetMenu.openAt(5, 5)
            tryVerify(() => targetMenu.opened)
            verify(targetMenu.itemAt(2).enabled)
            mouseClick(targetMenu.itemAt(2))
            tryVerify(() => !targetMenu.visible)
            compare(target.text, "cut ")
            verify(target.activeFocus)
        }

        function test_switch_data() {
            return [
                { tag: "mouse click", automation: false },
                { tag: "click signal of the named area", automation: true }
            ]
        }

        function test_switch(data) {
            const control = createTemporaryObject(switchComponent, root)
            const manual = createTemporaryObject(signalSpyComponent, root,
                                                 { target: control, signalName: "manualChange" })
            const area = findChild(control, "cbSample")
            verify(area, "objName names the mouse area")
            const click = () => data.automation ? area.clicked(1) : mouseClick(control)
            click()
            verify(control.checked)
            compare(manual.count, 1)
            click()
            verify(!control.checked)
            compare(manual.count, 2)
            control.enabled = false
            click()
            verify(!control.checked, "a disabled switch stays")
            compare(manual.count, 2)
        }

        // Hidden buttons, fields and switches give up the keyboard focus.
        function test_focusDroppedWhenHidden_data() {
            return ["QarnButton", "QarnButtonSecondary", "BusyButton", "ConnectionButton", "FooterButton",
                    "QarnTextField", "QarnSwitch", "QarnTextArea"].map(name => ({ tag: name, name: name }))
        }

        function test_focusDroppedWhenHidden(data) {
            const component = Qt.createComponent("qrc:/qml/" + data.name + ".qml")
            compare(component.status, Component.Ready, component.errorString())
            const control = createTemporaryObject(component, root)
            const focused = data.name === "QarnTextArea" ? control.edit : control
            focused.forceActiveFocus()
            verify(focused.activeFocus)
            control.visible = false
            verify(!focused.focus)
            control.visible = true
            verify(!focused.activeFocus, "the focus does not come back by itself")
        }

        function test_popup() {
            const popup = createTemporaryObject(popupComponent, root)
            popup.open()
            tryVerify(() => popup.opened)
            verify(popup.activeFocus, "the popup takes the focus")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
        }

        function test_logoRotation() {
            const logo = createTemporaryObject(logoComponent, root)
            logo.startRotation()
            tryVerify(() => logo.rotation > 2)
            logo.visible = false
            const hidden = logo.rotation
            wait(100)
            compare(logo.rotation, hidden, "a hidden logo does not turn")
            logo.visible = true
            tryVerify(() => logo.rotation > hidden)
            logo.stopRotation()
            compare(logo.rotation, 0)
            wait(60)
            compare(logo.rotation, 0)
        }

        function test_busyIndicatorTurnsOnlyShown() {
            const component = Qt.createComponent("qrc:/qml/QarnBusyIndicator.qml")
            const hiddenParent = createTemporaryObject(itemComponent, root, { visible: false })
            const indicator = createTemporaryObject(component, hiddenParent, { running: true })
            verify(!indicator.contentItem.turning)
            hiddenParent.visible = true
            verify(indicator.contentItem.turning)
            indicator.running = false
            verify(!indicator.contentItem.turning)
        }

        Component {
            id: itemComponent
            Item {}
        }
    }
}
