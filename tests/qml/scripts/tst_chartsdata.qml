import QtQuick
import QtTest
import "../../../src/client/qml/ChartsData.js" as ChartsData

// The traffic charts' reduction, scale and labels, on a fixed clock.
TestCase {
    name: "ChartsData"

    // Monday 5 January 2026, 14:02:37 local time.
    readonly property var now: new Date(2026, 0, 5, 14, 2, 37)
    readonly property var c: Qt.locale("C")

    function test_alignAndReduce() {
        const ten = [5, 6, 7, 8, 9, 10, 11, 12, 13, 14]
        const aligned = ChartsData.align(ten, 60)
        compare(aligned.length, 60)
        compare(aligned.slice(0, 50), Array(50).fill(5))
        compare(aligned.slice(50), ten)
        const longer = Array.from({ length: 70 }, (_, i) => i)
        compare(ChartsData.align(longer, 60), longer.slice(10))
        compare(ChartsData.align([], 3), [0, 0, 0])
        compare(ChartsData.compress([1, 2, 3, 4], 2), [1.5, 3.5])
        compare(ChartsData.compress([0, 1, 2, 3, 4, 5, 6, 7, 8, 9], 5), [2, 7])
        compare(ChartsData.prepare("statistics1", [1572864], 60, 1048576), Array(60).fill(1.5))
        const day = ChartsData.prepare("statistics2", Array(1440).fill(1048576), 1440, 1048576)
        compare(day.length, 288)
        compare(ChartsData.prepare("vpnconnection", Array(10).fill(250000), 600, 125000).length, 300)
    }

    function test_valueScale_data() {
        return [
            { tag: "all zeros", values: [0, 0, 0], steps: 2, labels: ["0.00", "0.50", "1.00"] },
            { tag: "top 37", values: [0, 12, 37], steps: 2, labels: ["0", "20", "40"] },
            { tag: "flat 5", values: Array(60).fill(5), steps: 2, labels: ["0.00", "2.50", "5.00"] },
            { tag: "flat 37", values: Array(60).fill(37), steps: 2, labels: ["0", "20", "40"] },
            { tag: "flat 1", values: [1, 1], steps: 2, labels: ["0.00", "0.50", "1.00"] },
            { tag: "speed", values: [0.4, 3.2, 7.9], steps: 5, labels: ["0.00", "1.60", "3.20", "4.80", "6.40", "8.00"] },
            { tag: "empty", values: [], steps: 2, labels: ["0.00", "0.50", "1.00"] },
        ]
    }

    function test_valueScale(data) {
        const scale = ChartsData.valueScale(data.values, data.steps)
        compare(scale.labels, data.labels)
        for (const label of scale.labels)
            verify(isFinite(Number(label)), label)
    }

    function test_hourLabels() {
        const labels = ChartsData.timeLabels("statistics1", now, c)
        compare(labels.full.length, 60)
        compare(labels.full[59].time, "14:02")
        compare(labels.full[0].time, "13:03")
        compare(labels.full[59].date, "Monday, Jan 05")
        compare(labels.ticks.filter(t => t !== ""), ["13:15", "13:30", "13:45", "14:00"])
        compare(labels.ticks[57], "14:00")
    }

    function test_dayLabels() {
        const labels = ChartsData.timeLabels("statistics2", now, c)
        compare(labels.full.length, 289)
        compare(labels.full[288].time, "14:02") // now, with no point
        compare(labels.full[287].time, "14:00") // near
        compare(labels.full[286].time, "13:50") // near - 10 min: the Part's k runs down to 2
        compare(labels.ticks.filter(t => t !== ""), ["18:00", "05 Jan", "06:00", "12:00"])
        compare(ChartsData.tooltipTitle(labels, 287, true), "Monday, Jan 05, 13:50 - 14:00")
        const later = ChartsData.timeLabels("statistics2", new Date(2026, 0, 5, 14, 12, 37), c)
        compare(ChartsData.tooltipTitle(later, 286, true), "Monday, Jan 05, 13:55 - 14:00")
        compare(ChartsData.tooltipTitle(labels, 0, true), labels.full[0].date + ", " + labels.full[0].time)
        compare(ChartsData.tooltipTitle(ChartsData.timeLabels("statistics1", now, c), 59, false), "Monday, Jan 05, 14:02")
    }

    function test_speedLabels() {
        const labels = ChartsData.timeLabels("vpnconnection", now, c)
        compare(labels.full.length, 301)
        compare(labels.full[300].time, "14:02:37")
        compare(labels.full[299].time, "14:02:36")
        compare(labels.full[298].time, "14:02:32")
        compare(labels.ticks.filter(t => t !== ""), ["13:54", "13:56", "13:58", "14:00", "14:02"])
        // Never under the last two labels, even on an even minute.
        const onTheMinute = ChartsData.timeLabels("vpnconnection", new Date(2026, 0, 5, 14, 2, 0), c)
        compare(onTheMinute.ticks[300], "")
        compare(onTheMinute.ticks[299], "")
    }

    function test_series() {
        const s1 = ChartsData.chartData("statistics1", "#ffffff")
        compare(s1.map(s => s.label), ["Input", "Output"])
        compare(s1[0].data.length, 60)
        compare(s1[1].strokeColor, "#4199d7")
        compare(ChartsData.chartData("vpnconnection").map(s => s.fillColor), ["#7bb026", "#4199d7"])
        compare(ChartsData.chartOptions("vpnconnection").scaleSteps, 5)
        verify(ChartsData.chartOptions("statistics2").timeRanges)
    }
}
