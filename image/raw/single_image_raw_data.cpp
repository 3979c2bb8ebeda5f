/*
 * Fills, keeps and writes out the raw lines of one image. Loading, copying and creating all size
 * the data from the file's format first and choose between lines held in memory and cached access
 * to the file; each line then also goes to the histogram interface, which is finished after the
 * last one. A load can lend the interface's digest to a worker thread and gives it back before
 * finishing the histogram. Data made line by line needs CreateRawData, then CopyLine for each
 * line, then FinalizeRawData. A load or copy that fails or is cancelled midway frees the raw data.
 */
#include "image/raw/single_image_raw_data.h"

#include "base/geometry/d_point.h"
#include "base/geometry/rounding.h"
#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "base/progress.h"
#include "base/x_unit.h"
#include "image/access/image_file_access.h"
#include "image/raw/cached_access.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/line_digest.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A progress display when the program has one. Without one the work runs
// to its end: it cannot be cancelled, and that is no failure.
class ProgressScope
{
public:
    ProgressScope(const SV::String& text, int32_t maximum)
        : m_progress(XProgress::BeginProgress(text, maximum, 7))
    {
    }
    ~ProgressScope()
    {
        // Ends the display on early returns; after End the pointer is null and nothing is ended
        // twice.
        if (m_progress) XProgress::EndProgress(m_progress);
    }
    bool Step(int32_t position) { return !m_progress || m_progress->Progress(position); }
    // False when the user cancelled.
    bool End()
    {
        // The pointer is taken out before the display is ended, so that the destructor finds
        // nothing left to do.
        XProgress* p = m_progress;
        m_progress = nullptr;
        return !p || XProgress::EndProgress(p);
    }

private:
    XProgress* m_progress;
};

// A buffer of at least size bytes, or empty when it cannot be had.
bool Buffer(std::vector<unsigned char>& buffer, size_t size)
{
    try {
        // The zeros matter to copyRawData, which relies on them where source lines are shorter. A
        // size of 0 leaves the buffer empty and so counts as a failure.
        buffer.assign(size, 0);
    } catch (const std::bad_alloc&) {
        buffer.clear();
    }
    return !buffer.empty();
}

using GeometryRounding::RoundHalfAway;

// Lines of a load that go through a ring rather than into their place
// (cached data): about this many bytes of them.
constexpr size_t kRingBytes = size_t(4) << 20;

} // namespace

// ---------------------------------------------------------------- histogram

SingleImageRawData::HistogramInterface::~HistogramInterface() = default;
void SingleImageRawData::HistogramInterface::InitHistogram(const SingleImageRawData&) {}
void SingleImageRawData::HistogramInterface::FinishHistogram(ImageFileAccess&) {}
void SingleImageRawData::HistogramInterface::AddHistogramLine(const void*,
                                                              const SingleImageRawData&)
{
}
std::unique_ptr<MessageDigest> SingleImageRawData::HistogramInterface::TakeDigest()
{
    // Null makes loadRawData run without a worker thread.
    return nullptr;
}
void SingleImageRawData::HistogramInterface::ReturnDigest(std::unique_ptr<MessageDigest>) {}

// ---------------------------------------------------------------- basics

// A histogram interface that counts nothing until the kind installs its own.
SingleImageRawData::SingleImageRawData()
    : m_histogramInterface(std::make_unique<HistogramInterface>())
{
}

SingleImageRawData::~SingleImageRawData()
{
    // The raw access was given a pointer to the file access, so it goes before that is unlinked.
    m_rawAccess.reset();
    m_histogramInterface.reset();
    m_fileAccess.unlink();
}

SV::String SingleImageRawData::ShortName(const SV::String& file)
{
    return SV::DirEntry(file).GetName();
}

void SingleImageRawData::bindFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    if (!(access == m_fileAccess)) m_fileAccess = access;
}

const void* SingleImageRawData::getRawLine(int32_t line) const
{
    return m_rawAccess ? m_rawAccess->getLine(line) : nullptr;
}

const void* SingleImageRawData::peekRawLine(int32_t line) const
{
    return m_rawAccess ? m_rawAccess->peekLine(line) : nullptr;
}

bool SingleImageRawData::IsInMemory() const
{
    return m_rawAccess && m_rawAccess->inMemory();
}

SV::T_RECTANGLE<int32_t> SingleImageRawData::GetDataRect() const
{
    return SV::T_RECTANGLE<int32_t>(SV::T_POINT<int32_t>(0, 0), GetDataSize());
}

