import QtQuick
import QtQuick.Controls
import QARN 1.0

Item {
    signal logout()
    signal wgRegenerationClick()
}
