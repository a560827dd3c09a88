// The allowlists of the configurations a tunnel program gets as root.
#include "qarn-daemon/commands/tunnelconfigcheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace Qarnet::Daemon {

namespace {

// openvpn reads its configuration in pieces of 256 bytes: a longer line would be cut, and the
// rest read as a directive of its own.
constexpr size_t kMaxLineLength = 200;
constexpr size_t kMaxFileSize = TunnelConfigCheck::kMaxFileSize;

// At most nine digits, so the largest value, 999999999, fits a 32-bit int. Signs and the empty
// string fail.
bool isDigits(const std::string& s)
{
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Letters, digits and the characters of extra; the empty string fails. strchr would also match a
// NUL byte, but textLines has already refused those.
bool isWord(const std::string& s, const char* extra)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [extra](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(extra, c) != nullptr;
    });
}

bool oneOf(const std::string& s, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&s](const char* w) { return s == w; });
}

// Runs of blanks and tabs count as one separator, so no empty word comes out. Quotes have no
// meaning here: a quoted text with a blank inside becomes two words, and the argument count then
// refuses it.
std::vector<std::string> splitBlanks(const std::string& line)
{
    std::vector<std::string> words;
    std::string current;
    for (const char c : line) {
        if (c == ' ' || c == '\t') {
            if (!current.empty()) {
                words.push_back(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        words.push_back(current);
    }
    return words;
}

// A line of blanks only gives an empty string, which both checks skip.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        return {};
    }
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Splits into lines; false when the text holds a byte no template writes.
bool textLines(const std::string& text, std::vector<std::string>& lines, std::string& problem)
{
    if (text.size() > kMaxFileSize) {
        problem = "file too large";
        return false;
    }
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            // Drops the carriage return of a CRLF line end; one standing anywhere else stays in
            // the line and is refused by the last loop.
            if (!current.empty() && current.back() == '\r') {
                current.pop_back();
            }
            lines.push_back(current);
            current.clear();
            continue;
        }
        // Lets through printable ASCII, tab and carriage return; NUL, other control bytes, DEL and
        // everything non-ASCII are refused. The line number is one more than the lines already
        // stored, so it counts from 1.
        if ((c < 0x20 && c != '\t' && c != '\r') || c > 0x7e) {
            problem = "unexpected character on line " + std::to_string(lines.size() + 1);
            return false;
        }
        current += static_cast<char>(c);
        // Tested after each byte: a line of 200 bytes passes and the 201st byte refuses it.
        if (current.size() > kMaxLineLength) {
            problem = "line " + std::to_string(lines.size() + 1) + " too long";
            return false;
        }
    }
    // The last line may lack its newline.
    if (!current.empty()) {
        if (current.back() == '\r') {
            current.pop_back();
        }
        lines.push_back(current);
    }
    for (const auto& line : lines) {
        if (line.find('\r') != std::string::npos) {
            problem = "carriage return inside a line";
            return false;
        }
    }
    return true;
}

using ArgumentCheck = std::function<bool(const std::vector<std::string>&)>;

// Maps each allowed directive to the test of its arguments; a name not in the table is refused.
// The table is built on the first call and shared by later ones. A new entry must not let through
// an argument that names a file or a program.
const std::map<std::string, ArgumentCheck>& openVpnDirectives()
{
    using Args = std::vector<std::string>;
    static const auto none = [](const Args& a) { return a.empty(); };
    static const auto number = [](const Args& a) { return a.size() == 1 && isDigits(a[0]); };
    // Static, because the table's lambdas call it without capturing it.
    static const auto proto = [](const std::string& p) {
        return oneOf(
            p, {"udp", "tcp", "udp4", "udp6", "tcp4", "tcp6", "tcp-client", "tcp4-client", "tcp6-client"});
    };
    static const std::map<std::string, ArgumentCheck> table = {
        {"client", none},
        {"dev",
         [](const Args& a) {
             // "tun" and "tun0" pass. The prefix test comes first, so substr(3) stays within the
             // string; "tunnel" leaves "nel", which is not a number.
             return a.size() == 1 && a[0].rfind("tun", 0) == 0 && (a[0] == "tun" || isDigits(a[0].substr(3)));
         }},
        {"proto", [](const Args& a) { return a.size() == 1 && proto(a[0]); }},
        {"remote",
         [](const Args& a) {
             // Host, then optionally port and protocol, as in "host 1194 udp". The size tests
             // guard a[1] and a[2], which may not exist.
             return a.size() >= 1 && a.size() <= 3 && isWord(a[0], ".:-") &&
                    (a.size() < 2 || isDigits(a[1])) && (a.size() < 3 || proto(a[2]));
         }},
        {"remote-random", none},
        {"remote-cert-tls", [](const Args& a) { return a.size() == 1 && a[0] == "server"; }},
        {"data-ciphers", [](const Args& a) { return a.size() == 1 && isWord(a[0], ":-"); }},
        {"tun-mtu", number},
        {"pull", none},
        {"nobind", none},
        {"mute-replay-warnings", none},
        {"replay-window",
         [](const Args& a) {
             return (a.size() == 1 || a.size() == 2) && isDigits(a[0]) && (a.size() == 1 || isDigits(a[1]));
         }},
        // With a file name openvpn would read that file as root and send it to the server.
        {"auth-user-pass", none},
        {"key-direction",
         [](const Args& a) {
             return a.size() == 1 && oneOf(a[0], {"0", "1"});
         }},
        {"reneg-sec",
         [](const Args& a) {
             return (a.size() == 1 || a.size() == 2) && isDigits(a[0]) && (a.size() == 1 || isDigits(a[1]));
         }},
        {"resolv-retry",
         [](const Args& a) { return a.size() == 1 && (a[0] == "infinite" || isDigits(a[0])); }},
        {"compress", none},
        {"verb", number},
        {"mute", number},
        {"fast-io", none},
        {"persist-key", none},
        {"persist-tun", none},
        {"pull-filter",
         [](const Args& a) {
             if (a.size() != 2 || !oneOf(a[0], {"accept", "ignore", "reject"})) {
                 return false;
             }
             std::string text = a[1];
             // One surrounding pair of double quotes is taken off. An empty pair leaves an empty
             // text and a lone quote stays in place; isWord refuses both.
             if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                 text = text.substr(1, text.size() - 2);
             }
             return isWord(text, "-_.");
         }},
    };
    return table;
}

} // namespace

