import QtQuick
import QtTest

// The support form's checks, typed and set, the send cycle, the maintenance notice, and the
// voting popup's three paths.
TestCase {
    id: testCase
    name: "Support"
    width: 500
    height: 650
    when: windowShown
    // A test case is hidden by default; the pages under test must be shown.
    visible: true

    property var page: null

    SignalSpy { id: voteSpy; signalName: "buttonClicked" }

    function grab(item, area, name) {
        let done = false
        item.grabToImage(function (result) {
            if (!result.saveToFile("../../test-artifacts/" + area + "/" + name + ".png"))
                console.warn("screenshot not saved: " + name)
            done = true
        })
        tryVerify(() => done, 5000)
    }

    function create(url, props) {
        const component = Qt.createComponent(url)
        compare(component.status, Component.Ready, component.errorString())
        const object = createTemporaryObject(component, testCase, props)
        verify(object !== null)
        return object
    }

    function child(name, root) {
        const item = findChild(root || page, name)
        verify(item !== null, "no item " + name)
        return item
    }

    function init() {
        qmlApp.maintenanceMode = false
        qmlApp.setAnswer("emailForSupportMessage", "")
        clientSettings.sendLogs = false
        page = create("qrc:/qml/SupportPage.qml", { width: 500, height: 590 })
        qmlApp.clearCalls()
    }

    function typeText(item, text) {
        item.forceActiveFocus()
        for (const ch of text)
            keyClick(ch)
    }

    function emailError() {
        const label = child("textEmailError")
        return label.visible ? label.text : ""
    }

    function messageError() {
        const label = child("textMessageError")
        return label.visible ? label.text : ""
    }

    function test_email_data() {
        const refused = "The email field must be a valid email."
        return [
            { tag: "two-letter domain", email: "user@example.de", ok: true, error: "" },
            { tag: "one-letter last label", email: "user@example.d", ok: false, error: refused },
            { tag: "capitals", email: "User.Name@Example.COM", ok: true, error: "" },
            { tag: "bracketed IPv4", email: "x@[192.0.2.1]", ok: true, error: "" },
            { tag: "quoted local part", email: "\"a b\"@c.de", ok: true, error: "" },
            { tag: "two points in a row", email: "a..b@c.de", ok: false, error: refused },
            { tag: "leading point", email: ".a@c.de", ok: false, error: refused },
            { tag: "blank inside", email: "a b@c.de", ok: false, error: refused },
            { tag: "no at sign", email: "user.example.de", ok: false, error: refused },
            { tag: "no domain", email: "user@", ok: false, error: refused },
            { tag: "subdomains and hyphen", email: "u+x@mail.my-host.co.uk", ok: true, error: "" },
            { tag: "text after the address", email: "a@b.de x", ok: false, error: refused },
        ]
    }

    function test_email(data) {
        // Set without keys (the automation channel) and typed.
        const field = child("editEmail")
        field.text = data.email
        compare(page.emailIsOK, data.ok, "set")
        compare(page.emailIsCorrect, data.ok)
        compare(emailError(), data.error, "set")
        field.text = ""
        compare(emailError(), "The email field is required.")
        verify(!page.emailIsOK)
        typeText(field, data.email)
        compare(field.text, data.email)
        compare(page.emailIsOK, data.ok, "typed")
        compare(emailError(), data.error, "typed")
    }

    function test_message_data() {
        return [
            { tag: "four characters", text: "abcd", ok: false, error: "The message field must be at least 5 characters." },
            { tag: "five characters", text: "abcde", ok: true, error: "" },
            { tag: "one character", text: "a", ok: false, error: "The message field must be at least 5 characters." },
        ]
    }

    function test_message(data) {
        child("editEmail").text = "user@example.de"
        const area = child("editMessage")
        const button = child("btnSendMessage")
        for (const how of ["set", "typed"]) {
            area.text = "seed"
            area.text = ""
            compare(messageError(), "The message field is required.", how)
            if (how === "set")
                area.text = data.text
            else
                typeText(area, data.text)
            compare(area.text, data.text, how)
            compare(page.messageIsOK, data.ok, how)
            compare(button.enabled, data.ok, how)
            compare(messageError(), data.error, how)
        }
    }

    function test_sendCycle_data() {
        return [
            { tag: "sent", success: true, code: 0, logs: true },
            { tag: "failed", success: false, code: 99, logs: false },
        ]
    }

    function test_sendCycle(data) {
        child("editEmail").text = "me@example.de"
        child("editMessage").text = "It does not connect."
        if (data.logs)
            mouseClick(child("cbSendLogs"))
        compare(clientSettings.sendLogs, data.logs)
        const button = child("btnSendMessage")
        compare(button.text, "Send message")
        mouseClick(button)
        compare(qmlApp.callsOf("supportFeedback").map(c => c.args),
                [["me@example.de", "It does not connect.", data.logs]])
        // The form is off while it goes.
        compare(button.text, "Sending")
        verify(button.busy)
        verify(!child("editEmail").enabled && !child("editMessage").enabled && !button.enabled)
        grab(page, "support", "support-sending")
        qmlApp.supportMessageSent(data.success, data.code)
        verify(child("editEmail").enabled && child("editMessage").enabled)
        verify(!button.busy)
        compare(button.text, "Send message")
        compare(child("editMessage").text, "")
        compare(child("editEmail").text, "me@example.de")
        compare(messageError(), "")
        verify(!button.enabled)
        // A new message of five characters makes it sendable again.
        child("editMessage").text = "Again"
        verify(button.enabled)
        // An answer nobody waits for changes nothing.
        qmlApp.supportMessageSent(true, 0)
        compare(child("editMessage").text, "Again")
    }

    function test_emailAfterLogin() {
        qmlApp.setAnswer("emailForSupportMessage", "Me@Example.DE")
        qmlApp.loginFinished(true, 0)
        compare(child("editEmail").text, "Me@Example.DE")
        verify(page.emailIsOK)
        compare(emailError(), "")
        // No real address: the field stays empty and shows no error line.
        qmlApp.setAnswer("emailForSupportMessage", "")
        qmlApp.loginFinished(true, 0)
        verify(!page.emailIsOK)
        compare(emailError(), "")
        qmlApp.loginFinished(false, 204)
        compare(child("editEmail").text, "")
    }

    function test_maintenanceNotice() {
        const notice = child("textSupportMaintenance")
        verify(!notice.visible)
        verify(child("editEmail").visible)
        qmlApp.maintenanceMode = true
        verify(notice.visible)
        verify(!child("editEmail").visible && !child("btnSendMessage").visible)
        verify(notice.text.indexOf("support@qarn.test") >= 0)
        verify(child("subscriptionInfoLabel").visible)
        verify(child("btnSupportShowLogs").visible)
        grab(page, "support", "support-maintenance")
    }

    function test_helpAndLogs() {
        mouseClick(child("linkLogsHelp"))
        compare(qmlApp.callsOf("openUrl").map(c => c.args), [["https://example.invalid/logs"]])
        const before = application.calls.length
        mouseClick(child("btnSupportShowLogs"))
        compare(application.calls.length, before + 1)
        compare(application.calls[before].name, "openLogsFolder")
        child("editEmail").text = "user@example"
        child("editMessage").text = "abc"
        grab(page, "support", "support-errors")
    }

    function openVoting() {
        const popup = create("qrc:/qml/VotingPopup.qml", {})
        voteSpy.clear()
        voteSpy.target = popup
        popup.open()
        tryVerify(() => popup.opened)
        return popup
    }

    function voteButtons(popup) {
        // Both captions carry the name; the buttons are their grandparents.
        const captions = []
        const walk = item => {
            if (item.objectName === "btnVoteGood")
                captions.push(item)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(popup.contentItem)
        compare(captions.length, 2)
        compare(captions.map(c => c.text), ["Good", "Bad"])
        return captions.map(c => c.parent.parent)
    }

    function test_voteGood() {
        const popup = openVoting()
        mouseClick(voteButtons(popup)[0])
        compare(voteSpy.count, 1)
        compare(Array.from(voteSpy.signalArguments[0]), [true, ""])
        verify(!popup.visible)
    }

    function test_voteBadWithMessage_data() {
        return [
            { tag: "a message", message: "Slow" },
            { tag: "no message", message: "" },
        ]
    }

    function test_voteBadWithMessage(data) {
        const popup = openVoting()
        const bad = voteButtons(popup)[1]
        mouseClick(bad)
        verify(popup.badVoteVisible)
        verify(bad.lockState && bad.highlighted)
        // Locked: leaving with the mouse keeps the look.
        mouseMove(popup.contentItem, 1, 1)
        verify(bad.highlighted)
        compare(voteSpy.count, 0)
        child("editVoteMessage", popup.contentItem).text = data.message
        waitForRendering(popup.contentItem)
        grab(popup.contentItem.parent, "support", "voting-bad")
        mouseClick(child("btnVoteSend", popup.contentItem))
        compare(voteSpy.count, 1)
        compare(Array.from(voteSpy.signalArguments[0]), [false, data.message])
        verify(!popup.visible)
        // Shown again: fresh.
        popup.open()
        tryVerify(() => popup.opened)
        verify(!popup.badVoteVisible)
        verify(!bad.lockState && !bad.highlighted)
        compare(child("editVoteMessage", popup.contentItem).text, "")
    }

    function test_voteClosedSendsNothing() {
        const popup = openVoting()
        grab(popup.contentItem.parent, "support", "voting")
        mouseClick(voteButtons(popup)[1])
        child("editVoteMessage", popup.contentItem).text = "never sent"
        mouseClick(child("btnVoteClose", popup.contentItem))
        verify(!popup.visible)
        compare(voteSpy.count, 0)
        popup.open()
        tryVerify(() => popup.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !popup.visible)
        compare(voteSpy.count, 0)
    }
}
