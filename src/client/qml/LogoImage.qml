import QtQuick

Image {
    property bool bigImage: true

    function startRotation() {}
    function stopRotation() {}
}
