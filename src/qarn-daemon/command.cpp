// Splitting, reply lines and child launch shared by every command.
#include "qarn-daemon/command.h"

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/log.h"

#include <cctype>

namespace Qarnet::Daemon {

// Shared by all commands: Commands::findCommand drops a request whose id equals this one. 0 stands
// for "none yet", so right after a reset a request numbered 0 is dropped as a repeat.
std::uint64_t Command::m_lastMessageId = 0;

Command::Command(std::uint64_t messageId, const std::string& commandLine)
    : m_tokens(splitCommandLineLine(commandLine)), m_messageId(messageId)
{
    // Runs before the derived constructor checks its tokens, so a command found invalid uses up
    // its id too.
    m_lastMessageId = messageId;
}

Command::~Command() = default;

// A quote only toggles the mode and is dropped, so a"b c"d becomes the single token ab cd. An
// unclosed quote runs to the end of the line.
std::vector<std::string> Command::splitCommandLineLine(const std::string& commandLine)
{
    std::vector<std::string> tokens;
    std::string current;
    bool quoting = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoting = !quoting;
        } else if (!quoting && (c == ' ' || c == '\t')) {
            // Runs of blanks, and a lone "", add no empty token, so later arguments move up one
            // index.
            if (!current.empty()) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

std::string Command::capitalize(const std::string& text)
{
    std::string result = text;
    bool wordStart = true;
    for (char& c : result) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            if (wordStart) {
                c = static_cast<char>(std::toupper(u));
                wordStart = false;
            }
        } else if (std::isspace(u)) {
            // Only white space starts a new word: "a-b c" becomes "A-b C".
            wordStart = true;
        }
    }
    return result;
}

void Command::logCommandLineArgs(const std::string& objectName, const ArgumentList& args)
{
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) {
        joined += (i ? ",'" : "'") + args[i] + "'";
    }
    Log::infoMsg(objectName, "Start command with args: " + joined);
}

bool Command::processExists(const std::string& commandName)
{
    return ChildProcess::processExists(commandName);
}

std::uint64_t Command::lastMessageId()
{
    return m_lastMessageId;
}

void Command::resetLastMessageId()
{
    m_lastMessageId = 0;
}

bool Command::isValid() const
{
    return m_valid && !m_tokens.empty() && m_tokens[0] == m_name;
}

std::string Command::token(size_t index) const
{
    // Past the end the caller gets an empty string and a log line, not an exception.
    if (index >= m_tokens.size()) {
        Log::errorMsg("Command", "Attempt to use absent token");
        return {};
    }
    return m_tokens[index];
}

std::string Command::commandState(bool started, int code) const
{
    // Id 7 with reply name killqarn, started with code 0, gives "7,killqarn::STARTED::status::0".
    return std::to_string(m_messageId) + "," + m_replyName + "::" + (started ? "STARTED" : "FINISHED") +
           "::status::" + std::to_string(code);
}

void Command::setOrigin(const Request& request)
{
    m_peerUid = request.peerUid;
    m_fromDaemon = request.fromDaemon;
}

bool Command::hasTokens(size_t count) const
{
    // The count includes the command word, so hasTokens(2) asks for one argument. Set m_name
    // before calling, as the log line is headed with it.
    if (m_tokens.size() < count) {
        Log::errorMsg(objectName(), "Arguments are missed");
        return false;
    }
    return true;
}

bool Command::runAsync(const ArgumentList& args, Session* session, const ChildSetup& setup)
{
    logCommandLineArgs(objectName(), args);
    // On true the child record owns this command, so the caller must not delete it; on false it
    // stays with the caller.
    return ChildProcess::runChildProcess(args, this, session, setup);
}

} // namespace Qarnet::Daemon
