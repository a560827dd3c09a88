// AES-CBC encryption of event frames and the random text their IVs and salts are made of.
#pragma once

#include <string>

namespace Qarnet::Dnsward {

class Cipher
{
public:
    // The alphabet of random text; "0" stands in it twice, as the GUI's side expects nothing else.
    static constexpr const char* kLetterRunes = "abcdefghijklmnopqrstuvwxyz01234567890";

    struct Result
    {
        bool ok = false;
        std::string text; // lowercase hex of IV and ciphertext
        std::string error;
    };

    // n characters drawn uniformly from kLetterRunes with the system's secure random source.
    static std::string Rand(size_t n);

    // AES (key of 16, 24 or 32 bytes) in CBC mode with PKCS#7 padding and a fresh random IV.
    static Result Encrypt(const std::string& key, const std::string& text);
    // The same with a given 16-byte IV.
    static Result encryptWithIv(const std::string& key, const std::string& iv, const std::string& text);

    static std::string toHex(const std::string& bytes);
};

} // namespace Qarnet::Dnsward
