// The children's environment, built as a whole and published in one step (never setenv).
#include "qarn-daemon/commands/childenvironment.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace Qarnet::Daemon {

namespace {
// One complete environment: the strings and the null-terminated array that points into them.
struct Block
{
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

std::mutex g_mutex;
// Children are launched with the process environment, so a new one is published there by a
// single pointer store. setenv would change the array in place while other threads (the log's
// time formatting, for one) may be reading it; a published block is never changed, and the
// last few stay alive, so a reader that picked up an older one still reads valid memory.
constexpr size_t kKeptBlocks = 8;
std::array<std::unique_ptr<Block>, kKeptBlocks> g_blocks;
size_t g_next = 0;

bool isVariable(const char* entry, const char* name)
{
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}
} // namespace

void ChildEnvironment::setEventKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto block = std::make_unique<Block>();
    for (char** entry = environ; entry && *entry; ++entry) {
        if (!isVariable(*entry, kEventKeyVariable)) {
            block->strings.emplace_back(*entry);
        }
    }
    block->strings.push_back(std::string(kEventKeyVariable) + "=" + key);
    for (auto& entry : block->strings) {
        block->pointers.push_back(entry.data());
    }
    block->pointers.push_back(nullptr);
    environ = block->pointers.data();
    g_blocks[g_next] = std::move(block); // frees the block published kKeptBlocks sets ago
    g_next = (g_next + 1) % kKeptBlocks;
}

} // namespace Qarnet::Daemon