// Goes line by line, with block holding the name of the open inline block, or nothing outside one.
// Inside a block the directive table is not consulted; only the characters are checked.
bool TunnelConfigCheck::checkOpenVpnConfiguration(const std::string& text, std::string& problem)
{
    std::vector<std::string> lines;
    if (!textLines(text, lines, problem)) {
        return false;
    }
    static const std::set<std::string> kBlocks = {"ca", "tls-auth", "tls-crypt"};
    std::string block;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        const std::string line = trim(lines[i]);
        if (!block.empty()) {
            // Only the exact closing tag ends the block. Since isWord does not allow '<', a line
            // such as "</ca> x" is refused instead of passing as content.
            if (line == "</" + block + ">") {
                block.clear();
            } else if (!line.empty() && line[0] != '#' && !isWord(line, "+/=- ")) {
                // Certificates and keys only: PEM lines and hexadecimal digits.
                problem = where + "unexpected text inside <" + block + ">";
                return false;
            }
            continue;
        }
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line[0] == '<') {
            // "<ca>" gives "ca". A line without the closing '>' or with nothing between gives an
            // empty name, which is not in kBlocks.
            const std::string name =
                line.size() > 2 && line.back() == '>' ? line.substr(1, line.size() - 2) : "";
            if (kBlocks.count(name) == 0) {
                problem = where + "block " + line + " is not allowed";
                return false;
            }
            block = name;
            continue;
        }
        // splitBlanks knows no quoting or escapes, while openvpn does, so these could make the two
        // see different words. Double quotes go on to the argument tests, where only pull-filter
        // accepts them.
        if (line.find_first_of("'\\") != std::string::npos) {
            problem = where + "quoting is not allowed";
            return false;
        }
        // The line is trimmed and not empty, so words[0] exists.
        const auto words = splitBlanks(line);
        const auto directive = openVpnDirectives().find(words[0]);
        if (directive == openVpnDirectives().end()) {
            problem = where + "directive '" + words[0] + "' is not allowed";
            return false;
        }
        const std::vector<std::string> args(words.begin() + 1, words.end());
        if (!directive->second(args)) {
            problem = where + "arguments of '" + words[0] + "' are not allowed";
            return false;
        }
    }
    // Without its closing tag a block would run to the end of the text.
    if (!block.empty()) {
        problem = "block <" + block + "> is not closed";
        return false;
    }
    return true;
}

// section points to the settings allowed under the latest heading and is null before the first
// one, so a setting ahead of every heading is refused. Headings and setting names are compared in
// lower case.
bool TunnelConfigCheck::checkWireGuardConfiguration(const std::string& text, std::string& problem)
{
    std::vector<std::string> lines;
    if (!textLines(text, lines, problem)) {
        return false;
    }
    // Everything but the hook settings (PreUp, PostUp, ... which wg-quick runs as root) and the
    // settings that would write or reroute beyond the tunnel.
    static const std::set<std::string> kInterface = {"privatekey", "address", "dns", "mtu", "listenport"};
    static const std::set<std::string> kPeer = {"publickey", "presharedkey", "allowedips", "endpoint",
                                                "persistentkeepalive"};
    const std::set<std::string>* section = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        // wg-quick drops everything from a '#' on.
        const std::string line = trim(lines[i].substr(0, lines[i].find('#')));
        if (line.empty()) {
            continue;
        }
        const std::string lowered = lower(line);
        if (lowered == "[interface]") {
            section = &kInterface;
            continue;
        }
        if (lowered == "[peer]") {
            section = &kPeer;
            continue;
        }
        const auto equals = line.find('=');
        const std::string key = lower(trim(line.substr(0, equals)));
        // The null test must come first, as count is called through the pointer. "MTU = 1420"
        // gives the key "mtu", allowed under [Interface] and refused under [Peer]; "PostUp = x" is
        // refused under both.
        if (section == nullptr || equals == std::string::npos || section->count(key) == 0) {
            problem = where + "setting '" + trim(line.substr(0, equals)) + "' is not allowed";
            return false;
        }
        // wg-quick is a shell script, so characters with a meaning to the shell are kept out of
        // the values. Base64 keys, address lists and bracketed IPv6 endpoints need none of them.
        if (line.find_first_of("$`;|&<>\\\"'") != std::string::npos) {
            problem = where + "unexpected character";
            return false;
        }
    }
    return true;
}

} // namespace Qarnet::Daemon
