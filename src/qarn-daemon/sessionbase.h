// A channel to the GUI: it hands request lines to the pump and takes the reply lines.
#pragma once

#include "qarn-daemon/request.h"

#include <mutex>
#include <string>

namespace Qarnet::Daemon {

class SessionList;

class SessionBase
{
public:
    SessionBase(const std::string& name, SessionList& list, int id);
    virtual ~SessionBase();

    virtual void run() = 0;
    virtual void write(const std::string& line) = 0;

    // Removes the session from its list.
    void close();
    // Queues a non-empty request line on the command pump.
    bool onProcessMessage(const Request& request);
    void setAcceptedSession(bool accepted);
    bool acceptedSession() const;
    std::string objectName() const;

protected:
    SessionList& m_sessions;

private:
    mutable std::mutex m_mutex;
    bool m_accepted = false;
    int m_id;
    std::string m_name;
};

} // namespace Qarnet::Daemon
