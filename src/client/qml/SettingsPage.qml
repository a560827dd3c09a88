import QtQuick
import QtQuick.Controls
import QARN 1.0

// The settings: a sidebar of four entries beside the chosen view.
Item {
    id: settingsPage

    signal logout()
    signal wgRegenerationClick()

    property var dnsPopup: null
    property int currentView: 1
    property alias body: settingsBody

    readonly property var entries: [
        { name: qsTr("General"), view: 1, image: "general.png", objectName: "btnGeneral" },
        { name: qsTr("Protocol"), view: 3, image: "connection.png", objectName: "btnProtocol" },
        { name: qsTr("Connection"), view: 4, image: "connection-settings.png", objectName: "btnConnection" },
        { name: qsTr("Account"), view: 2, image: "account.png", objectName: "btnAccount" },
    ]

    function select(entry) {
        currentView = entry.view
        settingsBody.headerText = entry.name
    }

    onVisibleChanged: {
        if (visible) {
            sidebar.height = 0
            sidebarAnimation.restart()
        }
    }

    Rectangle {
        id: sidebar
        objectName: "settingsSidebar"
        anchors.left: parent.left
        anchors.top: parent.top
        width: 50
        height: settingsPage.height
        color: UI.sidebarBackgroundColor
        clip: true

        NumberAnimation {
            id: sidebarAnimation
            target: sidebar
            property: "height"
            from: 0
            to: settingsPage.height
            duration: 250
            easing.type: Easing.OutQuad
            onFinished: sidebar.height = Qt.binding(function() { return settingsPage.height })
        }

        Column {
            Repeater {
                model: settingsPage.entries
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool selected: settingsPage.currentView === modelData.view
                    width: 50
                    height: 50
                    color: selected || entryArea.containsMouse ? UI.sidebarContrastColor : "transparent"

                    Rectangle {
                        visible: parent.selected
                        width: 3
                        height: parent.height
                        color: UI.sidebarSelectedColor
                    }

                    Image {
                        anchors.centerIn: parent
                        width: 25
                        height: 25
                        sourceSize.width: 50
                        sourceSize.height: 50
                        source: "qrc:/resources/img/" + modelData.image
                    }

                    MouseArea {
                        id: entryArea
                        objectName: modelData.objectName
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: settingsPage.select(modelData)
                    }
                }
            }
        }
    }

    SettingsBody {
        id: settingsBody
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        currentView: settingsPage.currentView
        dnsPopup: settingsPage.dnsPopup
        onLogout: settingsPage.logout()
        onWgRegenerationClick: settingsPage.wgRegenerationClick()
    }
}
