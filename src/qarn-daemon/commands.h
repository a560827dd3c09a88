// Turns a request line into one of the daemon's commands.
#pragma once

#include "qarn-daemon/request.h"

#include <cstdint>
#include <string>

namespace Qarnet::Daemon {

class Command;
class Session;

class Commands
{
public:
    // "<id>,<command line>": the id read like the C library's base-10 unsigned conversion
    // (leading white space skipped, reading stops at the first non-digit), but with no sign.
    static bool parseRequest(const std::string& request, std::uint64_t& messageId, std::string& commandLine);
    // A new command owned by the caller, or null.
    static Command* findCommand(const std::string& request);
    static Command* findCommand(const Request& request);
    static bool runCommand(Command* command, Session* session);

    // The line with the events key left out, for the log: the value after "--key", "--key=" or "-k".
    static std::string withoutEventsKey(const std::string& line);
};

} // namespace Qarnet::Daemon
