import QtQuick
import QtQuick.Controls
import QtQml.Models
import QARN 1.0

// The drop-down of the interface: flags, a search field, server rows under their data-centre
// rows, and rows hidden by a filter. Every index it takes or gives is a row of the model; the
// filter only decides which rows the list is handed.
ComboBox {
    id: control

    property bool pixmapsListViewEnabled: true
    property bool pixmapControlEnabled: true
    property bool extendedMode: false
    property bool searchTextArea: false
    property string placeholderText: ""
    property string filterText: ""
    // 0 none, 1 locations, 2 servers, 3 add-ons.
    property int filterMode: 0
    // 1 entry selector, 2 exit selector, 0 neither.
    property int comboBoxRole: 0
    property int multihopException: -1
    property int styleMaxPopupHeight: 430
    // City to country, learned from the data-centre rows while filtering.
    property var cities: ({})

    readonly property int styleBorderWidth: 1
    readonly property int styleHeight: 34
    readonly property int styleRadius: 4
    readonly property int styleFontSize: 14
    readonly property color styleOfflineColor: "#9b9b9b"
    readonly property color styleArrowColor: "#545454"
    readonly property int styleRowHeight: 38
    readonly property color styleHighlightColor: "#4796fd"
    readonly property int styleFlagSize: 26
    readonly property int styleSearchHeight: 42
    readonly property int styleSearchLength: 30
    readonly property int styleScrollBarWidth: 8

    // Emitted whenever the list opens or closes.
    signal popupOpened

    // The row under the pointer or the keys (a model row), -1 for none.
    property int _highlighted: -1
    // Bumped on every change of the model's rows or texts, so bindings on model calls refresh.
    property int _revision: 0
    // Per model row: data-centre row, selectable, the data-centre row above (mode 2's search).
    property var _rootFlags: []
    property var _selectableFlags: []
    property var _rootAbove: []
    property bool _rowInfoValid: false
    // Lower-case row texts, filled as the search reads them and dropped on every model change.
    property var _lowerFeatured: []
    property var _lowerText: []

    function close() {
        popup.close()
    }

    function reloadImage(index) {
        // The image is not cached: the same address can stand for a new picture.
        controlFlag.source = ""
        controlFlag.source = _flagOf(index)
    }

    function processText(text) {
        if (text === undefined || text === null)
            return ""
        text = String(text)
        const prefix = "___ "
        const country = text.startsWith(prefix) ? text.substring(prefix.length) : null
        if (clientSettings.addon !== 2) {
            if (country !== null)
                return qsTr("Choose the best server in %1").arg(country)
            if (text === "Choose the best server automatically")
                return qsTr("Choose the best server automatically")
            if (text === "Choose server manually")
                return qsTr("Choose server manually")
            return text
        }
        if (comboBoxRole === 1) {
            if (text === "Choose the best server automatically")
                return qsTr("Choose the best entry server automatically")
            if (text === "Choose server manually")
                return qsTr("Choose entry server manually")
            if (country !== null)
                return qsTr("Choose the best entry server in %1").arg(country)
        } else if (comboBoxRole === 2) {
            if (text === "Choose the best server automatically")
                return qsTr("Choose the best exit server automatically")
            if (text === "Choose server manually")
                return qsTr("Choose exit server manually")
            if (country !== null)
                return qsTr("Choose the best exit server in %1").arg(country)
        }
        return text
    }

    function _featured(index) {
        if (model && typeof model.featuredText === "function")
            return model.featuredText(index)
        return textAt(index)
    }

    function _textLower(index) {
        let text = _lowerText[index]
        if (text === undefined) {
            text = textAt(index).toLowerCase()
            _lowerText[index] = text
        }
        return text
    }

    function _flagOf(index) {
        if (!pixmapControlEnabled || !model || typeof model.currentCountryFlagSource !== "function")
            return ""
        return model.currentCountryFlagSource(index)
    }

    function _roleOf(index, role, fallback) {
        const item = rows.items.get(index)
        const value = item && item.model ? item.model[role] : undefined
        return value === undefined ? fallback : value
    }

    // Row facts read once per change of the model, not once per keystroke.
    function _rowInfo() {
        if (_rowInfoValid)
            return
        const n = rows.items.count
        const roots = new Array(n)
        const selectable = new Array(n)
        const above = new Array(n)
        let lastRoot = -1
        for (let i = 0; i < n; ++i) {
            const item = rows.items.get(i).model
            roots[i] = item.dataCenterRootItem === true
            selectable[i] = item.itemCanBeSelected !== false
            if (roots[i])
                lastRoot = i
            above[i] = roots[i] ? i : lastRoot
        }
        _rootFlags = roots
        _selectableFlags = selectable
        _rootAbove = above
        _rowInfoValid = true
    }

    function _isRoot(index) {
        _rowInfo()
        return _rootFlags[index] === true
    }

    // Outside extended mode every shown row can be chosen; in it, only servers that allow it.
    function _canSelect(index) {
        if (index < 0 || index >= rows.items.count)
            return false
        if (!extendedMode)
            return true
        _rowInfo()
        return !_rootFlags[index] && _selectableFlags[index]
    }

    // The ping the model appends to a data-centre row, in the model's own (translated) words.
    function _pingPattern() {
        const form = qsTranslate("Qarnet::DataCenterListModel", "(%1 ms)").toLowerCase()
        const parts = form.split("%1").map(p => p.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))
        return new RegExp("\\s*" + parts.join("\\d+") + "\\s*$")
    }

    function _learnCity(shortened, known) {
        const pieces = shortened.split(/\s*,\s+/)
        if (pieces.length < 2)
            return false
        const city = pieces.slice(0, -1).join(", ")
        if (known.hasOwnProperty(city))
            return false
        known[city] = pieces[pieces.length - 1]
        return true
    }

    function _applyFilter() {
        const n = rows.items.count
        if (n === 0)
            return
        const search = filterText.toLowerCase()
        const pass = new Array(n)
        if (filterMode === 2 && search !== "") {
            // A data-centre row passes on its text without the ping; a server row on its own text
            // or on its data-centre row's, so a country or a city keeps all of its servers.
            // Locals throughout: this runs over every row on every keystroke.
            _rowInfo()
            const roots = _rootFlags
            const above = _rootAbove
            const lower = _lowerFeatured
            const exception = multihopException
            const ping = _pingPattern()
            const known = Object.assign({}, cities)
            let learned = false
            const shortened = []
            const featuredLower = i => {
                let text = lower[i]
                if (text === undefined) {
                    text = _featured(i).toLowerCase()
                    lower[i] = text
                }
                return text
            }
            const shortOf = i => {
                let text = shortened[i]
                if (text === undefined) {
                    text = featuredLower(i).replace(ping, "")
                    shortened[i] = text
                    learned = _learnCity(text, known) || learned
                }
                return text
            }
            for (let i = 0; i < n; ++i) {
                if (i === exception)
                    pass[i] = false
                else if (roots[i])
                    pass[i] = shortOf(i).includes(search)
                else
                    pass[i] = featuredLower(i).includes(search) || (above[i] >= 0 && shortOf(above[i]).includes(search))
            }
            if (learned)
                cities = known
        } else {
            const mode = filterMode
            const exception = multihopException
            for (let i = 0; i < n; ++i) {
                if (mode === 0)
                    pass[i] = true
                else if (mode === 1)
                    pass[i] = i !== exception && _textLower(i).includes(search)
                else
                    pass[i] = i !== exception
            }
        }
        // Group changes in runs: one call per stretch of rows, not one per row.
        for (let start = 0; start < n;) {
            let end = start
            while (end + 1 < n && pass[end + 1] === pass[start])
                ++end
            rows.items.setGroups(start, end - start + 1, pass[start] ? ["items", "shown"] : ["items"])
            start = end + 1
        }
        if (_highlighted >= 0 && !_isShown(_highlighted))
            _highlighted = -1
    }

    // The model rows the list is handed, in order.
    function _shownRows() {
        const out = []
        for (let i = 0; i < shown.count; ++i)
            out.push(shown.get(i).itemsIndex)
        return out
    }

    function _isShown(index) {
        return index >= 0 && index < rows.items.count && rows.items.get(index).inShown
    }

    function _select(index) {
        if (!_canSelect(index))
            return
        currentIndex = index
        activated(index)
        popup.close()
    }

    // The next shown, selectable row after (step 1) or before (step -1) a model row; from -1, the
    // first or the last such row.
    function _neighbour(from, step) {
        const n = rows.items.count
        for (let i = from >= 0 ? from + step : (step > 0 ? 0 : n - 1); i >= 0 && i < n; i += step) {
            if (_isShown(i) && _canSelect(i))
                return i
        }
        return -1
    }

    function _moveHighlight(step) {
        const next = _neighbour(_highlighted >= 0 ? _highlighted : -1, step)
        if (next < 0)
            return
        _highlighted = next
        const view = popup.contentItem.item ? popup.contentItem.item.view : null
        if (view)
            view.positionViewAtIndex(rows.items.get(next).shownIndex, ListView.Contain)
    }

    function _listKey(event) {
        switch (event.key) {
        case Qt.Key_Up:
            _moveHighlight(-1)
            event.accepted = true
            break
        case Qt.Key_Down:
            _moveHighlight(1)
            event.accepted = true
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (_highlighted >= 0)
                _select(_highlighted)
            event.accepted = true
            break
        case Qt.Key_Escape:
            popup.close()
            event.accepted = true
            break
        }
    }

    function _modelChanged() {
        _rowInfoValid = false
        _lowerFeatured = []
        _lowerText = []
        ++_revision
        Qt.callLater(_applyFilter)
    }

    textRole: "textDescription"
    implicitWidth: 250
    implicitHeight: styleHeight
    leftPadding: 8
    rightPadding: 8 + 12 + 8
    font.family: UI.fontFamily
    font.pixelSize: styleFontSize
    displayText: {
        _revision
        return processText(extendedMode ? _featured(currentIndex) : currentText)
    }

    onCurrentIndexChanged: {
        if (currentIndex < 0) {
            currentIndex = 0
            return
        }
        reloadImage(currentIndex)
    }
    onFilterTextChanged: {
        if (filterText.length > styleSearchLength) {
            filterText = filterText.substring(0, styleSearchLength)
            return
        }
        _applyFilter()
    }
    onFilterModeChanged: _applyFilter()
    onMultihopExceptionChanged: _applyFilter()
    onSearchTextAreaChanged: filterText = ""
    onPixmapControlEnabledChanged: reloadImage(currentIndex)
    onModelChanged: _modelChanged()
    Component.onCompleted: reloadImage(currentIndex)

    // Up and Down on the closed control skip the rows the list would not offer.
    Keys.onUpPressed: event => {
        const next = _neighbour(currentIndex, -1)
        if (next >= 0 && next !== currentIndex) {
            currentIndex = next
            activated(next)
        }
    }
    Keys.onDownPressed: event => {
        const next = _neighbour(currentIndex, 1)
        if (next >= 0 && next !== currentIndex) {
            currentIndex = next
            activated(next)
        }
    }

    Connections {
        // Only a model object has signals; a list or a number has none.
        target: control.model && control.model.objectName !== undefined ? control.model : null
        ignoreUnknownSignals: true
        function onModelUpdated() {
            control._modelChanged()
            control.reloadImage(control.currentIndex)
        }
        function onDataChanged() {
            control._modelChanged()
        }
        function onPingUpdated() {
            control._modelChanged()
        }
    }

    // What the list is handed: the model's rows in the group "shown", which the filter fills.
    DelegateModel {
        id: rows
        model: control.model
        groups: [
            DelegateModelGroup {
                id: shown
                name: "shown"
                includeByDefault: true
            }
        ]
        filterOnGroup: "shown"
        delegate: rowDelegate
    }

    Connections {
        target: rows.items
        function onCountChanged() {
            control._modelChanged()
        }
    }

    Component {
        id: rowDelegate

        Rectangle {
            id: row

            readonly property int modelRow: DelegateModel.itemsIndex
            readonly property bool root: model.dataCenterRootItem === true
            readonly property bool selectable: control.extendedMode ? !root && model.itemCanBeSelected !== false : true
            readonly property bool highlighted: selectable && control._highlighted === modelRow
            readonly property bool online: model.online !== false
            readonly property string flagSource: model.countryFlagSource !== undefined ? model.countryFlagSource : ""
            readonly property bool showFlag: (control.extendedMode ? root : control.pixmapsListViewEnabled)
                                             && flagSource !== ""

            width: ListView.view ? ListView.view.width : control.width
            height: control.styleRowHeight
            // Others show the list's own background (UI.textAreaColor) without a fill of their own.
            color: highlighted ? control.styleHighlightColor : "transparent"

            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8 + (control.extendedMode && !row.root ? 12 : 0)
                anchors.right: row.showFlag ? flag.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // A list model has the role on `model`; a script array of objects has it on modelData.
                text: control.processText(model[control.textRole] !== undefined ? model[control.textRole]
                                          : modelData && modelData[control.textRole] !== undefined
                                            ? modelData[control.textRole] : modelData)
                // Catalogue texts are shown as they are, never read as markup.
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: row.selectable ? UI.fontFamily : UI.boldFontFamily
                font.bold: !row.selectable && UI.boldFont
                font.weight: row.selectable ? Font.Normal : Font.DemiBold
                font.pixelSize: control.styleFontSize
                color: row.highlighted || !control.extendedMode || row.online ? UI.defaultFontColor
                                                                             : control.styleOfflineColor
            }

            Image {
                id: flag
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: control.styleFlagSize
                height: control.styleFlagSize
                sourceSize.width: width
                sourceSize.height: height
                source: row.showFlag ? row.flagSource : ""
                visible: row.showFlag
                asynchronous: true
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: row.selectable ? Qt.PointingHandCursor : Qt.ArrowCursor
                onContainsMouseChanged: if (containsMouse && row.selectable)
                                            control._highlighted = row.modelRow
                onClicked: control._select(row.modelRow)
            }
        }
    }

    contentItem: Item {
        implicitHeight: label.implicitHeight

        Text {
            id: label
            anchors.left: parent.left
            anchors.right: controlFlag.visible ? controlFlag.left : parent.right
            anchors.rightMargin: controlFlag.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: control.displayText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: control.font
            color: UI.defaultFontColor
            verticalAlignment: Text.AlignVCenter
        }

        Image {
            id: controlFlag
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: control.styleFlagSize
            height: control.styleFlagSize
            sourceSize.width: width
            sourceSize.height: height
            cache: false
            visible: control.pixmapControlEnabled && source != ""
        }
    }

    indicator: Canvas {
        id: arrow
        x: control.width - width - 8
        y: (control.height - height) / 2
        width: 12
        height: 8
        contextType: "2d"
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.moveTo(0, 0)
            context.lineTo(width, 0)
            context.lineTo(width / 2, height)
            context.closePath()
            context.fillStyle = control.styleArrowColor
            context.fill()
        }
    }

    background: Rectangle {
        implicitHeight: control.styleHeight
        radius: control.styleRadius
        color: UI.textAreaColor
        border.color: control.pressed ? UI.comboBoxBorderColor : UI.borderColor
        border.width: control.pressed ? 2 : control.styleBorderWidth
    }

    popup: Popup {
        id: listPopup

        y: 0
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, control.styleMaxPopupHeight)
        padding: 1
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        onAboutToShow: {
            control.filterText = ""
            control._highlighted = control._canSelect(control.currentIndex) ? control.currentIndex : -1
        }
        onAboutToHide: control.filterText = ""
        // The combo box places any item view of its popup at the current index, read as a place in
        // the list; the list opens at its top instead.
        onOpened: if (contentItem.item)
                      contentItem.item.view.positionViewAtBeginning()
        onVisibleChanged: control.popupOpened()

        background: Rectangle {
            color: UI.textAreaColor
            border.color: UI.comboBoxBorderColor
            radius: control.styleRadius
        }

        // Built only while the list is open.
        contentItem: Loader {
            active: listPopup.visible
            focus: true
            sourceComponent: listComponent
        }
    }

    Component {
        id: listComponent

        FocusScope {
            id: listRoot

            property alias view: view
            property alias search: search

            implicitWidth: control.width
            implicitHeight: (control.searchTextArea ? control.styleSearchHeight + 1 : 0) + view.contentHeight
            focus: true

            Keys.onPressed: event => control._listKey(event)

            TextField {
                id: search
                objectName: "comboSearch"
                visible: control.searchTextArea
                focus: control.searchTextArea
                width: parent.width
                height: control.searchTextArea ? control.styleSearchHeight : 0
                maximumLength: control.styleSearchLength
                placeholderText: control.placeholderText
                placeholderTextColor: UI.placeholderTextColor
                text: control.filterText
                color: UI.defaultFontColor
                font.family: UI.fontFamily
                font.pixelSize: control.styleFontSize
                leftPadding: 8
                selectByMouse: true
                background: Rectangle {
                    color: UI.textAreaColor
                }
                onTextChanged: if (text !== control.filterText)
                                   control.filterText = text
                Keys.onPressed: event => control._listKey(event)
            }

            Rectangle {
                id: line
                anchors.top: search.bottom
                width: parent.width
                height: control.searchTextArea ? 1 : 0
                color: UI.borderColor
            }

            // The wheel scrolls by the rule of the list: 15 degrees are 3 lines of 20 pixels.
            MouseArea {
                id: wheelArea
                anchors.top: line.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                acceptedButtons: Qt.NoButton

                onWheel: wheel => {
                    const dy = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y / 8 / 15 * 60 : wheel.pixelDelta.y
                    const top = view.originY
                    const bottom = view.originY + Math.max(0, view.contentHeight - view.height)
                    view.contentY = Math.max(top, Math.min(bottom, view.contentY - dy))
                    scrollShown.restart()
                    wheel.accepted = true
                }

                ListView {
                    id: view
                    objectName: "comboList"
                    anchors.fill: parent
                    clip: true
                    interactive: false
                    boundsBehavior: Flickable.StopAtBounds
                    model: rows
                    reuseItems: true

                    ScrollBar.vertical: ScrollBar {
                        id: bar
                        width: control.styleScrollBarWidth
                        policy: ScrollBar.AsNeeded
                        active: scrollShown.running || hovered || pressed
                    }
                }
            }

            Timer {
                id: scrollShown
                interval: 500
            }

            Component.onCompleted: view.positionViewAtBeginning()
        }
    }
}
