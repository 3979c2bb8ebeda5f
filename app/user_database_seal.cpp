// The seal of the user database: the last record holds an HMAC-SHA256 of
// every byte before it, keyed by the random key in the file beside the
// database (its name + ".key", which also says once the database was
// sealed). A seal that does not fit, or no seal once the key file says
// there was one, is a database changed outside the program.

#include "app/user_database_format.h"

#include "base/persist/file_io.h"
#include "base/persist/vexa_crypto.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"
#include "platform/win/group_folder.h"
#include "platform/win/path.h"

#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace UserDb;

namespace {

bool KeyFromHex(const std::string& text, std::string& out)
{
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out += char(v);
    }
    return true;
}

} // namespace

void UserDb::SealMac(const std::string& key, const unsigned char* data, size_t n,
                     unsigned char* mac)
{
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()),
                                          key.size());
    hmac.CalculateDigest(mac, data, n);
}

bool XUserDatabase::ReadKey()
{
    key_.clear();
    keySealed_ = false;
    const std::string file = GetKeyFileName().StdString();
    struct stat st;
    if (lstat(file.c_str(), &st) != 0) return errno == ENOENT;
    // A key others may change, or no plain file, cannot vouch for the
    // database. One of the user's own gets the rights its folder calls for
    // first: one that others may read (an older version's) is closed, one
    // moved into a group folder opened to the group. Root, pinning the
    // registration, reads any that is closed to others.
    ShareIfOwn(Win::SystemPath(file.c_str()));
    const bool root = geteuid() == 0 && lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      (st.st_mode & S_IRWXO) == 0;
    if (!root && !Win::IsSharedFileTrusted(file.c_str())) return false;
    std::ifstream in(file, std::ios::binary);
    std::string line, key;
    if (!std::getline(in, line) || !KeyFromHex(line, key) || key.size() != 32) return false;
    key_ = key;
    keySealed_ = std::getline(in, line) && line == "sealed";
    return true;
}

bool XUserDatabase::WriteKey(bool sealed)
{
    if (key_.empty()) {
        unsigned char key[32];
        CryptoPP::AutoSeededRandomPool().GenerateBlock(key, sizeof key);
        key_.assign(reinterpret_cast<const char*>(key), sizeof key);
        CryptoPP::SecureWipeArray(key, sizeof key);
    }
    const SV::String file = GetKeyFileName();
    SV::String temp = tempFileName(file);
    if (temp.IsEmpty()) return false;
    int out = openFile(temp, XFILE_READ | XFILE_WRITE | XFILE_CREATE);
    if (out < 0) {
        (void)killFile(temp);
        return false;
    }
    const std::string text =
        VexaCrypto::ToHex(key_.data(), key_.size()) + "\n" + (sealed ? "sealed\n" : "");
    const bool written =
        WriteOK(out, text.data(), uint32_t(text.size())) && Win::FlushFileBuffers(out);
    const bool closed = closeFile(out) == XERR_NONE;
    if (!written || !closed ||
        !Win::ReplaceFileA(file.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temp);
        return false;
    }
    (void)Win::ShareAsFolder(file.GetStr());
    keySealed_ = sealed;
    return true;
}

int32_t XUserDatabase::CheckSeal()
{
    sealed_ = false;
    legacyAllowed_ = false;
    if (!ReadKey()) return BAD_KEY;
    const uint32_t size = sizeOfFile(handle_);
    if (size == XFILE_IOERROR || size > 64u * 1024 * 1024) return 59 + 9 * DB_DETAIL;
    std::vector<unsigned char> b(size);
    if (!SeekOK(handle_, 0) || (size && !ReadOK(handle_, b.data(), size)))
        return 59 + 9 * DB_DETAIL;
    uint32_t pos = Get32(header_ + 28);
    int64_t seal = -1;
    bool sealersRecords = false;
    while (uint64_t(pos) + 12 <= size) {
        const uint16_t tag = Get16(&b[pos]);
        const uint32_t step = Get32(&b[pos + 4]);
        if (tag == 0) break;
        if (tag == TAG_SEAL) {
            seal = pos;
            break;
        }
        sealersRecords |= tag != TAG_USER && IsKeptTag(tag);
        if (step < 12 || pos + step < pos) break;
        pos += step;
    }
    if (seal < 0) {
        // An unsealed file is an older version's, as long as this database
        // was never sealed: no key file says it was, it holds no record
        // that only a sealing version writes, and no GxP evaluation was
        // kept beside it (a version book in its folder).
        if (keySealed_ || sealersRecords || HasVersionBook()) return CHANGED;
        legacyAllowed_ = true;
        return 0;
    }
    const size_t at = size_t(seal);
    // The seal is the last record: the end of the list follows it.
    if (key_.empty() || Get32(&b[at + 4]) != SEAL_SIZE || at + SEAL_SIZE + 12 > size ||
        Get16(&b[at + SEAL_SIZE]) != 0)
        return CHANGED;
    unsigned char mac[32];
    SealMac(key_, b.data(), at + 16, mac);
    if (!Equal(mac, &b[at + 16], 32)) return CHANGED;
    sealed_ = true;
    // Where GxP evaluations are kept, no legacy password counts.
    legacyAllowed_ = (Get32(&b[at + 12]) & SEAL_LEGACY) != 0 && !HasVersionBook();
    // A kill after the first sealed file took its name, before the key file
    // said so: finished now.
    if (!keySealed_) WriteKey(true);
    return 0;
}
