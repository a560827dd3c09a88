// The firewall command: runs the kill-switch script, or records the persistent kill-switch mode.
#include "qarn-daemon/commands/firewall.h"

#include "qarn-daemon/commands/killswitchcontroller.h"
#include "qarn-daemon/log.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>

namespace Qarnet::Daemon {

namespace {
const char* const kNoAddress = "0.0.0.0";
const char* const kNoPort = "-1";
// A request line for the script: firewall, scope, action, kind, servers, "0.0.0.0", "-1".
constexpr size_t kScriptTokens = 7;
// The servers of one line; the daemon's own sends four, the GUI one.
constexpr size_t kMaxServers = 64;

bool oneOf(const std::string& value, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (value == word) {
            return true;
        }
    }
    return false;
}

// A dotted quad in its plain form: four numbers up to 255, no leading zeros, nothing else.
bool isIpv4(const std::string& text)
{
    int parts = 0;
    size_t i = 0;
    // The bound is <= so that text ending in a dot, or empty text, gets one more pass, finds no
    // digit and is refused.
    while (i <= text.size()) {
        size_t digits = 0;
        int value = 0;
        // Reading up to four digits lets a fourth one be seen and refused below, while value stays
        // at 9999 or less and cannot overflow.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        // text[i - digits] is the first digit of the number: "0" passes, "01" does not.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[i - digits] == '0')) {
            return false;
        }
        ++parts;
        if (i == text.size()) {
            break;
        }
        // A fourth number must end the text, so both "1.2.3.4.5" and "1.2.3.4." fail here.
        if (text[i] != '.' || parts == 4) {
            return false;
        }
        ++i;
    }
    return parts == 4;
}

// Addresses joined by ":".
bool isIpv4List(const std::string& text)
{
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(':', start);
        // An empty piece is no address, so a leading, trailing or doubled ":" fails the whole
        // list. The count goes up only after a good address, and the 65th is refused.
        if (!isIpv4(text.substr(start, end == std::string::npos ? std::string::npos : end - start)) ||
            ++count > kMaxServers) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}
} // namespace

// Each early return leaves m_valid false, which makes run() refuse the command. The token count is
// checked first because the lines after it index m_tokens directly.
FireWall::FireWall(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "firewall";
    if (!hasTokens(5)) {
        return;
    }
    // For example "firewall-all-enable-killswitch"; the servers and the tokens after them stay out
    // of the reply name.
    m_replyName = m_tokens[0] + "-" + m_tokens[1] + "-" + m_tokens[2] + "-" + m_tokens[3];
    if (!oneOf(m_tokens[1], {"ipv4", "ipv6", "all", "update", "mode"})) {
        Log::errorMsg(objectName(), "Argument 1 (m_tokens[1]) is incorrect. Expected {ipv4|ipv6|all|update|mode}");
        return;
    }
    if (!oneOf(m_tokens[2], {"enable", "disable", "persistent"})) {
        Log::errorMsg(objectName(), "Argument 2 (m_tokens[2]) is incorrect. Expected {enable|disable|persistent}");
        return;
    }
    if (!oneOf(m_tokens[3], {"killswitch", "all"})) {
        Log::errorMsg(objectName(), "Argument 3 (m_tokens[3]) is incorrect. Expected {killswitch");
        return;
    }
    // Mode lines never reach the script, so their later tokens are not checked here; changeMode()
    // looks at the one it needs.
    if (m_tokens[1] != "mode" && !scriptTokensValid()) {
        return;
    }
    m_valid = true;
}

bool FireWall::scriptTokensValid() const
{
    // An exact count, not a minimum: run() hands every token after the first to the script, so an
    // extra one would go along unchecked. It also makes indexes 4 to 6 valid below.
    if (m_tokens.size() != kScriptTokens) {
        Log::errorMsg(objectName(), "Expected " + std::to_string(kScriptTokens) + " arguments, got " +
                                        std::to_string(m_tokens.size()));
        return false;
    }
    if (!isIpv4List(m_tokens[4])) {
        Log::errorMsg(objectName(), "Argument 4 (m_tokens[4]) is incorrect. Expected IPv4 addresses joined by ':'");
        return false;
    }
    if (m_tokens[5] != kNoAddress) {
        Log::errorMsg(objectName(), std::string("Argument 5 (m_tokens[5]) is incorrect. Expected ") + kNoAddress);
        return false;
    }
    if (m_tokens[6] != kNoPort) {
        Log::errorMsg(objectName(), std::string("Argument 6 (m_tokens[6]) is incorrect. Expected ") + kNoPort);
        return false;
    }
    return true;
}

bool FireWall::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    if (m_tokens[1] == "mode") {
        changeMode();
        // False also tells the caller that no child record took the command, so it still owns it.
        return false; // no child, no reply
    }
    ArgumentList args = Platform::killSwitchArgs();
    args.insert(args.end(), m_tokens.begin() + 1, m_tokens.end());
    return runAsync(args, session);
}

void FireWall::changeMode()
{
    // Must be read before the remove below: the mode counts as persistent when this file can be
    // opened, so afterwards the answer would be false and the DNS servers would be saved again
    // over the user's.
    const bool wasPersistent = KillswitchController::isPersitentRequired();
    const std::string modeFile = Platform::killswitchModeFile();
    std::remove(modeFile.c_str());
    // Without this seventh token only the mode file changes, and the current blocking stays as it
    // is.
    const bool activate = m_tokens.size() > 6 && m_tokens[6] == "activate";
    if (m_tokens[2] == "persistent") {
        Log::infoMsg(objectName(), ">>> Enable KillSwitch on Daemon start");
        if (activate) {
            // Save the user's DNS servers only when they are not ours already.
            KillswitchController::persitentBlock(!wasPersistent);
        }
        // Opening creates the file, and its existence alone is the flag; nothing is written into
        // it.
        std::ofstream file(modeFile, std::ios::out | std::ios::trunc);
        if (!file.is_open()) {
            Log::errorMsg(objectName(), "Cannot set killswitch mode");
        }
    } else {
        Log::infoMsg(objectName(), ">>> Disable KillSwitch on Daemon start");
        if (activate) {
            // Only queues the daemon's own firewall and DNS lines, so the block is not yet lifted
            // when this returns.
            KillswitchController::persitentUnblock();
        }
    }
}

} // namespace Qarnet::Daemon
