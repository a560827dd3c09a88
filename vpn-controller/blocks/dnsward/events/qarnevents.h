// The event sender: encrypted JSON frames over one WebSocket connection to the GUI's listener.
#pragma once

#include "events/eventsink.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Qarnet::Dnsward {

class QarnEvents : public EventSink
{
public:
    static constexpr const char* kDnsDisabled = "DNS_DISABLED";
    static constexpr const char* kDnsUnknown = "DNS_UNKNOWN";
    static constexpr const char* kDnsErrList = "DNS_ERR_LIST";
    static constexpr const char* kDnsErrLeak = "DNS_ERR_LEAK";
    static constexpr const char* kDnsOk = "DNS_OK";
    static constexpr std::chrono::seconds kHandshakeLimit{5};

    // Connects once to ws://localhost:<port>; active() tells whether that worked. Not retried.
    static std::unique_ptr<QarnEvents> NewQarnEvents(int port, std::string key);
    ~QarnEvents() override;

    bool active() const;
    // Does nothing and succeeds when not active.
    bool Emit(const std::string& event, const std::string& data, std::string* error = nullptr) override;

    // The compact JSON of one event; empty members left out, in the order the listener expects.
    static std::string eventJson(std::int64_t dateTime, const std::string& event, const std::string& data,
                                 const std::string& salt);

private:
    struct Connection;
    QarnEvents(std::string key);

    std::unique_ptr<Connection> m_ws;
    std::string m_key;
};

} // namespace Qarnet::Dnsward
