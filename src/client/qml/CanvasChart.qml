import QtQuick
import QtQuick.Controls
import QARN 1.0
import "ChartsData.js" as ChartsData
import "Chart.js" as Chart

// One traffic chart: raw lists in, reduced, scaled and drawn on a canvas.
Item {
    id: chartItem

    property var chartData: []
    property var chartOptions: ({})
    property int dataLength: 0
    property real scaleRatio: 1048576
    property var inputData: []
    property var outputData: []
    property bool animation: false
    // The clock of the time labels; tests fix it.
    property var now: function() { return new Date() }

    property int paintCount: 0
    property var tooltip: null
    property var _chart: null
    // The last mouse position; (0, 0) is the corner, which hovers nothing.
    property point _mouse: Qt.point(0, 0)
    readonly property alias canvas: canvas

    function updateData(input, output) {
        inputData = input ? input : []
        outputData = output ? output : []
    }

    function updateChart() {
        const id = chartOptions.chartId
        const sets = chartData.map(function(set, index) {
            const copy = {}
            for (const k in set)
                copy[k] = set[k]
            copy.data = ChartsData.prepare(id, index === 0 ? inputData : outputData, dataLength, scaleRatio)
            return copy
        })
        const values = sets.length > 0 ? sets[0].data.concat(sets.length > 1 ? sets[1].data : []) : []
        _chart = {
            datasets: sets,
            labels: ChartsData.timeLabels(id, now()),
            options: chartOptions,
            scale: ChartsData.valueScale(values, chartOptions.scaleSteps, chartOptions.maxValueForDecimals,
                                         chartOptions.decimals),
        }
        canvas.requestPaint()
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        renderStrategy: Canvas.Cooperative
        onPaint: {
            const ctx = getContext("2d")
            if (!chartItem._chart) {
                ctx.clearRect(0, 0, width, height)
                return
            }
            chartItem.paintCount += 1
            chartItem.tooltip = Chart.draw(ctx, chartItem._chart, width, height, chartItem._mouse)
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onPositionChanged: function(mouse) {
            chartItem._mouse = Qt.point(mouse.x, mouse.y)
            canvas.requestPaint()
        }
        onExited: {
            chartItem._mouse = Qt.point(0, 0)
            canvas.requestPaint()
        }
    }
}