DSize SingleImageRawData::GetPixelSize() const
{
    return m_fileAccess ? m_fileAccess->GetFormatInfo().GetPixelSize() : DSize(0, 0);
}

ResUnit SingleImageRawData::GetResolution() const
{
    return m_fileAccess ? m_fileAccess->GetFormatInfo().GetResolution() : ResUnit();
}

bool SingleImageRawData::Rehash(int step, int32_t first, int32_t last) const
{
    return m_rawAccess ? m_rawAccess->rehash(step, first, last) : false;
}

XERROR SingleImageRawData::SetFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    // The raw access was made with the file access of its time, so it is told of the new one as
    // well as this object.
    if (m_rawAccess) m_rawAccess->SetFileAccess(access);
    bindFileAccess(access);
    return XERR_NONE;
}

// ---------------------------------------------------------------- memory

bool SingleImageRawData::allocMemory(ImageFileAccess& access)
{
    // The size is bytes per pixel times the stretched width and height. 50,000 x 50,000 pixels of
    // two bytes make 5,000,000,000 bytes, which 32 bits would cut to 705,032,704.
    const int bpp = access.GetFormatInfo().GetBytesPerPixel();
    // 64 bits, so that a huge image is never taken for a small one.
    const uint64_t size = uint64_t(std::max(m_width, 0)) * uint64_t(std::max(m_height, 0)) *
                          uint64_t(std::max(bpp, 0));
    // The old lines are released before new ones are allocated, so that both are not held at once.
    m_rawAccess.reset();
    if (size > CachedAccess::GetCacheMaxMemSize())
        m_rawAccess.reset(new (std::nothrow) CachedAccess(&access));
    else
        m_rawAccess.reset(new (std::nothrow) MemoryAccess(bpp, m_width, m_height, &access));
    // An access that was made but is not valid is dropped, so a non-null m_rawAccess after this
    // call is a usable one.
    if (m_rawAccess && !m_rawAccess->valid()) m_rawAccess.reset();
    return m_rawAccess != nullptr;
}

void SingleImageRawData::freeMemory()
{
    m_rawAccess.reset();
}

bool SingleImageRawData::initData()
{
    if (!m_fileAccess) return false;
    const ImageFormatInfo& f = m_fileAccess->GetFormatInfo();
    m_bitsPerSample = f.GetBitsPerSample();
    m_levels = uint32_t(f.GetLevels());
    // Pixels that are not square are evened out by enlarging one side, never by dropping lines or
    // columns. A file of 1,000 x 800 becomes 2,000 x 800 for a proportion of 2 and 1,000 x 1,600
    // for 0.5.
    const double p = f.GetPixelProportion();
    m_width = f.GetWidth();
    m_height = f.GetHeight();
    if (p > 1)
        m_width = RoundHalfAway(f.GetWidth() * p);
    else if (p < 1)
        m_height = RoundHalfAway(f.GetHeight() / p);
    if (m_width <= 0 || m_height <= 0) return false;
    return allocMemory(*m_fileAccess);
}

// ---------------------------------------------------------------- filling

XERROR SingleImageRawData::LoadRawData(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    bindFileAccess(access);
    return loadRawData();
}

XERROR SingleImageRawData::CopyRawData(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                       const ImageRawAccess& source)
{
    bindFileAccess(access);
    return copyRawData(source);
}

XERROR SingleImageRawData::CreateRawData(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    bindFileAccess(access);
    return createRawData();
}

XERROR SingleImageRawData::CopyLine(const void* line, int32_t index)
{
    return copyLine(line, index);
}

XERROR SingleImageRawData::FinalizeRawData()
{
    return finalCopy();
}

XERROR SingleImageRawData::SaveRawData(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    return access ? saveRawData(*access) : XERR_BADFORMAT;
}

XERROR SingleImageRawData::ExportRawData(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                         const ImageRawAccess& source)
{
    return access ? exportRawData(*access, source) : XERR_BADFORMAT;
}

