// What the runner feeds the real models and statistics with: a small catalogue in the web API's
// form, and a tunnel whose byte counts and clock the tests drive; and the runner's own helpers.
#pragma once

#include "api/addonlistmodel.h"
#include "api/datacenterlistmodel.h"
#include "api/serverlistreader.h"
#include "api/userinfo.h"
#include "fakemanager.h"
#include "foundation/settings/settings.h"
#include "vpn/statistic.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTranslator>

namespace Qarnet::Test {

// The list models' catalogue: at first fixtures/servers.json (Sweden with two servers in
// Stockholm, one offline, the USA with one in New York) plus the administrators' test centre with
// its admin-only server, which the API client adds itself and which only an administrator sees; a
// test may load a catalogue of its own instead. Also the account's add-ons and the WireGuard key.
class CatalogueFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool admin READ admin NOTIFY adminChanged)

public:
    CatalogueFixture(const QString& serversJson, DataCenterListModel* locations, DataCenterListModel* servers,
                     AddonListModel* addons, Qarn::Settings* settings, QObject* parent = nullptr)
        : QObject(parent), m_locations(locations), m_servers(servers), m_addons(addons), m_settings(settings)
    {
        QFile file(serversJson);
        if (!file.open(QIODevice::ReadOnly) || !read(file.readAll(), m_catalogue))
            qFatal("cannot read the catalogue fixture %s", qPrintable(serversJson));
        DataCenter dev;
        dev.setPingAddress(QStringLiteral("127.0.20.9"));
        dev.setCity(QStringLiteral("DEV01"));
        dev.setCountry(QStringLiteral("SE"), QStringLiteral("Sweden"));
        dev.setSlug(QStringLiteral("dev01"));
        dev.setPools({QStringLiteral("dev01.qarn.test")});
        Server server;
        server.setOnline(true);
        server.setIp(QStringLiteral("127.0.20.9"));
        server.setPtr(QStringLiteral("dev01.qarn.test"));
        server.setName(QStringLiteral("DEV01 - Test item"));
        server.setLoad(50);
        server.setAdminOnly(true);
        server.setAdminPorts({1194});
        dev.appendServer(server);
        m_catalogue.append(dev);
        load(false);
        loadAddons(true, true);
    }

    bool admin() const { return m_admin; }

    // Feeds both list models again, as the controller does after a login.
    Q_INVOKABLE void load(bool admin, const QString& slug = QString())
    {
        m_admin = admin;
        m_locations->requestToUpdate(m_catalogue, admin, slug);
        m_servers->requestToUpdate(m_catalogue, admin, slug);
        emit adminChanged();
    }

    // A catalogue of the test's own, in the web API's form, in place of the fixture's; false (and
    // nothing changed) when it does not read.
    Q_INVOKABLE bool loadCatalogue(const QString& json)
    {
        DataCenterList centres;
        if (!read(json.toUtf8(), centres))
            return false;
        m_catalogue = centres;
        load(false);
        return true;
    }

    // Ping answers, "address:milliseconds" each, as the ping tool reports them.
    Q_INVOKABLE void ping(const QStringList& answers)
    {
        m_locations->onPingFinished(answers);
        m_servers->onPingFinished(answers);
    }

    // The account's add-ons, as the controller hands them on (the "no add-on" row always shows).
    Q_INVOKABLE void loadAddons(bool publicIpv4, bool multihop)
    {
        m_addons->requestToUpdate(
            {{UserInfo::NoAddon, false}, {UserInfo::PublicIpv4, publicIpv4}, {UserInfo::Multihop, multihop}});
    }

    Q_INVOKABLE void setWireguardPublicKey(const QString& key)
    {
        m_settings->setWireguardKeyPair(QString(), key);
    }

signals:
    void adminChanged();

private:
    static bool read(const QByteArray& json, DataCenterList& centres)
    {
        bool success = false;
        return ServerListReader::read(json, false, success, centres) == ServerListReader::Result::Read &&
               success;
    }

    DataCenterListModel* m_locations;
    DataCenterListModel* m_servers;
    AddonListModel* m_addons;
    Qarn::Settings* m_settings;
    DataCenterList m_catalogue;
    bool m_admin = false;
};

// The clock of the statistics and a tunnel manager whose byte counts the test chooses. The clock
// starts at a fixed UTC time, a full minute, so the texts and the minute records are the same on
// every run.
class TrafficDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 now READ now WRITE setNow NOTIFY nowChanged)

public:
    static constexpr qint64 kStart = 1767225600; // 2026-01-01 00:00:00 UTC

    explicit TrafficDriver(QObject* parent = nullptr)
        : QObject(parent), m_manager(new FakeManager({}, {}, this))
    {
    }

    Qarn::Statistic::Clock clock()
    {
        return [this] { return m_now; };
    }
    FakeManager* manager() const { return m_manager; }

    qint64 now() const { return m_now; }
    void setNow(qint64 now)
    {
        m_now = now;
        emit nowChanged();
    }
    Q_INVOKABLE void advance(int seconds) { setNow(m_now + seconds); }

    // A session begins with the first byte count of a tunnel that is up.
    Q_INVOKABLE void startSession()
    {
        m_in = 0;
        m_out = 0;
        emit m_manager->stateChanged(Qarn::VpnManagerBase::TunnelUp);
        emit m_manager->bytecountActivated();
    }
    // The tunnel program's running totals, as its once-a-second report gives them.
    Q_INVOKABLE void count(qint64 bytesIn, qint64 bytesOut)
    {
        m_in = bytesIn;
        m_out = bytesOut;
        emit m_manager->bytecount(bytesIn, bytesOut);
    }
    // `seconds` reports, one a second, the totals growing by the given bytes each second.
    Q_INVOKABLE void feed(int seconds, qint64 inPerSecond, qint64 outPerSecond)
    {
        for (int i = 0; i < seconds; ++i) {
            advance(1);
            count(m_in + inPerSecond, m_out + outPerSecond);
        }
    }
    Q_INVOKABLE void stopSession() { emit m_manager->stateChanged(Qarn::VpnManagerBase::TunnelDown); }

signals:
    void nowChanged();

private:
    FakeManager* m_manager;
    qint64 m_now = kStart;
    qint64 m_in = 0;
    qint64 m_out = 0;
};

// The runner's helpers that no program object has: the translation catalogues.
class TestSupport : public QObject
{
    Q_OBJECT

public:
    explicit TestSupport(QObject* parent = nullptr) : QObject(parent) {}

    // Installs the bundle's catalogue of a language (":/translations/project_<language>.qm") over the
    // source texts, as the program does at start-up; removeCatalogues() takes them all out again.
    Q_INVOKABLE bool installCatalogue(const QString& language)
    {
        auto* translator = new QTranslator(this);
        if (!translator->load(QStringLiteral(":/translations/project_%1.qm").arg(language)) ||
            !QCoreApplication::installTranslator(translator)) {
            delete translator;
            return false;
        }
        m_translators.append(translator);
        return true;
    }
    Q_INVOKABLE void removeCatalogues()
    {
        for (QTranslator* translator : std::as_const(m_translators)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        m_translators.clear();
    }

private:
    QList<QTranslator*> m_translators;
};

} // namespace Qarnet::Test
