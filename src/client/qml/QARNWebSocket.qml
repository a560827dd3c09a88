import QtQuick
import QtWebSockets
import QARN 1.0

// The UI automation channel: a WebSocket server on the loopback address that lets a test tool
// click, type, read and check the interface's named items. It exists only after start(), which
// the controller triggers for --websock runs, and it answers only requests that carry this run's
// token, since any local process, or a web page, can open a WebSocket to 127.0.0.1.
Item {
    id: channel

    readonly property int port: 9050
    property bool listen: false
    property var availableObjects: []
    property var server: null

    function start() {
        if (server)
            return
        const token = typeof qmlApp.webSockToken === "string" ? qmlApp.webSockToken : ""
        if (token === "") {
            console.log(">>>>> QARN WebSocket Server not started: no token")
            return
        }
        console.log(">>>>> Start QARN WebSocket Server")
        server = serverComponent.createObject(channel)
        listen = true
    }

    function setAvailableObjects(list) {
        availableObjects = list
    }

    function reply(id, data) {
        return JSON.stringify({ id: id, success: true, data: data })
    }

    function failure(id, code) {
        const texts = {
            900: "Request parsing error",
            1000: "'id' field is incorrect",
            1001: "'token' field is incorrect",
            2001: "'object' field is incorrect",
            2002: "Requested object is not found by name",
            3001: "'command' field is incorrect",
            3002: "Command is not supported",
            3003: "Error during command processing",
            3004: "Cannot interact with hidden objects"
        }
        return JSON.stringify({ id: id, success: false, error_code: code, error_text: texts[code] })
    }

    // Depth first, an item before its visual children; a later item of the same name wins.
    function collect(item, found) {
        if (!item)
            return
        if (item.objectName !== undefined && item.objectName !== "")
            found[item.objectName] = item
        const children = item.children
        if (!children)
            return
        for (let i = 0; i < children.length; ++i)
            collect(children[i], found)
    }

    function namesUnder(item, names, seen) {
        if (!item)
            return
        if (item.objectName !== undefined && item.objectName !== "" && !seen[item.objectName]) {
            seen[item.objectName] = true
            names.push(item.objectName)
        }
        const children = item.children
        if (!children)
            return
        for (let i = 0; i < children.length; ++i)
            namesUnder(children[i], names, seen)
    }

    function findObject(name) {
        const found = {}
        for (let i = 0; i < availableObjects.length; ++i)
            collect(availableObjects[i], found)
        return found.hasOwnProperty(name) ? found[name] : null
    }

    function isPasswordField(item) {
        return item.echoMode !== undefined
               && (item.echoMode === TextInput.Password || item.echoMode === TextInput.PasswordEchoOnEdit)
    }

    // The request as logged: without the typed text and without the token.
    function loggedText(request) {
        const copy = {}
        for (const key in request) {
            if (key !== "data" && key !== "token")
                copy[key] = request[key]
        }
        return JSON.stringify(copy)
    }

    function handleMessage(message) {
        let request
        try {
            request = JSON.parse(message)
        } catch (e) {
            request = undefined
        }
        if (request === null || typeof request !== "object" || Array.isArray(request)) {
            console.log("Server received message: (not a JSON object, " + message.length + " characters)")
            return failure(0, 900)
        }
        console.log("Server received message: " + loggedText(request))

        const id = request.id
        if (typeof id !== "number")
            return failure(id, 1000)
        if (typeof request.token !== "string" || request.token !== qmlApp.webSockToken)
            return failure(id, 1001)
        const command = request.command
        if (typeof command !== "string" || command === "")
            return failure(id, 3001)

        if (command === "list") {
            const names = []
            namesUnder(availableObjects.length > 0 ? availableObjects[0] : null, names, {})
            return reply(id, names)
        }

        const name = request.object
        if (typeof name !== "string" || name === "")
            return failure(id, 2001)
        const item = findObject(name)
        if (!item)
            return failure(id, 2002)

        const data = request.data
        switch (command) {
        case "click":
            if (!item.visible)
                return failure(id, 3004)
            if (typeof item.clicked !== "function")
                return failure(id, 3003)
            try {
                item.clicked(1)
            } catch (e) {
                try {
                    item.clicked()
                } catch (e2) {
                    return failure(id, 3003)
                }
            }
            return reply(id, "")
        case "type":
            if (!item.visible)
                return failure(id, 3004)
            if (typeof data !== "string" || item.text === undefined)
                return failure(id, 3003)
            if (data.endsWith("<br>")) {
                if (typeof item.editingFinished !== "function")
                    return failure(id, 3003)
                item.text = data.substring(0, data.length - 4)
                item.editingFinished()
            } else {
                item.text = data
            }
            return reply(id, "")
        case "read":
            if (!item.visible)
                return failure(id, 3004)
            // What the login page filled in from the keychain stays inside the program.
            if (isPasswordField(item))
                return failure(id, 3003)
            return reply(id, item.text === undefined ? undefined : String(item.text))
        case "set_index": {
            if (!item.visible)
                return failure(id, 3004)
            const digits = typeof data === "string" ? /^\s*[+-]?\d+/.exec(data) : null
            if (!digits || item.currentIndex === undefined)
                return failure(id, 3003)
            const index = parseInt(digits[0], 10)
            // A drop-down takes any number and then shows nothing: only one of its rows is chosen.
            if (typeof item.count === "number" && (index < 0 || index >= item.count))
                return failure(id, 3003)
            item.currentIndex = index
            return reply(id, "")
        }
        case "get_index":
            if (!item.visible)
                return failure(id, 3004)
            if (item.currentIndex === undefined)
                return failure(id, 3003)
            return reply(id, String(item.currentIndex))
        case "check_visible":
            return reply(id, item.visible === true)
        default:
            return failure(id, 3002)
        }
    }

    Component {
        id: serverComponent

        WebSocketServer {
            host: "127.0.0.1"
            port: channel.port
            accept: true
            listen: true
            onErrorStringChanged: console.log(qsTr("Server error: %1").arg(errorString))
            onClientConnected: (webSocket) => {
                webSocket.textMessageReceived.connect(function (message) {
                    webSocket.sendTextMessage(channel.handleMessage(message))
                })
            }
        }
    }
}
