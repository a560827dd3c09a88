// Test-side reader of dnsward's event frames: hex IV + AES-CBC ciphertext, PKCS#7 checked.
#pragma once

#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <string>

namespace DnswardTest {

// Turns one event frame back into its text: fromHex makes bytes of the IV and of the ciphertext,
// then decryptFrame runs AES-128-CBC over them with OpenSSL's padding check on. Malformed input
// gives an empty optional, so a test can expect a refusal as easily as a text. Hex digits must be
// lower case; "4F" counts as malformed, while "4f" is the byte 79.
inline std::optional<std::string> fromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// The plaintext, or nothing when the frame is malformed or the padding check fails.
inline std::optional<std::string> decryptFrame(const std::string& frame, const std::string& key)
{
    // The least frame is 32 hex digits of IV plus one 16-byte block, again 32 digits: PKCS#7 pads
    // even an empty text to a full block.
    if (frame.size() < 64 || key.size() != 16)
        return std::nullopt;
    auto iv = fromHex(frame.substr(0, 32));
    auto data = fromHex(frame.substr(32));
    if (!iv || !data || data->empty() || data->size() % 16 != 0)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // One block more than the ciphertext, the room OpenSSL asks for when padding is on.
    std::string out(data->size() + 16, '\0');
    int n = 0, last = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv->data())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(data->data()),
                          static_cast<int>(data->size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &last) != 1)
        return std::nullopt;
    // Update holds back the last block until Final has checked its padding. For an 83-byte text,
    // 96 bytes go in, n is 80 and last is 3.
    out.resize(static_cast<size_t>(n + last));
    return out;
}

} // namespace DnswardTest
