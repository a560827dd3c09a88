import QtQuick
import QtQuick.Controls
import QARN 1.0

// The interface's text: the theme's font, size and colour.
Label {
    font.family: UI.fontFamily
    font.pixelSize: UI.fontSize
    color: UI.defaultFontColor
}
