// The tool's log: one line per message, to the file named by --log or to standard output.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace Qarnet::Dnsward {

class Logger
{
public:
    static Logger& instance();

    // Routes every later message into the log at path ("default": standard output). A path that
    // cannot be opened also means standard output.
    void InitLogger(const std::string& path);

    // Writes one log entry. Before InitLogger the entry goes to standard error with the short
    // date prefix, as the process's default log does.
    void print(const std::string& message);

    // "[2024-05-01 14:03:07.25] [debug] - [{main} message]\n"
    static std::string formatLine(std::chrono::system_clock::time_point when, std::string message);
    // "2024/05/01 14:03:07 message\n"
    static std::string formatDefaultLine(std::chrono::system_clock::time_point when,
                                         const std::string& message);

    ~Logger();

private:
    Logger() = default;

    std::mutex m_mutex;
    bool m_initialised = false;
    int m_fd = -1; // -1: standard output once initialised
};

// Shorthand for Logger::instance().print(message).
void logLine(const std::string& message);

} // namespace Qarnet::Dnsward
