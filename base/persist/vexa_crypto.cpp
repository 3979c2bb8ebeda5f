/*
 * Signs and checks digest texts with RSA keys through Crypto++, and offers the hashing,
 * hexadecimal and random-byte helpers that go with it. CreateSigner and CreateVerifier decode a
 * key text to DER bytes, load and validate the key, and wrap it in a Key struct that keeps the
 * library's types out of the header. Sign and Verify turn the digest text into the same 32 bytes
 * with DecodeDigits, so both sides work on one message. Exceptions of the library end in these
 * functions and come out as a null pointer, an empty text or false.
 */
#include "base/persist/vexa_crypto.h"

#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstring>
#include <string>
#include <vector>

MessageSigner::~MessageSigner() = default;
MessageVerifier::~MessageVerifier() = default;
KeyServer::~KeyServer() = default;

using Scheme = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>;

struct VexaSigner::Key
{
    explicit Key(const CryptoPP::RSA::PrivateKey& key) : signer(key) {}
    Scheme::Signer signer;
};

struct VexaVerifier::Key
{
    explicit Key(const CryptoPP::RSA::PublicKey& key) : verifier(key) {}
    Scheme::Verifier verifier;
};

namespace {

// Gives 0 to 15 for a digit in either case and -1 for other characters, so callers test the sign
// to tell a digit from anything else.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The pseudo-random pool the signing interface asks for, made on first use.
// RSASSA-PKCS1-v1_5 is deterministic, so it does not influence signatures.
CryptoPP::RandomNumberGenerator& Pool()
{
    static CryptoPP::AutoSeededRandomPool pool;
    return pool;
}

// Strict decoding of a key text: hexadecimal digits only, an even number of
// them. The crypto library's decoder would skip stray characters silently.
bool DecodeKeyText(const char* text, std::string& bytes)
{
    if (!text) return false;
    size_t n = std::strlen(text);
    // An odd count would leave the last byte with one digit, and the loop below reads text[i + 1]
    // without a further check.
    if (n == 0 || n % 2 != 0) return false;
    bytes.resize(n / 2);
    for (size_t i = 0; i < n; i += 2) {
        int hi = HexValue(text[i]);
        int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The first digit is the upper half: "4f" becomes 4 * 16 + 15 = 79.
        bytes[i / 2] = char(hi << 4 | lo);
    }
    return true;
}

// Digits in pairs, other characters skipped; stops after size bytes. Bytes
// the text does not fill stay 0.
void DecodeDigits(const SV::String& text, unsigned char* out, size_t size)
{
    std::memset(out, 0, size);
    size_t filled = 0;
    // -1 means that no first digit is waiting; otherwise this holds the upper half until its
    // partner arrives, even if skipped characters lie between them.
    int high = -1;
    for (char c : text.View()) {
        if (filled >= size) break;
        int v = HexValue(c);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out[filled++] = static_cast<unsigned char>(high << 4 | v);
            high = -1;
        }
    }
}

// Size of a binary SHA-256 digest, which is 64 digits as text. Sign and Verify must use the same
// size or no signature would match.
constexpr size_t kDigestBytes = 32;

} // namespace

