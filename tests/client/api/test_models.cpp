// The location and add-on list models the QML shows.
#include "api/addonlistmodel.h"
#include "api/datacenterlistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qarnet;

namespace {

// Only the fields the models read in these tests are set. A server is online unless told
// otherwise, so the calls that leave the last argument out give selectable rows.
Server makeServer(const QString& name, const QString& ip, int load, bool online = true)
{
    Server s;
    s.setName(name);
    s.setIp(ip);
    s.setLoad(load);
    s.setOnline(online);
    return s;
}

DataCenter makeCentre(const QString& code, const QString& country, const QString& city, const QString& slug,
                      const QList<Server>& servers)
{
    DataCenter dc;
    dc.setCountry(code, country);
    dc.setCity(city);
    dc.setSlug(slug);
    // The ping address is the first server's address, so the order of the list matters. A centre
    // without servers gets a null string, because first() must not be called on an empty list.
    dc.setPingAddress(servers.isEmpty() ? QString() : servers.first().ip());
    for (const Server& s : servers) {
        dc.appendServer(s);
    }
    return dc;
}

// The two arguments are the only things that vary between updates: the load of the first Stockholm
// server and whether the New York server is online. In the server layout this gives five rows: 0
// Stockholm, 1 and 2 its servers, 3 New York, 4 its server. The row numbers in the tests below
// rest on that order.
DataCenterList catalogue(int stockholmLoad = 30, bool newYorkOnline = true)
{
    DataCenterList list;
    list.append(makeCentre("SE", "Sweden", "Stockholm", "se-sto",
                           {makeServer("VPN01 - Stockholm", "127.0.10.1", stockholmLoad),
                            makeServer("VPN02 - Stockholm", "127.0.10.2", 10)}));
    list.append(makeCentre("US", "USA", "New York", "us-nyc",
                           {makeServer("VPN20 - New York", "127.0.11.1", 40, newYorkOnline)}));
    return list;
}

// Reads the display text of every row from the top, so one comparison checks the number of rows,
// their order and their wording.
QStringList texts(const QAbstractItemModel& model)
{
    QStringList result;
    for (int i = 0; i < model.rowCount(); ++i) {
        result.append(model.data(model.index(i, 0), DataCenterListModel::TextDescription).toString());
    }
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. Each slot builds its own models,
// so no state passes from one to the next. Most of them attach QAbstractItemModelTester, which
// checks the model's row signals against its contents at every change and fails the test on a
// mismatch.
class TestModels : public QObject
{
    Q_OBJECT

private slots:
    void placeholderBeforeTheFirstUpdate()
    {
        DataCenterListModel model(false);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(texts(model), QStringList{"Updating..."});
        QVERIFY(model.data(model.index(0, 0), DataCenterListModel::DataCenterRootItem).toBool());
        // The placeholder is a root item, so validation moves past it to 1, although row 0 is the
        // only row there is.
        QCOMPARE(model.validateIndex(0), 1);
        QVERIFY(!model.modelEnabled());
    }

    void locationLayout()
    {
        DataCenterListModel model(false);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy initialized(&model, &DataCenterListModel::modelInitialized);
        // The slug changes nothing in this first layout, where both countries are listed. It takes
        // effect with the change of connection type below.
        model.requestToUpdate(catalogue(), false, "se-sto");
        QCOMPARE(texts(model), (QStringList{"Choose the best server automatically", "___ Sweden", "___ USA",
                                            "Choose server manually"}));
        // Country rows carry the code in lower case, although the catalogue was built with "SE".
        // The flag path for "US" is lowered in the same way.
        QCOMPARE(model.userData(1), QStringLiteral("se"));
        QCOMPARE(model.indexFromUserData("auto"), 0);
        QCOMPARE(model.indexFromUserData("manual"), 3);
        QCOMPARE(model.currentCountryFlagSource(2), QStringLiteral("qrc:/resources/flags/us.png"));
        // Row 9 lies beyond the four rows, and the answer is an empty text.
        QCOMPARE(model.featuredText(9), QString());
        QCOMPARE(model.count(), 4);
        QCOMPARE(initialized.count(), 1);

        // Public IPv4 with the add-on's slug: only that centre's country, no automatic choice.
        model.changeConnectionType(1);
        QCOMPARE(texts(model), (QStringList{"___ Sweden", "Choose server manually"}));
        QCOMPARE(model.selectedSlug(), QStringLiteral("se-sto"));

        DataCenterListModel empty(false);
        QSignalSpy emptyInitialized(&empty, &DataCenterListModel::modelInitialized);
        // An empty catalogue still allows the two fixed choices, but does not count as
        // initialisation, so the signal spied on here stays silent.
        empty.requestToUpdate(DataCenterList(), false, QString());
        empty.changeConnectionType(0);
        QCOMPARE(texts(empty),
                 (QStringList{"Choose the best server automatically", "Choose server manually"}));
        QCOMPARE(emptyInitialized.count(), 0);
    }

    void serverLayoutRowsAndRoles()
    {
        DataCenterListModel model(true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.requestToUpdate(catalogue(30, false), false, QString());
        // The load is shown only for online servers. The New York server has a load of 40, but its
        // row says OFFLINE instead.
        QCOMPARE(texts(model), (QStringList{"Stockholm, Sweden", "VPN01 - 30% load", "VPN02 - 10% load",
                                            "New York, USA", "VPN20 - OFFLINE"}));
        QCOMPARE(model.featuredText(1), QStringLiteral("VPN01 - Stockholm"));
        // Row 0 is a centre heading, so the index moves on to the first server below it. Row 2 is
        // a server already and is returned unchanged.
        QCOMPARE(model.validateIndex(0), 1);
        QCOMPARE(model.validateIndex(2), 2);
        const QModelIndex offline = model.index(4, 0);
        QCOMPARE(model.data(offline, DataCenterListModel::ItemCanBeSelected).toBool(), false);
        // A heading reports itself as selectable even when its only server is offline. The step
        // from heading to server is made by validateIndex, not by this role.
        QCOMPARE(model.data(model.index(3, 0), DataCenterListModel::ItemCanBeSelected).toBool(), true);
        QCOMPARE(model.data(model.index(4, 0), DataCenterListModel::Id).toULongLong(), 4ull);
        QCOMPARE(model.roleNames().value(DataCenterListModel::ItemCanBeSelected),
                 QByteArray("itemCanBeSelected"));

        // Five rows less two leave three, so the last valid row is 2. Starting at row 3 is
        // refused, and so is a count of zero.
        QVERIFY(model.removeRows(0, 2));
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(!model.removeRows(3, 1));
        QVERIFY(!model.removeRows(0, 0));

        DataCenterListModel admin(true);
        // With the second argument true, the same offline server in row 4 becomes selectable.
        admin.requestToUpdate(catalogue(30, false), true, QString());
        QCOMPARE(admin.data(admin.index(4, 0), DataCenterListModel::ItemCanBeSelected).toBool(), true);
    }

    void loadChangeUpdatesInPlace()
    {
        DataCenterListModel model(true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.requestToUpdate(catalogue(30), false, QString());

        // The spies are created after the first fill, so the rows inserted by it are not counted.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy updated(&model, &DataCenterListModel::modelUpdated);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.requestToUpdate(catalogue(5), false, QString());
        QCOMPARE(removed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(changed.count(), 1);
        // The first argument of dataChanged is the top left index. Row 1 is the first Stockholm
        // server, the only one whose load went from 30 to 5.
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QCOMPARE(texts(model).at(1), QStringLiteral("VPN01 - 5% load"));

        // Back to 30: compared against the 5 on show, so the row follows again.
        changed.clear();
        model.requestToUpdate(catalogue(30), false, QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(texts(model).at(1), QStringLiteral("VPN01 - 30% load"));

        // The same catalogue again: nothing at all.
        changed.clear();
        model.requestToUpdate(catalogue(30), false, QString());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(removed.count(), 0);
    }

    // The location rows stay when the countries do, but what the model reads from its catalogue is fresh.
    void locationLayoutKeepsRowsButTakesTheFreshCatalogue()
    {
        DataCenterList grown = catalogue();
        grown.append(makeCentre("SE", "Sweden", "Malm\u00f6", "se-mma",
                                {makeServer("VPN05 - Malm\u00f6", "127.0.10.5", 20)}));

        DataCenterListModel model(false);
        model.requestToUpdate(catalogue(), false, "se-mma"); // the add-on names a centre not listed yet
        // Both Stockholm servers count for Sweden. The Malmö centre adds one more, so the figure
        // must be 3 after the second update even though no row changes.
        QCOMPARE(model.serversPerCountry("se"), 2);
        QSignalSpy updated(&model, &DataCenterListModel::modelUpdated);
        model.requestToUpdate(grown, false, "se-mma");
        QCOMPARE(updated.count(), 0); // Sweden and USA, as before
        QCOMPARE(model.serversPerCountry("se"), 3);

        // The country is looked up through the slug "se-mma", which only the second catalogue
        // contains. A model still holding the first one could not find Sweden this way.
        model.changeConnectionType(1);
        QCOMPARE(texts(model), (QStringList{"___ Sweden", "Choose server manually"}));
    }

    // Going offline changes what can be selected as well as the text, so it is announced by
    // modelUpdated, unlike a change of load, which only emits dataChanged.
    void serverGoingOfflineRebuilds()
    {
        DataCenterListModel model(true);
        model.requestToUpdate(catalogue(30, true), false, QString());
        QSignalSpy updated(&model, &DataCenterListModel::modelUpdated);
        model.requestToUpdate(catalogue(30, false), false, QString());
        QCOMPARE(updated.count(), 1);
        QCOMPARE(texts(model).last(), QStringLiteral("VPN20 - OFFLINE"));
    }

    void pingResults()
    {
        DataCenterListModel model(true);
        model.requestToUpdate(catalogue(), false, QString());
        QCOMPARE(model.dataCenterWithLowestPing(), QString());
        QSignalSpy pinged(&model, &DataCenterListModel::pingUpdated);

        // The second Stockholm server answers; the New York entry is not a number; a bare word is skipped.
        model.onPingFinished({"127.0.10.2:12", "127.0.11.1:abc", "garbage", "::1:5"});
        QCOMPARE(pinged.count(), 1);
        // The New York entry reads as 0 ms but is not chosen as the lowest, so a zero does not
        // count as a measurement. Stockholm wins with 12, although the address that answered is
        // its second server's and not its ping address.
        QCOMPARE(model.dataCenterWithLowestPing(), QStringLiteral("127.0.10.2"));
        QCOMPARE(texts(model).at(0), QStringLiteral("Stockholm, Sweden (12 ms)"));
        QCOMPARE(texts(model).at(3), QStringLiteral("New York, USA (0 ms)"));
        // An address without a result gives the largest 32-bit unsigned value, which is greater
        // than any realistic ping time.
        QCOMPARE(model.pingDataForIp("10.1.1.1"), 4294967295u);

        // Each batch replaces the one before. Stockholm is missing from this one and loses its 12
        // ms suffix.
        model.onPingFinished({"127.0.11.1:999999"});
        QCOMPARE(texts(model).at(0), QStringLiteral("Stockholm, Sweden"));
        QCOMPARE(texts(model).at(3), QStringLiteral("New York, USA (999999 ms)"));
    }

    void addonModel()
    {
        AddonListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy updated(&model, &AddonListModel::modelUpdated);

        // An empty map leaves the placeholder in place and emits nothing. The placeholder has no
        // add-on behind it, hence -1 as its user data.
        model.requestToUpdate({});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0), 0).toString(), QStringLiteral("Updating..."));
        QVERIFY(!model.modelEnabled());
        QCOMPARE(updated.count(), 0);
        QCOMPARE(model.userData(0), -1);

        using Map = QMap<UserInfo::Addon, bool>;
        // NoAddon is false here, yet the model has two rows afterwards: the row for no add-on does
        // not depend on its flag, while the other add-ons are listed only when true.
        const Map ipv4{{UserInfo::NoAddon, false}, {UserInfo::PublicIpv4, true}, {UserInfo::Multihop, false}};
        model.requestToUpdate(ipv4);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1, 0), 0).toString(), QStringLiteral("Public IPv4"));
        QCOMPARE(model.ipv4Index(), 1);
        // Multihop, value 2, is not listed yet, and the search for a missing add-on falls back to
        // row 0.
        QCOMPARE(model.indexFromUserData(2), 0);
        QCOMPARE(updated.count(), 1);

        model.requestToUpdate(ipv4);
        QCOMPARE(updated.count(), 1);

        model.requestToUpdate(
            {{UserInfo::NoAddon, false}, {UserInfo::PublicIpv4, true}, {UserInfo::Multihop, true}});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.userData(2), 2);
        // Removing the Public IPv4 row moves Multihop from row 2 to row 1, and its user data must
        // move with it.
        QVERIFY(model.removeRows(1, 1));
        QCOMPARE(model.userData(1), 2);
        QCOMPARE(model.userData(-1), -1);

        model.requestToUpdate(
            {{UserInfo::NoAddon, false}, {UserInfo::PublicIpv4, false}, {UserInfo::Multihop, true}});
        // Unlike indexFromUserData, which falls back to row 0, this lookup answers -1 when the
        // add-on is not listed.
        QCOMPARE(model.ipv4Index(), -1);
    }
};

// The models need no window, so the test runs on a core application without a display. The moc
// include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