// Reads the file in one of three ways, chosen by the pixel proportion: below 1 lines are repeated
// or interpolated, above 1 each line is widened, and at 1 lines are read as they are, with the
// digest running beside. All three leave their loop with a result, and the common end finishes the
// histogram or frees the data.
XERROR SingleImageRawData::loadRawData()
{
    if (!m_fileAccess) return XERR_BADFORMAT;
    if (!initData()) {
        freeMemory();
        return XERR_MEMORY;
    }
    ImageFileAccess& access = *m_fileAccess;
    const ImageFormatInfo& f = access.GetFormatInfo();
    const int32_t fw = f.GetWidth();
    const int32_t fh = f.GetHeight();
    const size_t fileLine = f.GetLineSize();
    // The line after widening, which can be longer than the file's line; the buffer has room for
    // either.
    const size_t dataLine = size_t(m_width) * size_t(f.GetBytesPerPixel());
    std::vector<unsigned char> buffer;
    if (!Buffer(buffer, std::max(fileLine, dataLine))) {
        freeMemory();
        return XERR_MEMORY;
    }
    const SV::String name = ShortName(access.GetFileName());
    ProgressScope progress("Loading image '" + name + "'...", m_height);
    const double p = f.GetPixelProportion();
    XERROR result = XERR_NONE;
    ImageRawAccess& raw = *m_rawAccess;
    if (p < 1) {
        // Stretched lines do not exist in the file, so data that is not held in memory is refused.
        if (!raw.inMemory()) {
            result = XERR_BADFORMAT;
        } else if (m_height % fh == 0) {
            for (int32_t d = 0; d < m_height && !result; ++d) {
                result = access.ReadLine(int32_t(int64_t(fh) * d / m_height), buffer.data());
                if (result) break;
                raw.setLine(d, buffer.data());
                m_histogramInterface->AddHistogramLine(buffer.data(), *this);
                if (!progress.Step(d)) result = XERR_ABORTED;
            }
        } else {
            std::vector<unsigned char> low, high;
            if (!Buffer(low, buffer.size()) || !Buffer(high, buffer.size())) result = XERR_MEMORY;
            for (int32_t d = 0; d < m_height && !result; ++d) {
                // Maps the first line onto the first and the last onto the last. Three file lines
                // stretched to five give m = 0, 0.5, 1, 1.5 and 2: whole numbers are read
                // directly, the others lie between lines lo and hi.
                const double m = (fh - 1.0) * d / (m_height - 1.0);
                const int32_t lo = int32_t(std::floor(m));
                const int32_t hi = int32_t(std::ceil(m));
                if (lo == hi) {
                    result = access.ReadLine(lo, buffer.data());
                } else {
                    result = access.ReadLine(lo, low.data());
                    if (!result) result = access.ReadLine(hi, high.data());
                    if (!result)
                        InterpolateRawLine(buffer.data(), low.data(), high.data(), m_width, m - lo);
                }
                if (result) break;
                raw.setLine(d, buffer.data());
                m_histogramInterface->AddHistogramLine(buffer.data(), *this);
                if (!progress.Step(d)) result = XERR_ABORTED;
            }
        }
    } else if (p > 1) {
        std::vector<unsigned char> wide;
        if (!raw.inMemory()) {
            result = XERR_BADFORMAT;
        } else if (!Buffer(wide, dataLine)) {
            result = XERR_MEMORY;
        }
        for (int32_t d = 0; d < m_height && !result; ++d) {
            // Only the width is stretched here, so line d of the data is line d of the file. It is
            // read at the file's width fw and widened into a second buffer.
            result = access.ReadLine(d, buffer.data());
            if (result) break;
            ExpandRawLine(wide.data(), buffer.data(), m_width, fw);
            raw.setLine(d, wide.data());
            m_histogramInterface->AddHistogramLine(wide.data(), *this);
            if (!progress.Step(d)) result = XERR_ABORTED;
        }
    } else {
        // Each line is read once, into its place in memory, and counted
        // there, while the digest takes the finished lines on a thread of
        // its own. Cached data is only counted: its lines go through a ring
        // of a few megabytes, and the cache reads them again when they are
        // needed.
        const bool memory = raw.inMemory();
        // Reading in place needs file lines exactly as long as the lines in memory, as ReadLine
        // writes straight into them.
        unsigned char* first = memory && fileLine == dataLine ? raw.lineForWriting(0) : nullptr;
        // The worker finds line i at base + i x stride, so the lines must follow each other
        // without gaps. The addresses of the second and the last line are compared with where they
        // would then be.
        const bool inPlace =
            first && (m_height < 2 || raw.lineForWriting(1) == first + dataLine) &&
            raw.lineForWriting(m_height - 1) == first + size_t(m_height - 1) * dataLine;
        std::vector<unsigned char> ring;
        int32_t slots = m_height;
        if (!inPlace) {
            // As many slots as fit into the ring, at least one and no more than there are lines.
            // Lines of 10,000 bytes give 4,194,304 / 10,000 = 419 slots.
            slots = int32_t(std::clamp<size_t>(kRingBytes / std::max<size_t>(buffer.size(), 1), 1,
                                               size_t(m_height)));
            if (!Buffer(ring, size_t(slots) * buffer.size())) result = XERR_MEMORY;
        }
        const size_t stride = inPlace ? dataLine : buffer.size();
        unsigned char* base = inPlace ? first : ring.data();
        // After a failure above the digest is not taken at all, so there is none to give back.
        std::unique_ptr<MessageDigest> digest =
            result ? nullptr : m_histogramInterface->TakeDigest();
        std::unique_ptr<LineDigest> lines;
        if (digest) {
            lines.reset(new (std::nothrow)
                            LineDigest(*digest, base, stride, dataLine, m_height, slots));
            // Without one the counting digests the lines itself.
            if (!lines) m_histogramInterface->ReturnDigest(std::move(digest));
        }
        for (int32_t d = 0; d < m_height && !result; ++d) {
            // With a worker, Slot blocks until the line that last used this slot is in the digest.
            // Without one the slot can be overwritten at once, since its line has been counted
            // and, where needed, copied.
            unsigned char* line = lines ? lines->Slot(d) : base + size_t(d % slots) * stride;
            result = access.ReadLine(d, line);
            if (result) break;
            m_histogramInterface->AddHistogramLine(line, *this);
            // In memory but not in place: the line was read into the ring and is copied from
            // there. Cached data is not stored here.
            if (memory && !inPlace) raw.setLine(d, line);
            // From here on the worker may read the line, so its slot must not be written again
            // until Slot hands it out.
            if (lines) lines->Publish(d);
            if (!progress.Step(d)) result = XERR_ABORTED;
        }
        if (lines) {
            // Without an error the loop ran to its end and every line is published, so Finish can
            // wait for the last of them. After an error Stop ends the worker early.
            if (result == XERR_NONE)
                lines->Finish();
            else
                lines->Stop();
            // The worker's object holds a reference to the digest, so it goes before the digest is
            // handed back. That happens after an error too.
            lines.reset();
            m_histogramInterface->ReturnDigest(std::move(digest));
        }
    }
    if (result == XERR_NONE) m_histogramInterface->FinishHistogram(access);
    // A cancellation may be reported only here, after the last line; it replaces the result, and
    // the data is freed below.
    if (!progress.End()) {
        XProgress::SetStatusText("Loading image '" + name + "' aborted");
        result = XERR_ABORTED;
    }
    if (result != XERR_NONE) freeMemory();
    return result;
}

