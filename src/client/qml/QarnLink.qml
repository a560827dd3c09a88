import QtQuick
import QARN 1.0

// A link in the link colour, underlined on hover.
QarnLinkLabel {
    font.pixelSize: 13
    color: UI.linkColor
    underLineFontOnHover: true
}
