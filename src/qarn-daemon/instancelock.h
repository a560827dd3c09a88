// The lock that keeps a second daemon from touching what the first one runs.
#pragma once

#include <string>

namespace Qarnet::Daemon {

class InstanceLock
{
public:
    enum class Result
    {
        Taken,
        Held,
        Failed
    };

    // Takes the lock on the file at path (made 0600 when missing, its folder 0755) for the rest of
    // the process; its children do not inherit it. Held when another process has it; Failed
    // (with the reason in error) when the file cannot be opened or locked.
    static Result acquire(const std::string& path, std::string& error);
};

} // namespace Qarnet::Daemon
