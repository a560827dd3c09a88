// The tunnel's byte counters as `wg show` prints them.
#include "wireguardstatistics.h"

#include "linux/qarnplatform.h"

#include <boost/process.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace bp = boost::process;

namespace wgward {

namespace {

// Runs `wg show` as a child process and turns the first usable transfer line of its output into
// two byte counts. get_statistics() collects the text, parse() strips the line down to pieces such
// as "1.17KiB", and stat_bytes() converts each one. A failed run or a missing line gives no value
// at all, whereas an unreadable number counts as 0.
void removeAll(std::string& text, const std::string& part)
{
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Empty pieces are left out, so a line that ends at the separator yields a single piece and
// parse() passes over it.
std::vector<std::string> splitDroppingEmpty(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    std::string::size_type from = 0;
    for (;;) {
        const auto at = text.find(separator, from);
        const std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!piece.empty())
            pieces.push_back(piece);
        if (at == std::string::npos)
            return pieces;
        from = at + separator.size();
    }
}

} // namespace

std::uint64_t stat_bytes(const std::string& text)
{
    // `wg` prints up to TiB; the largest unit is tested first since every unit ends in "B".
    static const struct
    {
        const char* unit;
        double factor;
    } units[] = {
        {"TiB", 1099511627776.0}, {"GiB", 1073741824.0}, {"MiB", 1048576.0}, {"KiB", 1024.0}, {"B", 1.0},
    };
    std::string number;
    double factor = 0;
    // "1.17KiB" ends in "KiB", leaving "1.17" and 1024; the product 1198.08 is cut to 1198.
    // Without a known unit `number` stays empty and the result is 0.
    for (const auto& unit : units) {
        if (endsWith(text, unit.unit)) {
            factor = unit.factor;
            number = text;
            removeAll(number, unit.unit);
            break;
        }
    }
    double value = 0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    const auto result = std::from_chars(first, last, value);
    // The number must fill the whole text, so trailing characters as in "1.2x" make it 0 instead
    // of 1.2.
    if (result.ec != std::errc() || result.ptr != last)
        value = 0;
    const double product = value * factor;
    if (std::isnan(product) || product <= 0)
        return 0;
    // The bound is 2^64; converting a double that large to a 64-bit integer is undefined, so the
    // result is capped.
    if (product >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(product);
}

std::optional<WireguardStatistics> WireguardStatistics::parse(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("transfer") == std::string::npos)
            continue;
        // "  transfer: 1.17 KiB received, 2.00 MiB sent" splits into "  transfer: 1.17 KiB " and "
        // 2.00 MiB sent", which the steps below reduce to "1.17KiB" and "2.00MiB".
        const auto pieces = splitDroppingEmpty(line, "received,");
        if (pieces.size() != 2)
            continue;
        std::string received = pieces[0];
        removeAll(received, "transfer: ");
        removeAll(received, " ");
        std::string sent = pieces[1];
        removeAll(sent, " sent");
        removeAll(sent, " ");
        return WireguardStatistics{stat_bytes(received), stat_bytes(sent)};
    }
    return std::nullopt;
}

std::optional<WireguardStatistics> WireguardStatistics::get_statistics(const std::string& interfaceName)
{
    try {
        bp::ipstream out;
        bp::child wg(bp::exe = QarnPlatform::wg_path(), bp::args = {"show", interfaceName}, bp::std_out > out,
                     bp::std_err > bp::null, bp::std_in < bp::null);
        std::string output, line;
        // The pipe is read to its end before the wait; a child blocked on a full pipe would never
        // exit.
        while (std::getline(out, line))
            output += line + '\n';
        wg.wait();
        // This is the raw wait status, so a child killed by a signal is told apart from one that
        // exited with 0.
        const int status = wg.native_exit_code();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return parse(output);
    } catch (const std::exception&) {
        // A failed launch throws and becomes a failed read, so the polling loop goes on.
        return std::nullopt;
    }
}

} // namespace wgward
