import QtQuick
import QtTest

// The login page on the recording controller: the checks before sending, what each login answer
// shows, the internet-check loop, the stored sign-in, the keyboard, and the error box's fit.
TestCase {
    id: testCase
    name: "Login"
    width: 500
    height: 650
    when: windowShown
    // A test case is hidden by default; the pages under test must be shown.
    visible: true

    property var page: null

    // Kept for review in build/test-artifacts/<area>/ (the runner's working folder is build/tests/qml).
    function grab(item, area, name) {
        let done = false
        item.grabToImage(function (result) {
            if (!result.saveToFile("../../test-artifacts/" + area + "/" + name + ".png"))
                console.warn("screenshot not saved: " + name)
            done = true
        })
        tryVerify(() => done, 5000)
    }

    function child(name) {
        const item = findChild(page, name)
        verify(item !== null, "no item " + name)
        return item
    }

    function logins() {
        return qmlApp.callsOf("login").map(c => c.args)
    }

    function checks() {
        return qmlApp.callsOf("checkInternetConnection").length
    }

    function makePage() {
        const component = Qt.createComponent("qrc:/qml/LoginPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        page = createTemporaryObject(component, testCase, { width: 500, height: 650 })
        verify(page !== null)
        return page
    }

    function init() {
        qmlApp.setAnswer("userName", "")
        qmlApp.setAnswer("password", "")
        qmlApp.maintenanceMode = false
        makePage()
        qmlApp.clearCalls()
    }

    function fill(user, password) {
        child("editUsername").text = user
        child("editPassword").text = password
    }

    function test_inputs_data() {
        return [
            { tag: "empty name", user: "", password: "pw", error: 0, sent: null },
            { tag: "empty password", user: "bob", password: "", error: 1, sent: null },
            { tag: "both empty", user: "", password: "", error: 0, sent: null },
            { tag: "blanks around the name", user: "  bob  ", password: " p\"w\\ ", error: -1, sent: ["bob", " p\"w\\ "] },
            { tag: "blanks only", user: "   ", password: "pw", error: -1, sent: ["", "pw"] },
        ]
    }

    function test_inputs(data) {
        // The button, and Return in either field, all run the same checks.
        for (const how of ["click", "returnInName", "returnInPassword"]) {
            qmlApp.clearCalls()
            child("textLoginError").parent.visible = false
            fill(data.user, data.password)
            if (how === "click") {
                mouseClick(child("btnSignIn"))
            } else {
                child(how === "returnInName" ? "editUsername" : "editPassword").forceActiveFocus()
                keyClick(Qt.Key_Return)
            }
            if (data.sent === null) {
                compare(logins().length, 0, how)
                verify(page.body.errorVisible, how)
                compare(page.body.errorText, page.body.errorTexts[data.error], how)
                verify(child("btnSignIn").enabled, how)
            } else {
                compare(logins(), [data.sent], how)
                verify(!page.body.errorVisible, how)
                verify(!child("btnSignIn").enabled && !child("editUsername").enabled
                       && !child("editPassword").enabled, how)
                compare(child("btnSignIn").text, "Verifying...")
                qmlApp.loginFinished(false, 204)
            }
        }
    }

    function test_fieldsCapped() {
        const tooLong = "x".repeat(300)
        fill(tooLong, tooLong)
        compare(child("editUsername").text.length, 255)
        compare(child("editPassword").text.length, 255)
    }

    // Refusals by the server end the attempt; only network failures start the internet check.
    function test_results_data() {
        return [
            { tag: "wrong password (HTTP 401)", code: 204, error: 2, check: false },
            { tag: "bad request (HTTP 400)", code: 302, error: 2, check: false },
            { tag: "lowest refusal", code: 201, error: 2, check: false },
            { tag: "highest refusal", code: 399, error: 2, check: false },
            { tag: "no code", code: 0, error: 2, check: false },
            { tag: "network down", code: 99, error: 3, check: true },
            { tag: "connection refused", code: 1, error: 3, check: true },
            { tag: "HTTP 503", code: 403, error: 3, check: true },
            { tag: "HTTP 500", code: 401, error: 3, check: true },
        ]
    }

    function test_results(data) {
        fill("bob", "pw")
        mouseClick(child("btnSignIn"))
        qmlApp.loginFinished(false, data.code)
        verify(page.visible)
        verify(page.body.errorVisible)
        compare(page.body.errorText, page.body.errorTexts[data.error])
        compare(checks(), data.check ? 1 : 0)
        // The form is usable again, with what was typed.
        verify(child("btnSignIn").enabled && child("editUsername").enabled && child("editPassword").enabled)
        compare(child("btnSignIn").text, "Sign in")
        compare(child("editPassword").text, "pw")
        wait(50)
        compare(logins().length, 1)
    }

    function test_internetCheckLoop() {
        fill("bob", "pw")
        mouseClick(child("btnSignIn"))
        qmlApp.loginFinished(false, 99)
        compare(checks(), 1)
        // Still offline: ask again, for as long as it takes.
        qmlApp.internetConnectionStatus(false)
        qmlApp.internetConnectionStatus(false)
        compare(checks(), 3)
        compare(logins().length, 1)
        // Back online: sign in again with the fields, no click.
        qmlApp.internetConnectionStatus(true)
        compare(logins(), [["bob", "pw"], ["bob", "pw"]])
        verify(!child("btnSignIn").enabled)
        qmlApp.loginFinished(true, 0)
        verify(!page.visible)
        compare(page.userName, "bob")
    }

    function test_maintenanceOpensMainView() {
        fill("bob", "pw")
        mouseClick(child("btnSignIn"))
        qmlApp.loginFinished(false, 403)
        qmlApp.maintenanceMode = true
        qmlApp.internetConnectionStatus(true)
        verify(!page.visible)
        compare(page.userName, "")
        compare(logins().length, 1)
        compare(child("editUsername").text, "")
        compare(child("editPassword").text, "")
    }

    function test_accepted() {
        fill("  bob ", "secret")
        mouseClick(child("btnSignIn"))
        qmlApp.loginFinished(true, 0)
        verify(!page.visible)
        compare(page.userName, "bob")
        // The password stays with the controller only.
        compare(child("editPassword").text, "")
        compare(child("editUsername").text, "")
        verify(page.password === undefined)
        // A hidden page leaves later answers (the renewal check) alone.
        qmlApp.loginFinished(false, 99)
        qmlApp.internetConnectionStatus(true)
        compare(checks(), 0)
        compare(logins().length, 1)
        compare(page.userName, "bob")
        // Shown again after a logout: an empty form, the name focused.
        page.visible = true
        verify(child("editUsername").activeFocus)
        verify(!page.body.errorVisible)
    }

    // A refusal over the subscription, then an expired report: signed in, for the renewal page.
    function test_expiredAccount_data() {
        return [
            { tag: "expired", days: 0, mins: 10, accepted: true },
            { tag: "no expiry", days: 0, mins: 0, accepted: true },
            { tag: "eleven minutes left", days: 0, mins: 11, accepted: false },
            { tag: "days left", days: 3, mins: 0, accepted: false },
        ]
    }

    function test_expiredAccount(data) {
        fill("expired", "pw")
        mouseClick(child("btnSignIn"))
        qmlApp.loginFinished(false, 299)
        qmlApp.subscriptionDaysLeft(data.days, data.mins, false)
        compare(page.visible, !data.accepted)
        compare(checks(), 0)
        if (data.accepted) {
            compare(page.userName, "expired")
            compare(child("editPassword").text, "")
        } else {
            compare(page.body.errorText, "Incorrect user credentials.")
        }
    }

    function test_reportWithoutRefusalSignsNothingIn() {
        fill("bob", "pw")
        mouseClick(child("btnSignIn"))
        qmlApp.loginFinished(false, 204)
        qmlApp.subscriptionDaysLeft(0, 0, false)
        verify(page.visible)
    }

    function test_storedCredentials() {
        // Nothing stored: the name field has the focus and nothing is sent.
        qmlApp.credentialsDataReaded("", "")
        compare(logins().length, 0)
        verify(child("editUsername").activeFocus)
        // Stored: signed in at once, no click.
        qmlApp.setAnswer("userName", "alice")
        qmlApp.setAnswer("password", "p w\"\\")
        qmlApp.credentialsDataReaded("alice", "p w\"\\")
        compare(logins(), [["alice", "p w\"\\"]])
        verify(!child("editUsername").enabled)
    }

    function test_storedCredentialsAtCreation() {
        qmlApp.setAnswer("userName", "alice")
        qmlApp.setAnswer("password", "pw")
        qmlApp.clearCalls()
        makePage()
        compare(logins(), [["alice", "pw"]])
    }

    function test_tabOrder() {
        const order = [child("editUsername"), child("editPassword"), child("btnSignIn")]
        order[0].forceActiveFocus()
        for (let i = 1; i <= 3; ++i) {
            keyClick(Qt.Key_Tab)
            verify(order[i % 3].activeFocus, "tab " + i)
        }
        for (let i = 2; i >= 0; --i) {
            keyClick(Qt.Key_Backtab)
            verify(order[i].activeFocus, "backtab " + i)
        }
        // Return on the button signs in too.
        fill("bob", "pw")
        order[2].forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(logins().length, 1)
    }

    // A focused field: the placeholder starts where the typed text starts, and the insertion bar
    // stands before the first letter, of the placeholder or of the text, not over it.
    function test_cursorBeforeFirstLetter_data() {
        return [{ tag: "user name", field: "editUsername" }, { tag: "password", field: "editPassword" }]
    }

    function test_cursorBeforeFirstLetter(data) {
        const field = child(data.field)
        field.forceActiveFocus()
        let placeholder = null
        for (let i = 0; i < field.children.length && !placeholder; ++i) {
            if (field.children[i].text === field.placeholderText)
                placeholder = field.children[i]
        }
        verify(placeholder !== null && placeholder.visible, "the placeholder shows")
        const bar = findChild(field, "textCursor")
        verify(bar !== null && bar.visible && bar.width > 0, "the insertion bar shows")
        const barRight = () => bar.mapToItem(field, bar.width, 0).x
        compare(placeholder.x, field.cursorRectangle.x, "placeholder and text start together")
        verify(barRight() <= placeholder.x, "bar ends at " + barRight() + ", placeholder starts at " + placeholder.x)
        field.text = "User"
        field.cursorPosition = 0
        verify(barRight() <= field.cursorRectangle.x, "bar over the typed first letter")
        field.text = ""
    }

    function test_linksAndFooter() {
        compare(child("textLoginVersion").text, "Version 1.0.0")
        mouseClick(child("linkResetPassword"))
        compare(qmlApp.callsOf("openUrl").map(c => c.args), [["https://example.invalid/forgotPassword"]])
        const before = application.calls.length
        mouseClick(child("linkLoginShowLogs"))
        compare(application.calls.length, before + 1)
        compare(application.calls[before].name, "openLogsFolder")
    }

    // The longest errors in each language fit the box in two lines, uncut.
    function test_errorFits_data() {
        return [
            { tag: "en", texts: ["No internet connection detected. QARN will automatically try again when it detects an internet connection.", "The password field is required."] },
            { tag: "sv", texts: ["Ingen internetanslutning hittades. QARN försöker igen automatiskt när en internetanslutning upptäcks.", "Lösenordsfältet måste fyllas i."] },
            { tag: "de", texts: ["Keine Internetverbindung erkannt. QARN versucht es automatisch erneut, sobald eine Internetverbindung erkannt wird.", "Das Passwortfeld ist erforderlich."] },
            { tag: "no", texts: ["Ingen internettilkobling funnet. QARN prøver automatisk på nytt når den oppdager en internettilkobling.", "Passordfeltet må fylles ut."] },
        ]
    }

    function test_errorFits(data) {
        const label = child("textLoginError")
        for (let i = 0; i < data.texts.length; ++i) {
            page.body.showError(3)
            label.text = data.texts[i]
            waitForRendering(page)
            verify(!label.truncated, data.texts[i])
            verify(label.lineCount <= 2, data.texts[i])
            verify(label.parent.height >= label.implicitHeight)
            if (i === 0)
                grab(page, "login", "login-error-" + data.tag)
        }
    }
}
