import QtQuick
import QtQuick.Controls
import "../"

Item {
}
