import QtQuick
import QtQuick.Controls

QarnLinkLabel {
}
