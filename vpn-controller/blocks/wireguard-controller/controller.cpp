// The two flows of wgward.
#include "controller.h"

#include "datagram.h"
#include "fatal.h"
#include "linux/qarnplatform.h"
#include "toollog.h"
#include "trafficpolling.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace asio = boost::asio;

namespace wgward {

namespace {

// SIGTERM and SIGINT, caught from the start of `run` so that one arriving while the tunnel comes
// up still leads to the tear-down instead of leaving the tunnel behind.
class Signals
{
public:
    Signals() : set(io, SIGTERM, SIGINT)
    {
        set.async_wait([this](const boost::system::error_code& error, int number) {
            if (!error)
                received = number;
        });
    }

    std::optional<int> pending()
    {
        io.poll();
        return received;
    }

    // Blocks until SIGTERM or SIGINT arrives, or until wake() is called; returns the signal, or
    // nothing when woken.
    std::optional<int> wait_signals()
    {
        while (!received && !woken)
            io.run_one();
        return received;
    }

    // Safe from any thread.
    void wake()
    {
        asio::post(io, [this] { woken = true; });
    }

private:
    asio::io_context io;
    asio::signal_set set;
    std::optional<int> received;
    bool woken = false;
};

// Takes the tunnel down on a failure path; a failure here is only reported.
void takeDown(const std::string& configPath, const std::string& scriptLog)
{
    try {
        QarnPlatform::stop_wireguard(configPath, scriptLog);
    } catch (const std::exception& e) {
        ToolLog::error(e.what());
    }
}

// The orderly end of `run`: the tunnel down, then the one disconnection message.
void finish(const std::string& configPath, const Run& run, Datagram& datagram)
{
    QarnPlatform::stop_wireguard(configPath, run.wg_log_file);
    datagram.send_message(Datagram::disconnected, run.symmetric_key);
}

} // namespace

int Controller::run_process(const std::string& logPath, const Run& run)
{
    ToolLog::redirect_logs(logPath);
    Signals signals;
    Datagram datagram;
    QarnPlatform::wait_for_terminate();
    const std::string copy = QarnPlatform::prepare_config(run.config_file);

    WireguardState state;
    try {
        state = QarnPlatform::start_wireguard(copy, run.wg_log_file);
    } catch (const Fatal&) {
        takeDown(copy, run.wg_log_file);
        throw;
    }
    if (const auto signal = signals.pending()) {
        ToolLog::say("Received signal " + std::to_string(*signal));
        finish(copy, run, datagram);
        return 0;
    }

    std::optional<TrafficPolling> polling;
    try {
        // A thread that ends by itself has failed: the main thread wakes to take the tunnel down.
        polling.emplace(TrafficPolling::traffic_polling_thread(state.netif_name, state, run.symmetric_key,
                                                               datagram, [&signals] { signals.wake(); }));
    } catch (const Fatal&) {
        takeDown(copy, run.wg_log_file);
        throw;
    }

    if (const auto signal = signals.wait_signals())
        ToolLog::say("Received signal " + std::to_string(*signal));
    polling->stop();
    try {
        polling->join();
    } catch (const std::exception&) {
        // The statistics thread failed: the tunnel still goes down before the tool ends.
        takeDown(copy, run.wg_log_file);
        throw;
    }
    finish(copy, run, datagram);
    return 0;
}

int Controller::terminate_process(const std::string& logPath)
{
    const std::string scriptLog = logPath + "_internal";
    ToolLog::redirect_logs(logPath);
    const QarnPlatform::TerminateLock lock;
    const std::string copy = QarnPlatform::internal_config();
    // The other instances and everything they started go first: a bring-up still under way
    // would otherwise finish after the tear-down and leave the tunnel up.
    QarnPlatform::stop_all_controllers();
    QarnPlatform::stop_wireguard(copy, scriptLog);
    if (::unlink(copy.c_str()) != 0)
        ToolLog::say("Info: config file is not present");
    return 0;
}

int Controller::main(const Opts& opts)
{
    try {
        if (const auto* run = std::get_if<Run>(&opts.command))
            return run_process(opts.log_file, *run);
        return terminate_process(opts.log_file);
    } catch (const std::exception& e) {
        ToolLog::error(e.what());
        return Fatal::exitStatus;
    }
}

} // namespace wgward
