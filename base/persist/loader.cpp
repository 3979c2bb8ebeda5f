// The loader: files, headers, the list walks, keep-alive copies and the
// payload codecs of plain values.
#include "base/persist/loader.h"

#include "base/persist/file_io.h"
#include "base/persist/loader_codec.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

using namespace XLoaderCodec;

namespace {

// Backup name: the extension's first two characters followed by "~"
// ("a.vdx" -> "a.vd~", "a.x" -> "a.x~", "a" -> "a.~").
SV::String BackupName(const SV::String& name)
{
    // Only a dot after the last slash or backslash counts, so a dot in a folder name is not taken
    // for the start of an extension: "dir.x/a" gives "dir.x/a.~".
    uint16_t slash = 0;
    for (uint16_t i = 0; i < name.Len(); ++i)
        if (name.GetChar(i) == '/' || name.GetChar(i) == '\\') slash = i + 1;
    uint16_t dot = SV::STRING_NOTFOUND;
    for (uint16_t i = slash; i < name.Len(); ++i)
        if (name.GetChar(i) == '.') dot = i;
    if (dot == SV::STRING_NOTFOUND) return name + ".~";
    SV::String extension = name.Copy(dot + 1);
    return name.Copy(0, dot + 1) + extension.Copy(0, 2) + "~";
}

} // namespace

// --- construction, files -----------------------------------------------------

XLoader::XLoader() = default;

// Opens the file at once. A failure is kept in lastError_, which the caller has to check before
// using the loader. With a backup or a temporary file asked for, everything is written under
// workName_, and only Close puts it in the place of fileName_.
XLoader::XLoader(const char* name, short mode, const char* type, const char* second,
                 const char* creator, unsigned int flags)
    : fileName_(name), flags_(flags), typeCode_(type), secondCode_(second), creatorCode_(creator)
{
    // Loading writes nothing, so the saving flags are dropped. With XLOADER_TEMPFILE left on, the
    // lines below would choose a temporary name to open instead of the file.
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) flags_ = 0;
    workName_ = fileName_;
    if (flags_ & (XLOADER_BACKUP | XLOADER_TEMPFILE)) {
        workName_ = tempFileName(fileName_);
        // Without a name to write to, Open is not reached, so mode and direction are set here. The
        // empty workName_ also keeps Close from deleting anything.
        if (workName_.IsEmpty()) {
            access_ = mode;
            direction_ = 1;
            SetError(XERR_OPEN, fileName_);
            return;
        }
    }
    Open(mode);
}

XLoader::~XLoader()
{
    Close();
}

// Replaces whatever error was set, unlike SetError, and leaves errorName_ alone. Read(XLoadList*)
// depends on that: ReadOK sets XERR_READ for a missing entry header, and the walk turns it into
// XERR_EOF.
void XLoader::Fail(XERROR code)
{
    lastError_ = code;
}

// Keeps the first error together with its name, so that a later failure, for instance while
// closing, does not hide the cause.
void XLoader::SetError(XERROR code, const SV::String& name)
{
    if (lastError_ != XERR_NONE) return;
    lastError_ = code;
    errorName_ = name;
}

// Rewrites the 12 bytes at the start and leaves the position at 12, where the first entry goes. A
// second call is possible only while no entry has been written, because the former position is not
// restored.
bool XLoader::WriteHeader()
{
    unsigned char b[12];
    Put<uint16_t>(b, header_.mark, false); // the mark reads the same in both orders
    Put<uint16_t>(b + 2, header_.version, swap_);
    Put<uint32_t>(b + 4, header_.first, swap_);
    Put<uint32_t>(b + 8, header_.signature, swap_);
    return SeekOK(0) && WriteOK(b, 12);
}

namespace {

// Reads through the handle and not through the window, so Open sets its positions itself
// afterwards. The byte order follows from the mark alone. An unknown mark is returned as read,
// with swap false, and the caller has to reject it.
bool ReadHeader(int handle, XLoaderHeader& header, bool& swap)
{
    unsigned char b[12];
    if (hreadFile(handle, b, 12) != 12) return false;
    header.mark = Get<uint16_t>(b, false);
    swap = header.mark == 0x4D4D;
    header.version = Get<uint16_t>(b + 2, swap);
    header.first = Get<uint32_t>(b + 4, swap);
    header.signature = Get<uint32_t>(b + 8, swap);
    return true;
}

// Reads an entry header of the old file at that handle's own position, without the window and the
// limits of the loader's main file. The handle then stands on the first byte of the payload.
bool ReadEntry(int handle, bool swap, XLoaderEntry& entry)
{
    unsigned char b[12];
    if (hreadFile(handle, b, 12) != 12) return false;
    entry.tag = Get<uint16_t>(b, swap);
    entry.type = Get<uint16_t>(b + 2, swap);
    entry.size = Get<uint32_t>(b + 4, swap);
    entry.next = Get<uint32_t>(b + 8, swap);
    return true;
}

} // namespace

// XERR_NONE does not mean that an old file is open: for a file of another format the handle is
// closed again, and callers test oldHandle_. A handle from an earlier call has to be closed
// before, as it is overwritten here.
int XLoader::OpenOldFile(const SV::String& name)
{
    oldHandle_ = openFile(name, XFILE_READ | XFILE_DENYWRITE);
    bool swap = false;
    if (oldHandle_ < 0 || !ReadHeader(oldHandle_, oldHeader_, swap)) {
        CloseOldFile();
        return XERR_OPEN;
    }
    if (oldHeader_.mark != 0x4949 && oldHeader_.mark != 0x4D4D) {
        // Not a file of this format: nothing can be kept from it.
        CloseOldFile();
        return XERR_NONE;
    }
    oldSwap_ = swap;
    try {
        // Taken now, so that in Open a lack of memory shows before the target is created.
        copyBuffer_.resize(kCopyChunk);
    } catch (...) {
        return XERR_MEMORY;
    }
    return XERR_NONE;
}

void XLoader::CloseOldFile()
{
    // Makes a further call harmless; SetOldFile and Close call this without knowing whether an old
    // file is open.
    if (oldHandle_ < 0) return;
    if (closeFile(oldHandle_) != XERR_NONE) SetError(XERR_CLOSE, fileName_);
    oldHandle_ = -1;
}