VexaSigner::VexaSigner(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// Defaulted here and not in the header because unique_ptr can delete a Key only where the struct
// is complete.
VexaSigner::~VexaSigner() = default;

SV::String VexaSigner::Sign(const SV::String& digest) const
{
    if (!key_) return SV::String();
    try {
        unsigned char message[kDigestBytes];
        DecodeDigits(digest, message, kDigestBytes);
        // The buffer has the largest size the key can need; SignMessage returns the bytes really
        // written, and only those go into the text. A 2048-bit key gives 256 bytes and so 512
        // digits.
        std::vector<unsigned char> signature(key_->signer.MaxSignatureLength());
        size_t length = key_->signer.SignMessage(Pool(), message, kDigestBytes, signature.data());
        static const char kDigits[] = "0123456789abcdef";
        std::string text(length * 2, '0');
        for (size_t i = 0; i < length; ++i) {
            text[2 * i] = kDigits[signature[i] >> 4];
            text[2 * i + 1] = kDigits[signature[i] & 0x0F];
        }
        return SV::String(std::string_view(text));
    } catch (...) {
        return SV::String();
    }
}

VexaVerifier::VexaVerifier(std::unique_ptr<Key> key) : key_(std::move(key)) {}
VexaVerifier::~VexaVerifier() = default;

bool VexaVerifier::Verify(const SV::String& digest, const SV::String& signature) const
{
    if (!key_) return false;
    try {
        size_t length = key_->verifier.SignatureLength();
        // Only the form this system writes is accepted: exactly two
        // hexadecimal digits per byte of the key's signature length.
        if (signature.Len() != length * 2) return false;
        // This check has to come before DecodeDigits, which skips other characters and would pair
        // the digits after them differently.
        for (char c : signature.View())
            if (HexValue(c) < 0) return false;
        unsigned char message[kDigestBytes];
        DecodeDigits(digest, message, kDigestBytes);
        std::vector<unsigned char> bytes(length);
        DecodeDigits(signature, bytes.data(), length);
        return key_->verifier.VerifyMessage(message, kDigestBytes, bytes.data(), length);
    } catch (...) {
        return false;
    }
}

namespace VexaCrypto {

std::string ToHex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        // Upper half first, the order DecodeKeyText and DecodeDigits expect: byte 79 becomes "4f".
        text += digits[p[i] >> 4];
        text += digits[p[i] & 15];
    }
    return text;
}

std::string Sha256Hex(const std::string& data)
{
    unsigned char digest[CryptoPP::SHA256::DIGESTSIZE];
    // The size is passed along, so zero bytes inside the data are hashed like others.
    CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(data.data()),
                                       data.size());
    return ToHex(digest, sizeof digest);
}

std::string HmacSha256Hex(const std::string& key, const std::string& data)
{
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()),
                                          key.size());
    unsigned char mac[CryptoPP::SHA256::DIGESTSIZE];
    hmac.CalculateDigest(mac, reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
    return ToHex(mac, sizeof mac);
}

void RandomBytes(unsigned char* out, size_t count)
{
    // Uses a pool made and seeded for this call, apart from the shared one in Pool().
    CryptoPP::AutoSeededRandomPool().GenerateBlock(out, count);
}

std::unique_ptr<MessageSigner> CreateSigner(const char* keyText)
{
    try {
        std::string der;
        if (!DecodeKeyText(keyText, der)) return nullptr;
        CryptoPP::RSA::PrivateKey key;
        // With true the source takes in all bytes at once, so that Load finds the whole key ready
        // to parse.
        CryptoPP::StringSource source(der, true);
        key.Load(source);
        // Load only parses the structure; Validate then tests whether the numbers are usable as an
        // RSA key.
        if (!key.Validate(Pool(), 1)) return nullptr;
        return std::make_unique<VexaSigner>(std::make_unique<VexaSigner::Key>(key));
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<MessageVerifier> CreateVerifier(const char* keyText)
{
    try {
        std::string der;
        if (!DecodeKeyText(keyText, der)) return nullptr;
        CryptoPP::RSA::PublicKey key;
        CryptoPP::StringSource source(der, true);
        key.Load(source);
        if (!key.Validate(Pool(), 1)) return nullptr;
        return std::make_unique<VexaVerifier>(std::make_unique<VexaVerifier::Key>(key));
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<MessageSigner> CreateSigner(const KeyServer& server)
{
    // The key text is decoded before this returns, so the server need not outlive the signer. A
    // null text gives a null signer.
    return CreateSigner(server.GetKey());
}

std::unique_ptr<MessageVerifier> CreateVerifier(const KeyServer& server)
{
    return CreateVerifier(server.GetKey());
}

} // namespace VexaCrypto
