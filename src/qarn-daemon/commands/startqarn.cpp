// The startqarn command: starts openvpn or wgward for the GUI's connection.
#include "qarn-daemon/commands/startqarn.h"

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/commands/tunnelconfigcheck.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"

namespace Qarnet::Daemon {

// Five tokens cover the command name and token(1) to token(4): the tunnel kind, configuration,
// management password file and log file. WireGuard reads only the first two of these, yet its
// request must be as long. Replies carry the name "openvpn" for both kinds.
StartQarn::StartQarn(std::uint64_t messageId, const std::string& commandLine)
    : Command(messageId, commandLine)
{
    m_name = "startqarn";
    m_replyName = "openvpn";
    m_valid = hasTokens(5);
}

StartQarn::~StartQarn() = default;

bool StartQarn::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    // Every word other than "openvpn" selects WireGuard.
    return token(1) == "openvpn" ? runOpenVPN(session) : runWireGuard(session);
}

bool StartQarn::runOpenVPN(Session* session)
{
    if (processExists(m_name)) {
        Log::errorMsg(objectName(), "Cannot start OpenVPN because another process is active");
        return false;
    }
    const std::string config =
        m_files.checkedCopy(objectName(), token(2), peerUid(), &TunnelConfigCheck::checkOpenVpnConfiguration);
    // An empty path is how checkedCopy reports a refusal. Each of the three files is tested before
    // the next is taken, so nothing is launched unless all pass.
    if (config.empty()) {
        return refused();
    }
    // The management password file needs no check of its content: it is only compared.
    const std::string password = m_files.checkedCopy(objectName(), token(3), peerUid(), nullptr);
    if (password.empty()) {
        return refused();
    }
    const std::string log = m_files.checkedLogFile(objectName(), token(4), peerUid());
    if (log.empty()) {
        return refused();
    }
    // The address, port and password file are the three values of --management. With
    // --management-client openvpn connects to the GUI's listener instead of listening itself, and
    // with --management-hold it waits there for a release before it starts the tunnel.
    const ArgumentList args = {
        Platform::openVpnPath(), "--config",          config,         "--management",
        kManagementAddress,      kManagementPort,     password,       "--management-query-passwords",
        "--management-client",   "--management-hold", "--log-append", log};
    return runAsync(args, session, ChildSetup{m_files.descriptors(), {}});
}

bool StartQarn::runWireGuard(Session* session)
{
    Log::infoMsg(objectName(), "Run WireGuard");
    const std::string config = m_files.checkedCopy(objectName(), token(2), peerUid(),
                                                   &TunnelConfigCheck::checkWireGuardConfiguration);
    if (config.empty()) {
        return refused();
    }
    // Both log paths are built here from the daemon's own folders, so no log name is taken from
    // the request.
    const ArgumentList args = {Platform::wireGuardPath(),
                               "--log",
                               Log::path() + "/" + "wg-qarn-controller.log",
                               "run",
                               "-k",
                               kWireGuardKeyPlaceholder,
                               "-c",
                               config,
                               "--wg-log",
                               Platform::programLocationDir() + "/" + "wg-qarn-connection.log"};
    return runAsync(args, session, ChildSetup{m_files.descriptors(), {}});
}

// Returning false tells the command thread that no child took over the command, so it destroys the
// command, and m_files with it, in the same tick.
bool StartQarn::refused()
{
    // The engine waits for this request's FINISHED line: answer it as a failed launch.
    ChildProcess::replyLaunchFailed(*this);
    return false;
}

} // namespace Qarnet::Daemon
