import QtQuick
import QtTest
import QARN 1.0
import "qrc:/qml"

// The statistics page and its charts under a fixed clock, on a stand-in traffic source.
TestCase {
    id: testCase
    name: "Statistics"
    when: windowShown
    visible: true
    width: 500
    height: 420

    // Monday 5 January 2026, 14:02:37 local time.
    readonly property var fixedNow: new Date(2026, 0, 5, 14, 2, 37)

    QtObject {
        id: traffic
        property var oneHourTraffic: ({})
        property var oneDayTraffic: ({})
        function toMB(value) { return (value / 1048576).toFixed(1) + " MB" }
    }

    Component {
        id: pageComponent
        StatisticsPage {
            width: 500
            height: 420
            source: traffic
            now: function() { return testCase.fixedNow }
        }
    }

    // The page on the window's background, as the root document shows it.
    Component {
        id: backgroundComponent
        Rectangle {
            width: 500
            height: 420
            color: UI.backgroundColor
        }
    }

    function wave(n, scale, phase) {
        return Array.from({ length: n }, (_, i) => Math.round(scale * (1.2 + Math.sin(i / 7 + phase))))
    }

    function init() {
        qmlApp.minimized = false
        traffic.oneHourTraffic = { input: 157286400, output: 52428800,
            history: { input: wave(60, 2000000, 0), output: wave(60, 800000, 1) } }
        traffic.oneDayTraffic = { input: 3221225472, output: 1073741824,
            history: { input: wave(1440, 3000000, 2), output: wave(1440, 1000000, 0.5) } }
    }

    function showPage() {
        const background = createTemporaryObject(backgroundComponent, testCase)
        const page = createTemporaryObject(pageComponent, background)
        verify(page)
        tryVerify(() => page.hourChart && page.dayChart && page.hourChart.paintCount > 0
                  && page.dayChart.paintCount > 0, 3000)
        return page
    }

    function test_rowsAndTimer() {
        const page = createTemporaryObject(pageComponent, testCase, { visible: false })
        compare(page.hourRow.receivedText, "0.0 MB")
        verify(!page.chartsCreated && !page.hourChart, "no chart before the first show")
        page.visible = true
        verify(page.chartsCreated && page.hourChart)
        compare(page.hourRow.receivedText, "150.0 MB")
        compare(page.dayRow.sentText, "1024.0 MB")
        compare(page.ticker.interval, 100)
        tryCompare(page.ticker, "interval", 5000, 1000)
        verify(page.ticker.running)
        page.visible = false
        verify(!page.ticker.running)
    }

    // Redraws only while not minimised and on tab 1.
    function test_noRepaintWhenHidden() {
        const page = showPage()
        const chart = page.hourChart
        let paints = chart.paintCount
        page.refresh()
        tryVerify(() => chart.paintCount > paints)
        qmlApp.minimized = true
        paints = chart.paintCount
        page.refresh()
        wait(100)
        compare(chart.paintCount, paints)
        qmlApp.minimized = false
        page.tabIndex = 2
        page.refresh()
        wait(100)
        compare(chart.paintCount, paints)
        page.tabIndex = 1
        page.refresh()
        tryVerify(() => chart.paintCount > paints)
    }

    function test_tooltipFollowsTheMouseAndSurvivesRepaints() {
        const page = showPage()
        const chart = page.dayChart
        const chartData = chart._chart
        compare(chartData.datasets[0].data.length, 288)
        compare(chartData.labels.full.length, 289)
        // Find a point's position by hovering across the chart.
        let found = null
        for (let x = 5; x < chart.width && !found; x += 1) {
            mouseMove(chart, x, chart.height / 2)
            wait(20)
            if (chart.tooltip && chart.tooltip.index === 286)
                found = x
        }
        verify(found !== null, "point 286 hovered")
        compare(chart.tooltip.title, chartData.labels.full[286].date + ", " + chartData.labels.full[285].time
                + " - " + chartData.labels.full[286].time)
        compare(chart.tooltip.lines.length, 2)
        verify(chart.tooltip.lines[0].text.indexOf("Input: ") === 0)
        verify(chart.tooltip.lines[1].text.indexOf("Output: ") === 0)
        const paints = chart.paintCount
        page.refresh() // new data, same mouse position
        tryVerify(() => chart.paintCount > paints)
        verify(chart.tooltip && chart.tooltip.index === 286)
        mouseMove(testCase, 1, testCase.height - 1) // leave the chart
        tryVerify(() => chart.tooltip === null)
    }

    // A point on the base line at the right edge (no traffic lately): the box, border included,
    // stays inside the chart rather than losing its lower edge.
    function test_tooltipBoxStaysInsideTheChart() {
        traffic.oneDayTraffic = { input: 0, output: 0,
            history: { input: new Array(1440).fill(0), output: new Array(1440).fill(0) } }
        const page = showPage()
        const chart = page.dayChart
        for (let x = chart.width - 1; x > chart.width / 2 && chart.tooltip === null; --x) {
            mouseMove(chart, x, chart.height / 2)
            wait(20)
        }
        verify(chart.tooltip !== null, "a point near the right edge hovered")
        const box = chart.tooltip.box
        verify(box.x >= 0 && box.y >= 0, JSON.stringify(box))
        verify(box.x + box.width <= chart.width && box.y + box.height <= chart.height,
               JSON.stringify(box) + " in " + chart.width + "x" + chart.height)
    }

    // The charts' bitmaps have the screen's pixels, not the items' (crisp at a ratio of 2; this file
    // also runs at QT_SCALE_FACTOR=2 as qml_statistics_scale2).
    function test_chartsDrawAtTheDevicePixelRatio() {
        const page = showPage()
        const ratio = Screen.devicePixelRatio
        for (const chart of [page.hourChart, page.dayChart]) {
            bitmap.source = ""
            bitmap.source = chart.canvas.toDataURL()
            tryCompare(bitmap, "status", Image.Ready)
            compare(bitmap.sourceSize.width, Math.round(chart.width * ratio), chart.objectName + " width")
            compare(bitmap.sourceSize.height, Math.round(chart.height * ratio), chart.objectName + " height")
        }
    }

    Image {
        id: bitmap
        visible: false
    }

    // A one-sample history padded to 60 equal values, and a steady value, draw finite labels.
    function test_flatSeries() {
        traffic.oneHourTraffic = { input: 1, output: 1, history: { input: [5242880], output: [5242880] } }
        const page = showPage()
        const labels = page.hourChart._chart.scale.labels
        compare(labels, ["0.00", "2.50", "5.00"])
    }

    function test_screenshots_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }

    function test_screenshots(data) {
        clientSettings.themeDark = data.dark
        const page = showPage()
        const chart = page.hourChart
        for (let x = Math.round(chart.width * 0.6); x < chart.width && chart.tooltip === null; ++x) {
            mouseMove(chart, x, 60)
            wait(20)
        }
        verify(chart.tooltip !== null)
        waitForRendering(page)
        let saved = false
        page.parent.grabToImage(function(result) {
            saved = result.saveToFile("../../test-artifacts/statistics/statistics-" + data.tag
                                      + (Screen.devicePixelRatio > 1 ? "@" + Screen.devicePixelRatio + "x" : "") + ".png")
        })
        tryVerify(() => saved, 3000)
        clientSettings.themeDark = false
    }
}
