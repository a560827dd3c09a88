// The daemon's log: one severity logger writing to the console and to rotating files in the log folder.
#pragma once

#include <string>

namespace Qarnet::Daemon {

class Log
{
public:
    static constexpr unsigned long long kRotationSize = 1048576; // 1 MiB per file
    static constexpr unsigned kMaxFiles = 10;
    static constexpr const char* kFileNamePattern = "/%Y-%m-%d--%H-%M-%S.%N.qarn-daemon.log";

    // Sets up both sinks; creates the log folder first. Safe to call once per process.
    static void initialize();
    static bool initializePath();
    // The log folder: "/var/log/QARN" unless the daemon was started with --log-dir.
    static std::string path();

    // "{object} text" at info or at error.
    static void infoMsg(const std::string& objectName, const std::string& text);
    static void errorMsg(const std::string& objectName, const std::string& text);
    // Plain records without an object name (the banner, the socket layer).
    static void info(const std::string& text);
    static void error(const std::string& text);
    // Only for the tests: a record below info, which the filter drops.
    static void debug(const std::string& text);

    // Closes the current log file so that the next record opens a new one: the cleaner deletes
    // the daemon's own files, and records written into a deleted file would be lost.
    static void restartFile();
    static void flush();
};

} // namespace Qarnet::Daemon
