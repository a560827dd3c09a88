import QtQuick
import QtQuick.Controls

Label {
    property string url
    text: "?"
    MouseArea { anchors.fill: parent; onClicked: qmlApp.openUrl(parent.url) }
}
