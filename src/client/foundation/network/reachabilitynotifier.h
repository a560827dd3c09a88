// The GUI thread's face of the network analyzer: relays its reports and forwards the watch controls.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class NetworkAnalyzer;

class ReachabilityNotifier : public QObject
{
    Q_OBJECT
public:
    // The one notifier; binds itself to networkAnalyzerPtr once that is set.
    static ReachabilityNotifier* instance();

signals:
    void stateChanged(bool online, bool isRouteChange);

public slots:
    void setVpnIP(QString ip);
    void reset();

protected slots:
    void emitNotify(bool online, bool isRouteChange);

private:
    ReachabilityNotifier() = default;

    // Guarded, so that a destroyed analyzer is never called and a new one is bound on the next call.
    static QPointer<NetworkAnalyzer> m_networkAnalyzer;
};
