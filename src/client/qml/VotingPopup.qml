import QtQuick
import QtQuick.Controls
import QARN 1.0

QarnPopup {
    signal buttonClicked(bool good, string message)
}
