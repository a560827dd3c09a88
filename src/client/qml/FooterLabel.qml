import QtQuick
import QARN 1.0

// A smaller, grey text for the foot of a page.
QarnLabel {
    font.pixelSize: UI.footerFontSize
    color: UI.footerFontColor
}
