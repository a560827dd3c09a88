// The children's environment, kept apart from the process's own and handed whole to each exec.
#include "qarn-daemon/childenvironment.h"

#include <cstring>
#include <mutex>

extern char** environ;

namespace Qarnet::Daemon {

namespace {
bool isVariable(const std::string& entry, const char* name)
{
    const size_t length = std::strlen(name);
    return entry.compare(0, length, name) == 0 && entry.size() > length && entry[length] == '=';
}

// The process environment is only read, once, before any thread could change it; setenv in
// this threaded daemon would race every reader (the log's time formatting, for one).
struct State
{
    State()
    {
        for (char** entry = environ; entry && *entry; ++entry) {
            variables.emplace_back(*entry);
        }
    }
    std::mutex mutex;
    std::vector<std::string> variables;
};

State& state()
{
    static State instance;
    return instance;
}

// Taken when the daemon starts, while it has one thread only.
const bool g_captured = (state(), true);
} // namespace

void ChildEnvironment::setEventKey(const std::string& key)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto& vars = s.variables;
    for (auto it = vars.begin(); it != vars.end();) {
        it = isVariable(*it, kEventKeyVariable) ? vars.erase(it) : it + 1;
    }
    vars.push_back(std::string(kEventKeyVariable) + "=" + key);
}

void ChildEnvironment::unsetVariable(const std::string& name)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto& vars = s.variables;
    for (auto it = vars.begin(); it != vars.end();) {
        it = isVariable(*it, name.c_str()) ? vars.erase(it) : it + 1;
    }
}

std::vector<std::string> ChildEnvironment::current()
{
    (void)g_captured;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.variables;
}

} // namespace Qarnet::Daemon
