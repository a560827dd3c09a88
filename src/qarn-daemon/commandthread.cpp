// One pump tick: scan the children, take at most one request and one reply, run the request. The
// timer is armed only while a line waits, so an idle daemon does not wake up at all; the children's
// ends arrive through the exit watcher, whose replies arm it again.
#include "qarn-daemon/commandthread.h"

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/command.h"
#include "qarn-daemon/commands.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/readiness.h"
#include "qarn-daemon/sessionlist.h"

#include <algorithm>
#include <memory>

namespace Qarnet::Daemon {

namespace {
const char* const kObjectName = "CommandThread";
}

CommandThread* CommandThread::g_instance = nullptr;

CommandThread::CommandThread(boost::asio::io_context& ioc, SessionList& sessions)
    : m_sessions(sessions), m_timer(ioc)
{
    g_instance = this;
}

CommandThread* CommandThread::instance()
{
    return g_instance;
}

void CommandThread::pushCommand(const std::string& line)
{
    pushCommand(Request{line, 0, true, 0});
}

void CommandThread::pushCommand(const Request& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(request);
    armAt(std::chrono::steady_clock::now());
}

void CommandThread::pushReply(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.push_back(line);
    armAt(std::chrono::steady_clock::now());
}

void CommandThread::pushReplyToQueue(const std::string& line)
{
    if (g_instance) {
        g_instance->pushReply(line);
    }
}

void CommandThread::run()
{
    Log::infoMsg(kObjectName, "Run");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = true;
    if (hasWork()) {
        armAt(std::chrono::steady_clock::now());
    }
}

void CommandThread::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    // A tick that says so, even when nothing waits.
    if (m_started && !m_armed && !m_ticking) {
        m_armed = true;
        m_timer.expires_at(std::chrono::steady_clock::now());
        m_timer.async_wait([this](const boost::system::error_code& error) { onTimer(error); });
    }
}

std::uint64_t CommandThread::ticks() const
{
    return m_ticks;
}

std::deque<std::string> CommandThread::takeReplies()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<std::string> replies;
    replies.swap(m_replies);
    return replies;
}

bool CommandThread::hasWork() const
{
    return !m_commands.empty() || !m_replies.empty() || m_childStarted;
}

void CommandThread::armAt(std::chrono::steady_clock::time_point when)
{
    // Only one wait is ever outstanding, and none while a tick runs (its end arms the next), so
    // two ticks never run at once and the timer is never used from two threads.
    if (!m_started || !m_running || m_armed || m_ticking) {
        return;
    }
    m_armed = true;
    m_timer.expires_at(when);
    m_timer.async_wait([this](const boost::system::error_code& error) { onTimer(error); });
}

void CommandThread::onTimer(const boost::system::error_code& error)
{
    if (error) {
        return; // the I/O context is going away
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        if (!m_running) {
            Log::infoMsg(kObjectName, "Cancelled");
            return;
        }
        m_ticking = true;
        m_childStarted = false;
    }
    const auto tickStart = std::chrono::steady_clock::now();
    // Before our mutex: the scan holds the child-list mutex while it queues replies.
    ChildProcess::checkProcessList(false);

    std::unique_ptr<Command> command;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_ticks;
        if (!m_commands.empty()) {
            const Request request = m_commands.front();
            m_commands.pop_front();
            Log::infoMsg(kObjectName, "New command: '" + Commands::withoutEventsKey(request.line) + "'");
            command.reset(Commands::findCommand(request));
            if (!command) {
                Log::infoMsg(kObjectName, "Wrong command, skipping");
            }
        }
        if (!m_replies.empty()) {
            const std::string reply = m_replies.front();
            m_replies.pop_front();
            Log::infoMsg(kObjectName, "New reply: '" + reply + "'");
            m_sessions.write(reply);
        }
    }

    // Outside our mutex: running a command takes the child-list mutex.
    bool childStarted = false;
    if (command && Commands::runCommand(command.get(), nullptr)) {
        command.release(); // a child-process record owns it now
        childStarted = true;
    } else if (command) {
        Readiness::commandEnded(*command);
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_ticking = false;
    m_childStarted = childStarted;
    if (!m_running) {
        Log::infoMsg(kObjectName, "Cancelled");
    } else if (hasWork()) {
        // Ticks start 10 ms apart, so the STARTED line of a child this tick started leaves 10 ms
        // after its request was taken, however long the launch took; a tick longer than that is
        // followed at once, never overlapped.
        armAt(std::max(std::chrono::steady_clock::now(), tickStart + kTick));
    }
}

} // namespace Qarnet::Daemon
