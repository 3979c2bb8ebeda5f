#pragma once
// Running message digests (SHA-256, MD5) giving lower-case hexadecimal texts,
// and the abstract signer, verifier and key supplier that evaluation files and
// property lists are signed and checked with. The crypto library stays
// behind these classes: nothing here throws.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class MessageDigest
{
public:
    virtual ~MessageDigest();
    // Feeds bytes to the running hash.
    virtual void Update(const void* data, uint32_t length) = 0;
    // Finishes the hash: two lower-case hexadecimal digits per byte, or an
    // empty text when that fails.
    virtual SV::String GetDigest() = 0;

    // New digests owned by the caller, or null.
    static MessageDigest* CreateSHA256();
    static MessageDigest* CreateMD5();
};

class SHA256Digest : public MessageDigest
{
public:
    SHA256Digest();
    ~SHA256Digest() override;
    void Update(const void* data, uint32_t length) override;
    SV::String GetDigest() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

class MD5Digest : public MessageDigest
{
public:
    MD5Digest();
    ~MD5Digest() override;
    void Update(const void* data, uint32_t length) override;
    SV::String GetDigest() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Lower-case hexadecimal text of bytes, two digits per byte.
SV::String HexText(const unsigned char* data, uint32_t length);
