// The session base: accepted flag and the hand-over of request lines to the pump.
#include "qarn-daemon/sessionbase.h"

#include "qarn-daemon/commandthread.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/sessionlist.h"

namespace Qarnet::Daemon {

SessionBase::SessionBase(const std::string& name, SessionList& list, int id)
    : m_sessions(list), m_id(id), m_name(name)
{
    // The name is built from members already initialised above, giving for example "name[1]" for
    // id 1.
    Log::infoMsg(objectName(), "Created");
}

SessionBase::~SessionBase()
{
    Log::infoMsg(objectName(), "Deleted");
}

void SessionBase::close()
{
    m_sessions.closed(this);
}

bool SessionBase::onProcessMessage(const Request& request)
{
    // Empty lines are dropped, and so are lines that arrive while there is no pump. The result is
    // true in these cases too, so it does not tell whether the line was queued.
    if (!request.line.empty()) {
        if (auto* pump = CommandThread::instance()) {
            pump->pushCommand(request);
        }
    }
    return true;
}

void SessionBase::setAcceptedSession(bool accepted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accepted = accepted;
}

bool SessionBase::acceptedSession() const
{
    // The lock lets one thread read the flag while another sets it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

std::string SessionBase::objectName() const
{
    return m_name + "[" + std::to_string(m_id) + "]";
}

} // namespace Qarnet::Daemon
