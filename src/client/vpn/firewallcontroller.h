// The kill switch: when the daemon's firewall rules that let traffic reach only the VPN server
// are put in place and taken away, following the connection states. It sends the daemon's
// firewall lines, one process proxy per line, and never touches the firewall itself.
#pragma once

#include "vpn/qarnprocess.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <ctime>
#include <functional>
#include <set>

namespace Qarnet {
namespace Utils {
class DaemonProxyBase;
class RemoteProcess;
} // namespace Utils
namespace Qarn {

class Settings;
class VpnManagerBase;
namespace Tunnel {
class Connection;
}

class FireWallController : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The repeat guard's clock (local time).
        std::function<QDateTime()> clock;
        // How long clean() waits for the removal to take effect.
        int cleanWaitMs = 10000;
    };

    // settings may be null: the mode then changes only through setMode.
    FireWallController(Utils::DaemonProxyBase* daemonProxy, Settings* settings, QObject* parent = nullptr);
    FireWallController(Utils::DaemonProxyBase* daemonProxy, Settings* settings, const Options& options,
                       QObject* parent = nullptr);
    ~FireWallController() override;

    static QString modeLogWord(int mode);
    static QString modeLineWord(int mode);
    // The two process-wide flags back to their start-up values (tests of a fresh process).
    static void resetProcessState();

    void setMode(int mode);
    int mode() const { return m_mode; }
    void runTaskToRemoveKillSwitch();
    void keepProtectionWhenReconnecting();
    void removeProtectionWhenReconnecting();
    void setEnableKillSwitchEventAtOpenVpnExit(bool armed);
    void setModeActivationIsAllowed(bool allowed);
    bool killSwitchActivated() const { return m_activated; }
    bool killSwitchEventFired() const { return m_mode != 0 && m_fired; }
    time_t timestamp() const { return m_firedAt; }
    VpnManagerBase* manager() const { return m_manager; }
    void clean();

signals:
    void killSwitchActivatedChanged(bool killSwitchActivated);
    void killSwitchStopForced();
    void killswitchState(const QString& state);

public slots:
    void onQarnManagerCreated(Qarnet::Qarn::VpnManagerBase* qarnManager);
    void onNativeQarnStateChanged(Qarnet::Qarn::QarnProcess::State state);
    void setIPv4ServerQarn(const QString& ipv4addr);
    void forceStop();

private slots:
    void setKillSwitchActivated(bool killSwitchActivated, const QString& stateString);

private:
    void setActivateKillSwitch(bool activate);
    void checkAndFireKillSwitchEvent();
    void startRemoteProcess(const QString& name, const QString& line, std::function<void(bool)> callback);
    void remoteProcessCallbackHandler(bool activate, bool status);
    QDateTime now() const;

    Utils::DaemonProxyBase* m_daemonProxy = nullptr;
    Settings* m_settings = nullptr;
    Tunnel::Connection* m_connection = nullptr;
    Options m_options;
    int m_mode = 0;
    bool m_activated = false;
    bool m_force = false;
    bool m_fired = false;
    bool m_armed = false;
    bool m_attempt = false;
    bool m_keepProtection = false;
    bool m_modeActivationAllowed = true;
    time_t m_firedAt = 0;
    QDateTime m_lastDeactivation;
    VpnManagerBase* m_manager = nullptr;
    // Proxies whose FINISHED has not come; deleted with the controller.
    std::set<Utils::RemoteProcess*> m_pending;

    static bool s_lastRequestedState;
    static bool s_forceStopSeen;
};

} // namespace Qarn
} // namespace Qarnet
