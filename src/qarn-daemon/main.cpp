// Entry point of qarn-daemon: options, log, banner, root check, server.
#include "qarn-daemon/daemonoptions.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"
#include "qarn-daemon/qarnserver.h"

#include "qarn/buildconfig.h"

#include <boost/version.hpp>

#include <filesystem>
#include <unistd.h>

using namespace Qarnet::Daemon;

int main(int argc, char** argv)
{
    const DaemonOptions options = DaemonOptions::parse(argc, argv);
    DaemonOptions::setCurrent(options);

    Platform::initialize();
    Log::initialize();
    Log::info(std::string("QARN Daemon started, version '") + QARN_RELEASE + "', git branch '" + QARN_GIT_BRANCH +
              "', revision '" + QARN_GIT_REVISION + "', boost version '" + BOOST_LIB_VERSION + "'");
    for (const auto& problem : options.problems) {
        Log::error("{Options} " + problem);
    }
    std::error_code ec;
    const std::string programDir = Platform::programLocationDir();
    if (programDir.empty() || !std::filesystem::is_directory(programDir, ec)) {
        Log::error("{Platform} Cannot find the program directory '" + programDir + "'");
    }

    QarnServer server;
    const int status = startServer(server);
    Log::flush();
    // The socket listener thread runs until the process ends; leave without tearing down the
    // statics it still uses.
    _exit(status);
}
