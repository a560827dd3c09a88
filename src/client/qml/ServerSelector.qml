import QtQuick
import QtQuick.Controls
import QARN 1.0

// One location choice: a country (or the best server, or a server by hand) and, for the last,
// the server. The page saves what it reports; the catalogue models are shared by both selectors.
Column {
    id: selector

    property bool blockFilter: true
    property string currentLocation: ""
    property string currentServerName: ""
    property int maxPopupHeight: 430
    property int selectorOrder: 0
    property alias currentServerIndex: serverBox.currentIndex
    property bool manualEnabled: false
    property bool filterEnabled: false
    property string filterCountry: ""
    property alias locationObjectName: locationBox.objectName
    property alias serverObjectName: serverBox.objectName
    property alias locationBox: locationBox
    property alias serverBox: serverBox

    signal saveLocation(string location)
    signal saveServerName(string name)

    // A rebuild empties and refills the rows, and the drop-down's index follows; those moves are
    // not the user's choice and must not overwrite it before the restore runs.
    property bool _locationRebuilding: false
    property bool _serverRebuilding: false
    property bool _serverRestoring: false
    property int _lastServerIndex: 0
    // The drop-downs' first index is theirs, not a choice: the saved one is restored instead.
    property bool _completed: false

    spacing: 15

    function getCountry() {
        if (manualEnabled)
            return serverListModel.userData(serverBox.currentIndex)
        return dataCenterListModel.userData(locationBox.currentIndex)
    }

    function getCurrentLocationTemporary() {
        var key = dataCenterListModel.userData(locationBox.currentIndex)
        return key !== "" && dataCenterListModel.rowCount() > 1 ? key : ""
    }

    function cleanFilters() {
        filterEnabled = false
        filterCountry = ""
        locationBox.multihopException = -1
        serverBox.multihopException = -1
    }

    function closeLists() {
        locationBox.close()
        serverBox.close()
    }

    // The other selector has taken `country`: a country with one server cannot be taken here too.
    function filterWithOtherSideCountry(country) {
        if (blockFilter)
            return
        if (country === "manual" || country === "auto") {
            cleanFilters()
            return
        }
        filterEnabled = true
        filterCountry = country

        var serversCnt = dataCenterListModel.serversPerCountry(country)
        var drop = serversCnt <= 1 && currentLocation === country
        if (!drop && currentLocation === "manual")
            drop = serverListModel.userData(serverBox.currentIndex) === country

        console.log("------------------------------------")
        console.log("serversCnt : " + serversCnt)
        console.log("currentLocation : " + currentLocation)
        console.log("filterCountry : " + filterCountry)
        console.log("drop default : " + drop)

        if (serversCnt <= 1 && drop)
            locationBox.currentIndex = 0

        var row = dataCenterListModel.indexFromUserData(country)
        if (row === 0) {
            locationBox.multihopException = -1
            serverBox.multihopException = -1
            return
        }
        locationBox.multihopException = serversCnt <= 1 ? row : -1
        serverBox.multihopException = serversCnt <= 1 ? serverListModel.indexFromUserData(country) + 1 : -1
    }

    function _restoreLocation() {
        var index = dataCenterListModel.indexFromUserData(currentLocation)
        if (locationBox.currentIndex !== index)
            locationBox.currentIndex = index
        else
            _onLocationIndex()
        locationBox.reloadImage(index)
    }

    function _restoreServer() {
        var found = serverListModel.indexFromFeaturedText(currentServerName)
        var index = found === 0 ? 0 : serverListModel.validateIndex(found)
        _lastServerIndex = index
        _serverRestoring = true
        if (serverBox.currentIndex !== index)
            serverBox.currentIndex = index
        _serverRestoring = false
    }

    function _onLocationIndex() {
        if (_locationRebuilding || !_completed)
            return
        var index = locationBox.currentIndex
        var rows = dataCenterListModel.rowCount()
        manualEnabled = index !== 0 && index === rows - 1
        var key = dataCenterListModel.userData(index)
        if (key !== "" && rows > 1)
            saveLocation(key)
        if (filterEnabled)
            filterWithOtherSideCountry(filterCountry)
    }

    function _onServerIndex() {
        if (_serverRebuilding || !_completed)
            return
        var index = serverBox.currentIndex
        if (serverListModel.validateIndex(index) !== index) {
            // A data-centre row is a heading, not a choice: keep the server that was chosen.
            if (!_serverRestoring && index !== _lastServerIndex)
                serverBox.currentIndex = _lastServerIndex
            return
        }
        _lastServerIndex = index
        var name = serverListModel.featuredText(index)
        if (name !== "")
            saveServerName(name)
        if (filterEnabled)
            filterWithOtherSideCountry(filterCountry)
    }

    QarnComboBox {
        id: locationBox
        width: selector.width
        model: dataCenterListModel
        textRole: "textDescription"
        pixmapsListViewEnabled: true
        pixmapControlEnabled: true
        searchTextArea: true
        placeholderText: qsTr("Enter country name...")
        filterMode: 1
        comboBoxRole: selector.selectorOrder
        styleMaxPopupHeight: selector.maxPopupHeight - y

        onCurrentIndexChanged: selector._onLocationIndex()
        onPopupOpened: serverBox.close()
    }

    QarnComboBox {
        id: serverBox
        width: selector.width
        visible: selector.manualEnabled
        model: serverListModel
        textRole: "textDescription"
        extendedMode: true
        pixmapsListViewEnabled: true
        pixmapControlEnabled: true
        searchTextArea: true
        placeholderText: qsTr("Enter country name or city name...")
        filterMode: 2
        comboBoxRole: selector.selectorOrder
        styleMaxPopupHeight: selector.maxPopupHeight - y

        onCurrentIndexChanged: selector._onServerIndex()
    }

    Component.onCompleted: {
        _completed = true
        _restoreServer()
        _restoreLocation()
    }

    onManualEnabledChanged: {
        if (manualEnabled && filterEnabled)
            filterWithOtherSideCountry(filterCountry)
    }

    Connections {
        target: dataCenterListModel
        function onRowsAboutToBeRemoved() { selector._locationRebuilding = true }
        function onModelUpdated() {
            selector._locationRebuilding = false
            selector._restoreLocation()
        }
    }

    Connections {
        target: serverListModel
        function onRowsAboutToBeRemoved() { selector._serverRebuilding = true }
        function onModelUpdated() {
            selector._serverRebuilding = false
            selector._restoreServer()
        }
    }
}
