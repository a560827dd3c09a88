import QtQuick
import QtQuick.Controls

QarnLinkLabel {
    font.pixelSize: 13
}
