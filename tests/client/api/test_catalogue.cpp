// The data-centre list reader, the catalogue's queries and the least-loaded server choice.
#include "api/networkapi.h"
#include "api/serverlistreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qarnet;

namespace {

// Builds one server as the reply carries it. The "ptr" member is the lower-cased name, so it needs
// no argument of its own.
QJsonObject server(const QString& name, const QString& ip, int load, bool online = true)
{
    return QJsonObject{
        {"name", name}, {"ip", ip}, {"load", load}, {"online", online}, {"ptr", name.toLower()}};
}

// Builds one data centre with a single pool named after its slug: "se-sto" gives "se-sto.pool".
QJsonObject centre(const QString& code, const QString& country, const QString& city, const QString& slug,
                   const QJsonArray& servers)
{
    // The first server's address doubles as the ping address, which queries() relies on. A centre
    // without servers gets an empty one.
    const QString ping = servers.isEmpty() ? QString() : servers.first().toObject().value("ip").toString();
    return QJsonObject{{"country", code},   {"country_name", country}, {"city", city},
                       {"slug", slug},      {"ping_address", ping},    {"pools", QJsonArray{slug + ".pool"}},
                       {"servers", servers}};
}

// The list is put in even when success is false, so that a test can show that the flag decides and
// not the presence of data.
QByteArray reply(const QJsonArray& centres, bool success = true)
{
    return QJsonDocument(QJsonObject{{"success", success}, {"datacenters", centres}}).toJson();
}

// The emulator's catalogue cases in small: several countries, a non-ASCII city, two centres in
// one city, a centre without servers, an offline server, a server without a load.
QByteArray catalogueReply()
{
    // Seven centres with eight servers; six centres remain once the empty Kyiv one is dropped. The
    // order matters to the tests: at(0) is Stockholm and last() is Lviv, whose server has no load.
    return reply(QJsonArray{
        centre(
            "SE", "Sweden", "Stockholm", "se-sto",
            {server("VPN01 - Stockholm", "127.0.10.1", 30), server("VPN02 - Stockholm", "127.0.10.2", 10)}),
        centre("SE", "Sweden", "Malmö", "se-mma", {server("VPN03 - Malmö", "127.0.10.3", 5)}),
        centre("SE", "Sweden", "Malmo", "se-mmx", {server("VPN04 - Malmo", "127.0.10.4", 5)}),
        centre("US", "USA", "New York", "us-nyc",
               {server("VPN20 - New York", "127.0.11.1", 40),
                server("VPN21 - New York", "127.0.11.2", 1, false)}),
        centre("US", "USA", "New York", "us-nyc2", {server("VPN22 - New York", "127.0.11.3", 2)}),
        centre("UA", "Ukraine", "Kyiv", "ua-iev", {}),
        centre("UA", "Ukraine", "Lviv", "ua-lwo",
               {QJsonObject{{"name", "VPN31 - Lviv"}, {"ip", "127.0.12.2"}, {"online", true}}}),
    });
}

// Keeps the order of the servers, so a comparison with the result also checks their order.
QList<qint32> loadsOf(const QList<Server>& servers)
{
    QList<qint32> loads;
    for (const Server& s : servers) {
        loads.append(s.load());
    }
    return loads;
}

DataCenter centreWithLoads(const QList<qint32>& loads, const QStringList& ips = {})
{
    DataCenter dc;
    for (int i = 0; i < loads.size(); ++i) {
        Server s;
        // Addresses from ips are used first and generated ones fill the rest. An empty string in
        // ips counts as given, which makes a server without an address.
        s.setIp(i < ips.size() ? ips.at(i) : QStringLiteral("127.0.0.%1").arg(i + 1));
        s.setName(QStringLiteral("S%1 - City").arg(i));
        s.setOnline(true);
        s.setLoad(loads.at(i));
        dc.appendServer(s);
    }
    return dc;
}

} // namespace

