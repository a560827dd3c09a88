// The tool's output: whole lines to standard output (the log file), flushed at every line.
#pragma once

#include <string>

namespace wgward {

class ToolLog
{
public:
    // Prints one line; safe from both threads of `run`.
    static void say(const std::string& line);
    // Prints a fatal message on the error stream.
    static void error(const std::string& line);
    // Sends standard output to `logPath` and standard error to `logPath` + ".err", both truncated.
    // Throws Fatal when a file cannot be opened or a stream cannot be redirected.
    static void redirect_logs(const std::string& logPath);
};

} // namespace wgward