int XLoader::Open(short mode)
{
    access_ = mode;
    closed_ = false;
    // Everything but load and import writes, so save and export both come this way.
    if (mode != XLOAD_LOAD && mode != XLOAD_IMPORT) {
        direction_ = 1;
        if (flags_ & XLOADER_BACKUP) {
            // A missing file is no error: a first save has nothing to back up or to keep. Any
            // other refusal ends here, before the target is created.
            XERROR e = accessFile(fileName_, XFILE_READ | XFILE_DENYWRITE);
            if (e != XERR_NONE && e != XERR_NOTFOUND) {
                SetError(e, fileName_);
                return e;
            }
            if (e == XERR_NONE) {
                int r = OpenOldFile(fileName_);
                if (r != XERR_NONE) {
                    SetError(XERROR(r), fileName_);
                    return r;
                }
                // A big-endian file is written big-endian again, so that
                // entries kept byte for byte stay in the right order.
                swap_ = oldHandle_ >= 0 && oldSwap_;
            }
        }
        // Has to follow the opening of the old file, because swap_ decides the byte order of the
        // header written below.
        handle_ = createFile(workName_, XFILE_READ | XFILE_WRITE | XFILE_DENYREAD | XFILE_DENYWRITE,
                             typeCode_, creatorCode_);
        position_ = 0;
        handlePosition_ = 0;
        windowLength_ = 0;
        windowDirty_ = false;
        if (handle_ < 0) {
            SetError(XERR_OPEN, fileName_);
            return XERR_OPEN;
        }
        header_.mark = swap_ ? 0x4D4D : 0x4949;
        // The reading branch gives the signature field a meaning only from version 12 on, so only
        // signable files get that number.
        header_.version = (flags_ & XLOADER_SIGNABLE) ? 12 : 11;
        header_.first = 12;
        header_.signature = 0;
        if (!WriteHeader()) {
            SetError(XERR_WRITE, fileName_);
            return XERR_WRITE;
        }
    } else {
        direction_ = 0;
        handle_ = openFile(workName_, XFILE_READ);
        windowLength_ = 0;
        windowDirty_ = false;
        if (handle_ < 0) {
            SetError(XERR_OPEN, fileName_);
            return XERR_OPEN;
        }
        // Taken once: it bounds reads made outside any entry and tells FillWindow how much is left
        // to load.
        fileSize_ = sizeOfFile(handle_);
        bool swap = false;
        if (!ReadHeader(handle_, header_, swap)) {
            SetError(XERR_READ, fileName_);
            return XERR_READ;
        }
        // ReadHeader moved the real file pointer without the window, so both positions are set to
        // where it now stands.
        position_ = 12;
        handlePosition_ = 12;
        if (header_.mark != 0x4949 && header_.mark != 0x4D4D) {
            SetError(XERR_BADFORMAT, fileName_);
            return XERR_BADFORMAT;
        }
        swap_ = swap;
        // A version that reads as a known one with its bytes the other way
        // round belongs to a file whose mark names the wrong byte order: a
        // damaged file, not a newer one.
        const uint16_t reversed = uint16_t(header_.version >> 8 | header_.version << 8);
        // For example 0x0B00, which is 2816, becomes 11 when reversed, and the file is reported as
        // damaged.
        if (header_.version > 12 && reversed <= 12) {
            SetError(XERR_BADFORMAT, fileName_);
            return XERR_BADFORMAT;
        }
        // The same marks open TIFF images (42, BigTIFF 43): such a file is
        // not an evaluation, not a newer one.
        if (header_.version == 42 || header_.version == 43) {
            SetError(XERR_BADFORMAT, fileName_);
            return XERR_BADFORMAT;
        }
        // Has to come after the two checks above, or a damaged file and a TIFF image would both be
        // reported as a newer version.
        if (header_.version > 12) {
            SetError(XERR_NEWERVERSION, fileName_);
            return XERR_NEWERVERSION;
        }
        // Below version 12 the signature field has no meaning, so whatever stands there is
        // cleared.
        if (header_.version < 12) {
            flags_ &= ~XLOADER_SIGNABLE;
            header_.signature = 0;
        }
        // A smaller offset would point into the header itself.
        if (header_.first < 12) {
            SetError(XERR_BADFORMAT, fileName_);
            return XERR_BADFORMAT;
        }
        // A first entry outside the file (0xFFFFFFFF among them) cannot be
        // read.
        if (header_.first > fileSize_ || header_.first > uint32_t(INT32_MAX) ||
            !SeekOK(int32_t(header_.first))) {
            // SeekOK only notes a position, so the range is tested here against the file. An
            // offset equal to the file size passes this test, and the walk then ends with
            // XERR_EOF.
            SetError(XERR_READ, fileName_);
            return XERR_READ;
        }
    }
    return XERR_NONE;
}

// Names the file that keep-alive entries are copied from, in place of any earlier one. The flag is
// cleared first and set only at the very end, so CanKeepAlive gives 0 after an error, after a
// missing file and after a file of another format.
int XLoader::SetOldFile(const SV::String& name)
{
    CloseOldFile();
    flags_ &= ~XLOADER_KEEPALIVE;
    XERROR e = accessFile(name, XFILE_READ | XFILE_DENYWRITE);
    if (e == XERR_NOTFOUND) return XERR_NONE;
    if (e != XERR_NONE) {
        SetError(e, name);
        return e;
    }
    int r = OpenOldFile(name);
    if (r != XERR_NONE) {
        SetError(XERROR(r), name);
        return r;
    }
    if (oldHandle_ < 0) return XERR_NONE;
    // Once an entry has been written, the byte order is fixed. With a different order the flag is
    // still set below, and CopyKeptEntry then refuses the copy with an error.
    if (oldSwap_ != swap_ && handle_ >= 0 && Tell() == int32_t(header_.first)) {
        // Nothing written yet: take the old file's byte order.
        swap_ = oldSwap_;
        header_.mark = swap_ ? 0x4D4D : 0x4949;
        if (!WriteHeader()) {
            SetError(XERR_WRITE, fileName_);
            return XERR_WRITE;
        }
    }
    flags_ |= XLOADER_KEEPALIVE;
    return XERR_NONE;
}

// Called by Close only, after the handle of the new file was closed and while no error is set. Its
// own failure is recorded as the last error, which makes Close remove the work file.
bool XLoader::ReplaceTarget()
{
    SV::String backup = BackupName(fileName_);
    const char* backupName = (flags_ & XLOADER_BACKUP) ? backup.GetStr() : nullptr;
    if (Win::ReplaceFileA(fileName_.GetStr(), workName_.GetStr(), backupName, 0, nullptr, nullptr))
        return true;
    // The old file could not become the backup or the new file could not
    // take the name: both are refusals to replace the file (14), except a
    // failed move of the new file without a backup (10).
    Win::DWORD error = Win::GetLastError();
    // With a backup, any failure counts as refused access. Without one, only the three codes for a
    // protected or busy file do, and the rest become a write error.
    if (backupName || error == Win::ERROR_ACCESS_DENIED || error == Win::ERROR_SHARING_VIOLATION ||
        error == Win::ERROR_LOCK_VIOLATION)
        SetError(XERR_ACCESS, fileName_);
    else
        SetError(XERR_WRITE, fileName_);
    return false;
}

// Ends the file once; later calls, the destructor's among them, return the recorded outcome. A
// save has succeeded only when this returns XERR_NONE, because the buffered bytes, the flush and
// the replacement can all still fail here.
int XLoader::Close()
{
    if (closed_) return lastError_;
    closed_ = true;
    // Comes before the replacement: with a backup, the old file is the very file to be replaced,
    // and it was opened with writing denied to others.
    CloseOldFile();
    const bool throughTemp =
        Writing() && (flags_ & (XLOADER_BACKUP | XLOADER_TEMPFILE)) && workName_ != fileName_;
    if (handle_ >= 0) {
        // Bytes still in the window reach the file before it counts as saved.
        if (!DropWindow()) SetError(XERR_WRITE, fileName_);
        // Asks the system to put the data on the disk before the new file takes the old name.
        // After an error this is pointless, as the file is not going to be used.
        if (Writing() && lastError_ == XERR_NONE && !Win::FlushFileBuffers(handle_))
            SetError(XERR_WRITE, fileName_);
        if (closeFile(handle_) != XERR_NONE) SetError(XERR_CLOSE, fileName_);
        handle_ = -1;
        position_ = -1;
        handlePosition_ = -1;
        // The old file and its backup are replaced without a moment where
        // neither the old nor the new file holds the name.
        if (lastError_ == XERR_NONE && throughTemp) ReplaceTarget();
    }
    // After an error the work file is removed. The entries were written only to it, not to the
    // file under fileName_.
    if (lastError_ != XERR_NONE && throughTemp && !workName_.IsEmpty()) (void)killFile(workName_);
    copyBuffer_.clear();
    return lastError_;
}

// Bytes in a dirty window count as part of the file: 100 bytes on disk and a window that starts at
// 100 and holds 50 give a size of 150. Without an open file, or when the size cannot be had, the
// answer is 0, so a loop must not rely on this alone to end.
int XLoader::IsEOF() const
{
    if (handle_ < 0) return 0;
    uint64_t size = sizeOfFile64(handle_);
    if (size == XFILE_IOERROR64) return 0;
    if (windowDirty_) size = std::max<uint64_t>(size, uint64_t(windowStart_) + windowLength_);
    return uint64_t(position_) >= size ? 1 : 0;
}

