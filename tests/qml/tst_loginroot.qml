import QtQuick
import QtTest

// The login page inside the root document (main.qml): one login for stored credentials, the way
// from an expired account to the renewal page and back, and a logout.
TestCase {
    id: testCase
    name: "LoginRoot"
    width: 500
    height: 650
    when: windowShown
    visible: true

    property var main: null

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

    function logins() {
        return qmlApp.callsOf("login").map(c => c.args)
    }

    function init() {
        qarn.state = "stopped"
        qmlApp.maintenanceMode = false
        qmlApp.setAnswer("userName", "")
        qmlApp.setAnswer("password", "")
        const component = Qt.createComponent("qrc:/qml/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = component.createObject(testCase)
        verify(main !== null)
        qmlApp.clearCalls()
    }

    function cleanup() {
        main.destroy()
        main = null
        wait(0)
    }

    function test_storedCredentialsLogInOnce() {
        verify(item("loginPage").visible)
        qmlApp.setAnswer("userName", "alice")
        qmlApp.setAnswer("password", "pw")
        qmlApp.credentialsDataReaded("alice", "pw")
        compare(logins(), [["alice", "pw"]])
        qmlApp.loginFinished(true, 0)
        qmlApp.subscriptionDaysLeft(30, 0, true)
        verify(!item("loginPage").visible)
        verify(item("locationPage").visible)
    }

    function test_expiredAccountToRenewalAndBack() {
        item("editUsername").text = "expired"
        item("editPassword").text = "pw"
        mouseClick(item("btnSignIn"))
        qmlApp.loginFinished(false, 299)
        qmlApp.subscriptionDaysLeft(0, 0, false)
        verify(!item("loginPage").visible)
        verify(item("renewalPage").visible)
        verify(!item("locationPage").visible)
        // Still expired at the check: the renewal page stays, the login page stays away.
        mouseClick(item("btnRenewed"))
        compare(qmlApp.callsOf("checkSubscription").length, 1)
        qmlApp.loginFinished(false, 299)
        qmlApp.subscriptionDaysLeft(0, 0, false)
        verify(item("renewalPage").visible && !item("loginPage").visible)
        compare(qmlApp.callsOf("checkInternetConnection").length, 0)
        // Renewed: the connection screens.
        mouseClick(item("btnRenewed"))
        qmlApp.loginFinished(true, 0)
        qmlApp.subscriptionDaysLeft(30, 0, true)
        verify(!item("renewalPage").visible)
        verify(item("locationPage").visible)
        verify(!item("loginPage").visible)
        compare(logins().length, 1)
    }

    function test_logoutShowsAnEmptyForm() {
        item("editUsername").text = "bob"
        item("editPassword").text = "pw"
        mouseClick(item("btnSignIn"))
        qmlApp.loginFinished(true, 0)
        verify(!item("loginPage").visible)
        main.logout()
        verify(item("loginPage").visible)
        compare(item("editUsername").text, "")
        compare(item("editPassword").text, "")
        verify(item("editUsername").activeFocus)
        compare(qmlApp.callsOf("logout").length, 1)
    }
}
