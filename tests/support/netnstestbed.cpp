// The namespace test bed (tests/testbed/testbed.sh) for C++ tests.
#include "support/netnstestbed.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace QarnTest {

namespace {
// The constructor runs the test bed script with "up", takes the last line it prints as the path of
// an environment file and loads that file's TESTBED_ entries. The other methods look up these
// values to build their shell commands. The ID entry marks a bed that came up, and only then does
// the destructor run "down". Arguments pass through shellQuote() because each command is parsed by
// a shell.
std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (const char c : s) {
        // A quote cannot be escaped inside single quotes, so the string is closed, an escaped
        // quote added and the string reopened: a'b becomes 'a'\''b'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Reads one value written in bash's printf %q form: backslash escapes (the test bed's values
// are printable, so the $'...' form does not occur).
std::string unquote(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i];
    }
    return out;
}
} // namespace

// The build's folders: from ctest's environment, else from where this helper was built.
static std::string folder(const char* variable, const char* builtIn)
{
    // A variable set to an empty string counts as unset.
    const char* value = std::getenv(variable);
    return value && *value ? value : builtIn;
}

std::string NetnsTestbed::script()
{
    return folder("QARN_SOURCE_DIR", QARN_TEST_SOURCE_DIR) + "/tests/testbed/testbed.sh";
}

NetnsTestbed::NetnsTestbed(const std::string& name)
{
    const std::string command = "TESTBED_OWNER_PID=" + std::to_string(::getpid()) + " QARN_BUILD_DIR=" +
                                shellQuote(folder("QARN_BUILD_DIR", QARN_TEST_BUILD_DIR)) + " " +
                                shellQuote(script()) + " up " + shellQuote(name);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return;
    }
    std::string last;
    char buffer[4096];
    // Reads to the end of the output, keeping just the latest line.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        last = buffer;
    }
    // On failure m_id stays empty, so the destructor has nothing to take down.
    if (::pclose(pipe) != 0) {
        return;
    }
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) {
        last.pop_back();
    }
    std::ifstream env(last);
    std::string line;
    while (std::getline(env, line)) {
        const auto eq = line.find('=');
        if (line.rfind("TESTBED_", 0) != 0 || eq == std::string::npos) {
            continue;
        }
        // The prefix has 8 characters: for TESTBED_ID=x, eq is 10 and the key is the 2 characters
        // "ID".
        m_values[line.substr(8, eq - 8)] = unquote(line.substr(eq + 1));
    }
    m_id = value("ID");
}

NetnsTestbed::~NetnsTestbed()
{
    if (!m_id.empty()) {
        const std::string command = shellQuote(script()) + " down " + shellQuote(m_id);
        (void)std::system(command.c_str());
    }
}

std::string NetnsTestbed::value(const std::string& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

bool NetnsTestbed::writeOpenVpnConfig(const std::string& kind, const std::string& path) const
{
    std::string library = script();
    // Swaps the file name at the end of the path, leaving the folder alone.
    library.replace(library.size() - std::string("testbed.sh").size(), std::string::npos, "lib.sh");
    // The values go in as positional arguments $0 to $3, so the inner script needs no second level
    // of quoting.
    const std::string command = "bash -c '. \"$0\" && . \"$1\" && testbed_ovpn_config \"$2\" \"$3\"' " +
                                shellQuote(library) + " " + shellQuote(value("DIR") + "/testbed.env") + " " +
                                shellQuote(kind) + " " + shellQuote(path);
    return std::system(command.c_str()) == 0;
}

int NetnsTestbed::runInClient(const std::string& commandLine) const
{
    // The whole command line is quoted as one argument, so its pipes and redirections are handled
    // by the shell inside the namespace.
    const std::string command =
        "ip netns exec " + shellQuote(clientNs()) + " /bin/sh -c " + shellQuote(commandLine);
    // This is the wait status from system(), not the bare exit code: on Linux, exit 1 gives 256.
    return std::system(command.c_str());
}

} // namespace QarnTest