int XLoader::CanKeepAlive() const
{
    return (flags_ & XLOADER_KEEPALIVE) && oldHandle_ >= 0 ? 1 : 0;
}

// --- raw access --------------------------------------------------------------

namespace {

// The window's size: large enough that a profile of ten thousand doubles or
// a run of small entries costs one write, small beside any image.
constexpr uint32_t kWindow = 256 * 1024;

// Reads up to n bytes, fewer only at the end of the file; XFILE_IOERROR on
// failure.
uint32_t ReadUpTo(int handle, unsigned char* buffer, uint32_t n)
{
    // One call may deliver only part of the request, so the loop goes on until 0 bytes arrive.
    uint32_t done = 0;
    while (done < n) {
        const uint32_t got = readFile(handle, buffer + done, n - done);
        if (got == XFILE_IOERROR) return XFILE_IOERROR;
        if (got == 0) break;
        done += got;
    }
    return done;
}

// The position after n more bytes, or false where it would pass the
// format's 32-bit offsets.
bool Advanced(int32_t position, uint32_t n, int32_t& next)
{
    // Added in 64 bits, so that 2147483640 plus 10 is seen as too large instead of wrapping to a
    // negative position. On refusal next keeps its value.
    if (position < 0 || uint64_t(position) + n > uint64_t(INT32_MAX)) return false;
    next = int32_t(position + int64_t(n));
    return true;
}

} // namespace

// position_ is the caller's place in the file, handlePosition_ the place of the system's file
// pointer. The pointer is moved only when it is not yet at the wanted offset. The value -1 means
// unknown; it equals no offset and so forces a real seek.
bool XLoader::PlaceHandle(uint32_t at)
{
    if (handlePosition_ == int64_t(at)) return true;
    if (at > uint32_t(INT32_MAX) || seekFile(handle_, int32_t(at), 0) != int32_t(at)) {
        handlePosition_ = -1;
        return false;
    }
    handlePosition_ = at;
    return true;
}

// Writes the changed bytes out but keeps them in the window for reading. The mark is cleared
// before the write, so bytes that could not be written are given up and not tried again by Close;
// the caller has to pass the failure on.
bool XLoader::FlushWindow()
{
    if (!windowDirty_) return true;
    windowDirty_ = false;
    if (!PlaceHandle(windowStart_) ||
        hwriteFile(handle_, window_.data(), windowLength_) != windowLength_) {
        handlePosition_ = -1;
        windowLength_ = 0;
        return false;
    }
    handlePosition_ = int64_t(windowStart_) + windowLength_;
    return true;
}

// Needed before the window is started at another place. The memory of window_ is kept for the next
// use.
bool XLoader::DropWindow()
{
    const bool done = FlushWindow();
    windowLength_ = 0;
    return done;
}

// Returns how many bytes arrived and leaves position_ to its callers. They have made sure with
// Advanced that the position is not negative and that the end fits the 32-bit offsets.
uint32_t XLoader::ReadWindowed(void* buffer, uint32_t n)
{
    auto* out = static_cast<unsigned char*>(buffer);
    // What this loader wrote is read back as the file will hold it.
    if (!FlushWindow()) return XFILE_IOERROR;
    const uint32_t at = uint32_t(position_);
    const uint64_t windowEnd = uint64_t(windowStart_) + windowLength_;
    // Only a request that lies wholly in the window is served from it. One that sticks out at
    // either end loads the window anew from its own start, so no read is pieced together from two
    // sources.
    if (windowLength_ > 0 && at >= windowStart_ && uint64_t(at) + n <= windowEnd) {
        std::memcpy(out, window_.data() + (at - windowStart_), n);
        return n;
    }
    // This holds from 131072 bytes on. The window keeps its contents for later small reads.
    if (n >= kWindow / 2) {
        // Large reads go straight into the caller's buffer.
        if (!PlaceHandle(at)) return XFILE_IOERROR;
        const uint32_t got = ReadUpTo(handle_, out, n);
        handlePosition_ = got == XFILE_IOERROR ? -1 : int64_t(at) + got;
        return got;
    }
    const uint32_t got = FillWindow(at, n);
    if (got == XFILE_IOERROR) return XFILE_IOERROR;
    // Fewer bytes than asked for means that the file ended first. ReadOK makes an error of that,
    // while the raw Read hands the short count on.
    const uint32_t served = std::min(n, got);
    std::memcpy(out, window_.data(), served);
    return served;
}

// Loads the bytes from the given offset onward, as a rule many more than n, so that the small
// reads that follow need no file access. The old contents are dropped at once, so the caller must
// have flushed them, and n must not exceed kWindow.
uint32_t XLoader::FillWindow(uint32_t at, uint32_t n)
{
    windowLength_ = 0;
    // Reading a file, the window needs no more room than the bytes left in
    // it: a small settings file costs no window of full size.
    uint32_t room = kWindow;
    // In a file of 5000 bytes, a read of 4 bytes at offset 12 loads 4988 bytes instead of 262144.
    // Taking n as the lower bound keeps a request that reaches past the end from being cut here;
    // the short count shows it instead.
    if (!Writing() && fileSize_ > at && fileSize_ - at < kWindow)
        room = std::max(n, fileSize_ - at);
    try {
        if (window_.size() < room) window_.resize(room);
    } catch (...) {
        return XFILE_IOERROR;
    }
    if (!PlaceHandle(at)) return XFILE_IOERROR;
    const uint32_t got = ReadUpTo(handle_, window_.data(), room);
    if (got == XFILE_IOERROR) {
        handlePosition_ = -1;
        return XFILE_IOERROR;
    }
    handlePosition_ = int64_t(at) + got;
    windowStart_ = at;
    windowLength_ = got;
    return got;
}

// Lends the next n bytes without copying them and without moving position_. The pointer leads into
// window_, so it holds only until a later call loads, moves or rewrites the window. Null is no
// error: lastError_ stays as it was.
const unsigned char* XLoader::Peek(uint32_t n)
{
    // Inside what may be read (the entry, or the file), and no larger than
    // the window: else the caller reads the bytes itself.
    if (n == 0 || n > kWindow || handle_ < 0 || Writing() || position_ < 0 || n > Available())
        return nullptr;
    if (!FlushWindow()) return nullptr;
    const uint32_t at = uint32_t(position_);
    const uint64_t end = uint64_t(at) + n;
    if (windowLength_ == 0 || at < windowStart_ || end > uint64_t(windowStart_) + windowLength_) {
        const uint32_t got = FillWindow(at, n);
        if (got == XFILE_IOERROR || got < n) return nullptr;
    }
    return window_.data() + (at - windowStart_);
}

// Gathers small writes. With a window that starts at 1000 and holds 40 bytes, 12 bytes at 1040 are
// appended and 12 at 1000 overwrite its start; 12 at 1060 would leave a gap, so the window is
// written out and begins anew at 1060. Overwriting lets the list walk correct an entry's header
// without a file access while the entry still lies in the window.
bool XLoader::WriteWindowed(const void* buffer, uint32_t n)
{
    const auto* in = static_cast<const unsigned char*>(buffer);
    const uint32_t at = uint32_t(position_);
    const uint64_t windowEnd = uint64_t(windowStart_) + windowLength_;
    const bool inside = windowLength_ > 0 && at >= windowStart_ && at <= windowEnd &&
                        uint64_t(at) + n <= uint64_t(windowStart_) + window_.size();
    if (!inside) {
        if (!DropWindow()) return false;
        // The former window was written out just before, so nothing outdated remains in it that
        // could later be written over these bytes.
        if (n >= kWindow / 2) {
            if (!PlaceHandle(at) || hwriteFile(handle_, in, n) != n) {
                handlePosition_ = -1;
                return false;
            }
            handlePosition_ = int64_t(at) + n;
            return true;
        }
        try {
            if (window_.size() < kWindow) window_.resize(kWindow);
        } catch (...) {
            return false;
        }
        // DropWindow has set the length to 0, so the new window begins exactly at this write and
        // the offset below is 0.
        windowStart_ = at;
    }
    const uint32_t offset = at - windowStart_;
    std::memcpy(window_.data() + offset, in, n);
    // Overwriting the front must not shorten the window: 12 bytes at offset 0 of 40 leave the
    // length at 40.
    windowLength_ = std::max(windowLength_, offset + n);
    windowDirty_ = true;
    return true;
}

