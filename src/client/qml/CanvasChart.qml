import QtQuick
import QtQuick.Controls
import QARN 1.0

Item {
    property var chartData
    property var chartOptions
    property int dataLength: 0
    property real scaleRatio: 1048576
    property var inputData: []
    property var outputData: []
    property bool animation: false

    function updateData(input, output) {
        inputData = input
        outputData = output
    }
    function updateChart() {}
}
