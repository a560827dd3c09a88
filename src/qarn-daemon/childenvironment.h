// The environment the daemon's children start with: the daemon's own, plus the events key.
#pragma once

#include <string>
#include <vector>

namespace Qarnet::Daemon {

class ChildEnvironment
{
public:
    static constexpr const char* kEventKeyVariable = "QARN_EVENT_KEY";

    // Every child started from now on sees QARN_EVENT_KEY=key (also when the key is empty).
    // The daemon's own environment is never changed.
    static void setEventKey(const std::string& key);
    // Children started from now on do not see the variable.
    static void unsetVariable(const std::string& name);
    // A copy of the children's whole environment, "NAME=value" each.
    static std::vector<std::string> current();
};

} // namespace Qarnet::Daemon
