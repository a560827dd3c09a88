// The two flows of wgward: `run` keeps a tunnel up and reported until SIGTERM or SIGINT;
// `terminate` brings it down and ends every other instance.
#pragma once

#include "opts.h"

#include <string>

namespace wgward {

class Controller
{
public:
    // Both return the exit status; a failed step throws Fatal.
    static int run_process(const std::string& logPath, const Run& run);
    static int terminate_process(const std::string& logPath);
    // Runs the parsed command line: status 101 with the error text when a step fails.
    static int main(const Opts& opts);
};

} // namespace wgward
