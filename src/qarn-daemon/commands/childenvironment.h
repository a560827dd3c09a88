// The environment the daemon's children start with: the daemon's own, plus the events key.
#pragma once

#include <string>

namespace Qarnet::Daemon {

class ChildEnvironment
{
public:
    static constexpr const char* kEventKeyVariable = "QARN_EVENT_KEY";

    // Every child started from now on sees QARN_EVENT_KEY=key (also when the key is empty).
    static void setEventKey(const std::string& key);
};

} // namespace Qarnet::Daemon
