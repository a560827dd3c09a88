import QtQuick
import QtQuick.Controls

BusyIndicator {
}
