import QtQuick
import QtQml.Models
import QtTest

// The runner's real pieces as the other tests rely on them: the list models fed from the catalogue
// fixture, and the statistics on the driven clock and tunnel.
TestCase {
    id: runner
    name: "Runner"

    function rows(model) {
        const out = []
        const reader = Qt.createQmlObject(
            "import QtQml; import QtQml.Models; Instantiator { delegate: QtObject { property string text: textDescription } }",
            runner)
        reader.model = model
        for (let i = 0; i < reader.count; ++i)
            out.push(reader.objectAt(i).text)
        reader.destroy()
        return out
    }

    function cleanup() {
        catalogueFixture.load(false)
    }

    function test_models_show_the_fixture() {
        compare(rows(dataCenterListModel),
                ["Choose the best server automatically", "___ Sweden", "___ USA", "Choose server manually"])
        compare(dataCenterListModel.serversPerCountry("se"), 2)
        compare(dataCenterListModel.serversPerCountry("us"), 1)
        compare(rows(serverListModel),
                ["Stockholm, Sweden", "VPN01 - 30% load", "VPN02 - OFFLINE", "New York, USA", "VPN20 - 55% load"])
        compare(rows(addonListModel), ["No add-on", "Public IPv4", "Multihop"])
    }

    // Only an administrator sees the test centre and its admin-only server.
    function test_admin_sees_the_test_centre() {
        catalogueFixture.load(true)
        verify(catalogueFixture.admin)
        compare(rows(serverListModel).slice(0, 2), ["DEV01, Sweden", "DEV01 - Test item 50% load"])
        catalogueFixture.load(false)
        compare(rows(serverListModel)[0], "Stockholm, Sweden")
    }

    function test_ping_answers_reach_the_rows() {
        catalogueFixture.ping(["127.0.20.1:12", "127.0.20.3:80"])
        verify(rows(serverListModel).some(t => t.indexOf("(12 ms)") >= 0), rows(serverListModel).join(", "))
    }

    // Two minutes of traffic, a second at a time: the speed ring and the minute records fill.
    function test_statistics_on_the_driven_clock() {
        const start = traffic.now
        compare(start % 60, 0)
        traffic.startSession()
        traffic.feed(125, 1000, 400)
        compare(traffic.now, start + 125)
        const speed = statistic.latest10MinSpeed
        compare(speed.input[speed.input.length - 1], 1000)
        compare(speed.output[speed.output.length - 1], 400)
        const hour = statistic.oneHourTraffic
        verify(hour.input > 0 && hour.output > 0, JSON.stringify({ input: hour.input, output: hour.output }))
        compare(statistic.toMB(3 * 1048576), "3.0MB")
        traffic.stopSession()
    }
}
