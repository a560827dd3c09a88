// Request lines: parsing, splitting, the repeated-id guard, the keyword table and reply lines.
#include "logcapture.h"
#include "qarn-daemon/command.h"
#include "qarn-daemon/commands.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qarnet::Daemon;

namespace {

// Passes request lines as text to Commands and Command and compares the parsed id, the tokens, the
// command built, the log records and the reply lines, largely from tables of cases. A request is
// an id, a comma and a command line whose first word picks the command. The last accepted id is
// state shared by the whole process, so the tests that build commands call resetLastMessageId()
// first; otherwise their result would depend on what ran before.
struct ParseCase
{
    const char* request;
    // When false, the id and commandLine columns are fillers and are not compared.
    bool ok;
    std::uint64_t id;
    const char* commandLine;
};

TEST(ParseRequest, ReadsTheIdLikeTheCLibraryButWithoutASign)
{
    // Leading blanks are skipped and digits are read up to the first other character, so "12abc"
    // gives 12. A sign is refused, though strtoull would take "-1" and wrap it.
    // 18446744073709551615 is the largest 64-bit value, and one more is refused. Only the first
    // comma splits, so "3,a,b" leaves "a,b". Nothing after the comma is an error, but a single
    // blank is not.
    const ParseCase cases[] = {
        {"7,killqarn openvpn", true, 7, "killqarn openvpn"},
        {"12abc,logoff", true, 12, "logoff"},
        {"  \t9,logoff", true, 9, "logoff"},
        {"18446744073709551615,logoff", true, 18446744073709551615ull, "logoff"},
        {"3,a,b", true, 3, "a,b"},
        {"5, ", true, 5, " "},
        {"logoff", false, 0, ""},
        {"7,", false, 0, ""},
        {"abc,logoff", false, 0, ""},
        {",logoff", false, 0, ""},
        {"-1,logoff", false, 0, ""},
        {"+1,logoff", false, 0, ""},
        {"18446744073709551616,logoff", false, 0, ""},
    };
    for (const auto& c : cases) {
        std::uint64_t id = 0;
        std::string line;
        EXPECT_EQ(Commands::parseRequest(c.request, id, line), c.ok) << c.request;
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.request;
            EXPECT_EQ(line, c.commandLine) << c.request;
        }
    }
}

TEST(SplitCommandLine, QuotesGroupAndOnlyBlankAndTabSeparate)
{
    using V = std::vector<std::string>;
    // Quotes group but do not end a token, so a"b c"d becomes the one token "ab cd". An empty pair
    // of quotes gives no token at all, and a run of separators counts as one. Carriage return and
    // newline stay inside the token, and an unclosed quote runs to the end of the line.
    const std::pair<const char*, V> cases[] = {
        {"cleaner \"/home/a b/logs\"", V{"cleaner", "/home/a b/logs"}},
        {"a\"b c\"d", V{"ab cd"}},
        {"x \"\" y", V{"x", "y"}},
        {"a\tb  c", V{"a", "b", "c"}},
        {"a\rb\nc", V{"a\rb\nc"}},
        {" ", V{}},
        {"\"unterminated quote x", V{"unterminated quote x"}},
    };
    for (const auto& [line, tokens] : cases) {
        EXPECT_EQ(Command::splitCommandLineLine(line), tokens) << line;
    }
}

TEST(Capitalize, UpperCasesTheFirstLetterOfEachWord)
{
    EXPECT_EQ(Command::capitalize("setdns"), "Setdns");
    EXPECT_EQ(Command::capitalize("two words"), "Two Words");
    // A digit is not a letter, so the "a" after it still counts as the first letter of the word.
    EXPECT_EQ(Command::capitalize("1abc"), "1Abc");
    EXPECT_EQ(Command::capitalize(""), "");
}

// Being built and being valid are separate results: "4,killqarn" gives an object, but one whose
// isValid() is false.
struct BuildCase
{
    const char* request;
    const char* name;       // null: nothing is built
    const char* replyName;  // of the built command
    bool valid;
    const char* loggedError; // an error record that must be there, or null
};

