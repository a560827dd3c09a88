import QtQuick
import QtQuick.Controls

ProgressBar {
}