// Reads exactly n bytes or fails. On failure position_ stays where it was and XERR_READ is set. A
// request for 0 bytes succeeds even without a buffer or a file.
int XLoader::ReadOK(void* buffer, uint32_t n)
{
    if (n == 0) return 1;
    // The bytes already in the window and inside the entry being read (the
    // checks below, made once): copied from the window. A band's or a
    // spot's fields are read so, a few bytes at a time.
    if (buffer && handle_ >= 0 && position_ >= 0 && !windowDirty_ && windowLength_ > 0) {
        const uint32_t at = uint32_t(position_);
        const uint64_t end = uint64_t(at) + n;
        // The end of the innermost entry being read, or, outside any entry, the size of the file.
        // A file being written has no fixed size, so there only the window and the 32-bit range
        // limit the request.
        const uint32_t limit =
            limits_.empty() ? (Writing() ? UINT32_MAX : fileSize_) : limits_.back();
        if (at >= windowStart_ && end <= uint64_t(windowStart_) + windowLength_ && end <= limit &&
            end <= uint64_t(INT32_MAX)) {
            std::memcpy(buffer, window_.data() + (at - windowStart_), n);
            position_ = int32_t(end);
            return 1;
        }
    }
    // Any other case takes the full checks, and ReadWindowed flushes or loads the window as
    // needed.
    int32_t next = 0;
    if (!buffer || n > Available() || !Advanced(position_, n, next) ||
        ReadWindowed(buffer, n) != n) {
        Fail(XERR_READ);
        return 0;
    }
    position_ = next;
    return 1;
}

// Moves position_ only when all the bytes were accepted. Accepted may mean that they are just in
// the window: if they cannot be written out, a later call or Close reports it.
int XLoader::WriteOK(const void* buffer, uint32_t n)
{
    if (n == 0) return 1;
    int32_t next = 0;
    if (!buffer || handle_ < 0 || !Advanced(position_, n, next) || !WriteWindowed(buffer, n)) {
        Fail(XERR_WRITE);
        return 0;
    }
    position_ = next;
    return 1;
}

// Only notes the position; PlaceHandle moves the file pointer when bytes are really transferred. A
// place past the end of the file therefore succeeds here, and it is the next ReadOK that fails.
int XLoader::SeekOK(int32_t position)
{
    // A negative position is no place in the file, although the failed
    // seek's -1 would equal it.
    if (handle_ >= 0 && position >= 0) {
        position_ = position;
        return 1;
    }
    Fail(Writing() ? XERR_WRITE : XERR_READ);
    return 0;
}

// Raw counterpart of ReadOK: it disregards the end of the current entry, leaves lastError_ alone
// and accepts a short count at the end of the file, moving position_ by what arrived.
uint32_t XLoader::Read(void* buffer, uint32_t n)
{
    int32_t next = 0;
    if (handle_ < 0 || !buffer || !Advanced(position_, n, next)) return XFILE_IOERROR;
    const uint32_t got = ReadWindowed(buffer, n);
    if (got != XFILE_IOERROR) position_ = int32_t(position_ + int64_t(got));
    return got;
}
// Raw counterpart of WriteOK: a failure shows only in the returned XFILE_IOERROR and not in
// lastError_, so the caller has to check the result.
uint32_t XLoader::Write(const void* buffer, uint32_t n)
{
    int32_t next = 0;
    if (handle_ < 0 || !buffer || !Advanced(position_, n, next) || !WriteWindowed(buffer, n))
        return XFILE_IOERROR;
    position_ = next;
    return n;
}
// Like SeekOK, but a refusal is only returned as -1 and sets no error.
int32_t XLoader::Seek(int32_t position)
{
    if (handle_ < 0 || position < 0) return -1;
    position_ = position;
    return position;
}

// Twelve bytes in the file's byte order: tag and type with 16 bits each, then size and next with
// 32 bits each.
bool XLoader::WriteEntryHeader(const XLoaderEntry& e)
{
    unsigned char b[12];
    Put<uint16_t>(b, e.tag, swap_);
    Put<uint16_t>(b + 2, e.type, swap_);
    Put<uint32_t>(b + 4, e.size, swap_);
    Put<uint32_t>(b + 8, e.next, swap_);
    return WriteOK(b, 12) == 1;
}

// --- list walks ----------------------------------------------------------------

XERROR XLoader::Read(XLoadData* object)
{
    // A null object gives an empty list. The entries are still walked up to the end entry, but
    // none of them reaches a field.
    XLoadList list(this);
    if (object) object->Registrate(&list, access_, nullptr);
    return Read(&list);
}

XERROR XLoader::Write(XLoadData* object)
{
    // A null object writes a list that consists of its end entry only, which a reader accepts as
    // complete.
    XLoadList list(this);
    if (object) object->Registrate(&list, access_, nullptr);
    return Write(&list);
}

XERROR XLoader::Read(const XLoadList::RegisterLink& link, void* user)
{
    XLoadList list(this);
    link.Call(&list, access_, user);
    return Read(&list);
}

XERROR XLoader::Write(const XLoadList::RegisterLink& link, void* user)
{
    XLoadList list(this);
    link.Call(&list, access_, user);
    return Write(&list);
}

XERROR XLoader::Read(XLoadItem* item)
{
    // Reads a nested list out of an entry's payload. ReadItemEntry calls this while limits_ is
    // already narrowed to that entry, so the recursion cannot run past it.
    XLoadList list(this);
    if (item->GetType() == XLT_OBJECT) {
        if (XLoadData* object = item->GetObject()) object->Registrate(&list, access_, nullptr);
    } else {
        item->Registrate(&list, access_, nullptr);
    }
    return Read(&list);
}

XERROR XLoader::Write(XLoadItem* item)
{
    // The nested list begins right behind the header that the outer Write has just put down. Its
    // end entry closes the payload, so those 12 bytes count in the size of the outer entry.
    XLoadList list(this);
    if (item->GetType() == XLT_OBJECT) {
        if (XLoadData* object = item->GetObject()) object->Registrate(&list, access_, nullptr);
    } else {
        item->Registrate(&list, access_, nullptr);
    }
    return Write(&list);
}

// Chooses by the registered type, not by the stored one; where the two differ for a plain field,
// ReadProc converts or leaves the field alone. A branch may consume less than the payload, since
// the walk seeks to the next entry afterwards.
void XLoader::ReadItemEntry(XLoadItem* item, const XLoaderEntry& entry)
{
    switch (item->GetType()) {
    case XLT_OBJECT:
    case XLT_LIST:
        // The loader keeps the first error (GetLastError).
        (void)Read(item);
        break;
    case XLT_LOADER:
        item->LoadProc(this);
        break;
    // Nothing is read here. The walk skips any payload, and a notification runs only once the list
    // has been walked.
    case XLT_KEEPALIVE:
    case XLT_NOTIFY:
        break;
    case XLT_UNRECOGNIZED:
        // AddUnrecognized made the item with a count of 1 for the first such entry; further
        // entries given to it are counted here.
        item->SetCount(item->GetCount() + 1);
        break;
    case XLT_BYTES:
    case XLT_STRING:
    case XLT_SHORT:
    case XLT_LONG:
    case XLT_DOUBLE:
    case XLT_PAIR:
    case XLT_LPAIR:
    case XLT_DPAIR:
    case XLT_RECTANGLE:
    case XLT_LRECTANGLE:
    case XLT_DRECTANGLE:
    case XLT_FONT:
    case XLT_PALETTE:
    case XLT_COLOR:
    case XLT_FRACTION:
    case XLT_TIMESTAMP:
    case XLT_UNIQUESTAMP:
    case XLT_UNUSED:
    case XLT_DOUBLEVECTOR:
    case XLT_LONGVECTOR:
    case XLT_SHORTVECTOR:
    case XLT_DPOINTVECTOR:
    case XLT_LPOINTVECTOR:
        item->ReadProc(&entry, this);
        break;
    default:
        break;
    }
}

