// The log line format.
#include "utils/logger.h"

#include <gtest/gtest.h>
#include <regex>

using Qarnet::Dnsward::Logger;

namespace {

// Gives the moment 2024-05-01 14:03:07 local time plus ms, the one all cases share. tm_year counts
// from 1900 and tm_mon from 0, hence 124 and 4.
std::chrono::system_clock::time_point at(int ms)
{
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 4;
    tm.tm_mday = 1;
    tm.tm_hour = 14;
    tm.tm_min = 3;
    tm.tm_sec = 7;
    // With -1 mktime works out daylight saving itself; a fixed value could move the hour away from
    // 14.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

} // namespace

TEST(Logger, LineFormat)
{
    // Trailing zeros of the milliseconds go (250 gives .25, 0 no fraction), and just one closing
    // newline of the message is dropped.
    struct Case
    {
        int ms;
        std::string message, expected;
    } cases[] = {
        {250, "COMMAND: set", "[2024-05-01 14:03:07.25] [debug] - [{main} COMMAND: set]\n"},
        {0, "x", "[2024-05-01 14:03:07] [debug] - [{main} x]\n"},
        {7, "x", "[2024-05-01 14:03:07.007] [debug] - [{main} x]\n"},
        {100, "x", "[2024-05-01 14:03:07.1] [debug] - [{main} x]\n"},
        {999, "body\n", "[2024-05-01 14:03:07.999] [debug] - [{main} body]\n"},
        {1, "two\nlines\n\n", "[2024-05-01 14:03:07.001] [debug] - [{main} two\nlines\n]\n"},
        {1, "DNS:  ", "[2024-05-01 14:03:07.001] [debug] - [{main} DNS:  ]\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logger::formatLine(at(c.ms), c.message), c.expected);
    // The default line shows no fraction, even at 250 ms.
    EXPECT_EQ(Logger::formatDefaultLine(at(250), "123\tdnsward"), "2024/05/01 14:03:07 123\tdnsward\n");
}
