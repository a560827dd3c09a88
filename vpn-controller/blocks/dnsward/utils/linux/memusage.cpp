// Memory figures from glibc's allocator and the kernel.
//
// Alloc is the heap in use, TotalAlloc the heap the allocator holds (in use or free),
// Sys the resident set of the process; NumGC stays 0, as nothing here collects garbage.
#include "utils/linux/memusage.h"

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace Qarnet::Dnsward {

namespace {

unsigned long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

} // namespace

std::string MemUsage::line()
{
    const struct mallinfo2 info = ::mallinfo2();
    const unsigned long long mib = 1ULL << 20;
    const unsigned long long alloc = info.uordblks + info.hblkhd;
    const unsigned long long total = info.arena + info.hblkhd;
    return "Alloc = " + std::to_string(alloc / mib) + " MiB" +
           "\tTotalAlloc = " + std::to_string(total / mib) + " MiB" +
           "\tSys = " + std::to_string(residentBytes() / mib) + " MiB" + "\tNumGC = 0\n";
}

void MemUsage::PrintMemUsage()
{
    const std::string text = line();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace Qarnet::Dnsward