XERROR SingleImageRawData::createRawData()
{
    // A missing file access fails here as well, so startCopy can use m_fileAccess without a check.
    if (!initData()) {
        freeMemory();
        return XERR_MEMORY;
    }
    return startCopy();
}

XERROR SingleImageRawData::startCopy()
{
    // Lines held in memory need no writable file. Otherwise the lines go straight to the file,
    // which is closed and opened again for writing unless it already is.
    if (IsInMemory()) return XERR_NONE;
    ImageFileAccess& access = *m_fileAccess;
    if (access.HasFileAccessMode(XFILE_WRITE)) return XERR_NONE;
    const XERROR e = access.Close(false);
    if (e) return e;
    return access.Open(SV::DirEntry(access.GetFileName()), XFILE_WRITE, false);
}

XERROR SingleImageRawData::copyLine(const void* line, int32_t index)
{
    if (!m_rawAccess || !line) return XERR_FAILED;
    // Counted before it is stored, so a line whose writing then fails is already in the histogram.
    m_histogramInterface->AddHistogramLine(line, *this);
    if (m_rawAccess->inMemory()) {
        m_rawAccess->setLine(index, line);
        return XERR_NONE;
    }
    // WriteLine takes no index: for data not in memory the lines must come in order from the
    // first.
    return m_fileAccess->WriteLine(line);
}

XERROR SingleImageRawData::finalCopy()
{
    if (!m_fileAccess) return XERR_BADFORMAT;
    ImageFileAccess& access = *m_fileAccess;
    // The histogram is finished and a verified format signed while the file is still open; only
    // then is a file that took the lines closed and opened again.
    m_histogramInterface->FinishHistogram(access);
    if (access.GetFormatInfo().GetIsVerified()) access.Sign();
    if (IsInMemory()) return XERR_NONE;
    const XERROR e = access.Close(false);
    if (e) return e;
    return access.Open(SV::DirEntry(access.GetFileName()), 0x301, false);
}

