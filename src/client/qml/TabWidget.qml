import QtQuick
import QtQuick.Controls
import QARN 1.0

// The tab bar: the settings button at the left edge and the three tabs, which collapse while the
// settings page is shown.
Rectangle {
    id: tabWidget

    property int selectedIndex: 0
    property int indexBeforeSettings: 0
    property bool expanded: true

    function setInitialState() {
        expanded = true
        selectedIndex = 0
    }

    function settingsClicked() {
        if (selectedIndex !== 3) {
            indexBeforeSettings = selectedIndex
            selectedIndex = 3
            expanded = false
        } else {
            selectedIndex = indexBeforeSettings
            expanded = true
        }
    }

    height: UI.headerHeight
    color: UI.tabWidgetColor

    Component.onCompleted: setInitialState()

    Item {
        id: settingsButton
        width: 50
        height: parent.height
        anchors.left: parent.left

        Image {
            anchors.centerIn: parent
            width: 25
            height: 25
            source: "qrc:/resources/img/settings.png"
            sourceSize: Qt.size(50, 50)
            fillMode: Image.PreserveAspectFit
        }

        MouseArea {
            objectName: "btnSettings"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: tabWidget.settingsClicked()
        }
    }

    Item {
        id: band
        anchors.left: settingsButton.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: tabWidget.expanded ? tabWidget.width - settingsButton.width : 0
        opacity: tabWidget.expanded ? 1 : 0
        // Collapsed, the tabs are hidden too, not only transparent (the automation channel reads it).
        visible: opacity > 0
        clip: true

        Behavior on width { NumberAnimation { duration: 200 } }
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Row {
            anchors.fill: parent
            Repeater {
                model: [
                    { name: "tabConnection", text: qsTr("Connection") },
                    { name: "tabStatistics", text: qsTr("Statistics") },
                    { name: "tabSupport", text: qsTr("Support") }
                ]
                delegate: TabItem {
                    required property var modelData
                    required property int index
                    objectName: modelData.name
                    text: modelData.text
                    width: (tabWidget.width - settingsButton.width) / 3
                    height: band.height
                    selected: tabWidget.selectedIndex === index
                    onClicked: tabWidget.selectedIndex = index
                }
            }
        }
    }
}