namespace {

// Entries met per tag while one list is read. A list's entries carry a few
// tags, counted in place without a heap block; a list of many objects with
// tags of their own gets a hash table past the first ones.
class TagCounts
{
public:
    // The count of entries with the tag met before this one.
    int Next(uint16_t tag)
    {
        // For the tags 5, 5 and 9 the results are 0, 1 and 0.
        for (int i = 0; i < used_; ++i)
            if (tags_[i] == tag) return counts_[i]++;
        if (used_ < kInPlace) {
            tags_[used_] = tag;
            counts_[used_++] = 1;
            return 0;
        }
        // A tag that finds no place among the first 32 starts here at 0, because operator[]
        // creates the count with that value. Tags in the arrays are not moved out, so a tag is
        // counted in one of the two stores only.
        return more_[tag]++;
    }

private:
    static constexpr int kInPlace = 32;
    uint16_t tags_[kInPlace];
    int counts_[kInPlace];
    int used_ = 0;
    std::unordered_map<uint16_t, int> more_;
};

} // namespace

// Walks the entries up to the end entry or the first error, hands them to their items and then
// runs the list's notification. Nested lists come back here through ReadItemEntry, so tags_,
// limits_ and types_ are stacks with one level for each entry being read: no way out may lie
// between the pushes and the pops.
XERROR XLoader::Read(XLoadList* list)
{
    // Occurrences per tag seen so far: the k-th entry with a tag goes to the
    // k-th item registered with it (the last such item takes any further).
    TagCounts seen;
    // Entries with a payload that no field took: this list's own, and all
    // of them so far (those of the nested lists are the difference).
    const uint32_t ignoredBefore = ignored_;
    uint32_t ignoredHere = 0;
    while (lastError_ == XERR_NONE) {
        // Every list ends with an end entry; running out of bytes (of the
        // enclosing entry, or of the file) before it means the file is cut.
        if (Available() < 12) {
            Fail(XERR_EOF);
            break;
        }
        int32_t p = Tell();
        XLoaderEntry entry;
        unsigned char b[12];
        const bool header = ReadOK(b, 12) == 1;
        if (header) {
            entry.tag = Get<uint16_t>(b, swap_);
            entry.type = Get<uint16_t>(b + 2, swap_);
            entry.size = Get<uint32_t>(b + 4, swap_);
            entry.next = Get<uint32_t>(b + 8, swap_);
        }
        if (!header) {
            Fail(XERR_EOF);
            break;
        }
        // The header of the end entry is already consumed, so the position stands right behind the
        // list.
        if (entry.type == XLT_END) break;
        // The size includes the header. With less than 12 the walk could not move on properly, and
        // a payload larger than what is left would reach out of the enclosing entry or the file.
        if (entry.size < 12 || entry.size - 12 > Available()) {
            Fail(XERR_EOF);
            break;
        }
        // An entry at 12 with size 20 has its payload at 24 to 31 and its successor at 32. The
        // place is worked out from the size and not taken from the stored next, so an entry copied
        // to another offset can still be read.
        uint32_t next = uint32_t(p) + entry.size;
        tags_.push_back(entry.tag);
        // From here to the pop, ReadOK measures against the end of this entry, and so does the
        // walk of a nested list.
        limits_.push_back(next);
        types_.push_back(entry.type);
        if (XLoadItem* item = list->ItemForEntry(entry.tag, entry.type, seen.Next(entry.tag))) {
            ReadItemEntry(item, entry);
        } else {
            list->AddUnrecognized(entry.tag);
            // An entry without a payload (a notification, a field written
            // without contents) holds nothing that is lost.
            if (entry.size > 12) {
                ++ignored_;
                ++ignoredHere;
            }
        }
        tags_.pop_back();
        limits_.pop_back();
        types_.pop_back();
        if (lastError_ != XERR_NONE) break;
        // Goes on to the next entry whatever the item consumed, so unknown entries and payloads
        // longer than their field are skipped.
        SeekOK(int32_t(next));
    }

    // The notification; a list whose other item has tag -1 (a block
    // registered under that tag) still finds its notification.
    XLoadItem* notify = nullptr;
    // The registered item triggers the notification, whether or not the file holds an entry for
    // it. The code also gets here after an error, so a notification must not assume that its
    // fields were filled.
    for (const auto& item : *list) {
        if (item->GetTag() != -1) continue;
        if (!notify) notify = item;
        if (item->GetType() == XLT_NOTIFY) {
            notify = item;
            break;
        }
    }
    if (notify) {
        if (notify->GetType() == XLT_NOTIFY) {
            const uint32_t outer = ignoredInside_;
            // With 2 ignored entries before this list, 7 now and 1 of them in this list, 4 were
            // met in nested lists. The former value is put back after the call, so the figure
            // holds only while the notification runs.
            ignoredInside_ = ignored_ - ignoredBefore - ignoredHere;
            notify->Notify(list, access_);
            ignoredInside_ = outer;
        }
        if (list->HasUnrecognized()) {
            // Reported only for a list that has an item under tag -1. The text is started afresh,
            // so the tags of the last such list are the ones that remain.
            lastWarning_ = XWARN_DATAIGNORED;
            warningText_ = SV::String();
            for (const auto& item : *list)
                if (item->GetType() == XLT_UNRECOGNIZED) warningText_ += SV::String(item->GetTag());
        }
    }
    return lastError_;
}

// Writes the payload only. The caller has already put the header down and writes it a second time
// from entry, so a kept entry can still change its type here.
void XLoader::WriteItemEntry(XLoadItem* item, XLoaderEntry& entry)
{
    switch (item->GetType()) {
    case XLT_OBJECT:
    case XLT_LIST:
        // The loader keeps the first error (GetLastError).
        (void)Write(item);
        break;
    case XLT_LOADER:
        item->LoadProc(this);
        break;
    case XLT_KEEPALIVE:
        CopyKeptEntry(entry);
        break;
    case XLT_BYTES:
    case XLT_STRING:
    case XLT_SHORT:
    case XLT_LONG:
    case XLT_DOUBLE:
    case XLT_PAIR:
    case XLT_LPAIR:
    case XLT_DPAIR:
    case XLT_RECTANGLE:
    case XLT_LRECTANGLE:
    case XLT_DRECTANGLE:
    case XLT_FONT:
    case XLT_PALETTE:
    case XLT_COLOR:
    case XLT_FRACTION:
    case XLT_TIMESTAMP:
    case XLT_UNIQUESTAMP:
    case XLT_DOUBLEVECTOR:
    case XLT_LONGVECTOR:
    case XLT_SHORTVECTOR:
    case XLT_DPOINTVECTOR:
    case XLT_LPOINTVECTOR:
        item->WriteProc();
        break;
    default:
        break; // notification, unrecognised and others: no payload
    }
}

