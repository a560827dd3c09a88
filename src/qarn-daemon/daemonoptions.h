// The daemon's command-line options: fixed paths that tests and the demo may move.
#pragma once

#include <string>
#include <vector>

namespace Qarnet::Daemon {

class DaemonOptions
{
public:
    DaemonOptions();

    // Reads --log-dir, --socket, --allow-client (repeatable), --update-script and --installer-data,
    // each as "--name VALUE" or "--name=VALUE". A lone argument that is not an option has no effect;
    // what cannot be read is listed in problems() for the log.
    static DaemonOptions parse(int argc, const char* const* argv);

    // The options of this run; commands read their paths from here (through Log and Platform).
    static const DaemonOptions& current();
    static void setCurrent(const DaemonOptions& options);

    std::string logDir;                    // "/var/log/QARN"
    std::string socketPath;                // "/run/qarn/qarnix.qarn-daemon.sock"
    std::vector<std::string> allowClients; // extra executables that pass the peer check
    std::string updateScript;              // "/opt/QARN/update-query.sh"
    std::string installerData;             // "/opt/QARN/installer.dat"
    std::vector<std::string> problems;
};

} // namespace Qarnet::Daemon
