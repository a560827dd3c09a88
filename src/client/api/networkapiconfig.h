// Hosts and timings of the web API client: the build's values, or others that tests inject.
#pragma once

#include <QString>

#include <functional>

namespace Qarnet {

struct NetworkApiConfig
{
    QString webHost;       // scheme, host and (in a development build) port
    QString ipv6CheckHost; // the IPv6-only address-check host
    QString statusHost;    // a bare host name, looked up by the internet check
    QString extraCaFile;   // a CA trusted besides the system's; empty for none

    int checkDelayMs = 3000;
    int apiTimeoutMs = 20000;
    int addressCheckTimeoutMs = 3000;
    int addressCheckMaxTries = 10;
    int addressCheckRetryMs = 1000;

    // Tests only: stands in for the internet check's name lookup, so that no query leaves the
    // machine. It gets the name handed to the online checker (empty: one of its own choice)
    // and answers whether the lookup succeeded.
    std::function<bool(const QString& hostName)> hostLookup;

    static NetworkApiConfig fromBuild();
};

} // namespace Qarnet
