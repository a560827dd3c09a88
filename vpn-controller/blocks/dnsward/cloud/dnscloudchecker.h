// The DNS-leak check against the provider's web API: probe names under the leak-test domain, then
// the verdict on which of them reached the provider through the expected DNS servers.
#pragma once

#include "cloud/leakchecker.h"

#include <chrono>
#include <string>
#include <vector>

namespace Qarnet::Dnsward {

class DnsCloudChecker : public LeakChecker
{
public:
    static constexpr int kProbeCount = 5;

    struct Config
    {
        std::string leakDomain; // probe names are <id>.<leakDomain>
        int leakPort = 443;
        std::string apiHost;     // "https://host[:port]"
        std::string extraCaFile; // trusted besides the system's certificates; may be empty
        // A hung server must not stall the watch, which also puts the DNS servers back.
        std::chrono::seconds connectLimit{10};
        std::chrono::seconds requestLimit{20};

        // The build's settings (the test bed's names in a development build).
        static Config fromBuild();
    };

    explicit DnsCloudChecker(Config config = Config::fromBuild());
    ~DnsCloudChecker() override;
    DnsCloudChecker(const DnsCloudChecker&) = delete;
    DnsCloudChecker& operator=(const DnsCloudChecker&) = delete;

    Result Check() override;

    // The four headers of every request.
    static std::vector<std::string> headers();
    std::string probeUrl(const std::string& identifier) const;
    std::string resultUrl(const std::vector<std::string>& identifiers) const;

private:
    struct Reply
    {
        bool ok = false;
        long status = 0;
        std::string body;
        std::string error;
    };
    Reply get(const std::string& url);

    Config m_config;
    void* m_curl = nullptr; // one client for all requests, so connections are reused
};

} // namespace Qarnet::Dnsward
