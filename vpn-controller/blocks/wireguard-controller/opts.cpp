// wgward's command line.
#include "opts.h"

#include <CLI/CLI.hpp>

namespace wgward {

// Registers the options so that the parser writes straight into `opts` and `run`, parses the
// arguments, and then picks the variant alternative from the subcommand that was seen. The caller
// gets either a full Opts or an exit status, and the text that goes with a status has already been
// written by then.
std::variant<Opts, int> Opts::parse(int argc, const char* const argv[], std::ostream& out, std::ostream& err)
{
    CLI::App app{"", "wgward"};
    app.set_version_flag("-V,--version", version);
    app.require_subcommand(1);

    Opts opts;
    app.add_option("-l,--log", opts.log_file)->required()->type_name("LOG_FILE");

    Run run;
    CLI::App* runCommand = app.add_subcommand("run", "A subcommand for running controller");
    // A subcommand does not take over its parent's flags, so `wgward run -V` needs a version flag
    // of its own.
    runCommand->set_version_flag("-V,--version", version);
    runCommand->add_option("-c,--config", run.config_file, "WireGuard configuration file")
        ->required()
        ->type_name("CONFIG_FILE");
    runCommand->add_option("-w,--wg-log", run.wg_log_file, "WireGuard Log file")
        ->required()
        ->type_name("WG_LOG_FILE");
    runCommand->add_option("-k,--key", run.symmetric_key, "AES key to encrypt data")
        ->required()
        ->type_name("SYMMETRIC_KEY");
    app.add_subcommand("terminate", "A subcommand for terminating controller and connection");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        // Without a command the whole help goes to the error stream.
        if (app.get_subcommands().empty()) {
            err << e.what() << "\n" << app.help();
            // The status must stay non-zero here, or a calling script would take a usage error for
            // success.
            return e.get_exit_code() ? e.get_exit_code() : 1;
        }
        return app.exit(e, out, err);
    }

    // One subcommand is required above, so when `run` was not parsed it was `terminate`.
    if (runCommand->parsed())
        opts.command = run;
    else
        opts.command = Terminate{};
    return opts;
}

} // namespace wgward
