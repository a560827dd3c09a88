import QtQuick
import QtTest

// The subscription reports as the pages show them: the subscription line of the support page, and
// the renewal page's button and link (the popup and the page choice are the root document's).
TestCase {
    id: testCase
    name: "Subscription"
    width: 500
    height: 650
    when: windowShown
    // A test case is hidden by default; the pages under test must be shown.
    visible: true

    property var renewal: null
    property var support: null

    SignalSpy { id: renewedSpy; signalName: "buttonClicked" }

    function grab(item, area, name) {
        let done = false
        item.grabToImage(function (result) {
            if (!result.saveToFile("../../test-artifacts/" + area + "/" + name + ".png"))
                console.warn("screenshot not saved: " + name)
            done = true
        })
        tryVerify(() => done, 5000)
    }

    function create(url) {
        const component = Qt.createComponent(url)
        compare(component.status, Component.Ready, component.errorString())
        const object = createTemporaryObject(component, testCase, { width: 500, height: 590 })
        verify(object !== null)
        return object
    }

    function init() {
        qmlApp.maintenanceMode = false
        renewal = create("qrc:/qml/RenewSubscriptionPage.qml")
        support = create("qrc:/qml/SupportPage.qml")
        renewedSpy.clear()
        renewedSpy.target = renewal
        qmlApp.clearCalls()
    }

    function line() {
        return findChild(support, "subscriptionInfoLabel").text
    }

    function test_beforeTheFirstReport() {
        compare(line(), " - ")
    }

    function test_reports_data() {
        return [
            { tag: "0 days 11 minutes", days: 0, mins: 11, line: "Subscription: 0 days" },
            { tag: "0 days 10 minutes", days: 0, mins: 10, line: "No active subscription - <a" },
            { tag: "no expiry", days: 0, mins: 0, line: "No active subscription - <a" },
            { tag: "3 days", days: 3, mins: 0, line: "Subscription: 3 days" },
        ]
    }

    function test_reports(data) {
        qmlApp.subscriptionDaysLeft(data.days, data.mins, false)
        verify(line().startsWith(data.line), line())
        // Each report replaces the line, back and forth.
        qmlApp.subscriptionDaysLeft(30, 0, true)
        compare(line(), "Subscription: 30 days")
        qmlApp.subscriptionDaysLeft(data.days, data.mins, true)
        verify(line().startsWith(data.line), line())
    }

    function test_lineInMaintenance() {
        qmlApp.maintenanceMode = true
        qmlApp.subscriptionDaysLeft(12, 0, false)
        compare(line(), "Subscription: Unknown")
        qmlApp.subscriptionDaysLeft(0, 0, false)
        verify(line().startsWith("No active subscription"))
    }

    function test_buyLink() {
        qmlApp.subscriptionDaysLeft(0, 0, false)
        const label = findChild(support, "subscriptionInfoLabel")
        verify(line().indexOf("Buy subscription") > 0)
        label.linkActivated("pricing")
        compare(qmlApp.callsOf("openUrl").map(c => c.args), [["https://example.invalid/pricing"]])
    }

    function test_renewalButton() {
        support.visible = false
        qmlApp.subscriptionDaysLeft(0, 0, false)
        const button = findChild(renewal, "btnRenewed")
        compare(button.text, "I've renewed my subscription")
        verify(button.enabled)
        mouseClick(button)
        compare(renewedSpy.count, 1)
        verify(!button.enabled)
        verify(button.busy)
        // Off until the answer's report, whatever else arrives.
        qmlApp.loginFinished(false, 299)
        verify(!button.enabled)
        qmlApp.subscriptionDaysLeft(0, 0, false)
        verify(button.enabled)
        verify(!button.busy)
        grab(renewal, "login", "renewal-page")
    }

    function test_websiteLink() {
        const text = findChild(renewal, "textRenewSubscription")
        verify(text.text.indexOf("QARNs website") > 0)
        // Whatever the link names, the pricing page opens.
        text.linkActivated("https://elsewhere.invalid/")
        compare(qmlApp.callsOf("openUrl").map(c => c.args), [["https://example.invalid/pricing"]])
    }
}
