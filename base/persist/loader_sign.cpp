// Signature blocks: appended behind the top-level list, each naming the one
// before it; the newest is verified.
#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "base/persist/loader_codec.h"
#include "base/persist/message_digest.h"
#include "base/persist/vexa_crypto.h"
#include "base/time_zone.h"
#include "platform/sv/date_time.h"

#include <memory>
#include <vector>

using namespace XLoaderCodec;

namespace {

// SHA-256 over the bytes [from, to) of the file, read in 64 KB chunks.
// An empty text when a read fails, so that an incomplete digest is never
// signed or accepted.
SV::String DigestRange(int handle, uint32_t from, uint32_t to)
{
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    if (!digest || to < from || seekFile(handle, int32_t(from), 0) != int32_t(from))
        return SV::String();
    constexpr uint32_t kDigestChunk = 64 * 1024;
    std::vector<unsigned char> buffer(kDigestChunk);
    for (uint32_t left = to - from; left > 0;) {
        uint32_t n = std::min(left, kDigestChunk);
        if (hreadFile(handle, buffer.data(), n) != n) return SV::String();
        digest->Update(buffer.data(), n);
        left -= n;
    }
    return digest->GetDigest();
}

} // namespace

int XLoader::Sign(const SV::String& signer, const MessageSigner& messageSigner)
{
    if (access_ != XLOAD_SAVE || !(flags_ & XLOADER_SIGNABLE) || handle_ < 0 ||
        lastError_ != XERR_NONE)
        return XERR_WRITE;
    // The signature block follows everything written so far.
    if (!DropWindow()) {
        Fail(XERR_WRITE);
        return XERR_WRITE;
    }
    uint32_t block = sizeOfFile(handle_);
    if (block == XFILE_IOERROR || block > uint32_t(INT32_MAX)) {
        Fail(XERR_WRITE);
        return XERR_WRITE;
    }
    position_ = int32_t(block);
    uint32_t previous = header_.signature;
    header_.signature = block;

    unsigned short version = 1;
    int32_t stamp[3] = {SV::Date().GetDate(), SV::Time().GetTime(),
                        TimeZone::getLocal().GetTimeZone()};
    bool ok = WriteWordItem(&version, 1) && WriteDWordItem(&previous, 1) &&
              WriteStringItem(&signer) && WriteLongItem(stamp, 3);
    if (ok) {
        uint32_t end = uint32_t(Tell());
        // The digest reads the file itself: the window goes out first, and
        // the handle's position is not known afterwards.
        SV::String digest;
        if (DropWindow()) digest = DigestRange(handle_, header_.first, end);
        handlePosition_ = -1;
        // A file that cannot be read back is not signed: the save fails (10).
        // A signer that fails gives an empty signature, which is still stored
        // and fails verification later.
        SV::String signature;
        if (!digest.IsEmpty()) signature = messageSigner.Sign(digest);
        ok = !digest.IsEmpty() && SeekOK(int32_t(end)) && WriteStringItem(&signature);
    }
    const int32_t fileEnd = Tell();
    if (!WriteHeader() || !DropWindow()) ok = false;
    if (!ok) {
        Fail(XERR_WRITE);
        return XERR_WRITE;
    }
    // Whatever follows is written after the signature block.
    position_ = fileEnd;
    return XERR_NONE;
}

bool XLoader::ReadSignerName(SV::String& signer)
{
    if (header_.signature == 0 || handle_ < 0 || Writing()) return false;
    if (!SeekOK(int32_t(header_.signature))) return false;
    unsigned short version;
    uint32_t previous;
    const bool read =
        ReadWordItem(&version, 1) && ReadDWordItem(&previous, 1) && ReadStringItem(&signer);
    SeekOK(int32_t(header_.first));
    return read;
}

int XLoader::Verify(const MessageVerifier& messageVerifier)
{
    if (header_.signature == 0 || handle_ < 0 || Writing()) return 0;
    if (!SeekOK(int32_t(header_.signature))) return 0;
    unsigned short version;
    uint32_t previous;
    SV::String signer;
    int32_t stamp[3];
    if (!ReadWordItem(&version, 1) || !ReadDWordItem(&previous, 1) || !ReadStringItem(&signer) ||
        !ReadLongItem(stamp, 3))
        return 0;
    uint32_t s = uint32_t(Tell());
    SV::String signature;
    if (!ReadStringItem(&signature)) return 0;
    SV::String digest = DigestRange(handle_, header_.first, s);
    handlePosition_ = -1;
    int result = !digest.IsEmpty() && messageVerifier.Verify(digest, signature) ? 1 : 0;
    SeekOK(int32_t(header_.first));
    return result;
}
