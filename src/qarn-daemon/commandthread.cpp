// One pump tick: scan the children, take at most one request and one reply, run the request.
#include "qarn-daemon/commandthread.h"

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/command.h"
#include "qarn-daemon/commands.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/readiness.h"
#include "qarn-daemon/sessionlist.h"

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
}

void CommandThread::pushReply(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.push_back(line);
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
    arm();
}

void CommandThread::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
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

void CommandThread::arm()
{
    m_timer.expires_after(kTick);
    m_timer.async_wait([this](const boost::system::error_code& error) { onTimer(error); });
}

void CommandThread::onTimer(const boost::system::error_code& error)
{
    if (error) {
        return; // the I/O context is going away
    }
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
    if (command && Commands::runCommand(command.get(), nullptr)) {
        command.release(); // a child-process record owns it now
    } else if (command) {
        Readiness::commandEnded(*command);
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running) {
        arm();
    } else {
        Log::infoMsg(kObjectName, "Cancelled");
    }
}

} // namespace Qarnet::Daemon
