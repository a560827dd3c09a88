import QtQuick
import QtQuick.Controls

Button {
    property bool busy: false
}
