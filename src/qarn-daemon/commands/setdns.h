// The setdns command: runs dnsward with the request's arguments, the events key in its environment.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class SetDns : public Command
{
public:
    SetDns(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;

    // dnsward's arguments after "--log FILE": the request's, less every events-key option and its
    // value ("--key V", "--key=V", "-k V", "-kV", and "-k" ending a cluster of short flags such
    // as "-ck V"), so that the key shows neither in a log line nor in the process list.
    // The last key option's value is the key; with none, key is empty.
    static ArgumentList dnsArguments(const std::vector<std::string>& tokens, std::string& key);

    // How one token carries the events key, in the spellings above.
    struct KeySpelling
    {
        bool isKey = false;
        // Where the value starts inside the token; npos when the value is the next token.
        size_t valueStart = std::string::npos;
        // Short flags before "k" in a cluster ("-c" of "-ckV"): they stay.
        std::string keptFlags;
    };
    static KeySpelling keySpelling(const std::string& token);
};

} // namespace Qarnet::Daemon
