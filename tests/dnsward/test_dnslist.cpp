// DNS lists: what --dns accepts, and how the watch compares and prints lists.
#include "poller/dnslist.h"

#include <gtest/gtest.h>

using Qarnet::Dnsward::DnsList;

// Checks the two halves of DNS list handling: the validator behind --dns, which also names the
// entry it refuses, and DnsList, which splits a text at commas, sorts the entries, compares and
// prints them. The validator refuses blanks and empty entries, while DnsList keeps them as part of
// the list, so that a odd text read from the system shows up as a difference.
TEST(DnsList, ServerListAcceptsOnlyAddressLiteralsOrNothing)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* bad;
    } cases[] = {
        {"", true, ""},
        {"10.8.0.1", true, ""},
        {"10.8.0.1,10.8.0.2", true, ""},
        {"2001:db8::1,10.8.0.1,::1", true, ""},
        {"10.8.0.1, 10.8.0.2", false, " 10.8.0.2"},
        {"10.8.0.1,", false, ""},
        {",10.8.0.1", false, ""},
        {"10.8.0.256", false, "10.8.0.256"},
        {"dns.example", false, "dns.example"},
        {"10.8.0.1\nnameserver 6.6.6.6", false, "10.8.0.1\nnameserver 6.6.6.6"},
        {"10.8.0.1 options", false, "10.8.0.1 options"},
        {"fe80::1%eth0", false, "fe80::1%eth0"},
    };
    for (const Case& c : cases) {
        std::string bad = "unset";
        EXPECT_EQ(DnsList::isValidServerList(c.text, &bad), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_EQ(bad, c.bad) << c.text;
        }
    }
    // The explicit length keeps the zero byte: eight characters, the zero and an x. Built from a
    // plain C string, the text would end after the valid address.
    EXPECT_FALSE(DnsList::isValidServerList(std::string("10.8.0.1\0x", 10)));
}

TEST(DnsList, ListsCompareSortedAndPrintLikeTheListener)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
        const char* printedA;
    } cases[] = {
        {"10.8.0.2,10.8.0.1", "10.8.0.1,10.8.0.2", true, "[10.8.0.1 10.8.0.2]"},
        {"10.8.0.1, 10.8.0.2", "10.8.0.1,10.8.0.2", false, "[ 10.8.0.2 10.8.0.1]"},
        {"10.8.0.1", "10.8.0.1,10.8.0.1", false, "[10.8.0.1]"},
        {"", "", true, "[]"},
        {"10.8.0.1,", "10.8.0.1", false, "[ 10.8.0.1]"},
        {"192.168.1.1", "10.8.0.1,10.8.0.2", false, "[192.168.1.1]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DnsList(c.a) == DnsList(c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(DnsList(c.a).toString(), c.printedA);
    }
}
