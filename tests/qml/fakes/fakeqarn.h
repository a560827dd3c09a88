// A stand-in for the connection engine's QML surface: its state word and signals, driven by tests.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace Qarnet::Test {

// Keeps a state word and a few flags for QML to bind to, and makes no connection itself. Writes to
// state go through setState; Qt stores the other properties directly and emits their notify
// signals only when the value differs. The remaining signals are emitted by nothing in the class,
// so a test emits them.
class FakeQarn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ipV6 MEMBER m_ipV6 NOTIFY ipV6Changed)
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool tcp MEMBER m_tcp NOTIFY tcpChanged)
    Q_PROPERTY(bool wireguard MEMBER m_wireguard NOTIFY wireguardChanged)

public:
    explicit FakeQarn(QObject* parent = nullptr) : QObject(parent) {}

    QString state() const { return m_state; }
    void setState(const QString& word)
    {
        // Stored before the signal, so a handler that reads state sees the new word. Repeating the
        // current word still emits.
        m_state = word;
        emit stateChanged(word);
    }
    Q_INVOKABLE bool readyConnect() const { return m_readyConnect; }
    // Emits nothing, so a QML binding on readyConnect() is not re-evaluated by this call.
    Q_INVOKABLE void setReadyConnect(bool ready) { m_readyConnect = ready; }

signals:
    void disconnectIntended();
    void disconnectNotIntended();
    void dnsIPv6Pushed(bool isPushed);
    void internalIpChanged(QString ip);
    void ipV6Changed(QString ip);
    void monitorLogChanged(QString signalName);
    void routeGatewayChanged(QString ip);
    void serverIpChanged(QString ip);
    void stateChanged(QString value);
    void tcpChanged();
    void wireguardChanged();
    void setKey(QString prevKey, QString newKey);
    void needReconnection();
    void showVPNInfo(QString info);

private:
    QString m_ipV6;
    QString m_state = QStringLiteral("stopped");
    bool m_tcp = false;
    bool m_wireguard = true;
    bool m_readyConnect = true;
};

} // namespace Qarnet::Test
