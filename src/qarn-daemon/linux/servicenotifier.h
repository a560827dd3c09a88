// Readiness for systemd (a unit of Type=notify), spoken without libsystemd.
#pragma once

namespace Qarnet::Daemon {

class ServiceNotifier
{
public:
    // Takes NOTIFY_SOCKET out of the children's environment (a tunnel program that speaks the
    // protocol itself would report for the daemon); call once at start-up.
    static void initialize();
    // Sends "READY=1" to the socket named by NOTIFY_SOCKET; false when there is none or it fails.
    static bool notifyReady();
};

} // namespace Qarnet::Daemon
