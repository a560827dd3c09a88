// wgward's command line: the global log option, then `run` with its three options or `terminate`.
#pragma once

#include <ostream>
#include <string>
#include <variant>

namespace wgward {

struct Run
{
    std::string config_file;
    std::string wg_log_file;
    std::string symmetric_key;
};

struct Terminate
{
};

using SubCommand = std::variant<Run, Terminate>;

struct Opts
{
    std::string log_file;
    SubCommand command;

    static constexpr const char* version = "1.0";

    // The parsed command line, or the exit status after help, version or a usage error has been
    // printed (help and version to `out` with 0, usage errors to `err` with non-zero).
    static std::variant<Opts, int> parse(int argc, const char* const argv[], std::ostream& out,
                                         std::ostream& err);
};

} // namespace wgward
