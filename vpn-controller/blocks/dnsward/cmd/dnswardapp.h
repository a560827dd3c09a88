// The command line of dnsward (save, restore, set, get) and what each command does.
#pragma once

#include <optional>
#include <string>

namespace Qarnet::Dnsward {

class DnswardApp
{
public:
    static constexpr const char* kEventKeyVariable = "QARN_EVENT_KEY";

    // Parses and runs one command; the process's exit status (0, or 1 on any failure).
    int run(int argc, char** argv);

    struct SetOptions
    {
        std::string dns;
        bool save = false;
        bool poll = false;
        int port = 0;
        std::string key;
        bool mem = false;
        bool noleak = false;
    };

private:
    std::optional<std::string> save();
    std::optional<std::string> restore();
    std::optional<std::string> get();
    std::optional<std::string> set(const SetOptions& options);

    std::string m_logPath = "default";
};

} // namespace Qarnet::Dnsward
