// The command pump: queues of request and reply lines, pumped by a 10 ms timer that runs only while
// a line waits.
#pragma once

#include "qarn-daemon/request.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace Qarnet::Daemon {

class SessionList;

class CommandThread
{
public:
    static constexpr std::chrono::milliseconds kTick{10};

    CommandThread(boost::asio::io_context& ioc, SessionList& sessions);
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    static CommandThread* instance();

    // A line of the daemon's own (the persistent kill switch).
    void pushCommand(const std::string& line);
    // A line from a client, with the peer it came from.
    void pushCommand(const Request& request);
    void pushReply(const std::string& line);
    static void pushReplyToQueue(const std::string& line);

    // From now on a line pushed to an idle pump is taken at once; while lines wait, ticks follow
    // each other 10 ms apart. No tick runs while nothing waits.
    void run();
    // The next tick logs "Cancelled" and takes nothing; no tick follows.
    void cancel();

    // Ticks run so far (lock-free: sessions may ask while a reply is written); tests see the pace.
    std::uint64_t ticks() const;
    // Empties the reply queue and gives what it held (tests of the child watcher read it).
    std::deque<std::string> takeReplies();

private:
    void onTimer(const boost::system::error_code& error);
    // Under m_mutex: a tick at that time, unless one is due or running.
    void armAt(std::chrono::steady_clock::time_point when);
    // Under m_mutex.
    bool hasWork() const;

    SessionList& m_sessions;
    bool m_running = true;
    bool m_started = false;      // run() was called
    bool m_armed = false;        // a tick is due
    bool m_ticking = false;      // a tick runs
    bool m_childStarted = false; // the last tick started a child: the next one queues its STARTED
    boost::asio::steady_timer m_timer;
    mutable std::mutex m_mutex;
    std::deque<Request> m_commands;
    std::deque<std::string> m_replies;
    std::atomic<std::uint64_t> m_ticks{0};

    static CommandThread* g_instance;
};

} // namespace Qarnet::Daemon
