// What one pushed-options line gave: the tunnel addresses and the pushed DNS servers.
#pragma once

#include "vpn/tunnel/dns.h"
#include "vpn/tunnel/ifconfig.h"

#include <QString>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

struct PUSH
{
    DNS dns;
    IfConfigIPv6 ifconfigIPv6;
    IfConfig ifconfig;
    // The text last handed to the parser; emptied once it has been split.
    QString line;

    // Parses line into the fields. A line without a comma fails before anything is reset.
    bool reparse();
    void reset();
};

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
