// The request parser, the repeated-id guard and the keyword table.
#include "qarn-daemon/commands.h"

#include "qarn-daemon/command.h"
#include "qarn-daemon/commands/firewall.h"
#include "qarn-daemon/commands/killqarn.h"
#include "qarn-daemon/commands/logcleaner.h"
#include "qarn-daemon/commands/logoff.h"
#include "qarn-daemon/commands/setdns.h"
#include "qarn-daemon/commands/startqarn.h"
#include "qarn-daemon/commands/stopqarn.h"
#include "qarn-daemon/commands/updatesqarn.h"
#include "qarn-daemon/log.h"

#include <cctype>
#include <limits>

namespace Qarnet::Daemon {

namespace {
const char* const kObjectName = "Commands";

// The connection the last client line came over.
std::uint64_t g_lastConnectionId = 0;

template <typename T>
Command* make(std::uint64_t id, const std::string& line)
{
    return new T(id, line);
}

struct Keyword
{
    const char* keyword;
    Command* (*create)(std::uint64_t, const std::string&);
};

const Keyword kKeywords[] = {
    {"startqarn", &make<StartQarn>}, {"stopqarn", &make<StopQarn>}, {"killqarn", &make<KillQarn>},
    {"setdns", &make<SetDns>},       {"firewall", &make<FireWall>}, {"logoff", &make<Logoff>},
    {"cleaner", &make<LogCleaner>},  {"updates", &make<UpdatesQarn>},
};
} // namespace

bool Commands::parseRequest(const std::string& request, std::uint64_t& messageId, std::string& commandLine)
{
    const auto comma = request.find(',');
    if (comma == std::string::npos || comma + 1 == request.size()) {
        return false;
    }
    size_t i = 0;
    while (i < comma && std::isspace(static_cast<unsigned char>(request[i]))) {
        ++i;
    }
    std::uint64_t value = 0;
    size_t digits = 0;
    for (; i < comma && std::isdigit(static_cast<unsigned char>(request[i])); ++i, ++digits) {
        const unsigned digit = static_cast<unsigned>(request[i] - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return false; // does not fit in 64 bits
        }
        value = value * 10 + digit;
    }
    if (digits == 0) {
        return false;
    }
    messageId = value;
    commandLine = request.substr(comma + 1);
    return true;
}

Command* Commands::findCommand(const std::string& request)
{
    return findCommand(Request{request, 0, true, 0});
}

Command* Commands::findCommand(const Request& request)
{
    // A GUI numbers its lines from 1 in every run, so the guard must not carry over from the
    // previous client connection: its last id would swallow the new run's first line.
    if (!request.fromDaemon && request.connectionId != g_lastConnectionId) {
        g_lastConnectionId = request.connectionId;
        Command::resetLastMessageId();
    }

    std::uint64_t messageId = 0;
    std::string commandLine;
    if (!parseRequest(request.line, messageId, commandLine)) {
        Log::errorMsg(kObjectName, "Cannot parse request");
        return nullptr;
    }
    if (messageId == Command::lastMessageId()) {
        Log::errorMsg(kObjectName, "Last messageId is equal current messageId");
        return nullptr;
    }
    const auto tokens = Command::splitCommandLineLine(commandLine);
    if (tokens.empty()) {
        return nullptr;
    }
    for (const auto& entry : kKeywords) {
        if (tokens[0] == entry.keyword) {
            Command* command = entry.create(messageId, commandLine);
            command->setOrigin(request);
            return command;
        }
    }
    return nullptr;
}

bool Commands::runCommand(Command* command, Session* session)
{
    return command ? command->run(session) : false;
}

std::string Commands::withoutEventsKey(const std::string& line)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    // The end of the token starting at j, quotes included.
    const auto tokenEnd = [&](size_t j) {
        bool quoting = false;
        for (; j < line.size() && (quoting || !isBlank(line[j])); ++j) {
            if (line[j] == '"') {
                quoting = !quoting;
            }
        }
        return j;
    };
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        const bool wordStart = i == 0 || isBlank(line[i - 1]) || line[i - 1] == ',';
        bool redacted = false;
        // dnsward takes the key as "--key VALUE", "--key=VALUE" or "-k VALUE".
        for (const std::string option : {"--key", "-k"}) {
            if (redacted || !wordStart || line.compare(i, option.size(), option) != 0) {
                continue;
            }
            const size_t end = i + option.size();
            if (end == line.size() || isBlank(line[end])) {
                size_t j = end;
                while (j < line.size() && isBlank(line[j])) {
                    ++j;
                }
                out += option;
                i = tokenEnd(j);
                redacted = true;
            } else if (line[end] == '=') {
                out += option + "=";
                i = tokenEnd(end + 1);
                redacted = true;
            }
        }
        if (!redacted) {
            out += line[i++];
        }
    }
    return out;
}

} // namespace Qarnet::Daemon
