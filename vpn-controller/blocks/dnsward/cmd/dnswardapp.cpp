// The four commands of dnsward over CLI11.
#include "cmd/dnswardapp.h"

#include "poller/dnslist.h"
#include "poller/dnspoller.h"
#include "tool/dnstool.h"
#include "utils/linux/processkiller.h"
#include "utils/logger.h"
#include "utils/version.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <stdexcept>

namespace Qarnet::Dnsward {

namespace {

// Turns the command line into one of four operations on a DnsTool, and the outcome into an exit
// status. run parses the arguments into m_logPath and a SetOptions, then calls the matching
// command, which sets up the logger before its first log line and hands back an error text or
// nothing. save, restore and set call StopDnsControllers before anything else; get only reads and
// leaves that out. set can go on into DnsPoller's watch, which returns only on a failure or for an
// empty list.
std::optional<std::string> failure(const DnsTool::Result& result)
{
    if (result.ok)
        return std::nullopt;
    return result.error;
}

} // namespace

std::optional<std::string> DnswardApp::save()
{
    ProcessKiller::StopDnsControllers();
    Logger::instance().InitLogger(m_logPath);
    logLine("COMMAND: save");
    return failure(DnsTool().Save());
}

std::optional<std::string> DnswardApp::restore()
{
    ProcessKiller::StopDnsControllers();
    Logger::instance().InitLogger(m_logPath);
    logLine("COMMAND: restore");
    return failure(DnsTool().Restore());
}

std::optional<std::string> DnswardApp::get()
{
    Logger::instance().InitLogger(m_logPath);
    logLine("COMMAND: get");
    const DnsTool::Result result = DnsTool().Get();
    if (!result.ok)
        return result.error;
    // The server list is handed out through logLine; the return value carries errors only.
    logLine(result.output);
    return std::nullopt;
}

std::optional<std::string> DnswardApp::set(const SetOptions& options)
{
    ProcessKiller::StopDnsControllers();
    Logger::instance().InitLogger(m_logPath);
    logLine("COMMAND: set");
    // Refused before anything changes: the list is written into a system file as root.
    std::string badItem;
    // An empty list passes, and Set then runs nothing, so with polling on PollDnsState is still
    // reached and reports DNS_DISABLED.
    if (!DnsList::isValidServerList(options.dns, &badItem))
        return "not an IP address in the DNS list: \"" + badItem + "\"";
    const DnsTool tool;
    if (options.save) {
        logLine("Save DNS state before set");
        tool.Save();
    }
    logLine("DNS: " + std::string(" ") + options.dns);
    // A failed Set ends the command here, before any watch is started.
    if (auto error = failure(tool.Set(options.dns)))
        return error;
    if (!options.poll)
        return std::nullopt;
    logLine("POLLING ENABLED");
    std::string key = options.key;
    // A key from --key wins over the environment. getenv gives null for an unset variable, which
    // must not be made into a std::string, so it becomes an empty key.
    if (key.empty()) {
        const char* fromEnvironment = std::getenv(kEventKeyVariable);
        key = fromEnvironment ? fromEnvironment : "";
    }
    return DnsPoller::PollDnsState(tool, options.port, key, options.dns, !options.noleak, options.mem);
}

int DnswardApp::run(int argc, char** argv)
{
    CLI::App app("QARN DNS controller", "CLI");
    app.set_version_flag("-v,--version", Version);
    app.add_option("-l,--log", m_logPath, "Logs location folder")->capture_default_str();

    CLI::App* saveCommand = app.add_subcommand("save", "Save current DNS settings");
    CLI::App* restoreCommand = app.add_subcommand("restore", "Restore original DNS settings");
    CLI::App* setCommand = app.add_subcommand("set", "Set DNS settings");
    CLI::App* getCommand = app.add_subcommand("get", "Get current DNS settings");
    // Zero subcommands are allowed so that a bare call prints the help and exits with 0; two are a
    // parse error.
    app.require_subcommand(0, 1);

    // CLI11 writes into these fields during parse, so they must outlive it. A port left at 0 is
    // refused by NewQarnEvents, so --poll works only together with --port.
    SetOptions options;
    setCommand->add_option("-d,--dns", options.dns, "DNS servers list, as comma-separated value");
    setCommand->add_flag("-s,--save", options.save, "Save before set operation");
    setCommand->add_flag("-c,--poll", options.poll, "Enable polling of DNS correctness");
    setCommand->add_option("-p,--port", options.port, "Event Listener port")->capture_default_str();
    setCommand->add_option("-k,--key", options.key, "Event Listener key");
    setCommand->add_flag("-m,--mem", options.mem, "Print memory statistics");
    setCommand->add_flag("-n,--noleak", options.noleak, "Disable leaks check");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive as a ParseError too, with code 0, and app.exit prints
        // their text. CLI11's other codes are folded into 1.
        const int code = app.exit(e);
        return code == 0 ? 0 : 1;
    }

    std::optional<std::string> error;
    try {
        if (saveCommand->parsed())
            error = save();
        else if (restoreCommand->parsed())
            error = restore();
        else if (getCommand->parsed())
            error = get();
        else if (setCommand->parsed())
            error = set(options);
        else
            std::cout << app.help();
    } catch (const std::exception& e) {
        // DnsTool's constructor throws when the executable's path cannot be found, and
        // Cipher::Rand when random bytes cannot be had; both end up here as an ordinary error
        // text.
        error = e.what();
    }
    if (error) {
        logLine(*error);
        return 1;
    }
    return 0;
}

} // namespace Qarnet::Dnsward
