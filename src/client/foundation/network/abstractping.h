// The round-trip value that marks a failed ping, shared by every ping and every user of a result.
#pragma once

namespace Qarnet {
namespace Qarn {

class AbstractPing
{
public:
    static constexpr unsigned int invalidRoundTripTime() { return 999999; }
};

} // namespace Qarn
} // namespace Qarnet
