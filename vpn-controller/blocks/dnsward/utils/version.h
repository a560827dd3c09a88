// The tool's version: its --version text and part of the leak check's request headers.
#pragma once

namespace Qarnet::Dnsward {

inline constexpr const char* Version = "0.1.0";

} // namespace Qarnet::Dnsward
