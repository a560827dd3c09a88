// Event frames: AES-CBC as `openssl enc` does it, the frame layout and the JSON record.
#include "events/qarnevents.h"
#include "framedecoder.h"
#include "utils/cipher.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using namespace Qarnet::Dnsward;

namespace {

// Checks the event cipher from two sides: against the openssl command, which gets its data through
// temporary files, and against the tests' own decryptFrame. A fixed IV lets ciphertext be compared
// digit for digit; frames with a random IV are checked by decrypting them or by their length and
// alphabet. Other tests pin the accepted key lengths, the random alphabet and the exact JSON text
// of a record. The openssl tests need a shell with openssl, od and tr, and a writable /tmp.
const std::string kKey = "Abcdefgh12345678"; // 16 characters, as the GUI makes them
const std::string kIv = "0123456789abcdef";

// Gives back what the command wrote to standard output. The exit status is dropped, so a failing
// command shows up as empty or wrong text in the caller's comparison.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    size_t n;
    // Appending by length keeps zero bytes, which a C string would cut off.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

std::string tempFile(const std::string& content)
{
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/dnsward-cipher-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes the content
    // before another program opens the file. Removing the file is left to the caller.
    std::ofstream(name, std::ios::binary) << content;
    return name;
}

} // namespace

TEST(Cipher, CiphertextMatchesOpensslEncOnKnownKeyAndIv)
{
    const std::string json =
        R"({"date_time":1714572187,"event":"DNS_OK","salt":"abcdefghijklmnopqrstuvwxyz012345"})";
    const Cipher::Result frame = Cipher::encryptWithIv(kKey, kIv, json);
    ASSERT_TRUE(frame.ok) << frame.error;
    const std::string input = tempFile(json);
    // Without -v, od would print a star for repeated lines; tr then joins the rest into one run of
    // hex digits.
    const std::string expected =
        run("openssl enc -aes-128-cbc -K " + Cipher::toHex(kKey) + " -iv " + Cipher::toHex(kIv) + " -in " +
            input + " | od -An -v -tx1 | tr -d ' \\n'");
    std::remove(input.c_str());
    // Given a key with -K, openssl writes bare ciphertext, so the IV that opens our frame is put
    // in front here.
    EXPECT_EQ(frame.text, Cipher::toHex(kIv) + expected);
}

TEST(Cipher, OpensslDecryptsARandomIvFrameAndAWrongKeyFailsThePadding)
{
    const std::string json = QarnEvents::eventJson(1714572187, "DNS_ERR_LIST", "Incorrect DNS list [a]", "s");
    const Cipher::Result frame = Cipher::Encrypt(kKey, json);
    ASSERT_TRUE(frame.ok);
    // openssl reads raw bytes and takes the IV as an option, so the first 32 digits are cut off
    // and the rest is turned back into binary.
    const std::string cipherFile = tempFile(*DnswardTest::fromHex(frame.text.substr(32)));
    const std::string ivHex = frame.text.substr(0, 32);
    const std::string decrypted = run("openssl enc -d -aes-128-cbc -K " + Cipher::toHex(kKey) + " -iv " +
                                      ivHex + " -in " + cipherFile + " 2>/dev/null");
    EXPECT_EQ(decrypted, json);

    // A fixed frame under a fixed wrong key, so that a lucky padding byte cannot make this flaky.
    const Cipher::Result fixed = Cipher::encryptWithIv(kKey, kIv, json);
    const std::string fixedFile = tempFile(*DnswardTest::fromHex(fixed.text.substr(32)));
    // The key differs in its first letter alone. openssl ends with a non-zero status when the last
    // block has no valid padding, and decryptFrame must refuse the same frame.
    const int status = std::system(("openssl enc -d -aes-128-cbc -K " + Cipher::toHex("Zbcdefgh12345678") +
                                    " -iv " + Cipher::toHex(kIv) + " -in " + fixedFile + " >/dev/null 2>&1")
                                       .c_str());
    EXPECT_NE(status, 0);
    EXPECT_FALSE(DnswardTest::decryptFrame(fixed.text, "Zbcdefgh12345678"));
    EXPECT_EQ(DnswardTest::decryptFrame(fixed.text, kKey), json);
    std::remove(cipherFile.c_str());
    std::remove(fixedFile.c_str());
}