XERROR SingleImageRawData::copyRawData(const ImageRawAccess& source)
{
    if (!m_fileAccess) return XERR_BADFORMAT;
    if (!initData()) {
        freeMemory();
        return XERR_MEMORY;
    }
    XERROR result = startCopy();
    if (result) {
        freeMemory();
        return result;
    }
    ImageFileAccess& access = *m_fileAccess;
    std::vector<unsigned char> buffer;
    const size_t lineSize = access.GetFormatInfo().GetLineSize();
    if (!Buffer(buffer, lineSize)) {
        freeMemory();
        return XERR_MEMORY;
    }
    const bool memory = IsInMemory();
    SV::String text = "Copying image data";
    if (!memory) text += " to file '" + ShortName(access.GetFileName()) + "'";
    text += "... ";
    ProgressScope progress(text, m_height);
    // The shorter of the two line sizes, so neither side is overrun. Where source lines are
    // shorter, the rest of the buffer keeps its zeros in every line.
    const size_t copied = std::min<size_t>(lineSize, source.getLineSize());
    for (int32_t i = 0; i < m_height; ++i) {
        const void* line = source.getLine(i);
        if (!line) {
            result = XERR_FAILED;
            break;
        }
        std::memcpy(buffer.data(), line, copied);
        m_histogramInterface->AddHistogramLine(buffer.data(), *this);
        if (memory) {
            m_rawAccess->setLine(i, buffer.data());
        } else {
            result = access.WriteLine(buffer.data());
            if (result) break;
        }
        // Leaves result at XERR_NONE: the cancellation is picked up from progress.End below.
        if (!progress.Step(i)) break;
    }
    if (!progress.End()) {
        XProgress::SetStatusText("Copying image was aborted");
        result = XERR_ABORTED;
    } else if (result == XERR_NONE) {
        // Runs only for a complete copy. A success returns at once; everything else falls through
        // to freeing the data.
        result = finalCopy();
        if (result == XERR_NONE) return result;
    }
    freeMemory();
    return result;
}

XERROR SingleImageRawData::saveRawData(ImageFileAccess& target)
{
    if (!m_rawAccess) return XERR_FAILED;
    std::vector<unsigned char> buffer;
    // Room for a line of either side: copyLine writes a whole raw line.
    if (!Buffer(buffer,
                std::max<size_t>(target.GetFormatInfo().GetLineSize(), m_rawAccess->getLineSize())))
        return XERR_MEMORY;
    const SV::String name = ShortName(target.GetFileName());
    ProgressScope progress("Saving image '" + name + "'...", m_height);
    XERROR result = XERR_NONE;
    for (int32_t i = 0; i < m_height; ++i) {
        // The lines come through copyLine, so data in memory and cached data are saved alike.
        if (!m_rawAccess->copyLine(i, buffer.data())) {
            result = XERR_READ;
            break;
        }
        result = target.WriteLine(buffer.data());
        if (result) break;
        if (!progress.Step(i)) break;
    }
    if (!progress.End()) {
        XProgress::SetStatusText("Saving image '" + name + "' was aborted");
        // Unlike an aborted copy this keeps the raw data, which was only read.
        return XERR_ABORTED;
    }
    // Finished against the target, not the file this object is bound to, and only when every line
    // was written.
    if (result == XERR_NONE) m_histogramInterface->FinishHistogram(target);
    return result;
}

XERROR SingleImageRawData::exportRawData(ImageFileAccess& target, const ImageRawAccess& source)
{
    // The lines come from source, not from this object's data, so its histogram interface and the
    // digest there play no part; the export takes a digest of its own.
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    if (!digest) return XERR_MEMORY;
    std::vector<unsigned char> buffer;
    const size_t lineSize = target.GetFormatInfo().GetLineSize();
    if (!Buffer(buffer, std::max<size_t>(lineSize, source.getLineSize()))) return XERR_MEMORY;
    const SV::String name = ShortName(target.GetFileName());
    ProgressScope progress("Exporting image '" + name + "'...", source.getHeight());
    XERROR result = XERR_NONE;
    for (int32_t i = 0; i < source.getHeight(); ++i) {
        if (!source.copyLine(i, buffer.data())) {
            result = XERR_READ;
            break;
        }
        // Digested by the target's line size, even where the source's lines are longer.
        digest->Update(buffer.data(), uint32_t(lineSize));
        result = target.WriteLine(buffer.data());
        if (result) break;
        if (!progress.Step(i)) break;
    }
    if (!progress.End()) {
        XProgress::SetStatusText("Exporting image '" + name + "' was aborted");
        result = XERR_ABORTED;
    }
    target.GetFileInfo().SetImageDigest(digest->GetDigest());
    return result;
}
