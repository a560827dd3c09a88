// The setdns command: runs dnsward with the request's arguments, the events key in its environment.
#include "qarn-daemon/commands/setdns.h"

#include "qarn-daemon/childenvironment.h"
#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/log.h"

#include <algorithm>

namespace Qarnet::Daemon {

namespace {
const char* const kKeyOption = "--key";
const char kKeyShort = 'k';

// A lone "-" and tokens starting with "--" fail, so the long key option is not taken for a
// cluster.
bool isShortCluster(const std::string& token)
{
    return token.size() >= 2 && token[0] == '-' && token[1] != '-';
}
} // namespace

SetDns::SetDns(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "setdns";
    m_replyName = "setdns";
    hasTokens(2); // logged, but the command runs all the same
    m_valid = true;
}

// The first k of a short cluster is the key flag and the text after it the value: "-ckV" gives
// valueStart 3 and keptFlags "-c".
SetDns::KeySpelling SetDns::keySpelling(const std::string& token)
{
    KeySpelling spelling;
    const std::string longForm = kKeyOption;
    if (token == longForm) {
        spelling.isKey = true;
    } else if (token.compare(0, longForm.size() + 1, longForm + "=") == 0) {
        spelling.isKey = true;
        spelling.valueStart = longForm.size() + 1;
    } else if (isShortCluster(token) && token.find(kKeyShort) != std::string::npos) {
        // "-k", "-kVALUE", "-k=VALUE", "-ckVALUE", "-ck VALUE": the flags before k stay.
        const size_t at = token.find(kKeyShort);
        spelling.isKey = true;
        size_t start = at + 1;
        if (start < token.size() && token[start] == '=') {
            ++start;
        }
        if (start < token.size()) {
            spelling.valueStart = start;
        }
        // With k at position 1 only the dash stands before it, so there is no flag to keep.
        if (at > 1) {
            spelling.keptFlags = token.substr(0, at);
        }
    }
    return spelling;
}

// Starts at 1 to leave out the command name. For "setdns set -ck V x" the arguments become set, -c
// and x, and key becomes V.
ArgumentList SetDns::dnsArguments(const std::vector<std::string>& tokens, std::string& key)
{
    ArgumentList args;
    key.clear();
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const KeySpelling spelling = keySpelling(token);
        if (!spelling.isKey) {
            args.push_back(token);
            continue;
        }
        if (spelling.valueStart != std::string::npos) {
            key = token.substr(spelling.valueStart);
        } else {
            // Stepping i over the value keeps it out of args; a key option that ends the request
            // gives an empty key.
            key = i + 1 < tokens.size() ? tokens[++i] : std::string();
        }
        if (!spelling.keptFlags.empty()) {
            args.push_back(spelling.keptFlags);
        }
    }
    return args;
}

bool SetDns::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    const auto has = [this](const char* word) {
        return std::find(m_tokens.begin() + 1, m_tokens.end(), word) != m_tokens.end();
    };
    const bool set = has("set");
    const bool restore = has("restore");
    std::string key;
    const ArgumentList dnsArgs = dnsArguments(m_tokens, key);

    // Must come before the launch below. A restore also loses its key option from the arguments,
    // but does not touch the stored key.
    if (set) {
        ChildEnvironment::setEventKey(key);
    }
    // A set or restore replaces a running controller, and waits for the kill command to end before
    // launching the new one. Other requests replace nothing: they are refused while a setdns
    // process exists.
    if (set || restore) {
        Log::infoMsg(objectName(), ">>> STOP DNS controller: '" + Platform::dnsControllerName() + "'");
        ChildProcess::runAndWait(Platform::commandToKillProcessIfRunning(Platform::dnsControllerName()));
    } else {
        ChildProcess::checkProcessList(true);
        if (processExists(m_name)) {
            Log::errorMsg(objectName(), "SetDNS command processExists");
            return false;
        }
    }

    ArgumentList args{Platform::dnsControllerPath(), "--log", Platform::dnsLog()};
    args.insert(args.end(), dnsArgs.begin(), dnsArgs.end());
    return runAsync(args, session);
}

} // namespace Qarnet::Daemon
