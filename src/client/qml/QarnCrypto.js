.pragma library
.import "sjcl.js" as Sjcl

// Decryption of the DNS tool's event frames: hex of a 16-byte IV and AES-CBC blocks with PKCS#7
// padding. The block cipher and the codecs are SJCL's; the chaining and the padding check are ours.

// Two hex digits per character, each pair read as a byte.
function _hex2str(hex) {
    let out = ""
    for (let i = 0; i + 1 < hex.length; i += 2)
        out += String.fromCharCode(parseInt(hex.substr(i, 2), 16))
    return out
}

// Each character's code in hex, no leading zeros.
function _str2hex(str) {
    let out = ""
    for (let i = 0; i < str.length; ++i)
        out += str.charCodeAt(i).toString(16)
    return out
}

function _bytesToBits(str) {
    let hex = ""
    for (let i = 0; i < str.length; ++i)
        hex += ("0" + (str.charCodeAt(i) & 0xff).toString(16)).slice(-2)
    return Sjcl.sjcl.codec.hex.toBits(hex)
}

function aes_cbc_decrypt(ciphertext_t, key_t) {
    const sjcl = Sjcl.sjcl
    const bits = sjcl.bitArray
    if (typeof ciphertext_t !== "string" || ciphertext_t.length < 64)
        throw new Error("invalid ciphertext len")
    const iv = sjcl.codec.hex.toBits(ciphertext_t.substr(0, 32))
    const ciphertext = sjcl.codec.hex.toBits(ciphertext_t.substr(32))
    const aes = new sjcl.cipher.aes(_bytesToBits(String(key_t)))
    if (bits.bitLength(iv) !== 128)
        throw new Error("cbc iv must be 128 bits")
    const length = bits.bitLength(ciphertext)
    if (length === 0 || length % 128 !== 0)
        throw new Error("cbc ciphertext must be a positive multiple of the block size")

    const bytes = []
    let previous = iv
    for (let i = 0; i < ciphertext.length; i += 4) {
        const block = ciphertext.slice(i, i + 4)
        const plain = aes.decrypt(block)
        for (let w = 0; w < 4; ++w) {
            const word = (plain[w] ^ previous[w]) >>> 0
            bytes.push(word >>> 24, (word >>> 16) & 0xff, (word >>> 8) & 0xff, word & 0xff)
        }
        previous = block
    }

    const n = bytes[bytes.length - 1]
    if (n === 0 || n > 16)
        throw new Error("pkcs#5 padding corrupt")
    for (let i = bytes.length - n; i < bytes.length; ++i) {
        if (bytes[i] !== n)
            throw new Error("pkcs#5 padding corrupt")
    }
    let out = ""
    for (let i = 0; i < bytes.length - n; ++i)
        out += String.fromCharCode(bytes[i])
    return out
}
