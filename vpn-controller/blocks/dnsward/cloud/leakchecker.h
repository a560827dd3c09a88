// The DNS-leak check the watch runs: the provider's checker, or a stand-in in tests.
#pragma once

#include <string>

namespace Qarnet::Dnsward {

class LeakChecker
{
public:
    struct Result
    {
        bool ok = false; // false: the check itself failed (error says why)
        bool leak = false;
        std::string error;
        std::string body; // the leak reply, as received
    };

    virtual ~LeakChecker() = default;
    virtual Result Check() = 0;
};

} // namespace Qarnet::Dnsward
