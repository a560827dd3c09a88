// The tool's output: whole lines to standard output (the log file), flushed at every line.
#include "toollog.h"

#include "fatal.h"

#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace wgward {

namespace {

std::mutex& outputMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Owns one opened log file until it has been put in place of a standard stream.
class LogFile
{
public:
    explicit LogFile(const std::string& path)
        : fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        if (fd < 0)
            throw Fatal::withErrno("cannot open " + path);
    }
    ~LogFile() { ::close(fd); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void replace(int target, const std::string& path) const
    {
        if (::dup2(fd, target) < 0)
            throw Fatal::withErrno("cannot redirect output to " + path);
    }

private:
    int fd;
};

} // namespace

void ToolLog::say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(outputMutex());
    std::cout << line << '\n' << std::flush;
}

void ToolLog::error(const std::string& line)
{
    std::lock_guard<std::mutex> lock(outputMutex());
    std::cerr << line << '\n' << std::flush;
}

void ToolLog::redirect_logs(const std::string& logPath)
{
    const std::string errorPath = logPath + ".err";
    // Both files are opened before either stream moves, so that a failure still reaches the
    // inherited error stream.
    const LogFile out(logPath);
    const LogFile err(errorPath);
    std::lock_guard<std::mutex> lock(outputMutex());
    std::cout.flush();
    std::cerr.flush();
    out.replace(STDOUT_FILENO, logPath);
    err.replace(STDERR_FILENO, errorPath);
}

} // namespace wgward
