// The cleaner command: deletes the log files of the daemon's log folder and of a folder the client names.
#pragma once

#include "qarn-daemon/command.h"

#include <optional>
#include <sys/types.h>

namespace Qarnet::Daemon {

class LogCleaner : public Command
{
public:
    LogCleaner(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;

    // Deletes the regular files ending in ".log", ".log.err" or ".log_internal" of one folder,
    // not descending. A folder that is itself a symbolic link is not followed.
    static void cleanLogsInDir(const std::string& dir);

private:
    // With an owner, the folder is cleaned only when that user owns it: root deletes nothing in a
    // folder the requesting user could not clean.
    static void cleanLogsInDir(const std::string& dir, std::optional<uid_t> owner);
};

} // namespace Qarnet::Daemon
