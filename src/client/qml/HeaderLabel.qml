import QtQuick
import QtQuick.Controls

Label {
    property bool vertCenter: true
}
