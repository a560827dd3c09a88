import QtQuick
import QtQuick.Controls

ProgressBar {
    property real realValue: 0
}