// The slots that need a list parse the catalogue into a NetworkApi of their own, so they do not
// depend on each other's lists.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void readsTheListLeniently_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("preinstalled");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("centres");

        QTest::newRow("catalogue, empty centre dropped") << catalogueReply() << false << true << 6;
        QTest::newRow("success without datacenters")
            << QByteArray(R"({"success": true})") << false << true << 0;
        // The centre in this body is well formed, so the count of 0 comes from the flag alone.
        QTest::newRow("success false with datacenters")
            << reply(QJsonArray{centre("SE", "Sweden", "A", "a", {server("X - A", "1.1.1.1", 1)})}, false)
            << false << false << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << false << 0;
        QTest::newRow("empty body") << QByteArray() << false << false << 0;
        // The text "true" is taken as a true flag here, through the slower reading; the fast
        // reader refuses the same body below.
        QTest::newRow("success as text")
            << QByteArray(R"({"success": "true", "datacenters": []})") << false << true << 0;
    }

    void readsTheListLeniently()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, preinstalled);
        QFETCH(bool, ok);
        QFETCH(int, centres);

        NetworkApi api;
        // The six centres loaded here would still be counted if a failed reply left the old list
        // in place.
        api.parseAllDataCenterServersReply(catalogueReply(), false); // a list that a failure must empty
        QCOMPARE(api.parseAllDataCenterServersReply(body, preinstalled), ok);
        QCOMPARE(api.dataCenterList().size(), centres);
    }

    // The fast reader takes the plain shape and leaves everything else to the toolkit's reading.
    void fastReaderTakesOnlyThePlainShape_data()
    {
        QTest::addColumn<QByteArray>("body");
        // This column tells whether the fast reader accepts the document, not whether the reply
        // reports success.
        QTest::addColumn<bool>("read");
        const QByteArray plain = catalogueReply();
        QTest::newRow("the catalogue") << plain << true;
        // Accepted although the flag is false, and with the flag after the list: the shape counts,
        // not the value or the order of the members.
        QTest::newRow("success false") << QByteArray(R"({"datacenters": [], "success": false})") << true;
        QTest::newRow("success as text") << QByteArray(R"({"success": "true", "datacenters": []})") << false;
        QTest::newRow("load as text")
            << QByteArray(R"({"success": true, "datacenters": [{"servers": [{"load": "7"}]}]})") << false;
        QTest::newRow("load with a fraction")
            << QByteArray(R"({"success": true, "datacenters": [{"servers": [{"load": 7.5}]}]})") << false;
        // In a raw string the backslash stays as written, so the reader meets a real JSON escape
        // and not the letter.
        QTest::newRow("a \\u escape") << QByteArray(R"({"success": true, "city": "Malm\u00f6"})") << false;
        QTest::newRow("a member twice") << QByteArray(R"({"success": true, "success": false})") << false;
        QTest::newRow("bytes after the document") << plain + "x" << false;
        // The byte 0xFF never occurs in UTF-8, so this body is refused though its JSON structure
        // is complete.
        QTest::newRow("not UTF-8") << QByteArray("{\"success\": true, \"x\": \"\xff\"}") << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
    }

    void fastReaderTakesOnlyThePlainShape()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        bool success = false;
        DataCenterList list;
        // The outcome is reduced to read or not read, so each result other than Read counts as a
        // refusal.
        QCOMPARE(ServerListReader::read(body, false, success, list) == ServerListReader::Result::Read, read);
    }

    // A cut document is never taken for a whole one: every prefix of the catalogue is refused.
    void fastReaderRefusesEveryCutDocument()
    {
        // The compact form has no line break at the end. With the indented form, the prefix
        // lacking just that break would be a whole document and rightly accepted.
        const QByteArray whole = QJsonDocument::fromJson(catalogueReply()).toJson(QJsonDocument::Compact);
        // Length 0 tries the empty input, and the loop stops one byte short of the whole document.
        for (int length = 0; length < whole.size(); ++length) {
            bool success = false;
            DataCenterList list;
            if (ServerListReader::read(whole.left(length), false, success, list) ==
                ServerListReader::Result::Read) {
                // QFAIL leaves the function, so the message names the shortest prefix that was
                // taken.
                QFAIL(qPrintable(QStringLiteral("taken at %1 bytes").arg(length)));
            }
        }
    }

    // Both readings give the same list: the plain catalogue, and the same with one member that
    // only the toolkit reads.
    void fastReaderMatchesTheToolkit()
    {
        for (bool preinstalled : {false, true}) {
            NetworkApi api;
            QVERIFY(api.parseAllDataCenterServersReply(catalogueReply(), preinstalled));
            const DataCenterList fast = api.dataCenterList();
            QByteArray odd = catalogueReply();
            odd.insert(odd.indexOf('{') + 1, R"("note": "\u0041",)");
            bool success = false;
            DataCenterList unused;
            // Without this check the test could compare the fast reader with itself and prove
            // nothing.
            QCOMPARE(ServerListReader::read(odd, preinstalled, success, unused),
                     ServerListReader::Result::GiveUp);
            QVERIFY(api.parseAllDataCenterServersReply(odd, preinstalled));
            const DataCenterList slow = api.dataCenterList();
            QCOMPARE(fast.size(), 6);
            QVERIFY(fast == slow);
            for (int i = 0; i < fast.size(); ++i) {
                // Country names and loads are compared on their own as well, so the test does not
                // depend on the list's operator== covering them.
                QCOMPARE(fast.at(i).countryName(), slow.at(i).countryName());
                QCOMPARE(loadsOf(fast.at(i).serverList()), loadsOf(slow.at(i).serverList()));
            }
        }
    }

    void loadsOfLiveAndPreinstalledLists()
    {
        NetworkApi api;
        QVERIFY(api.parseAllDataCenterServersReply(catalogueReply(), false));
        const DataCenterList live = api.dataCenterList();
        // The servers keep the order of the reply and are not sorted by load.
        QCOMPARE(loadsOf(live.at(0).serverList()), (QList<qint32>{30, 10}));
        QCOMPARE(loadsOf(live.last().serverList()), QList<qint32>{99999}); // no "load": not known

        // A server without a load does not win the automatic choice over one that has a load.
        QVERIFY(api.parseAllDataCenterServersReply(
            reply({centre("UA", "Ukraine", "Kyiv", "ua-iev",
                          {QJsonObject{{"name", "VPN30 - Kyiv"}, {"ip", "127.0.12.1"}, {"online", true}},
                           server("VPN31 - Kyiv", "127.0.12.2", 80)})}),
            false));
        // The first server counts as 99999 and the second as 80, so the second wins although it
        // comes later.
        QCOMPARE(api.dataCenterList().first().bestServerInDataCenterWithLowestLoad(false).ip(),
                 QStringLiteral("127.0.12.2"));

        QVERIFY(api.parseAllDataCenterServersReply(catalogueReply(), true));
        for (const DataCenter& dc : api.dataCenterList()) {
            for (const Server& s : dc.serverList()) {
                // A preinstalled list ignores the loads in the reply: 30, 10 and even the missing
                // one in Lviv all become 50.
                QCOMPARE(s.load(), 50);
            }
        }
        // The reply says "SE"; codes are stored in lower case, and the queries below ask for them
        // in that form.
        QCOMPARE(api.dataCenterList().first().country(), QStringLiteral("se"));
    }

    // Members of another JSON type go through the toolkit's variant conversion.
    void readsMembersOfOtherTypes()
    {
        NetworkApi api;
        // Values that convert are taken over: "7" becomes 7, "true" becomes true, "1300" becomes
        // 1300 and the pool 2 becomes "2". An array or object where text is expected gives an
        // empty string.
        QVERIFY(api.parseAllDataCenterServersReply(
            R"({"success": true, "datacenters": [{"country": "SE", "country_name": "Sweden", "city": ["x"],
                "pools": ["p", 2], "servers": [{"ip": "127.0.0.1", "load": "7", "online": "true", "name": {"a": 1},
                             "multihop_openvpn_port": "1300", "multihop_wireguard_port": 1.0}, "junk"]}]})",
            false));
        QCOMPARE(api.dataCenterList().size(), 1);
        const DataCenter dc = api.dataCenterList().first();
        QCOMPARE(dc.city(), QString());
        QCOMPARE(dc.pools(), (QStringList{"p", "2"}));
        const QList<Server> servers = dc.serverList();
        QCOMPARE(servers.size(), 2); // an element that is no object still makes a server, without an address
        QCOMPARE(servers.at(0).load(), 7);
        QVERIFY(servers.at(0).online());
        QCOMPARE(servers.at(0).name(), QString());
        QCOMPARE(servers.at(0).multihopOpenVPNPort(), 1300);
        QCOMPARE(servers.at(0).multihopWireguardPort(), 1);
        // The element "junk" keeps its place in the list, so callers have to test valid() before
        // using a server.
        QVERIFY(!servers.at(1).valid());
    }

    void queries()
    {
        NetworkApi api;
        QVERIFY(api.parseAllDataCenterServersReply(catalogueReply(), false));
        const DataCenterList list = api.dataCenterList();

        // Each code appears once and in sorted order, although the catalogue has three Swedish
        // centres and two American ones.
        QCOMPARE(list.countryCodes(QString()), (QStringList{"se", "ua", "us"}));
        // USA before Ukraine, Malmo before Malmö (code-unit order).
        QCOMPARE(list.countryNames(QString()), (QStringList{"Sweden", "USA", "Ukraine"}));
        QCOMPARE(list.cityNamesForCountry("se", QString()), (QStringList{"Malmo", "Malmö", "Stockholm"}));
        // City names are not merged as country names are: there is one entry for each centre, so
        // New York comes twice.
        QCOMPARE(list.cityNamesForCountry("us", QString()), (QStringList{"New York", "New York"}));
        // A slug as the second argument narrows the result to the centre that has it.
        QCOMPARE(list.cityNamesForCountry("se", "se-sto"), QStringList{"Stockholm"});
        // The two servers belong to us-nyc, the offline one included; the server of us-nyc2 is not
        // added.
        QCOMPARE(list.serverListForCity("us", "New York").size(), 2); // the first centre of the city
        // Counts over the centres of the country, two in us-nyc and one in us-nyc2, whether online
        // or not.
        QCOMPARE(list.serversPerCountry("us"), 3);
        QCOMPARE(list.countryCodeByIp("127.0.11.3"), QStringLiteral("us"));
        QCOMPARE(list.countryNameByIp("127.0.11.3"), QStringLiteral("USA"));
        QCOMPARE(list.countryCodeByIp("10.9.9.9"), QString());
        QCOMPARE(list.serversForPing().first(), QStringLiteral("127.0.10.1"));
        QCOMPARE(list.dataCenterListForCountry("us", "us-nyc2").size(), 1);
        // Of the six centres the three Swedish ones are left out, which leaves two in New York and
        // one in Lviv.
        QCOMPARE(list.dataCenterListForMaintainanceMode().size(), 3); // no "se"
        // The part before " - " decides: "VPN20 - Anywhere" finds the server named "VPN20 - New
        // York".
        QCOMPARE(list.serverByServerName("VPN20 - Anywhere").ip(), QStringLiteral("127.0.11.1"));
        QVERIFY(!list.serverByServerName("VPN99").valid());

        QCOMPARE(DataCenter::countryFlagSource("SE"), QStringLiteral("qrc:/resources/flags/se.png"));
        QCOMPARE(DataCenter::countryNameToCountryCode("USA"), QStringLiteral("us"));
        // This line has to stay before the next one: asking for the unknown code leaves "zz" with
        // an empty name, and the search for an empty name then finds it.
        QCOMPARE(DataCenter::countryCodeToCountryName("zz"), QString());
        QCOMPARE(DataCenter::countryNameToCountryCode(QString()),
                 QStringLiteral("zz")); // left with an empty name
    }

    void devCentres()
    {
        NetworkApi api;
        QVERIFY(api.parseAllDataCenterServersReply(catalogueReply(), false));
        api.addDevServers();
        // The second call must add nothing: six centres and two dev centres make 8, not 10.
        api.addDevServers();
        const DataCenterList list = api.dataCenterList();
        QCOMPARE(list.size(), 8);
        QVERIFY(list.devServersAdded());
        // The dev centres are appended after the six of the catalogue, so they start at index 6.
        QCOMPARE(list.at(6).slug(), QStringLiteral("dev01"));
        QCOMPARE(list.at(6).serverList().size(), 5);
        QCOMPARE(list.at(6).serverList().at(4).ip(), QStringLiteral("127.99.0.1"));
        QCOMPARE(list.at(7).serverList().first().adminPorts(), QList<qint32>{1194});
        // The list is const, so the removal returns a shortened list and leaves this one at eight
        // centres for the checks below.
        QCOMPARE(list.removeDevDataCenters().size(), 6);
        // Stockholm, Malmö and Malmo; the dev centres do not show up under "se".
        QCOMPARE(list.dataCenterListForCountry("se", QString()).size(), 3);
        // Both test names share the label DEV01: the first one wins.
        QCOMPARE(list.serverByServerName("DEV01 - Ping inactivity").name(),
                 QStringLiteral("DEV01 - Auth fail"));

        QVERIFY(api.parseAllDataCenterServersReply(catalogueReply(), false));
        // A fresh reply replaces the list together with its dev centres, so the flag must be false
        // again and they can be added anew.
        QVERIFY(!api.dataCenterList().devServersAdded());
    }

    // The two comparisons are not interchangeable: isEqual() ignores the load but sees the
    // multihop port, while operator== sees the load but ignores that port.
    void serverEquality()
    {
        Server a;
        a.setIp("1.2.3.4");
        a.setName("X - Y");
        a.setLoad(5);
        Server loadOnly = a;
        loadOnly.setLoad(6);
        QVERIFY(a.isEqual(loadOnly));
        QVERIFY(a != loadOnly);
        Server portOnly = a;
        portOnly.setMultihopOpenVPNPort(1300);
        QVERIFY(!a.isEqual(portOnly));
        QVERIFY(a == portOnly);

        const Server fresh;
        // The same value stands for a load missing from a reply. Being so high, it keeps such a
        // server behind those with a known load.
        QCOMPARE(fresh.load(), 99999);
        QVERIFY(!fresh.valid());
    }

    void leastLoaded_data()
    {
        QTest::addColumn<QList<qint32>>("loads");
        QTest::addColumn<bool>("runnerUp");
        QTest::addColumn<QString>("expected");

        QTest::newRow("lowest is last") << QList<qint32>{10, 50, 5} << false << "127.0.0.3";
        // The runner-up is the best server that the final best replaced: 10 leads until 5 comes,
        // so the server with 10 is expected.
        QTest::newRow("runner-up: the best before the final best")
            << QList<qint32>{10, 50, 5} << true << "127.0.0.1";
        // When the first server is the lowest, it replaces nobody and the second by position is
        // taken. That is the one with load 50, not the one with 10.
        QTest::newRow("runner-up: the second when the first is lowest")
            << QList<qint32>{5, 50, 10} << true << "127.0.0.2";
        // With a single server there is no runner-up, so the server itself is returned.
        QTest::newRow("one server, runner-up asked") << QList<qint32>{7} << true << "127.0.0.1";
        // An empty centre gives a server without an address and not a failure.
        QTest::newRow("no servers") << QList<qint32>{} << false << "";
    }

    void leastLoaded()
    {
        QFETCH(QList<qint32>, loads);
        QFETCH(bool, runnerUp);
        QFETCH(QString, expected);
        QCOMPARE(centreWithLoads(loads).bestServerInDataCenterWithLowestLoad(runnerUp).ip(), expected);
    }

    void leastLoadedDrawsAmongEqualLoads()
    {
        // Servers 1, 2 and 4 tie at 7. Server 3 with 9 must never come up.
        const DataCenter dc = centreWithLoads({7, 7, 9, 7});
        QSet<QString> seen;
        // If the three are drawn evenly, the chance that 300 rounds miss a given one is (2/3) to
        // the power 300, so the test does not fail by chance.
        for (int i = 0; i < 300; ++i) {
            seen.insert(dc.bestServerInDataCenterWithLowestLoad(false).ip());
        }
        QCOMPARE(seen, (QSet<QString>{"127.0.0.1", "127.0.0.2", "127.0.0.4"}));

        // A runner-up without an address falls back to the draw.
        const DataCenter noAddress = centreWithLoads({3, 3}, {"127.0.0.1", ""});
        QCOMPARE(noAddress.bestServerInDataCenterWithLowestLoad(true).ip(), QStringLiteral("127.0.0.1"));
    }

    void leastLoadedNeverPicksOfflineServers()
    {
        DataCenter dc = centreWithLoads({40});
        Server offline;
        offline.setIp("127.0.0.9");
        // The load of 1 is below the 40 of the online server, so the offline one would win if its
        // state were not looked at.
        offline.setLoad(1);
        offline.setOnline(false);
        dc.appendServer(offline);
        QCOMPARE(dc.bestServerInDataCenterWithLowestLoad(false).ip(), QStringLiteral("127.0.0.1"));
        // One online server is left, so asking for the runner-up gives the same server as asking
        // for the best.
        QCOMPARE(dc.bestServerInDataCenterWithLowestLoad(true).ip(), QStringLiteral("127.0.0.1"));

        DataCenter allOffline;
        allOffline.appendServer(offline);
        // With no server online the result is an invalid server, which callers must be ready for.
        QVERIFY(!allOffline.bestServerInDataCenterWithLowestLoad(false).valid());
    }

    void maintenancePingsDrawFromEveryCentre()
    {
        DataCenterList two;
        two.append(centreWithLoads({1}, {"127.0.11.1"}));
        // centreWithLoads() sets no ping address, and that address is what this test looks for.
        two.last().setPingAddress("127.0.11.1");
        two.append(centreWithLoads({1}, {"127.0.12.1"}));
        two.last().setPingAddress("127.0.12.1");
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i) {
            const QStringList addresses = NetworkApi::maintenancePingAddresses(two);
            // Three addresses are returned even for two centres, so repeats are normal. The 100
            // rounds give 300 addresses, enough to see both centres.
            QCOMPARE(addresses.size(), 3);
            for (const QString& a : addresses) {
                seen.insert(a);
            }
        }
        QCOMPARE(seen, (QSet<QString>{"127.0.11.1", "127.0.12.1"})); // the last centre too

        two.removeLast();
        // With one centre left, its address fills the three places; an empty list gives no
        // addresses.
        QCOMPARE(NetworkApi::maintenancePingAddresses(two), QStringList(3, "127.0.11.1"));
        QVERIFY(NetworkApi::maintenancePingAddresses(DataCenterList()).isEmpty());
    }

    // The return value and the changed list must be read together: false with servers means new
    // loads, false without servers means another structure, and true means nothing to take over.
    void compareThreeOutcomes()
    {
        NetworkApi api;
        QVERIFY(api.parseAllDataCenterServersReply(catalogueReply(), false));
        const DataCenterList shown = api.dataCenterList();
        QList<Server> changed;

        QVERIFY(DataCenterList::compare(shown, shown, changed));
        QVERIFY(changed.isEmpty());
        QVERIFY(DataCenterList::compare(DataCenterList(), DataCenterList(), changed));

        // A load change: false, with the fresh server recorded.
        DataCenterList fresh = shown;
        DataCenter sto = fresh.at(0);
        DataCenter rebuilt;
        rebuilt.setPingAddress(sto.pingAddress());
        rebuilt.setCity(sto.city());
        rebuilt.setCountry(sto.country(), sto.countryName());
        rebuilt.setSlug(sto.slug());
        rebuilt.setPools(sto.pools());
        for (Server s : sto.serverList()) {
            if (s.ip() == "127.0.10.2") {
                s.setLoad(77);
            }
            rebuilt.appendServer(s);
        }
        fresh[0] = rebuilt;
        QVERIFY(!DataCenterList::compare(shown, fresh, changed));
        // The other Stockholm server still has its load of 30 and must not be recorded.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().load(), 77);

        // Another number of centres: false, nothing recorded.
        DataCenterList shorter = shown;
        shorter.removeLast();
        QVERIFY(!DataCenterList::compare(shown, shorter, changed));
        // The previous call left one server in the list, so this also shows that compare() empties
        // it first.
        QVERIFY(changed.isEmpty());

        // A server more under one slug, as many centres: false, nothing recorded.
        DataCenterList grown = shown;
        DataCenter first = grown.at(0);
        // Appending a copy of the first server gives Stockholm three servers instead of two, while
        // the number of centres stays at six.
        first.appendServer(first.serverList().first());
        grown[0] = first;
        QVERIFY(!DataCenterList::compare(shown, grown, changed));
        QVERIFY(changed.isEmpty());

        // Only an online flag changed: the server finds no identical partner, so nothing is new.
        DataCenterList offline = shown;
        DataCenter lviv;
        const DataCenter old = offline.last();
        lviv.setPingAddress(old.pingAddress());
        lviv.setCity(old.city());
        lviv.setCountry(old.country(), old.countryName());
        lviv.setSlug(old.slug());
        lviv.setPools(old.pools());
        Server down = old.serverList().first();
        down.setOnline(false);
        lviv.appendServer(down);
        offline.last() = lviv;
        // This shows that the lists do differ, so the true from compare() below does not come from
        // equal input.
        QVERIFY(offline != shown);
        QVERIFY(DataCenterList::compare(shown, offline, changed));
        QVERIFY(changed.isEmpty());

        // A replaced centre with a new slug, loads unchanged: true.
        DataCenterList replaced = shown;
        DataCenter other = replaced.last();
        // The number of centres and the loads stay the same, so neither of them can make the
        // result false.
        other.setSlug("ua-new");
        replaced.last() = other;
        QVERIFY(DataCenterList::compare(shown, replaced, changed));
        QVERIFY(changed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