// The header of an item goes out first with size 0, then the payload, then the header again with
// the real size, because the length of a text or a nested list is known only afterwards. The walk
// stops at the first error.
XERROR XLoader::Write(XLoadList* list)
{
    for (int i = 0; i < list->Count() && lastError_ == XERR_NONE; ++i) {
        XLoadItem* item = *(list->begin() + i);
        int32_t pos = Tell();
        XLoaderEntry entry;
        entry.tag = uint16_t(item->GetTag());
        entry.type = uint16_t(item->GetType());
        entry.size = 0;
        entry.next = uint32_t(pos);
        if (pos < 0 || !WriteEntryHeader(entry)) {
            Fail(XERR_WRITE);
            list->Clear();
            return lastError_;
        }
        // The open tags form the path from the outermost entry to this one; CopyKeptEntry looks up
        // that path in the old file.
        tags_.push_back(entry.tag);
        WriteItemEntry(item, entry);
        tags_.pop_back();
        int32_t end = Tell();
        // A single long written at 100 has its payload at 112 to 115, so the end is 116, the size
        // 16 and next 116.
        entry.size = uint32_t(end - pos);
        entry.next = uint32_t(pos) + entry.size;
        Seek(pos);
        WriteEntryHeader(entry);
        // Without this the next entry would be written over the payload just finished.
        Seek(end);
    }
    // The list is emptied by a write, also by the failed one above, so the fields have to be
    // registered again for another walk.
    list->Clear();
    // Written for an empty list too, since the reader takes a list without an end entry for a file
    // that was cut.
    XLoaderEntry end;
    end.type = XLT_END;
    int32_t pos = Tell();
    end.next = uint32_t(pos) + 12;
    if (pos < 0 || !WriteEntryHeader(end)) Fail(XERR_WRITE);
    return lastError_;
}

// --- keep-alive --------------------------------------------------------------

bool XLoader::CopyKeptEntry(XLoaderEntry& entry)
{
    // Without an old file the entry stays one of type XLT_KEEPALIVE with no payload, and this
    // counts as success.
    if (oldHandle_ < 0 || tags_.empty()) return true;
    if (oldSwap_ != swap_) {
        // Kept entries are copied byte for byte; in another byte order their
        // values would be wrong.
        Fail(XERR_WRITE);
        return false;
    }
    const uint32_t oldSize = sizeOfFile(oldHandle_);
    // Searches the old file along tags_, one level for each tag. For the path 3, 7 it takes the
    // first object or list with tag 3 on the top level, enters it by skipping its 12 header bytes,
    // and looks for 7 up to that entry's end. It does not come back up: if 7 is missing there, the
    // copy fails.
    uint32_t pos = oldHeader_.first;
    uint32_t end = oldSize;
    size_t level = 0;
    XLoaderEntry old;
    for (;;) {
        // A tag that is not found ends here, at the end entry of its level or where the bytes run
        // out. Sizes below 12 are refused as well; a size of 0 would make the loop meet the same
        // entry forever.
        if (oldSize == XFILE_IOERROR || uint64_t(pos) + 12 > end ||
            seekFile(oldHandle_, int32_t(pos), 0) != int32_t(pos) ||
            !ReadEntry(oldHandle_, oldSwap_, old) || old.type == XLT_END || old.size < 12 ||
            uint64_t(pos) + old.size > end) {
            Fail(XERR_WRITE);
            return false;
        }
        if (old.tag == tags_[level]) {
            if (level + 1 == tags_.size()) break;
            if (old.type == XLT_OBJECT || old.type == XLT_LIST) {
                // Narrowed to the entry being entered, so that the sizes inside it are checked
                // against it and no longer against the whole file.
                end = pos + old.size;
                pos += 12;
                ++level;
                continue;
            }
        }
        pos += old.size;
    }
    // The copy takes the stored type in place of XLT_KEEPALIVE; Write puts it into the file when
    // it writes the header the second time.
    entry.type = old.type;
    if (copyBuffer_.size() < kCopyChunk) copyBuffer_.resize(kCopyChunk);
    // The old file's handle stands right behind the entry header, so the copy starts without a
    // seek. Inside a nested list the stored next values are copied as they are and keep their old
    // offsets; Read goes by size and does not need them.
    for (uint32_t left = old.size - 12; left > 0;) {
        uint32_t n = std::min(left, kCopyChunk);
        if (hreadFile(oldHandle_, copyBuffer_.data(), n) != n || !WriteOK(copyBuffer_.data(), n)) {
            Fail(XERR_WRITE);
            return false;
        }
        left -= n;
    }
    return true;
}

// --- payload codecs of plain values ------------------------------------------

int XLoader::ReadCharItem(char* p, int32_t count)
{
    // The number in angle brackets is how many bytes one element takes in the file, and the lambda
    // turns those bytes into a value. For the registered fixed-width types it has to agree with
    // ElementWidth, by which XLoadItem::ReadProc limits the count. The last lambda argument asks
    // for swapping; a single byte has no order and ignores it.
    return ReadArray<1>(*this, p, count,
                        [](const unsigned char* b, char& v, bool) { v = char(b[0]); });
}

int XLoader::WriteCharItem(const char* p, int32_t count)
{
    return WriteArray<1>(*this, p, count,
                         [](char v, unsigned char* b, bool) { b[0] = (unsigned char)v; });
}

int XLoader::ReadByteItem(unsigned char* p, int32_t count)
{
    return ReadArray<1>(*this, p, count,
                        [](const unsigned char* b, unsigned char& v, bool) { v = b[0]; });
}

int XLoader::WriteByteItem(const unsigned char* p, int32_t count)
{
    return WriteArray<1>(*this, p, count,
                         [](unsigned char v, unsigned char* b, bool) { b[0] = v; });
}

int XLoader::ReadShortItem(short* p, int32_t count)
{
    return ReadArray<2>(*this, p, count,
                        [](const unsigned char* b, short& v, bool s) { v = GetS16(b, s); });
}

int XLoader::WriteShortItem(const short* p, int32_t count)
{
    return WriteArray<2>(*this, p, count,
                         [](short v, unsigned char* b, bool s) { PutS16(b, v, s); });
}

int XLoader::ReadUShortItem(unsigned short* p, int32_t count)
{
    return ReadWordItem(p, count);
}

int XLoader::ReadWordItem(unsigned short* p, int32_t count)
{
    return ReadArray<2>(*this, p, count, [](const unsigned char* b, unsigned short& v, bool s) {
        v = Get<uint16_t>(b, s);
    });
}

int XLoader::WriteWordItem(const unsigned short* p, int32_t count)
{
    // Only the bits matter to PutS16: 65535 is passed as -1 and stored as FF FF, which
    // ReadWordItem reads back as 65535.
    return WriteArray<2>(*this, p, count,
                         [](unsigned short v, unsigned char* b, bool s) { PutS16(b, v, s); });
}

int XLoader::ReadLongItem(int32_t* p, int32_t count)
{
    return ReadArray<4>(*this, p, count,
                        [](const unsigned char* b, int32_t& v, bool s) { v = GetS32(b, s); });
}

int XLoader::WriteLongItem(const int32_t* p, int32_t count)
{
    return WriteArray<4>(*this, p, count,
                         [](int32_t v, unsigned char* b, bool s) { PutS32(b, v, s); });
}

int XLoader::ReadDWordItem(uint32_t* p, int32_t count)
{
    return ReadArray<4>(*this, p, count, [](const unsigned char* b, uint32_t& v, bool s) {
        v = Get<uint32_t>(b, s);
    });
}

int XLoader::WriteDWordItem(const uint32_t* p, int32_t count)
{
    return WriteArray<4>(*this, p, count,
                         [](uint32_t v, unsigned char* b, bool s) { Put<uint32_t>(b, v, s); });
}

int XLoader::ReadFloatItem(float* p, int32_t count)
{
    return ReadArray<4>(*this, p, count, [](const unsigned char* b, float& v, bool s) {
        // The 32 bits are put into order as an integer and only then seen as a float, so a pattern
        // in the wrong byte order is never handled as a floating-point value.
        v = std::bit_cast<float>(Get<uint32_t>(b, s));
    });
}

int XLoader::WriteFloatItem(const float* p, int32_t count)
{
    return WriteArray<4>(*this, p, count, [](float v, unsigned char* b, bool s) {
        Put<uint32_t>(b, std::bit_cast<uint32_t>(v), s);
    });
}

