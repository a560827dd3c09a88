// Splitting, sorting, printing and checking DNS server lists.
#include "poller/dnslist.h"

#include <algorithm>
#include <arpa/inet.h>

namespace Qarnet::Dnsward {

namespace {

// Cuts a comma-separated server list into items that can be compared regardless of their order,
// and checks that each is an address. The constructor and isValidServerList share split, which
// returns at least one item: "a,,b" gives "a", "" and "b", and an empty text gives one empty item.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            items.push_back(text.substr(start));
            return items;
        }
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

DnsList::DnsList(const std::string& text) : m_items(split(text))
{
    std::sort(m_items.begin(), m_items.end());
}

std::string DnsList::toString() const
{
    std::string out = "[";
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += m_items[i];
    }
    return out + "]";
}

bool DnsList::isValidServerList(const std::string& text, std::string* badItem)
{
    // Without this, split's single empty item would be refused.
    if (text.empty())
        return true;
    for (const std::string& item : split(text)) {
        unsigned char address[16];
        // inet_pton stops at a NUL byte, so an item with text hidden behind one would otherwise
        // pass.
        if (item.find('\0') != std::string::npos || (::inet_pton(AF_INET, item.c_str(), address) != 1 &&
                                                     ::inet_pton(AF_INET6, item.c_str(), address) != 1)) {
            if (badItem)
                *badItem = item;
            return false;
        }
    }
    return true;
}

} // namespace Qarnet::Dnsward
