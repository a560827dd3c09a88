// The tunnel facts read from the configuration and from the tunnel script's output.
#include "wireguardstate.h"

#include <sstream>

namespace wgward {

namespace {

// Picks the tunnel facts out of single lines of text by searching for fixed markers, and checks
// text for valid UTF-8. Lines are fed in one at a time: DNS servers add up in `dns`, while the
// interface and the addresses keep the last value found. A line without a marker changes nothing.
const std::string dnsMarker = "DNS = ";
const std::string interfaceMarker = "Interface for";

std::string lastWord(const std::string& line)
{
    std::istringstream words(line);
    std::string word, last;
    while (words >> word)
        last = word;
    return last;
}

std::string firstWord(const std::string& text)
{
    std::istringstream words(text);
    std::string word;
    words >> word;
    return word;
}

// The first blank-separated word after the last `word` + " "; without that the whole line
// stands in for the text after it.
std::string addressAfter(const std::string& line, const std::string& word)
{
    const std::string marker = word + " ";
    const auto at = line.rfind(marker);
    if (at == std::string::npos)
        return firstWord(line);
    return firstWord(line.substr(at + marker.size()));
}

} // namespace

void WireguardState::readConfigLine(const std::string& line)
{
    const auto at = line.rfind(dnsMarker);
    if (at == std::string::npos)
        return;
    const std::string servers = line.substr(at + dnsMarker.size());
    std::string::size_type from = 0;
    for (;;) {
        const auto comma = servers.find(", ", from);
        if (comma == std::string::npos) {
            dns.push_back(servers.substr(from));
            return;
        }
        dns.push_back(servers.substr(from, comma - from));
        from = comma + 2;
    }
}

void WireguardState::readScriptLine(const std::string& line)
{
    if (line.find(interfaceMarker) != std::string::npos) {
        netif_name = lastWord(line);
        return;
    }
    if (line.find("ifconfig") == std::string::npos)
        return;
    // "inet6" also contains "inet", so it is tested first; otherwise an IPv6 line would overwrite
    // `ipv4`.
    if (line.find("inet6") != std::string::npos)
        ipv6 = addressAfter(line, "inet6");
    else if (line.find("inet") != std::string::npos)
        ipv4 = addressAfter(line, "inet");
}

bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        unsigned int cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the text, so a lone
        // 0xC3 at the end fails.
        if (i + extra >= n)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point for each count of extra bytes, to reject overlong forms: 0xC0 0xAF
        // decodes to 0x2F, below 0x80. Surrogates are refused as well.
        static const unsigned int least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace wgward
