import QtQuick
import QtQuick.Controls
import QARN 1.0

// A list of switch rows. Rows are built once from `rows` (uid, name, activated, faqUrl, and
// optionally networkAPI, visibleElement, testObjectName); only a user's toggle emits checked().
Item {
    id: listView

    property var rows: []
    property var switchItems: []
    readonly property bool complete: rowRepeater.count === rows.length && switchItems.length === rows.length

    signal checked(int uid, bool enable)

    implicitHeight: column.height
    height: implicitHeight

    function _row(uid) { return rowRepeater.itemAt(uid) }

    function setProcessState(uid) {
        const row = _row(uid)
        if (row) {
            row.busy = true
        }
    }

    function setFinishedState(uid) {
        const row = _row(uid)
        if (row) {
            row.busy = false
        }
    }

    function setSwitch(uid, value) {
        const row = _row(uid)
        if (row) {
            row.switchItem.checked = value
        }
    }

    function switchValue(uid) {
        const row = _row(uid)
        return row ? row.switchItem.checked : false
    }

    function setRowVisible(uid, shown) {
        const row = _row(uid)
        if (row) {
            row.shown = shown
        }
    }

    // Position among the shown rows, so the stripes follow what the user sees.
    function _shownIndex(index) {
        let shown = 0
        for (let i = 0; i < index; ++i) {
            const row = rowRepeater.itemAt(i)
            if (row && row.shown)
                ++shown
        }
        return shown
    }

    Column {
        id: column
        width: listView.width

        Repeater {
            id: rowRepeater
            model: listView.rows

            // Rows register their switches in creation order; a rebuilt list starts afresh.
            onItemAdded: function(index, item) {
                const items = index === 0 ? [] : listView.switchItems.slice(0, index)
                items[index] = item.switchItem
                listView.switchItems = items
            }

            delegate: Rectangle {
                id: row

                required property var modelData
                required property int index
                property bool busy: false
                property bool shown: modelData.visibleElement === undefined || modelData.visibleElement
                property alias switchItem: rowSwitch
                readonly property bool striped: shown && listView._shownIndex(index) % 2 === 0

                width: column.width
                visible: shown
                height: shown ? Math.max(34, nameLabel.implicitHeight + 10) : 0
                color: striped ? UI.footerColor : "transparent"
                border.width: striped ? 1 : 0
                border.color: UI.settingsBorderColor
                enabled: !(modelData.networkAPI === true && qmlApp.maintenanceMode)

                QarnLabel {
                    id: nameLabel
                    anchors.left: parent.left
                    anchors.leftMargin: 9
                    anchors.right: busyIndicator.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    wrapMode: Text.WordWrap
                    color: UI.settingsTextColor
                    font.family: UI.boldFontFamily
                    font.pixelSize: UI.fontSize
                    font.bold: UI.boldFont
                    font.weight: Font.DemiBold
                }

                QarnBusyIndicator {
                    id: busyIndicator
                    anchors.right: rowSwitch.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    running: row.busy
                    visible: row.busy
                }

                QarnSwitch {
                    id: rowSwitch
                    anchors.right: helpMark.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    checked: row.modelData.activated
                    enabled: !row.busy
                    objName: row.modelData.testObjectName !== undefined ? row.modelData.testObjectName : ""
                    onManualChange: listView.checked(row.modelData.uid, checked)
                }

                FaqLink {
                    id: helpMark
                    anchors.right: parent.right
                    anchors.rightMargin: 9
                    anchors.verticalCenter: parent.verticalCenter
                    url: row.modelData.faqUrl !== undefined ? row.modelData.faqUrl : ""
                }
            }
        }
    }
}
