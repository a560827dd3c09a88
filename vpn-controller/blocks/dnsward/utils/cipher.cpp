// AES-CBC frames over OpenSSL EVP and uniform random text over RAND_bytes.
#include "utils/cipher.h"

#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace Qarnet::Dnsward {

// Produces random text and turns a message into one hex string that holds the IV followed by the
// AES-CBC ciphertext. Encrypt draws a new IV with Rand and passes it to encryptWithIv, which picks
// the cipher by key length and joins both parts through toHex. The functions share no state; bad
// keys and failed encryption come back in Result, while a failing random source throws.
std::string Cipher::Rand(size_t n)
{
    const size_t alphabet = std::strlen(kLetterRunes);
    // Bytes at or above the largest multiple of the alphabet's size are dropped so that every
    // entry is equally likely.
    const unsigned limit = 256 - 256 % alphabet;
    std::string out;
    out.reserve(n);
    unsigned char buffer[64];
    while (out.size() < n) {
        if (RAND_bytes(buffer, sizeof buffer) != 1)
            throw std::runtime_error("no secure random source");
        for (unsigned char b : buffer) {
            if (b < limit && out.size() < n)
                out += kLetterRunes[b % alphabet];
        }
    }
    return out;
}

std::string Cipher::toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The bytes must be unsigned: a negative char shifted right would give a negative index.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0x0f];
    }
    return hex;
}

Cipher::Result Cipher::Encrypt(const std::string& key, const std::string& text)
{
    // The IV is 16 characters of kLetterRunes, one byte each, which is exactly AES's block size.
    return encryptWithIv(key, Rand(16), text);
}

Cipher::Result Cipher::encryptWithIv(const std::string& key, const std::string& iv, const std::string& text)
{
    Result result;
    const EVP_CIPHER* cipher = nullptr;
    // The key's characters are used as raw bytes, so its length alone selects the AES variant.
    switch (key.size()) {
    case 16:
        cipher = EVP_aes_128_cbc();
        break;
    case 24:
        cipher = EVP_aes_192_cbc();
        break;
    case 32:
        cipher = EVP_aes_256_cbc();
        break;
    default:
        result.error = "crypto/aes: invalid key size " + std::to_string(key.size());
        return result;
    }
    if (iv.size() != 16) {
        result.error = "IV length must equal block size";
        return result;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // Padding adds at most one block, so 16 spare bytes are enough.
    std::string out(text.size() + 16, '\0');
    int written = 0;
    int last = 0;
    // EVP's default padding is PKCS#7: 1 to 16 bytes, a whole block when the text fills its last one.
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1) {
        result.error = "encryption failed";
        return result;
    }
    // For 20 bytes of text, out starts with 36; Update writes 16 and Final 16, so it is cut to 32.
    out.resize(static_cast<size_t>(written + last));
    result.ok = true;
    // The IV takes the first 32 digits; the 20-byte text above gives 96 digits in all.
    result.text = toHex(iv) + toHex(out);
    return result;
}

} // namespace Qarnet::Dnsward
