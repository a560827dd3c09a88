import QtQuick
import QtQuick.Controls
import QARN 1.0
import "ChartsData.js" as ChartsData

// Traffic of the last 60 minutes and of the last 24 hours: totals and a chart each.
Item {
    id: page

    // The tab bar's selected index, bound by the root; the charts redraw only on tab 1.
    property int tabIndex: 1
    // The clock of the charts' labels; tests fix it.
    property var now: function() { return new Date() }
    property bool chartsCreated: false
    // The traffic figures: the statistics object, or a test's stand-in.
    property var source: typeof statistic !== "undefined" ? statistic : null
    readonly property bool redrawAllowed: !qmlApp.minimized && tabIndex === 1
    readonly property var hourChart: hourLoader.item
    readonly property var dayChart: dayLoader.item
    property alias ticker: ticker
    property alias hourRow: hourRow
    property alias dayRow: dayRow

    function fill(row, chart, traffic) {
        if (!traffic)
            return
        row.setData(source.toMB(traffic.input), source.toMB(traffic.output))
        const history = traffic.history ? traffic.history : ({})
        if (chart)
            chart.updateData(history.input, history.output)
    }

    function refresh() {
        if (!source)
            return
        fill(hourRow, hourChart, source.oneHourTraffic)
        fill(dayRow, dayChart, source.oneDayTraffic)
        if (redrawAllowed) {
            if (hourChart)
                hourChart.updateChart()
            if (dayChart)
                dayChart.updateChart()
        }
    }

    function _firstShow() {
        if (!visible || chartsCreated)
            return
        chartsCreated = true
        refresh()
    }

    onVisibleChanged: _firstShow()
    Component.onCompleted: _firstShow()

    Timer {
        id: ticker
        interval: 100
        repeat: true
        running: page.visible && page.chartsCreated
        onTriggered: {
            interval = 5000
            page.refresh()
        }
    }

    Column {
        anchors.fill: parent
        anchors.leftMargin: UI.pageOffset
        anchors.rightMargin: UI.pageOffset
        anchors.topMargin: 10
        spacing: 10

        QarnLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 18
            color: UI.headerTextColor
            text: qsTr("Last 60 minutes")
        }

        StatisticsDataRow {
            id: hourRow
            receivedObjectName: "textHourReceived"
            sentObjectName: "textHourSent"
        }

        Loader {
            id: hourLoader
            width: parent.width
            height: 130
            active: page.chartsCreated
            sourceComponent: CanvasChart {
                objectName: "chartHour"
                chartOptions: ChartsData.chartOptions("statistics1")
                chartData: ChartsData.chartData("statistics1", String(UI.backgroundColor))
                dataLength: ChartsData.defaults.datasetOneLength
                now: page.now
            }
        }

        QarnLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 18
            color: UI.headerTextColor
            text: qsTr("Last 24 hours")
        }

        StatisticsDataRow {
            id: dayRow
            receivedObjectName: "textDayReceived"
            sentObjectName: "textDaySent"
        }

        Loader {
            id: dayLoader
            width: parent.width
            height: 130
            active: page.chartsCreated
            sourceComponent: CanvasChart {
                objectName: "chartDay"
                chartOptions: ChartsData.chartOptions("statistics2")
                chartData: ChartsData.chartData("statistics2", String(UI.backgroundColor))
                dataLength: ChartsData.defaults.datasetTwoLength
                now: page.now
            }
        }
    }
}
