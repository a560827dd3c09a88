import QtQuick
import QtQuick.Controls

Switch {
}