TEST(FindCommand, BuildsTheKeywordTableOrNothing)
{
    // The reply name can come from the arguments: startqarn answers as "openvpn", and firewall
    // joins its first words with dashes. Missing arguments make most of these commands invalid,
    // while setdns logs the error and stays valid. Keywords are case-sensitive, so "StartQarn"
    // builds nothing.
    const BuildCase cases[] = {
        {"1,startqarn openvpn \"/c f.ovpn\" /p /l", "startqarn", "openvpn", true, nullptr},
        {"2,startqarn openvpn /c", "startqarn", "openvpn", false, "error: {Startqarn} Arguments are missed"},
        {"3,stopqarn wireguard", "stopqarn", "stopqarn", true, nullptr},
        {"4,killqarn", "killqarn", "killqarn", false, "error: {Killqarn} Arguments are missed"},
        {"5,setdns", "setdns", "setdns", true, "error: {Setdns} Arguments are missed"},
        {"6,firewall all enable killswitch 1.2.3.4 0.0.0.0 -1", "firewall", "firewall-all-enable-killswitch", true,
         nullptr},
        {"7,firewall ipv4 enable all", "firewall", "", false, "error: {Firewall} Arguments are missed"},
        {"8,logoff", "logoff", "logoff", true, nullptr},
        {"9,cleaner", "cleaner", "cleaner", false, "error: {Cleaner} Arguments are missed"},
        {"10,cleaner \"/tmp/a b\"", "cleaner", "cleaner", true, nullptr},
        {"11,updates check", "updates", "updates", true, nullptr},
        {"12,StartQarn openvpn a b c", nullptr, nullptr, false, nullptr},
        {"13, ", nullptr, nullptr, false, nullptr},
        {"no comma", nullptr, nullptr, false, "error: {Commands} Cannot parse request"},
        {"-1,logoff", nullptr, nullptr, false, "error: {Commands} Cannot parse request"},
        {"0,logoff", nullptr, nullptr, false, "error: {Commands} Last messageId is equal current messageId"},
    };
    for (const auto& c : cases) {
        // Sets the last id back to 0, which the "0,logoff" case needs in order to be refused as a
        // repeat. Without it the last id there would be 11, and the line would be accepted.
        Command::resetLastMessageId();
        // A fresh capture for each case keeps a message logged by an earlier one from satisfying
        // this check.
        QarnTest::LogCapture log;
        std::unique_ptr<Command> command(Commands::findCommand(c.request));
        if (!c.name) {
            EXPECT_EQ(command, nullptr) << c.request;
        } else {
            ASSERT_NE(command, nullptr) << c.request;
            EXPECT_EQ(command->name(), c.name) << c.request;
            EXPECT_EQ(command->replyName(), c.replyName) << c.request;
            EXPECT_EQ(command->isValid(), c.valid) << c.request;
        }
        // A null here means that the log is not checked, not that it must be free of errors.
        if (c.loggedError) {
            EXPECT_TRUE(log.has(c.loggedError)) << c.request;
        }
    }
}

TEST(FindCommand, RefusesOnlyAnIdEqualToTheLastBuiltOne)
{
    Command::resetLastMessageId();
    auto built = [](const char* request) { return std::unique_ptr<Command>(Commands::findCommand(request)) != nullptr; };
    EXPECT_TRUE(built("3,logoff"));
    EXPECT_FALSE(built("3,logoff"));
    EXPECT_TRUE(built("4,logoff"));
    // Id 3 is accepted again because 4 came in between: the guard compares with the last built id
    // and keeps no list of those seen.
    EXPECT_TRUE(built("3,logoff"));
    // A rejected or unknown line leaves the last id alone.
    EXPECT_FALSE(built("9,nosuchkeyword"));
    EXPECT_FALSE(built("3,logoff"));
    EXPECT_EQ(Command::lastMessageId(), 3u);
}

TEST(FindCommand, TheGuardStartsAfreshForEachClientConnection)
{
    Command::resetLastMessageId();
    // The connection number is the last field of the request. The line is the same in the three
    // calls below, so that number alone makes the third one pass.
    auto built = [](std::uint64_t connection, const char* line) {
        return std::unique_ptr<Command>(Commands::findCommand(Request{line, 1000, false, connection})) != nullptr;
    };
    EXPECT_TRUE(built(1, "1,logoff"));
    EXPECT_FALSE(built(1, "1,logoff"));
    // The GUI's next run numbers from 1 again, over a new connection.
    EXPECT_TRUE(built(2, "1,logoff"));
}

