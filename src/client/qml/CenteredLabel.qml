import QtQuick
import QtQuick.Controls

Label {
}
