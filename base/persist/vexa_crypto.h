#pragma once
// RSA signatures (RSASSA-PKCS1-v1_5 with SHA-256) over digest texts. The
// signed message is the 32-byte binary form of a SHA-256 digest text, so the
// signed data is hashed twice. Keys come from a KeyServer as hexadecimal text
// of their DER encoding: PKCS#8 for private keys, X.509 SubjectPublicKeyInfo
// for public keys. No key is built into this library: the public key is data
// of the verifying side, the private key a setting of the signing
// installation.

#include "platform/sv/sv_string.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MessageSigner
{
public:
    virtual ~MessageSigner();
    // The signature of the digest text as lower-case hexadecimal, two digits
    // per byte; an empty text when signing fails.
    virtual SV::String Sign(const SV::String& digest) const = 0;
};

class MessageVerifier
{
public:
    virtual ~MessageVerifier();
    // True when signature is a valid signature of the digest text.
    virtual bool Verify(const SV::String& digest, const SV::String& signature) const = 0;
};

class KeyServer
{
public:
    virtual ~KeyServer();
    // The key as hexadecimal digits of its DER encoding.
    virtual const char* GetKey() const = 0;
};

class VexaSigner : public MessageSigner
{
public:
    struct Key;
    explicit VexaSigner(std::unique_ptr<Key> key);
    ~VexaSigner() override;
    SV::String Sign(const SV::String& digest) const override;

private:
    std::unique_ptr<Key> key_;
};

class VexaVerifier : public MessageVerifier
{
public:
    struct Key;
    explicit VexaVerifier(std::unique_ptr<Key> key);
    ~VexaVerifier() override;
    bool Verify(const SV::String& digest, const SV::String& signature) const override;

private:
    std::unique_ptr<Key> key_;
};

namespace VexaCrypto {

// A signer for the private key the server gives, or empty when the text is
// not hexadecimal or not an RSA PKCS#8 key. GetKey is called once.
std::unique_ptr<MessageSigner> CreateSigner(const KeyServer& server);
// A verifier for the server's public key, or empty.
std::unique_ptr<MessageVerifier> CreateVerifier(const KeyServer& server);

// The same from a key text directly.
std::unique_ptr<MessageSigner> CreateSigner(const char* keyText);
std::unique_ptr<MessageVerifier> CreateVerifier(const char* keyText);

// The bytes as lower-case hexadecimal, two digits each.
std::string ToHex(const void* data, size_t size);
// The SHA-256 of the data, as lower-case hexadecimal (64 digits).
std::string Sha256Hex(const std::string& data);
// The HMAC-SHA256 of the data under the key, as lower-case hexadecimal
// (64 digits); the seals of the program's own files use it.
std::string HmacSha256Hex(const std::string& key, const std::string& data);
// Bytes from the library's seeded random pool.
void RandomBytes(unsigned char* out, size_t count);

// Accepts a signature when one of the verifiers it holds does.
class AnyVerifier : public MessageVerifier
{
public:
    AnyVerifier() = default;
    explicit AnyVerifier(std::vector<std::unique_ptr<MessageVerifier>> list)
        : m_list(std::move(list))
    {
    }
    // Adds a verifier (none for an empty one).
    void Add(std::unique_ptr<MessageVerifier> verifier)
    {
        if (verifier) m_list.push_back(std::move(verifier));
    }
    bool IsEmpty() const { return m_list.empty(); }
    bool Verify(const SV::String& digest, const SV::String& signature) const override
    {
        for (const auto& v : m_list)
            if (v->Verify(digest, signature)) return true;
        return false;
    }

private:
    std::vector<std::unique_ptr<MessageVerifier>> m_list;
};

// A key server over a key text held in memory (a setting or data file).
class TextKeyServer : public KeyServer
{
public:
    explicit TextKeyServer(const SV::String& key) : key_(key) {}
    const char* GetKey() const override { return key_.GetStr(); }

private:
    SV::String key_;
};

} // namespace VexaCrypto
