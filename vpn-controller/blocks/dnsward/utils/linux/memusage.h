// The memory line the watch prints with --mem.
#pragma once

#include <string>

namespace Qarnet::Dnsward {

class MemUsage
{
public:
    // "Alloc = 1 MiB\tTotalAlloc = 2 MiB\tSys = 5 MiB\tNumGC = 0\n"
    static std::string line();
    static void PrintMemUsage();
};

} // namespace Qarnet::Dnsward