TEST(FindCommand, CarriesThePeerOfTheRequest)
{
    Command::resetLastMessageId();
    // The uid 1000 and the false flag have to come back out through peerUid() and fromDaemon().
    std::unique_ptr<Command> command(Commands::findCommand(Request{"5,cleaner /tmp", 1000, false, 7}));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->peerUid(), 1000u);
    EXPECT_FALSE(command->fromDaemon());
}

TEST(CommandState, FormatsReplyLines)
{
    Command::resetLastMessageId();
    std::unique_ptr<Command> command(Commands::findCommand("7,killqarn openvpn"));
    ASSERT_NE(command, nullptr);
    // The flag picks STARTED or FINISHED. The status is signed, so -3 is printed as it is.
    EXPECT_EQ(command->commandState(true, 0), "7,killqarn::STARTED::status::0");
    EXPECT_EQ(command->commandState(false, -3), "7,killqarn::FINISHED::status::-3");
}

TEST(CommandToken, AbsentTokenIsLoggedAndEmpty)
{
    Command::resetLastMessageId();
    QarnTest::LogCapture log;
    // The line holds just the keyword, so token(1) asks for one past the end. That gives an empty
    // string and a log record.
    std::unique_ptr<Command> command(Commands::findCommand("8,updates"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->token(1), "");
    EXPECT_TRUE(log.has("error: {Command} Attempt to use absent token"));
}

TEST(LogCommandLineArgs, QuotesEachArgument)
{
    QarnTest::LogCapture log;
    // The quotes show where an argument ends, so "a b" can be seen to be one argument and not two.
    Command::logCommandLineArgs("Setdns", {"/x/dnsward", "--log", "a b"});
    EXPECT_TRUE(log.has("info: {Setdns} Start command with args: '/x/dnsward','--log','a b'"));
}

TEST(WithoutEventsKey, LeavesTheKeyValueOutOfTheLog)
{
    // The option stays and its value goes, whether that is the next word, follows "=" or is joined
    // to a short option: "-ckSECRET" becomes "-ck". "--keyboard" merely begins like the option and
    // is left alone. In the case with an empty pair of quotes the value is the word after them, in
    // line with the splitter, which makes no token of such a pair.
    const std::pair<const char*, const char*> cases[] = {
        {"5,setdns set --key SECRETKEY12345678 --poll --port 63345",
         "5,setdns set --key --poll --port 63345"},
        {"5,setdns set --key \"SE CRET\" --poll", "5,setdns set --key --poll"},
        {"5,setdns set --key=SECRET --poll", "5,setdns set --key= --poll"},
        {"5,setdns set --key", "5,setdns set --key"},
        {"5,setdns set --keyboard x", "5,setdns set --keyboard x"},
        {"5,setdns set -k SECRET --poll", "5,setdns set -k --poll"},
        // Every other spelling that setdns takes out of dnsward's arguments.
        {"5,setdns set -kSECRET --poll", "5,setdns set -k --poll"},
        {"5,setdns set -k=SECRET", "5,setdns set -k="},
        {"5,setdns set -ckSECRET --port 1", "5,setdns set -ck --port 1"},
        {"5,setdns set -nck SECRET --port 1", "5,setdns set -nck --port 1"},
        {"5,setdns set \"--key\" SECRET", "5,setdns set \"--key\""},
        {"5,setdns set --key \"\" SECRET --poll", "5,setdns set --key \"\" --poll"},
        {"5,firewall all enable killswitch 10.0.0.1 0.0.0.0 -1",
         "5,firewall all enable killswitch 10.0.0.1 0.0.0.0 -1"},
        {"5,cleaner /tmp", "5,cleaner /tmp"},
    };
    for (const auto& [line, logged] : cases) {
        EXPECT_EQ(Commands::withoutEventsKey(line), logged) << line;
    }
}

} // namespace
