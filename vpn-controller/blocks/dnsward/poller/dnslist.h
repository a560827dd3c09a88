// A list of DNS servers as the watch compares them: the comma-separated text, split and sorted.
#pragma once

#include <string>
#include <vector>

namespace Qarnet::Dnsward {

class DnsList
{
public:
    // Splits at every "," (empty pieces kept) and sorts in ascending byte order.
    explicit DnsList(const std::string& text);

    bool operator==(const DnsList& other) const { return m_items == other.m_items; }
    bool operator!=(const DnsList& other) const { return !(*this == other); }

    // "[10.8.0.1 10.8.0.2]"
    std::string toString() const;
    const std::vector<std::string>& items() const { return m_items; }

    // True for the empty text or a list of IPv4/IPv6 address literals; else badItem names the
    // first item that is not one (the list ends up in a root-written system file).
    static bool isValidServerList(const std::string& text, std::string* badItem = nullptr);

private:
    std::vector<std::string> m_items;
};

} // namespace Qarnet::Dnsward