TEST(Cipher, FrameLayoutAndPadding)
{
    // 83 bytes: a DNS_OK event at a ten-digit time pads to 96, six blocks.
    const std::string ok = QarnEvents::eventJson(1714572187, "DNS_OK", "", Cipher::Rand(32));
    ASSERT_EQ(ok.size(), 83u);
    const Cipher::Result frame = Cipher::Encrypt(kKey, ok);
    ASSERT_TRUE(frame.ok);
    // 32 digits of IV, then 96 bytes of ciphertext at two digits each.
    EXPECT_EQ(frame.text.size(), 32u + 192u);
    EXPECT_EQ(frame.text.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string iv = *DnswardTest::fromHex(frame.text.substr(0, 32));
    // The IV is made of characters from the random alphabet, not of arbitrary bytes.
    EXPECT_EQ(iv.find_first_not_of(Cipher::kLetterRunes), std::string::npos);

    // A text that fills its last block gets a whole block of padding.
    EXPECT_EQ(Cipher::Encrypt(kKey, std::string(32, 'x')).text.size(), 32u + 96u);
    // An empty text still becomes one block: 16 bytes, 32 digits.
    EXPECT_EQ(Cipher::Encrypt(kKey, "").text.size(), 32u + 32u);

    // The same event twice: new IV and salt each time.
    EXPECT_NE(Cipher::Encrypt(kKey, ok).text, frame.text);
}

TEST(Cipher, KeyLengthsOtherThan16_24_32AreRefused)
{
    for (size_t length : {0u, 15u, 17u, 31u, 33u})
        EXPECT_FALSE(Cipher::Encrypt(std::string(length, 'k'), "x").ok) << length;
    // The key sizes of AES-128, AES-192 and AES-256.
    for (size_t length : {16u, 24u, 32u})
        EXPECT_TRUE(Cipher::Encrypt(std::string(length, 'k'), "x").ok) << length;
}

TEST(Cipher, RandDrawsOnlyFromTheAlphabetAndCoversIt)
{
    const std::string text = Cipher::Rand(20000);
    ASSERT_EQ(text.size(), 20000u);
    const std::set<char> seen(text.begin(), text.end());
    // Equal sets show both that no foreign character was drawn and that none is missing. The count
    // is 37 positions, not 37 different characters.
    EXPECT_EQ(seen, std::set<char>(Cipher::kLetterRunes, Cipher::kLetterRunes + 37));
    // "0" is in the alphabet twice: about 2/37 of the characters.
    const auto zeros = std::count(text.begin(), text.end(), '0');
    // 20000 * 2 / 37 is about 1081. If "0" stood in the alphabet once, some 541 would be expected,
    // well under the lower bound.
    EXPECT_GT(zeros, 800);
    EXPECT_LT(zeros, 1400);
}

TEST(EventJson, MemberOrderAndEmptyMembersLeftOut)
{
    struct Case
    {
        std::int64_t time;
        std::string event, data, expected;
    } cases[] = {
        {1714572187, "DNS_OK", "", R"({"date_time":1714572187,"event":"DNS_OK","salt":"s"})"},
        {0, "DNS_OK", "", R"({"event":"DNS_OK","salt":"s"})"},
        {5, "DNS_ERR_LEAK", "{\"success\":false}",
         R"({"date_time":5,"event":"DNS_ERR_LEAK","data":"{\"success\":false}","salt":"s"})"},
        {5, "DNS_ERR_LEAK", "a\nb\x01",
         R"({"date_time":5,"event":"DNS_ERR_LEAK","data":"a\nb\u0001","salt":"s"})"},
    };
    // Whole strings are compared, since member order matters here. A time of 0 and an empty text
    // each drop their member, and control characters in the data come out escaped.
    for (const Case& c : cases)
        EXPECT_EQ(QarnEvents::eventJson(c.time, c.event, c.data, "s"), c.expected);
    // Bytes that are not UTF-8 (a leak reply is taken as received) do not break the record.
    EXPECT_TRUE(nlohmann::json::accept(QarnEvents::eventJson(5, "DNS_ERR_LEAK", "\xff\xfe", "s")));
}
