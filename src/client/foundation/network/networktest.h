// Pings a list of addresses side by side and hands over every result as "address:milliseconds".
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Qarnet {
namespace Qarn {

class NativePing;

class NetworkTest : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 1000;

    explicit NetworkTest(QObject* parent = nullptr);
    ~NetworkTest() override;

    // True when some result has exactly one colon and a time below the failure value.
    static bool isOnline(const QStringList& results);

public slots:
    void getCountOfHops(QStringList list);
    void getCountOfHops(QString ip);

signals:
    void countOfHops(QString ip, ushort rrt);
    void lastPingFinished(QStringList data);

private slots:
    void onPingFinished(bool success, uint rtt);

private:
    void pingEndHandler(NativePing* ping, bool success, uint rtt);
    void pingFinishedHandler(const QString& ip, quint32 rtt);
    void postFinishedHandler(NativePing* ping);

    QList<QPair<quint32, QString>> m_roundTrips;
    QList<QPair<QString, NativePing*>> m_pings; // owned, in start order
    QStringList m_results;
};

} // namespace Qarn
} // namespace Qarnet
