// The daemon's sessions, in the order added; reply lines go to the first accepted one.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Qarnet::Daemon {

class SessionBase;

class SessionList
{
public:
    void add(const std::shared_ptr<SessionBase>& session);
    void closed(SessionBase* session);
    void write(const std::string& line);

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<SessionBase>> m_sessions;
};

} // namespace Qarnet::Daemon
