#pragma once
// What the files of the user database share inside the program: the record
// tags and sizes of the file, the error codes, the little-endian field
// helpers and the stored forms of signing keys and certificates. Each
// concern has a file of its own:
//
//   user_database_passwords.cpp     stored passwords and the user record
//   user_database_records.cpp       the file: header, records, rebuilds
//   user_database_seal.cpp          the seal and its key file
//   user_database_lockout.cpp       failed logins, locks, their report
//   user_database_keys.cpp          the users' signing keys
//   user_database_certificates.cpp  certificates and the user management
//   user_database_root.cpp          the registration key: what the record
//                                   trusts, its pin and the administrator's
//                                   copy
//   user_database_modes.cpp         the rights of the shared files
//
// Not part of the program's interface: only those files include it (and
// the tests that forge records).

#include "app/user_database.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UserDb {

inline constexpr char SALT[] = "Qz";
inline constexpr uint32_t MAX_ITERATIONS = 10000000; // beyond this a record is taken as damaged
inline constexpr int32_t DB_DETAIL = 65536;

// Records of the file (u16 tag, u16 flags, u32 size, u32 next, data).
inline constexpr uint16_t TAG_USER = 100;    // an account: 512 bytes of XUserEntry::FileBuffer
inline constexpr uint16_t TAG_SEAL = 101;    // u32 flags, HMAC-SHA256 of every byte before
inline constexpr uint16_t TAG_KEY = 102;     // a user's signing key
inline constexpr uint16_t TAG_CERT = 103;    // a user's certificate, signed by the registration key
inline constexpr uint16_t TAG_ROOT = 104;    // the registration key's public half
inline constexpr uint16_t TAG_ROOTKEY = 105; // an administrator's copy of its private half
inline constexpr uint16_t TAG_POLICY = 106;  // u16 failed logins before a lock
inline constexpr uint16_t TAG_LOG = 107;     // the failed logins not yet reported
inline constexpr uint32_t RECORD_SIZE = 12 + XUserEntry::BUFFER_SIZE;
inline constexpr uint32_t FIRST_RECORD = 32;
inline constexpr uint32_t SEAL_SIZE = 12 + 4 + 32;
inline constexpr uint32_t SEAL_LEGACY = 1;        // legacy passwords were carried into the seal
inline constexpr uint32_t MAX_KEY_RECORD = 65536; // beyond this a key record is taken as damaged
// The login state in the user record's reserved bytes (behind the stored
// password's key): failures in a row (u16), the last failure (u32), locked
// since (u32), bit 0 of one byte: the lock was reported.
inline constexpr size_t LOGIN_STATE = 470;

// Error codes (low word code, high word detail).
inline constexpr int32_t CHANGED = 59 + 19 * DB_DETAIL;    // changed outside the program
inline constexpr int32_t BAD_KEY = 59 + 20 * DB_DETAIL;    // the seal's key file cannot be used
inline constexpr int32_t NOT_PINNED = 59 + 21 * DB_DETAIL; // not the registration key pinned
inline constexpr int32_t PINNED = 59 + 22 * DB_DETAIL;     // pinned: no new registration key
inline constexpr int32_t NO_REGISTRAR = 74;
inline constexpr int32_t LOCKED = 72;

void Put16(unsigned char* p, uint16_t v);
void Put32(unsigned char* p, uint32_t v);
uint16_t Get16(const unsigned char* p);
uint32_t Get32(const unsigned char* p);
// A NUL-terminated text in a zero-filled field (cut to width - 1).
void PutText(unsigned char* field, size_t width, const SV::String& s);
SV::String GetText(const unsigned char* field, size_t width);
// Constant-time comparison.
bool Equal(const void* a, const void* b, size_t n);
void Pbkdf2(const char* password, const unsigned char* salt, uint32_t rounds, unsigned char* key);
// The seal's MAC of the bytes under the key.
void SealMac(const std::string& key, const unsigned char* data, size_t n, unsigned char* mac);
// The moment (seconds since 1970 UTC) the records use; a test may set it.
uint32_t Now();
void SetClock(uint32_t (*now)());

// Gives a shared file of this account the rights its folder calls for.
void ShareIfOwn(const std::string& systemPath);

// The record tags a rebuild keeps.
bool IsKeptTag(uint16_t tag);
void RecordHeader(unsigned char* h, uint16_t tag, uint32_t size, uint32_t next);
// The user entry a user record holds, and the record of an entry.
XUserEntry EntryOf(const std::vector<unsigned char>& data);
std::vector<unsigned char> DataOf(const XUserEntry& entry);

// One user's signing key (or an administrator's copy of the registration
// key) as its record holds it: login (32 bytes), u16 state (0 retired, 1
// current, 2 current and issued by an administrator), u16 length and the
// public key's hex; for a current key u32 rounds, 16 bytes salt, 12 bytes
// IV, u32 length and the private key's hex encrypted with AES-256-GCM under
// a PBKDF2 key of the password (the login authenticated with it) followed
// by the 16-byte tag.
struct KeyRecord
{
    SV::String user;
    bool current = false;
    bool issued = false; // made by an administrator, not yet taken up
    std::string publicHex;
    uint32_t rounds = 0;
    unsigned char salt[16] = {};
    unsigned char iv[12] = {};
    std::string sealed; // ciphertext followed by the 16-byte tag

    static bool Decode(const std::vector<unsigned char>& d, KeyRecord& k);
    std::vector<unsigned char> Encode() const;
    // The current key of the login, its private half encrypted under the
    // password.
    static std::vector<unsigned char> Current(const SV::String& user, const std::string& publicHex,
                                              bool issued, const SV::String& password,
                                              const std::string& privateHex);
    // The private half encrypted anew under the password, as the login's
    // own key (no longer one an administrator issued).
    void Renew(const SV::String& password, const std::string& privateHex);
    void Encrypt(const SV::String& password, const std::string& privateHex);
    bool Decrypt(const SV::String& password, std::string& privateHex) const;
};

// A certificate's signed text and its record (u32 length and the body, u16
// length and the signature's hex).
std::string CertificateBody(const XUserDatabase::Certificate& c);
bool ParseCertificateBody(const std::string& body, XUserDatabase::Certificate& c);
std::vector<unsigned char> EncodeCertificate(const std::string& body, const std::string& signature);
bool DecodeCertificate(const std::vector<unsigned char>& d, std::string& body,
                       std::string& signature);
// The registration key's record: u16 length, the public key's hex, u32 the
// moment it was made.
std::vector<unsigned char> EncodeRoot(const std::string& publicHex, uint32_t made);
bool DecodeRoot(const std::vector<unsigned char>& d, std::string& publicHex);

} // namespace UserDb
