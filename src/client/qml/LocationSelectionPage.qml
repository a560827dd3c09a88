import QtQuick
import QtQuick.Controls
import QARN 1.0

// The location page: add-on, entry server (multihop only), exit server, and Connect.
Item {
    id: page

    property alias active: connectButton.enabled
    property bool waitingConnection: false
    property bool haveAddons: false
    property bool addonsVisible: false
    property bool multihopActivated: false
    property int delayCounter: 0
    property alias ticker: ticker
    property alias entrySelector: entrySelector
    property alias exitSelector: exitSelector

    signal connectToVpnClicked()
    signal waitWgKeys()

    property bool _addonRebuilding: false
    property var _tickCallback: null

    function closeLists() {
        addonBox.close()
        entrySelector.closeLists()
        exitSelector.closeLists()
    }

    function _updateAddonsVisible() {
        if (!haveAddons) {
            addonsVisible = false
        } else if (!clientSettings.wireguardUse) {
            addonsVisible = true
        } else {
            var rows = addonListModel.rowCount() - (addonListModel.ipv4Index > 0 ? 1 : 0)
            addonsVisible = rows > 1
        }
    }

    // The entry selector shows with multihop (its visibility follows multihopActivated).
    function _updateMultihop() {
        // The current text follows the index only after the change signal.
        multihopActivated = addonBox.textAt(addonBox.currentIndex) === qsTr("Multihop")
    }

    function _restoreAddon() {
        var row = _addonRowFor(clientSettings.addon)
        if (addonBox.currentIndex !== row)
            addonBox.currentIndex = row
        else if (addonListModel.userData(row) !== clientSettings.addon)
            _onAddonIndex() // a rebuild already left the fallback row current: store it
        else
            _updateMultihop()
    }

    function _onAddonIndex() {
        if (_addonRebuilding || !_completed)
            return
        var addon = addonListModel.userData(addonBox.currentIndex)
        if (addon >= 0) {
            clientSettings.addon = addon
            dataCenterListModel.changeConnectionType(addon)
            serverListModel.changeConnectionType(addon)
            var location = exitSelector.getCurrentLocationTemporary()
            if (location !== "")
                clientSettings.tmpLocation = location
        }
        _updateMultihop()
    }

    // Public IPv4 is no WireGuard add-on: its row is hidden then and never stays selected.
    function _addonRowFor(addon) {
        if (clientSettings.wireguardUse && addon === 1)
            return 0
        return addonListModel.indexFromUserData(addon)
    }

    function _startTicker(callback) {
        _tickCallback = callback
        ticker.restart()
    }

    function _stopWaiting() {
        waitingConnection = false
        ticker.stop()
    }

    function connectClicked() {
        if (waitingConnection)
            _stopWaiting()

        if (clientSettings.wireguardUse && clientSettings.wireguardPubKey === "") {
            waitWgKeys()
            waitingConnection = true
            delayCounter = 0
            _startTicker(function () {
                console.log(">>> periodical : " + delayCounter)
                if (delayCounter > 20) {
                    console.log(">>> periodical stop by timeout")
                    _stopWaiting()
                    return
                }
                delayCounter += 1
                if (clientSettings.wireguardPubKey !== "") {
                    console.log(">>> periodical stop. Key is present")
                    _stopWaiting()
                    connectToVpnClicked()
                }
            })
        } else if (qmlApp.delayedConnection) {
            // Connects on delayedConnectionChanged(false).
            waitingConnection = true
        } else {
            connectToVpnClicked()
            waitingConnection = true
            delayCounter = 0
            _startTicker(function () {
                delayCounter += 1
                if (delayCounter > 15 || !page.visible)
                    _stopWaiting()
            })
        }
    }

    Timer {
        id: ticker
        interval: 1000
        repeat: true
        onTriggered: {
            if (page._tickCallback)
                page._tickCallback()
        }
    }

    Timer {
        id: blockFilterTimer
        interval: 2000
        onTriggered: {
            entrySelector.blockFilter = false
            exitSelector.blockFilter = false
            // The choices restored while blocked may already share a country's one server.
            if (page.multihopActivated) {
                entrySelector.filterWithOtherSideCountry(exitSelector.getCountry())
                exitSelector.filterWithOtherSideCountry(entrySelector.getCountry())
            }
        }
    }

    function _liftFilterLater() {
        if (visible && entrySelector.blockFilter && !blockFilterTimer.running)
            blockFilterTimer.start()
    }

    onVisibleChanged: _liftFilterLater()
    property bool _completed: false
    Component.onCompleted: {
        _completed = true
        _restoreAddon()
        _updateAddonsVisible()
        _liftFilterLater()
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.leftMargin: UI.pageOffset
        anchors.rightMargin: UI.pageOffset
        topPadding: 35
        spacing: 25

        QarnComboBox {
            id: addonBox
            objectName: "dropboxAddon"
            width: column.width
            visible: page.addonsVisible
            enabled: exitSelector.locationBox.enabled && addonListModel.modelEnabled
            model: addonListModel
            textRole: "textDescription"
            pixmapsListViewEnabled: false
            pixmapControlEnabled: false
            filterMode: 3
            multihopException: clientSettings.wireguardUse ? addonListModel.ipv4Index : -1

            onCurrentIndexChanged: page._onAddonIndex()
        }

        ServerSelector {
            id: entrySelector
            width: column.width
            visible: page.multihopActivated
            selectorOrder: 1
            maxPopupHeight: 420
            locationObjectName: "dropboxEntryLocation"
            serverObjectName: "dropboxEntryServer"
            currentLocation: clientSettings.multihopEntryLocation
            currentServerName: clientSettings.exitServerName

            onSaveLocation: function (location) {
                clientSettings.multihopEntryLocation = location
                exitSelector.filterWithOtherSideCountry(entrySelector.getCountry())
            }
            onSaveServerName: function (name) {
                clientSettings.exitServerName = name
                exitSelector.filterWithOtherSideCountry(entrySelector.getCountry())
            }
        }

        ServerSelector {
            id: exitSelector
            width: column.width
            selectorOrder: 2
            maxPopupHeight: entrySelector.visible && entrySelector.manualEnabled ? 310 : 360
            locationObjectName: "dropboxLocation"
            serverObjectName: "dropboxServer"
            currentLocation: clientSettings.location
            currentServerName: clientSettings.serverName

            onSaveLocation: function (location) {
                clientSettings.location = location
                page._afterExitSave()
            }
            onSaveServerName: function (name) {
                clientSettings.serverName = name
                page._afterExitSave()
            }
        }

        Item {
            width: column.width
            height: 3 * UI.widgetHeight

            ConnectionButton {
                id: connectButton
                objectName: "btnConnect"
                anchors.centerIn: parent
                width: 215
                height: 40
                text: qsTr("Connect")
                visible: qmlApp.connectionPossible
                enabled: qmlApp.connectionPossible && !page.waitingConnection
                hoverEnabled: !page.waitingConnection
                busy: page.waitingConnection
                onClicked: page.connectClicked()
            }
        }
    }

    function _afterExitSave() {
        entrySelector.filterWithOtherSideCountry(exitSelector.getCountry())
        if (!multihopActivated)
            exitSelector.cleanFilters()
    }

    Connections {
        target: addonListModel
        function onRowsAboutToBeRemoved() { page._addonRebuilding = true }
        function onModelUpdated() {
            page._addonRebuilding = false
            page._restoreAddon()
            page._updateAddonsVisible()
        }
        function onIpv4IndexChanged() { page._updateAddonsVisible() }
    }

    Connections {
        target: qmlApp
        function onUserAddonsChanged(have) {
            page.haveAddons = have
            page._updateAddonsVisible()
        }
        function onDelayedConnectionChanged(delayed) {
            // Only the wait for the first pings ends here; the other waits tick.
            if (!qmlApp.delayedConnection && page.waitingConnection && !ticker.running) {
                page.waitingConnection = false
                page.connectToVpnClicked()
            }
        }
    }

    Connections {
        target: clientSettings
        function onWireguardUseChanged() {
            if (clientSettings.wireguardUse && clientSettings.addon === 1)
                addonBox.currentIndex = 0
            page._updateAddonsVisible()
        }
    }

    Connections {
        target: typeof mainWindow !== "undefined" ? mainWindow : null
        ignoreUnknownSignals: true
        function onGlobalMouseAreaClicked() { page.closeLists() }
    }
}
