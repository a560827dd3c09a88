// Start-up order of the daemon, its threads, and the stop on SIGINT or SIGTERM.
#include "qarn-daemon/qarnserver.h"

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/commands/killswitchcontroller.h"
#include "qarn-daemon/commands/stopqarn.h"
#include "qarn-daemon/commandthread.h"
#include "qarn-daemon/instancelock.h"
#include "qarn-daemon/ipc/ipccontroller.h"
#include "qarn-daemon/linux/servicenotifier.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"
#include "qarn-daemon/readiness.h"
#include "qarn-daemon/sessionipc.h"
#include "qarn-daemon/sessionlist.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Qarnet::Daemon {

namespace {
const char* const kObjectName = "QarnServer";

// An error of the context's run is raised as a system error and ends the process; the
// service manager starts the daemon again.
void runIoContext(boost::asio::io_context& ioc)
{
    ioc.run();
}
} // namespace

boost::asio::io_context* QarnServer::m_ioc = nullptr;
boost::asio::io_context* QarnServer::m_pumpIoc = nullptr;

QarnServer::~QarnServer() = default;

boost::asio::io_context& QarnServer::globalIoContext()
{
    return *m_ioc;
}

int QarnServer::start()
{
    // Before anything else: a second daemon would end the first one's WireGuard tunnel in its
    // start-up tear-down and then run on without a channel.
    std::string lockError;
    switch (InstanceLock::acquire(Platform::instanceLockPath(), lockError)) {
    case InstanceLock::Result::Taken:
        break;
    case InstanceLock::Result::Held:
        Log::errorMsg(kObjectName, "Another daemon is running");
        return 1;
    case InstanceLock::Result::Failed:
        Log::errorMsg(kObjectName,
                      "Cannot take the lock '" + Platform::instanceLockPath() + "': " + lockError);
        return 1;
    }

    ServiceNotifier::initialize();
    // A client that goes away mid-write must not end the daemon.
    std::signal(SIGPIPE, SIG_IGN);

    m_ioc = new boost::asio::io_context(4); // lives as long as the process
    // The pump's timer runs on one thread of its own: a tick wakes that thread alone, not a
    // second one of the shared context taking over its reactor.
    m_pumpIoc = new boost::asio::io_context(1);
    auto* sessions = new SessionList(); // the list and the pump live as long as the process too
    auto* pump = new CommandThread(*m_pumpIoc, *sessions);
    ChildProcess::watchExits(*m_ioc);
    std::thread pumpThread([]() {
        const auto work = boost::asio::make_work_guard(*m_pumpIoc);
        runIoContext(*m_pumpIoc);
    });
    std::thread pumpStarter([pump]() { pump->run(); });

    StopQarn::wgHalt();

    Log::infoMsg(kObjectName, "Run session");
    auto session = std::make_shared<SessionIPC>(IPCController::instance().defaultIPC(), *sessions, 1);
    sessions->add(session);
    session->run();

    boost::asio::signal_set signals(*m_ioc, SIGINT, SIGTERM);
    signals.async_wait([this](const boost::system::error_code& error, int) {
        if (error) {
            return;
        }
        Log::infoMsg(kObjectName, "Catch SIGINT/SIGTERM signal");
        stop();
    });

    Log::infoMsg(kObjectName, "Run");
    for (int i = 0; i < kIoThreads; ++i) {
        m_ioThreads.emplace_back([]() { runIoContext(*m_ioc); });
    }
    Log::infoMsg(kObjectName, "Starting I/O");

    // Ready for the service manager once the persistent kill switch is in force: the units that
    // bring the network up wait for that.
    if (KillswitchController::isPersitentRequired()) {
        Readiness::awaitRequest(KillswitchController::kBlockFirewallId);
        KillswitchController::persitentBlock(false);
    }
    Readiness::startupDone();

    runIoContext(*m_ioc);

    for (auto& thread : m_ioThreads) {
        thread.join();
    }
    m_ioThreads.clear();
    pumpThread.join();
    pump->cancel();
    pumpStarter.join();
    Log::infoMsg(kObjectName, "Bye...");
    return 0;
}

void QarnServer::stop()
{
    Log::infoMsg(kObjectName, "Stopping...");
    m_ioc->stop();
    m_pumpIoc->stop();
    Log::infoMsg(kObjectName, "Exiting...");
}

int startServer(QarnServer& server)
{
    if (getuid() == 0 && getgid() == 0) {
        return server.start();
    }
    std::fputs("ERROR: QARN daemon requires root privileges\n", stderr);
    return 1;
}

} // namespace Qarnet::Daemon