int XLoader::ReadDoubleItem(double* p, int32_t count)
{
    return ReadArray<8>(*this, p, count,
                        [](const unsigned char* b, double& v, bool s) { v = GetF64(b, s); });
}

int XLoader::WriteDoubleItem(const double* p, int32_t count)
{
    return WriteArray<8>(*this, p, count,
                         [](double v, unsigned char* b, bool s) { PutF64(b, v, s); });
}

int XLoader::ReadPairItem(SV::T_PAIR<short>* p, int32_t count)
{
    return ReadArray<4>(*this, p, count, [](const unsigned char* b, SV::T_PAIR<short>& v, bool s) {
        // Two signed words, A before B, in the order in which WritePairItem stores them.
        v = SV::T_PAIR<short>(GetS16(b, s), GetS16(b + 2, s));
    });
}

int XLoader::WritePairItem(const SV::T_PAIR<short>* p, int32_t count)
{
    return WriteArray<4>(*this, p, count, [](const SV::T_PAIR<short>& v, unsigned char* b, bool s) {
        PutS16(b, v.A(), s);
        PutS16(b + 2, v.B(), s);
    });
}

int XLoader::ReadLPairItem(SV::T_PAIR<int32_t>* p, int32_t count)
{
    return ReadArray<8>(*this, p, count,
                        [](const unsigned char* b, SV::T_PAIR<int32_t>& v, bool s) {
                            v = SV::T_PAIR<int32_t>(GetS32(b, s), GetS32(b + 4, s));
                        });
}

int XLoader::WriteLPairItem(const SV::T_PAIR<int32_t>* p, int32_t count)
{
    return WriteArray<8>(*this, p, count,
                         [](const SV::T_PAIR<int32_t>& v, unsigned char* b, bool s) {
                             PutS32(b, v.A(), s);
                             PutS32(b + 4, v.B(), s);
                         });
}

int XLoader::ReadRectangleItem(SV::T_RECTANGLE<short>* p, int32_t count)
{
    return ReadArray<8>(*this, p, count,
                        [](const unsigned char* b, SV::T_RECTANGLE<short>& v, bool s) {
                            // Left, top, right, bottom. The writer below uses the same order, and
                            // changing one side alone would make existing files read wrongly.
                            v = SV::T_RECTANGLE<short>(GetS16(b, s), GetS16(b + 2, s),
                                                       GetS16(b + 4, s), GetS16(b + 6, s));
                        });
}

int XLoader::WriteRectangleItem(const SV::T_RECTANGLE<short>* p, int32_t count)
{
    return WriteArray<8>(*this, p, count,
                         [](const SV::T_RECTANGLE<short>& v, unsigned char* b, bool s) {
                             PutS16(b, v.Left(), s);
                             PutS16(b + 2, v.Top(), s);
                             PutS16(b + 4, v.Right(), s);
                             PutS16(b + 6, v.Bottom(), s);
                         });
}

int XLoader::ReadLRectangleItem(SV::T_RECTANGLE<int32_t>* p, int32_t count)
{
    return ReadArray<16>(*this, p, count,
                         [](const unsigned char* b, SV::T_RECTANGLE<int32_t>& v, bool s) {
                             // Four longs in the same order as the short rectangle. A stored
                             // rectangle of shorts does not come here for such a field:
                             // XLoadItem's conversion reads it and widens the values.
                             v = SV::T_RECTANGLE<int32_t>(GetS32(b, s), GetS32(b + 4, s),
                                                          GetS32(b + 8, s), GetS32(b + 12, s));
                         });
}

int XLoader::WriteLRectangleItem(const SV::T_RECTANGLE<int32_t>* p, int32_t count)
{
    return WriteArray<16>(*this, p, count,
                          [](const SV::T_RECTANGLE<int32_t>& v, unsigned char* b, bool s) {
                              PutS32(b, v.Left(), s);
                              PutS32(b + 4, v.Top(), s);
                              PutS32(b + 8, v.Right(), s);
                              PutS32(b + 12, v.Bottom(), s);
                          });
}

// The payload is a 16-bit length and that many bytes, without an end mark: "abc" is 03 00 61 62 63
// in a little-endian file. The count argument is ignored. The field is assigned only after all the
// bytes have arrived, so a text that is cut short leaves it unchanged.
int XLoader::ReadStringItem(SV::String* p, int32_t)
{
    if (!p) return 0;
    unsigned short length;
    if (!ReadWordItem(&length, 1)) return 0;
    if (length == 0) {
        *p = SV::String();
        return 1;
    }
    std::string buffer(length, '\0');
    if (!ReadOK(buffer.data(), length)) return 0;
    SV::String text{std::string_view(buffer)};
    text.Convert(SV::CHARSET_ANSI, SV::CHARSET_SYSTEM);
    *p = std::move(text);
    return 1;
}

int XLoader::WriteStringItem(const SV::String* p, int32_t)
{
    if (!p) return 0;
    // Converted on a copy, so the caller's text keeps the system character set. The length is
    // taken after the conversion, which may change it.
    SV::String text(*p);
    text.Convert(SV::CHARSET_SYSTEM, SV::CHARSET_ANSI);
    // The length field has 16 bits: a longer text is refused, never wrapped.
    if (text.StdString().size() > 0xFFFF) {
        Fail(XERR_WRITE);
        return 0;
    }
    unsigned short length = text.Len();
    return WriteWordItem(&length, 1) && WriteOK(text.GetStr(), length) ? 1 : 0;
}

int XLoader::ReadColorItem(SV::Color* p, int32_t count)
{
    return ReadArray<8>(*this, p, count, [](const unsigned char* b, SV::Color& c, bool s) {
        // Four unsigned words: the colour name, then red, green and blue. The name is stored
        // along, unlike in a palette.
        c.ChangeColorName(Get<uint16_t>(b, s));
        c.ChangeRed(Get<uint16_t>(b + 2, s));
        c.ChangeGreen(Get<uint16_t>(b + 4, s));
        c.ChangeBlue(Get<uint16_t>(b + 6, s));
    });
}

int XLoader::WriteColorItem(const SV::Color* p, int32_t count)
{
    return WriteArray<8>(*this, p, count, [](const SV::Color& c, unsigned char* b, bool s) {
        Put<uint16_t>(b, c.GetColorName(), s);
        Put<uint16_t>(b + 2, c.GetRed(), s);
        Put<uint16_t>(b + 4, c.GetGreen(), s);
        Put<uint16_t>(b + 6, c.GetBlue(), s);
    });
}

int XLoader::ReadPaletteItem(SV::Palette* p, int32_t)
{
    if (!p) return 0;
    unsigned short n;
    if (!ReadWordItem(&n, 1)) return 0;
    // Checked before the palette is resized: 256 colours need 1536 bytes. Even the largest count,
    // 65535, gives only 393210, so the product cannot overflow.
    if (uint32_t(n) * 6 > Available()) {
        Fail(XERR_READ);
        return 0;
    }
    p->ChangeEntryCount(n);
    for (unsigned short i = 0; i < n; ++i) {
        unsigned short rgb[3];
        if (!ReadWordItem(rgb, 3)) return 0;
        SV::Color c(rgb[0], rgb[1], rgb[2]);
        // A palette in the file holds three components for each colour and no colour name, so the
        // name is set here.
        c.ChangeColorName(SV::COL_RGB);
        p->ChangeColor(i, c);
    }
    return 1;
}

int XLoader::WritePaletteItem(const SV::Palette* p, int32_t)
{
    if (!p) return 0;
    unsigned short n = p->GetEntryCount();
    if (!WriteWordItem(&n, 1)) return 0;
    // Gathered first, so that all the colours go out in a single WriteWordItem call. At most
    // 196605 values come together, which fits the 32-bit count.
    std::vector<unsigned short> values;
    values.reserve(size_t(n) * 3);
    for (unsigned short i = 0; i < n; ++i) {
        SV::Color c = p->GetColor(i);
        values.push_back(c.GetRed());
        values.push_back(c.GetGreen());
        values.push_back(c.GetBlue());
    }
    return WriteWordItem(values.data(), int32_t(values.size()));
}

