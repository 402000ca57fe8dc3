/*
 * Turns a run's token into signed text and back. Payload joins the first six fields with dots, and
 * SignToken appends the HMAC of exactly that string. ReadToken splits the text, recomputes the mac
 * over the received bytes and interprets the fields only once it matches. No state is kept here,
 * so both sides must be given the same secret.
 */
#include "token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace {

std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; i++) {
        // High half first: byte 0x3f becomes '3', then 'f'.
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

std::string RandomHex(size_t bytes)
{
    std::vector<unsigned char> data(bytes);
    // Only 1 means success. Throwing keeps the zero-filled buffer from going out as a secret or
    // nonce.
    if (RAND_bytes(data.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes from OpenSSL");
    return Hex(data.data(), bytes);
}

// A decimal number of at most `maxDigits` digits, without sign or leading zeros.
bool ParseDecimal(const std::string& text, int maxDigits, uint64_t& value)
{
    // The length limit also prevents overflow: callers allow at most 16 digits, and a uint64_t
    // holds any number of 19.
    if (text.empty() || text.size() > static_cast<size_t>(maxDigits)) return false;
    // One spelling per number: "0" passes, "007" does not.
    if (text.size() > 1 && text[0] == '0') return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

bool IsLowerHex(const std::string& text, size_t size)
{
    if (text.size() != size) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string Payload(const RunToken& token)
{
    // The order must match the field indexes in ReadToken.
    return std::string("1.") + (token.kind == BoardKind::DAILY ? "daily" : "seed") + "." +
           std::to_string(token.seed) + "." + std::to_string(token.date) + "." + std::to_string(token.issuedMs) +
           "." + token.nonce;
}

}  // namespace

std::string NewSecret()
{
    return RandomHex(32);
}

std::string NewNonce()
{
    return RandomHex(16);
}

std::string Sha256Hex(const std::string& text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof digest);
}

std::string HmacHex(const std::string& secret, const std::string& text)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // HMAC sets size to the mac's real length, 32 bytes for SHA-256, though the buffer has room
    // for longer digests.
    if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &size) == nullptr)
        throw std::runtime_error("HMAC failed");
    return Hex(mac, size);
}

std::string SignToken(const RunToken& token, const std::string& secret)
{
    std::string payload = Payload(token);
    return payload + "." + HmacHex(secret, payload);
}

bool ReadToken(const std::string& text, const std::string& secret, RunToken& token)
{
    // The longest text that can pass has 142 characters, so this only bounds the work below.
    if (text.size() > 256) return false;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        // Empty fields are kept: "a..b" gives three, so a stray dot changes the count.
        fields.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (fields.size() != 7 || fields[0] != "1") return false;
    // Drops the mac and its dot. Seven fields guarantee that dot, so the length cannot wrap.
    const std::string payload = text.substr(0, text.size() - fields[6].size() - 1);
    // The comparison below reads 64 bytes from both strings, so the length must be settled first.
    if (!IsLowerHex(fields[6], 64)) return false;
    const std::string expected = HmacHex(secret, payload);
    // Compared in constant time, so the comparison's time tells nothing of the mac.
    if (CRYPTO_memcmp(expected.data(), fields[6].data(), expected.size()) != 0) return false;

    RunToken read;
    if (fields[1] == "daily") {
        read.kind = BoardKind::DAILY;
    } else if (fields[1] == "seed") {
        read.kind = BoardKind::SEED;
    } else {
        return false;
    }
    uint64_t seed = 0, date = 0, issued = 0;
    // Ten digits reach 9999999999, beyond 32 bits, so the range is checked before the cast.
    if (!ParseDecimal(fields[2], 10, seed) || seed > 0xFFFFFFFFull) return false;
    if (!ParseDecimal(fields[3], 8, date) || !ParseDecimal(fields[4], 16, issued)) return false;
    if (!IsLowerHex(fields[5], 32)) return false;
    read.seed = static_cast<uint32_t>(seed);
    read.date = static_cast<int>(date);
    read.issuedMs = static_cast<int64_t>(issued);
    read.nonce = fields[5];
    // Assigned last: on false the caller's token is unchanged.
    token = read;
    return true;
}
