// Session bookkeeping and the routing of reply lines.
#include "qarn-daemon/sessionlist.h"

#include "qarn-daemon/log.h"
#include "qarn-daemon/sessionbase.h"

#include <algorithm>

namespace Qarnet::Daemon {

namespace {
const char* const kObjectName = "SessionList";
}

void SessionList::add(const std::shared_ptr<SessionBase>& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.push_back(session);
}

// The pointer is compared but never dereferenced. One that is not in the list removes nothing, yet
// an empty list is still logged.
void SessionList::closed(SessionBase* session)
{
    // The mutex is not recursive, so a session destructor that called back into the list would
    // deadlock if it ran under the lock.
    std::shared_ptr<SessionBase> removed; // destroyed outside the lock
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                     [session](const auto& s) { return s.get() == session; });
        if (it != m_sessions.end()) {
            removed = *it;
            m_sessions.erase(it);
        }
        empty = m_sessions.empty();
    }
    if (empty) {
        Log::infoMsg(kObjectName, "No active sessions");
    }
}

void SessionList::write(const std::string& line)
{
    // This copy keeps the chosen session alive after the lock is released, even if closed() drops
    // it meanwhile. The write itself can then run without holding up add() or closed().
    std::shared_ptr<SessionBase> target;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sessions.empty()) {
            Log::errorMsg(kObjectName, "No active sessions, skipping");
            return;
        }
        for (const auto& s : m_sessions) {
            if (s->acceptedSession()) {
                target = s;
                break;
            }
        }
        if (!target) {
            Log::errorMsg(kObjectName, "Can't get current session, skipping");
            return;
        }
        // More than one session is logged but does not stop the reply: three sessions give
        // "0,1,2", their positions in the list, and the line still goes to the target.
        if (m_sessions.size() > 1) {
            std::string indices;
            for (size_t i = 0; i < m_sessions.size(); ++i) {
                indices += (i ? "," : "") + std::to_string(i);
            }
            Log::infoMsg(kObjectName, "Too many sessions: " + indices);
        }
    }
    target->write(line);
}

} // namespace Qarnet::Daemon
