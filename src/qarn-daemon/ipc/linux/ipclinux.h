// The daemon link on Linux: a Unix stream socket served by a listener thread, with a peer check
// at accept.
#pragma once

#include "qarn-daemon/ipc/ipcbase.h"
#include "shared/ipc/qarnserviceprotocol.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Qarnet::Daemon {

class IPCLinux : public IPCBase, private Qarnet::Ipc::QARNServiceProtocol
{
public:
    // guiExecutable passes the peer check; so do the extra executables (tests only).
    IPCLinux(std::string socketPath, std::string guiExecutable, std::vector<std::string> extraClients);
    ~IPCLinux() override;

    bool start(void* context, MessageCallback callback) override;
    bool stop() override;
    bool sendReply(const char* text) override;

    // Why a peer is refused, or empty when it passes: its executable (read from /proc at accept
    // time) must be one of the allowed ones, a regular file owned by root and writable by no one else.
    static std::string checkPeerExecutable(const std::string& executable, const std::vector<std::string>& allowed);

private:
    class Connection;
    friend class Connection;

    bool openSocket();
    void accept();
    void onAccepted(boost::asio::local::stream_protocol::socket socket);
    std::vector<std::string> allowedExecutables() const;

    // QARNServiceProtocol, answered on the listener thread.
    std::string getVersion() override;
    bool processQarnCommand(const std::string& requestLine, int& errorCode, std::string& errorText) override;
    bool dispatch(const std::string& requestLine, const IPCPeer& peer, int& errorCode, std::string& errorText);

    std::string m_socketPath;
    std::string m_guiExecutable;
    std::vector<std::string> m_extraClients;

    boost::asio::io_context m_ioc;
    std::unique_ptr<boost::asio::local::stream_protocol::acceptor> m_acceptor;
    // A failed accept (out of descriptors, say) is tried again after a pause, not at once: the
    // waiting connection would fail it again at full speed and flood the log.
    boost::asio::steady_timer m_acceptRetry{m_ioc};
    std::thread m_thread;
    bool m_started = false;

    // Written before the listener runs, read afterwards only.
    void* m_context = nullptr;
    MessageCallback m_callback = nullptr;

    std::mutex m_currentMutex;
    std::weak_ptr<Connection> m_current; // the most recently accepted connection
    std::atomic<std::uint64_t> m_nextConnectionId{1};
};

} // namespace Qarnet::Daemon
