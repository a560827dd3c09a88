// Parsing of the daemon's command line into its path options.
#include "qarn-daemon/daemonoptions.h"

#include "qarn/buildconfig.h"

#include <mutex>

namespace Qarnet::Daemon {

namespace {
std::mutex g_mutex;
// Callers hold g_mutex. The object is built on first use, so until setCurrent runs it holds the
// constructor's defaults.
DaemonOptions& storage()
{
    static DaemonOptions options;
    return options;
}
} // namespace

DaemonOptions::DaemonOptions()
    : logDir(QARN_DEFAULT_LOG_DIR), socketPath(QARN_DEFAULT_SOCKET_PATH),
      updateScript(std::string(QARN_DEFAULT_INSTALL_DIR) + "/update-query.sh"),
      installerData(std::string(QARN_DEFAULT_INSTALL_DIR) + "/installer.dat")
{
}

DaemonOptions DaemonOptions::parse(int argc, const char* const* argv)
{
    DaemonOptions options;
    // Exactly one of single and list is set, and it points into options; that decides below
    // whether a value replaces or is appended.
    struct Option
    {
        const char* name;
        std::string* single;
        std::vector<std::string>* list;
    };
    const Option known[] = {
        {"--log-dir", &options.logDir, nullptr},
        {"--socket", &options.socketPath, nullptr},
        {"--allow-client", nullptr, &options.allowClients},
        {"--update-script", &options.updateScript, nullptr},
        {"--installer-data", &options.installerData, nullptr},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg.rfind("--", 0) != 0) {
            continue; // a lone argument has no effect
        }
        const auto eq = arg.find('=');
        // Without '=' eq is npos and name is the whole argument. Only the first '=' splits:
        // "--socket=/tmp/a=b" gives "--socket" and "/tmp/a=b".
        const std::string name = arg.substr(0, eq);
        const Option* option = nullptr;
        for (const auto& candidate : known) {
            if (name == candidate.name) {
                option = &candidate;
            }
        }
        if (!option) {
            // A separate value after it, as in "--foo bar", is then passed over as a lone
            // argument, so one problem is listed, not two.
            options.problems.push_back("Unknown option '" + name + "' ignored");
            continue;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc && argv[i + 1]) {
            // Advancing i here keeps the loop from reading the value again as an argument.
            value = argv[++i];
        } else {
            options.problems.push_back("Option '" + name + "' needs a value; ignored");
            continue;
        }
        if (value.empty()) {
            options.problems.push_back("Option '" + name + "' has an empty value; ignored");
            continue;
        }
        // Given twice, a single option keeps its last value, while --allow-client collects both.
        if (option->single) {
            *option->single = value;
        } else {
            option->list->push_back(value);
        }
    }
    return options;
}

const DaemonOptions& DaemonOptions::current()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return storage();
}

// Assigns into the one stored object, so references already obtained from current() show the new
// values.
void DaemonOptions::setCurrent(const DaemonOptions& options)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    storage() = options;
}

} // namespace Qarnet::Daemon
