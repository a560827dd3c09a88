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
    // The command line is read token by token as the command reads it, so that every spelling
    // of the key option that setdns takes out (SetDns::keySpelling) is left out here too.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const size_t comma = line.find(',');
    size_t i = comma == std::string::npos ? 0 : comma + 1;
    std::string out = line.substr(0, i);
    bool valueNext = false;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            out += line[i++];
            continue;
        }
        // One token: its text as written and as the splitter reads it (quotes dropped).
        const size_t start = i;
        std::string token;
        bool quoting = false;
        for (; i < line.size() && (quoting || !isBlank(line[i])); ++i) {
            if (line[i] == '"') {
                quoting = !quoting;
            } else {
                token += line[i];
            }
        }
        if (token.empty()) {
            out += line.substr(start, i - start); // a lone "" is no token: the value comes later
            continue;
        }
        if (valueNext) {
            valueNext = false;
            if (!out.empty() && isBlank(out.back())) {
                out.pop_back(); // as "--key" alone, without the blank before the left-out value
            }
            continue;
        }
        const SetDns::KeySpelling spelling = SetDns::keySpelling(token);
        if (!spelling.isKey) {
            out += line.substr(start, i - start);
        } else if (spelling.valueStart != std::string::npos) {
            out += token.substr(0, spelling.valueStart);
        } else {
            out += line.substr(start, i - start);
            valueNext = true;
        }
    }
    return out;
}

} // namespace Qarnet::Daemon
