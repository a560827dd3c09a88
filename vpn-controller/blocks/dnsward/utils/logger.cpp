// The tool's log writer and its line format.
#include "utils/logger.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace Qarnet::Dnsward {

namespace {

// Loops because write may accept only part of the text; p and left then move past what was taken.
// An interrupted call is retried, while any other error drops the rest silently, so logging never
// fails its caller.
void writeAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Uses localtime_r, which fills the caller's own struct, so the static formatters can run on
// several threads without the lock.
std::tm localTime(std::chrono::system_clock::time_point when)
{
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

Logger& Logger::instance()
{
    static Logger logger;
    return logger;
}

Logger::~Logger()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Logger::InitLogger(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A repeated call replaces the earlier log. Resetting m_fd keeps print off the closed
    // descriptor when the path is "default".
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Set before the early return, so that "default" also leaves the standard-error format behind.
    m_initialised = true;
    if (path == "default")
        return;
    // An unusable path is not an error: the lines go to standard output instead.
    m_fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

void Logger::print(const std::string& message)
{
    // Taken before the lock, so a thread that had to wait may write an earlier stamp after a later
    // one. The lock spans the whole write, which keeps entries from mixing.
    const auto now = std::chrono::system_clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        writeAll(STDERR_FILENO, formatDefaultLine(now, message));
        return;
    }
    writeAll(m_fd >= 0 ? m_fd : STDOUT_FILENO, formatLine(now, message));
}

std::string Logger::formatLine(std::chrono::system_clock::time_point when, std::string message)
{
    // Drops one line feed at most, since the closing bracket and line feed are added below.
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    const std::tm tm = localTime(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::string time = stamp;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    // Whole seconds get no fraction. Otherwise 250 ms gives ".250", trimmed to ".25", and 7 ms
    // stays ".007"; the trimming stops at a nonzero digit, which ms > 0 guarantees.
    if (ms > 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms));
        std::string f = fraction;
        while (f.back() == '0')
            f.pop_back();
        time += f;
    }
    return "[" + time + "] [debug] - [{main} " + message + "]\n";
}

std::string Logger::formatDefaultLine(std::chrono::system_clock::time_point when, const std::string& message)
{
    const std::tm tm = localTime(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &tm);
    std::string line = stamp + message;
    // A message that brings its own line feed keeps it, and gets no second one.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    return line;
}

void logLine(const std::string& message)
{
    Logger::instance().print(message);
}

} // namespace Qarnet::Dnsward
