/*
 * Wraps the Crypto++ hashes so that callers see only MessageDigest and text. A digest is created,
 * fed by Update calls in stream order and closed by GetDigest. Both classes keep their hash in a
 * private State and pass the work to the same two templates, which catch what Crypto++ throws.
 */
#include "base/persist/message_digest.h"

// Crypto++ keeps MD5 in its Weak namespace and wants this defined before md5.h is included.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/sha.h>

#include <new>

MessageDigest::~MessageDigest() = default;

MessageDigest* MessageDigest::CreateSHA256()
{
    try {
        return new SHA256Digest;
    } catch (...) {
        return nullptr;
    }
}

MessageDigest* MessageDigest::CreateMD5()
{
    try {
        return new MD5Digest;
    } catch (...) {
        return nullptr;
    }
}

SV::String HexText(const unsigned char* data, uint32_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.resize(size_t(length) * 2);
    for (uint32_t i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0x4f gives "4f".
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 0x0F];
    }
    return SV::String(std::string_view(text));
}

namespace {

template <class Hash> void UpdateHash(Hash& hash, const void* data, uint32_t length)
{
    if (!data || length == 0) return;
    try {
        hash.Update(static_cast<const CryptoPP::byte*>(data), length);
    } catch (...) {
        // A failing hash only gives a wrong digest, which verification rejects.
    }
}

template <class Hash> SV::String FinishHash(Hash& hash)
{
    try {
        CryptoPP::byte digest[Hash::DIGESTSIZE];
        // Final also restarts a Crypto++ hash, so a later Update begins a new message.
        hash.Final(digest);
        return HexText(digest, Hash::DIGESTSIZE);
    } catch (...) {
        return SV::String();
    }
}

} // namespace

struct SHA256Digest::State
{
    CryptoPP::SHA256 hash;
};

SHA256Digest::SHA256Digest() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr can only destroy State where that type is complete.
SHA256Digest::~SHA256Digest() = default;
void SHA256Digest::Update(const void* data, uint32_t length)
{
    UpdateHash(state_->hash, data, length);
}
SV::String SHA256Digest::GetDigest()
{
    return FinishHash(state_->hash);
}

struct MD5Digest::State
{
    CryptoPP::Weak::MD5 hash;
};

MD5Digest::MD5Digest() : state_(std::make_unique<State>()) {}
MD5Digest::~MD5Digest() = default;
void MD5Digest::Update(const void* data, uint32_t length)
{
    UpdateHash(state_->hash, data, length);
}
SV::String MD5Digest::GetDigest()
{
    return FinishHash(state_->hash);
}
