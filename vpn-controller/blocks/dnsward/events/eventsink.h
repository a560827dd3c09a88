// Where the watch sends its events: the GUI's listener, or a recorder in tests.
#pragma once

#include <string>

namespace Qarnet::Dnsward {

class EventSink
{
public:
    virtual ~EventSink() = default;
    // Sends one event; false with error on failure.
    virtual bool Emit(const std::string& event, const std::string& data, std::string* error = nullptr) = 0;
};

} // namespace Qarnet::Dnsward
