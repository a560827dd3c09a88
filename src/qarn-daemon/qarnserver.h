// The daemon's server: builds the I/O context, the pump and the session, and runs until a signal.
#pragma once

#include <boost/asio/io_context.hpp>

#include <thread>
#include <vector>

namespace Qarnet::Daemon {

class QarnServer
{
public:
    static constexpr int kIoThreads = 3;

    virtual ~QarnServer();

    // Runs the daemon on the calling thread; 0 after an orderly stop, 1 when another daemon runs.
    int start();
    // Stops the I/O context; called by the signal handler.
    void stop();
    static boost::asio::io_context& globalIoContext();

private:
    std::vector<std::thread> m_ioThreads;
    static boost::asio::io_context* m_ioc;
    static boost::asio::io_context* m_pumpIoc; // the command pump's timer alone
};

// Runs the server when the real user and group are root; else the refusal on standard error and 1.
int startServer(QarnServer& server);

} // namespace Qarnet::Daemon
