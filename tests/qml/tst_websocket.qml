import QtQuick
import QtQuick.Controls
import QtTest
import QtWebSockets
import QARN 1.0

// The automation channel (QARNWebSocket) over a real WebSocket on 127.0.0.1:9050: the replies of
// its error table, the commands on a small fixture, and the list under the root document.
TestCase {
    id: testCase
    name: "WebSocketChannel"
    when: windowShown
    visible: true
    width: 500
    height: 650

    readonly property string token: "t0ken-of-this-run"
    property var channel: null
    property var replies: []

    Item {
        id: fixtureRoot
        objectName: "fixtureRoot"
        width: 300
        height: 300

        Column {
            TextField { id: userField; objectName: "editUsername"; text: "start" }
            TextField { id: passwordField; objectName: "editPassword"; echoMode: TextInput.Password; text: "s3cret" }
            Button { id: button; objectName: "btnConnect"; text: "Connect" }
            MouseArea { id: area; objectName: "cbSwitch"; width: 20; height: 20 }
            ComboBox { id: combo; objectName: "dropboxDNS"; model: ["a", "b", "c"] }
            Text { objectName: "btnVoteGood"; text: "Good" }
            Text { objectName: "btnVoteGood"; text: "Bad" }
            Text { objectName: "textHidden"; text: "hidden"; visible: false }
            Item { objectName: "plainItem"; width: 5; height: 5 }
        }
    }

    // Stands for a popup's content: searched, but not listed.
    Item {
        id: popupContent
        visible: false
        TextField { objectName: "editDNS" }
    }

    SignalSpy { id: finishedSpy; target: userField; signalName: "editingFinished" }
    SignalSpy { id: buttonSpy; target: button; signalName: "clicked" }
    SignalSpy { id: areaSpy; target: area; signalName: "clicked" }

    WebSocket {
        id: client
        url: "ws://127.0.0.1:9050"
        active: false
        onTextMessageReceived: (message) => testCase.replies.push(message)
    }


    function ask(request) {
        const before = replies.length
        client.sendTextMessage(typeof request === "string" ? request : JSON.stringify(request))
        tryVerify(() => replies.length > before, 3000, "no reply")
        return replies[before]
    }

    function req(fields) {
        const request = { id: 4, token: token }
        for (const key in fields)
            request[key] = fields[key]
        return request
    }

    function failureText(id, code, text) {
        return JSON.stringify({ id: id, success: false, error_code: code, error_text: text })
    }

    function initTestCase() {
        qmlApp.webSockToken = ""
        const component = Qt.createComponent("qrc:/qml/QARNWebSocket.qml")
        compare(component.status, Component.Ready, component.errorString())
        channel = component.createObject(testCase)
        // Without a token the server is never made.
        channel.start()
        verify(!channel.listen)
        client.active = true
        tryVerify(() => client.status === WebSocket.Error || client.status === WebSocket.Closed, 3000)
        client.active = false

        qmlApp.webSockToken = token
        channel.setAvailableObjects([fixtureRoot, popupContent])
        channel.start()
        verify(channel.listen)
        client.active = true
        tryCompare(client, "status", WebSocket.Open, 3000)
    }

    function cleanupTestCase() {
        client.active = false
        channel.destroy()
    }

    function test_errors_data() {
        return [
            { tag: "not JSON", request: "hello", reply: failureText(0, 900, "Request parsing error") },
            { tag: "JSON but no object", request: "[1,2]", reply: failureText(0, 900, "Request parsing error") },
            { tag: "id as text", request: { id: "7", token: token, command: "list" },
              reply: failureText("7", 1000, "'id' field is incorrect") },
            { tag: "no id", request: { token: token, command: "list" },
              reply: JSON.stringify({ success: false, error_code: 1000, error_text: "'id' field is incorrect" }) },
            { tag: "no token", request: { id: 4, command: "list" },
              reply: failureText(4, 1001, "'token' field is incorrect") },
            { tag: "wrong token", request: { id: 4, token: "guess", command: "click", object: "btnConnect" },
              reply: failureText(4, 1001, "'token' field is incorrect") },
            { tag: "no command", request: req({ object: "btnConnect" }), reply: failureText(4, 3001, "'command' field is incorrect") },
            { tag: "empty command", request: req({ command: "" }), reply: failureText(4, 3001, "'command' field is incorrect") },
            { tag: "no object", request: req({ command: "click" }), reply: failureText(4, 2001, "'object' field is incorrect") },
            { tag: "object not text", request: req({ command: "click", object: 3 }), reply: failureText(4, 2001, "'object' field is incorrect") },
            { tag: "unknown name", request: req({ command: "click", object: "btnNowhere" }),
              reply: failureText(4, 2002, "Requested object is not found by name") },
            { tag: "unknown command", request: req({ command: "dance", object: "btnConnect" }),
              reply: failureText(4, 3002, "Command is not supported") },
            { tag: "click on a caption", request: req({ command: "click", object: "btnVoteGood" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "set_index abc", request: req({ command: "set_index", object: "dropboxDNS", data: "abc" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "set_index without data", request: req({ command: "set_index", object: "dropboxDNS" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "set_index past the last row", request: req({ command: "set_index", object: "dropboxDNS", data: "3" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "set_index below the first row", request: req({ command: "set_index", object: "dropboxDNS", data: "-1" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "read a password field", request: req({ command: "read", object: "editPassword" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "type without data", request: req({ command: "type", object: "editUsername" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "type into an item without text", request: req({ command: "type", object: "plainItem", data: "x" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "get_index without an index", request: req({ command: "get_index", object: "btnConnect" }),
              reply: failureText(4, 3003, "Error during command processing") },
            { tag: "read a hidden item", request: req({ command: "read", object: "textHidden" }),
              reply: failureText(4, 3004, "Cannot interact with hidden objects") },
            { tag: "click a hidden popup's field", request: req({ command: "click", object: "editDNS" }),
              reply: failureText(4, 3004, "Cannot interact with hidden objects") }
        ]
    }

    function test_errors(data) {
        compare(ask(data.request), data.reply)
        // The connection stays open after every failure.
        compare(client.status, WebSocket.Open)
    }

    function test_commands() {
        compare(ask(req({ command: "read", object: "btnVoteGood" })), JSON.stringify({ id: 4, success: true, data: "Bad" }))
        compare(ask(req({ command: "check_visible", object: "textHidden" })), JSON.stringify({ id: 4, success: true, data: false }))
        compare(ask(req({ command: "check_visible", object: "editDNS" })), JSON.stringify({ id: 4, success: true, data: false }))
        compare(ask(req({ command: "check_visible", object: "btnConnect" })), JSON.stringify({ id: 4, success: true, data: true }))

        buttonSpy.clear()
        compare(ask(req({ command: "click", object: "btnConnect" })), JSON.stringify({ id: 4, success: true, data: "" }))
        compare(buttonSpy.count, 1)
        areaSpy.clear()
        compare(JSON.parse(ask(req({ command: "click", object: "cbSwitch" }))).success, true)
        compare(areaSpy.count, 1)

        finishedSpy.clear()
        ask(req({ command: "type", object: "editUsername", data: "hello" }))
        compare(userField.text, "hello")
        compare(finishedSpy.count, 0)
        ask(req({ command: "type", object: "editUsername", data: "hello<br>" }))
        compare(userField.text, "hello")
        compare(finishedSpy.count, 1)
        compare(ask(req({ command: "read", object: "editUsername" })), JSON.stringify({ id: 4, success: true, data: "hello" }))
        // Typing into a password field is allowed; reading it back is not.
        ask(req({ command: "type", object: "editPassword", data: "typed" }))
        compare(passwordField.text, "typed")

        ask(req({ command: "set_index", object: "dropboxDNS", data: "2 or so" }))
        compare(combo.currentIndex, 2)
        compare(ask(req({ command: "get_index", object: "dropboxDNS" })), JSON.stringify({ id: 4, success: true, data: "2" }))
    }

    function test_listUnderTheRootOnly() {
        const reply = JSON.parse(ask(req({ command: "list" })))
        verify(reply.success)
        // The style's own items count too (the button's "label").
        compare(reply.data, ["fixtureRoot", "editUsername", "editPassword", "btnConnect", "label", "cbSwitch", "dropboxDNS",
                             "btnVoteGood", "textHidden", "plainItem"])
    }

    function test_listOfTheMainView() {
        const main = Qt.createComponent("qrc:/qml/main.qml").createObject(testCase)
        verify(main !== null)
        const mainChannel = Array.from(main.children).filter(o => o.setAvailableObjects !== undefined)[0]
        channel.setAvailableObjects(main.baseObjects)
        const names = JSON.parse(ask(req({ command: "list" }))).data
        for (const name of ["mainWindow", "tabConnection", "tabStatistics", "tabSupport", "btnSettings"])
            verify(names.indexOf(name) >= 0, name)
        for (const name of ["textErrorTitle", "btnUseOpenVpn", "textVpnInfo", "btnExitOk"])
            verify(names.indexOf(name) < 0, name)
        // The popups are searched all the same.
        compare(ask(req({ command: "check_visible", object: "textErrorTitle" })), JSON.stringify({ id: 4, success: true, data: false }))
        // The login page covers the window at start, so the tabs count as hidden.
        compare(ask(req({ command: "click", object: "tabSupport" })), failureText(4, 3004, "Cannot interact with hidden objects"))
        Array.from(main.children).filter(o => o.objectName === "loginPage")[0].visible = false
        compare(ask(req({ command: "click", object: "tabSupport" })), JSON.stringify({ id: 4, success: true, data: "" }))
        compare(ask(req({ command: "get_index", object: "tabWidget" })), failureText(4, 3003, "Error during command processing"))
        compare(ask(req({ command: "check_visible", object: "supportPage" })), JSON.stringify({ id: 4, success: true, data: true }))
        verify(!mainChannel.listen) // the document's own channel waits for its start
        channel.setAvailableObjects([fixtureRoot, popupContent])
        main.destroy()
    }
}
