// Runs the DNS script beside the executable (save, restore, set, get) with a time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Qarnet::Dnsward {

class DnsTool
{
public:
    static constexpr const char* kScriptName = "resolvers.sh";
    static constexpr std::chrono::milliseconds kTimeLimit{10000};

    struct Result
    {
        bool ok = false;
        std::string error;  // "exit status N", "timeout" or the system's error
        std::string output; // standard output and standard error, in the order written
    };

    // The script beside this process's own resolved executable.
    DnsTool();
    explicit DnsTool(std::string scriptPath, std::chrono::milliseconds timeLimit = kTimeLimit);

    Result Save() const;
    Result Restore() const;
    Result Set(const std::string& list) const; // an empty list runs nothing
    Result Get() const;                        // output: the servers joined by ","

    const std::string& scriptPath() const { return m_scriptPath; }

    // Throws std::runtime_error("cannot find executable path") when /proc/self/exe is unreadable.
    static std::string scriptBesideExecutable();

private:
    Result process(const std::vector<std::string>& args) const;

    std::string m_scriptPath;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace Qarnet::Dnsward
