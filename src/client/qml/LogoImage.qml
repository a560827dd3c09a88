import QtQuick

Image {
    property bool bigImage: true
    width: bigImage ? 120 : 94
    height: width
}