int XLoader::ReadFractionItem(SV::Fraction* p, int32_t count)
{
    return ReadArray<8>(*this, p, count, [](const unsigned char* b, SV::Fraction& f, bool s) {
        // The numerator comes first, then the denominator, both as signed longs.
        f = SV::Fraction(GetS32(b, s), GetS32(b + 4, s));
    });
}

int XLoader::WriteFractionItem(const SV::Fraction* p, int32_t count)
{
    return WriteArray<8>(*this, p, count, [](const SV::Fraction& f, unsigned char* b, bool s) {
        PutS32(b, f.GetNumerator(), s);
        PutS32(b + 4, f.GetDenominator(), s);
    });
}

int XLoader::ReadDoubleVectorItem(std::vector<double>* p, int32_t)
{
    // The count argument is unused for vectors: ReadVector is handed the vector itself, so the
    // number of elements is not fixed when the field is registered.
    return ReadVector<8>(*this, p,
                         [](const unsigned char* b, double& v, bool s) { v = GetF64(b, s); });
}

int XLoader::WriteDoubleVectorItem(const std::vector<double>* p, int32_t)
{
    return WriteVector<8>(*this, p, [](double v, unsigned char* b, bool s) { PutF64(b, v, s); });
}

int XLoader::ReadLongVectorItem(std::vector<int32_t>* p, int32_t)
{
    return ReadVector<4>(*this, p,
                         [](const unsigned char* b, int32_t& v, bool s) { v = GetS32(b, s); });
}

int XLoader::WriteLongVectorItem(const std::vector<int32_t>* p, int32_t)
{
    return WriteVector<4>(*this, p, [](int32_t v, unsigned char* b, bool s) { PutS32(b, v, s); });
}

int XLoader::ReadShortVectorItem(std::vector<short>* p, int32_t)
{
    return ReadVector<2>(*this, p,
                         [](const unsigned char* b, short& v, bool s) { v = GetS16(b, s); });
}

int XLoader::WriteShortVectorItem(const std::vector<short>* p, int32_t)
{
    return WriteVector<2>(*this, p, [](short v, unsigned char* b, bool s) { PutS16(b, v, s); });
}

int XLoader::ReadLPointVectorItem(std::vector<SV::T_POINT<int32_t>>* p, int32_t)
{
    return ReadVector<8>(*this, p, [](const unsigned char* b, SV::T_POINT<int32_t>& v, bool s) {
        v = SV::T_POINT<int32_t>(GetS32(b, s), GetS32(b + 4, s));
    });
}

int XLoader::WriteLPointVectorItem(const std::vector<SV::T_POINT<int32_t>>* p, int32_t)
{
    return WriteVector<8>(*this, p, [](const SV::T_POINT<int32_t>& v, unsigned char* b, bool s) {
        PutS32(b, v.X(), s);
        PutS32(b + 4, v.Y(), s);
    });
}

// --- registration of plain values --------------------------------------------

namespace {

// A bool is one byte, 1 for true and 0 for false; any other stored byte
// reads as true rather than as an invalid bool.
int ReadBools(XLoader* l, void* p, int32_t n)
{
    // Stored as XLT_BYTES, like char and unsigned char, so a field that changes between these
    // types still accepts its old entries.
    return ReadArray<1>(*l, static_cast<bool*>(p), n,
                        [](const unsigned char* b, bool& v, bool) { v = b[0] != 0; });
}

int WriteBools(XLoader* l, void* p, int32_t n)
{
    return WriteArray<1>(*l, static_cast<const bool*>(p), n,
                         [](bool v, unsigned char* b, bool) { b[0] = v ? 1 : 0; });
}

} // namespace

// Ties a field type to an entry type, a reader and a writer. short and unsigned short share
// XLT_SHORT, int32_t and uint32_t share XLT_LONG: the file does not record the sign, and the
// field's own type decides how the stored bits are understood.
XLOADER_REGISTRATE(char, XLT_BYTES, ReadCharItem, WriteCharItem)
XLOADER_REGISTRATE(unsigned char, XLT_BYTES, ReadByteItem, WriteByteItem)
XLOADER_REGISTRATE(short, XLT_SHORT, ReadShortItem, WriteShortItem)
XLOADER_REGISTRATE(unsigned short, XLT_SHORT, ReadWordItem, WriteWordItem)
XLOADER_REGISTRATE(int32_t, XLT_LONG, ReadLongItem, WriteLongItem)
XLOADER_REGISTRATE(uint32_t, XLT_LONG, ReadDWordItem, WriteDWordItem)
XLOADER_REGISTRATE(double, XLT_DOUBLE, ReadDoubleItem, WriteDoubleItem)
XLOADER_REGISTRATE(SV::T_PAIR<short>, XLT_PAIR, ReadPairItem, WritePairItem)
XLOADER_REGISTRATE(SV::T_PAIR<int32_t>, XLT_LPAIR, ReadLPairItem, WriteLPairItem)
XLOADER_REGISTRATE(SV::T_RECTANGLE<short>, XLT_RECTANGLE, ReadRectangleItem, WriteRectangleItem)
XLOADER_REGISTRATE(SV::T_RECTANGLE<int32_t>, XLT_LRECTANGLE, ReadLRectangleItem,
                   WriteLRectangleItem)
XLOADER_REGISTRATE(SV::Color, XLT_COLOR, ReadColorItem, WriteColorItem)
XLOADER_REGISTRATE(SV::Fraction, XLT_FRACTION, ReadFractionItem, WriteFractionItem)

XLoadItem* XLoader::Registrate(XLoadItem* item, bool* p, int32_t count)
{
    if (!item) return nullptr;
    // The direction is settled here, at registration: the item keeps the reader or the writer
    // chosen now. The loader therefore has to be opened in its mode before fields are registered.
    item->SetTyped(this, XLT_BYTES, Writing() ? &WriteBools : &ReadBools, p, count);
    return item;
}

void XLoadList::Registrate(int tag, bool* p, int32_t count, int* ok)
{
    XLoadItem* item = Append(tag, ok);
    // Without a loader the item gets its type but neither address nor procedure. Such a list can
    // be searched by tag, while ReadProc and WriteProc on the item would give 0.
    if (loader_)
        loader_->Registrate(item, p, count);
    else
        item->SetType(XLT_BYTES);
}

// Types registered as one value, without an element count. ElementWidth gives 0 for them, so
// ReadProc does not shorten their count by the entry's size; their readers find the length
// themselves.
XLOADER_REGISTRATE1(SV::String, XLT_STRING, ReadStringItem, WriteStringItem)
XLOADER_REGISTRATE1(SV::Palette, XLT_PALETTE, ReadPaletteItem, WritePaletteItem)
XLOADER_REGISTRATE1(std::vector<double>, XLT_DOUBLEVECTOR, ReadDoubleVectorItem,
                    WriteDoubleVectorItem)
XLOADER_REGISTRATE1(std::vector<int32_t>, XLT_LONGVECTOR, ReadLongVectorItem, WriteLongVectorItem)
XLOADER_REGISTRATE1(std::vector<short>, XLT_SHORTVECTOR, ReadShortVectorItem, WriteShortVectorItem)
XLOADER_REGISTRATE1(std::vector<SV::T_POINT<int32_t>>, XLT_LPOINTVECTOR, ReadLPointVectorItem,
                    WriteLPointVectorItem)

XLoadItem* XLoader::Registrate(XLoadItem* item, XLoadData* object)
{
    if (!item) return nullptr;
    // Sets no type, although the read and write walks choose by it. The item has to get XLT_OBJECT
    // separately, as XLoadList::Registrate does for an object.
    item->SetTarget(this);
    item->SetObject(object);
    return item;
}
