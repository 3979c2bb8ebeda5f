/*
 * Runs a scan on a worker thread and assembles what sane_read delivers into the rows of a
 * ScannedImage. Start resets the shared fields and launches Run, which calls ReadFrame until the
 * last frame is read or the state leaves RUNNING, then ends the scan with sane_cancel. Caller and
 * worker meet through atomics; the error text is written before FAILED is stored, so it is
 * complete once that state shows.
 */
#include "platform/twain/scan_job.h"

#include <sane/sane.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr SANE_Int kReadBlock = 64 * 1024;

// SANE delivers 16-bit samples in the machine's byte order, so a big-endian host turns 0x12 0x34
// into 0x34 0x12; elsewhere nothing changes.
void SwapToLittleEndian(uint8_t* bytes, size_t count)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i + 1 < count; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    } else {
        (void)bytes;
        (void)count;
    }
}

int ChannelOf(SANE_Frame format)
{
    switch (format) {
    case SANE_FRAME_RED:
        return 0;
    case SANE_FRAME_GREEN:
        return 1;
    case SANE_FRAME_BLUE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

ScanJob::ScanJob(void* handle) : m_handle(handle) {}

ScanJob::~ScanJob()
{
    Cancel();
    Wait();
}

void ScanJob::Start()
{
    // The worker of an earlier scan must have ended first: it writes the fields reset below, and
    // assigning to a joinable std::thread terminates the program.
    Wait();
    m_cancel = false;
    m_progress = 0;
    m_error.clear();
    m_image.reset();
    m_state = RUNNING;
    m_thread = std::thread([this] { Run(); });
}

// Raises a flag and returns at once. ReadFrame looks at it before sane_start and before each
// sane_read, so a read in progress finishes first.
void ScanJob::Cancel()
{
    m_cancel = true;
}

void ScanJob::Wait()
{
    if (m_thread.joinable()) m_thread.join();
}

// Moves the image out, so a second call gives null, as does a call before the first Start, when
// the state is DONE without an image.
std::unique_ptr<ScannedImage> ScanJob::TakeImage()
{
    if (m_state.load() != DONE) return nullptr;
    return std::move(m_image);
}

void ScanJob::Run()
{
    auto handle = static_cast<SANE_Handle>(m_handle);
    bool ok = true;
    try {
        m_image = std::make_unique<ScannedImage>();
        for (int frame = 0; ok; ++frame) {
            if (!ReadFrame(frame)) ok = false;
            if (m_state.load() != RUNNING) break;
        }
    } catch (const std::bad_alloc&) {
        m_error = "Not enough memory for the scanned image.";
        m_state = FAILED;
    }
    // Ends the scan (also after the last frame, as SANE asks).
    sane_cancel(handle);
    // Still RUNNING means that no frame was cancelled or failed. DONE is stored when the worker
    // has finished with the image, since TakeImage goes by this state.
    if (m_state.load() == RUNNING) m_state = DONE;
    if (m_state.load() != DONE) m_image.reset();
}

// Reads one frame; false when the scan is over (last frame read, cancelled
// or failed, with the state set for the last two).
bool ScanJob::ReadFrame(int frame)
{
    auto handle = static_cast<SANE_Handle>(m_handle);
    if (m_cancel.load()) {
        m_state = CANCELLED;
        return false;
    }
    SANE_Status status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) {
        if (status == SANE_STATUS_CANCELLED || m_cancel.load()) {
            m_state = CANCELLED;
        } else {
            m_error = std::string("The scan could not start: ") + sane_strstatus(status) + ".";
            m_state = FAILED;
        }
        return false;
    }
    SANE_Parameters p;
    status = sane_get_parameters(handle, &p);
    if (status != SANE_STATUS_GOOD) {
        m_error = std::string("The scanner gave no image size: ") + sane_strstatus(status) + ".";
        m_state = FAILED;
        return false;
    }
    const int channel = ChannelOf(p.format);
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB && channel < 0) {
        m_error = "The scanner delivers its image in a format that is not supported.";
        m_state = FAILED;
        return false;
    }
    if (p.depth != 8 && p.depth != 16) {
        m_error = "Only scans of 8 or 16 bits per sample are supported.";
        m_state = FAILED;
        return false;
    }
    ScannedImage& image = *m_image;
    const int channels = p.format == SANE_FRAME_GRAY ? 1 : 3;
    const size_t sampleBytes = size_t(p.depth / 8);
    // Bytes of one delivered line that hold pixels of this frame.
    const size_t frameLineBytes =
        size_t(std::max(p.pixels_per_line, 0)) * sampleBytes * (channel < 0 ? channels : 1);
    // A negative pixel count was taken as 0 above, as its cast to size_t would give a huge number.
    // Lines may be longer than their pixels need, but not shorter: 100 RGB pixels of 16 bits need
    // 600 bytes.
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 ||
        size_t(p.bytes_per_line) < frameLineBytes) {
        m_error = "The scanner gave an image without pixels.";
        m_state = FAILED;
        return false;
    }
    // The first frame fixes the layout, and width, channels and depth must be set before RowBytes
    // uses them. The announced line count reserves memory here, but height grows with the rows
    // that arrive.
    if (frame == 0) {
        image.width = p.pixels_per_line;
        image.channels = channels;
        image.bitsPerSample = p.depth;
        image.height = 0;
        if (p.lines > 0) image.pixels.reserve(size_t(p.lines) * image.RowBytes());
    } else if (channel < 0 || image.channels != 3 || image.width != p.pixels_per_line ||
               image.bitsPerSample != p.depth) {
        m_error = "The frames of the colour scan do not fit together.";
        m_state = FAILED;
        return false;
    }
    const int frames = channel < 0 ? 1 : 3;
    // A scan by colour counts as three equal frames: with 100 lines of 200 bytes, expected is
    // 60000, and 10000 bytes into the second frame the progress is (20000 + 10000) * 1000 / 60000
    // = 500. Without a line count it stays 0.
    const double expected = p.lines > 0 ? double(p.lines) * double(p.bytes_per_line) * frames : 0.0;
    const double before = double(frame) * (p.lines > 0 ? double(p.lines) * p.bytes_per_line : 0);

    std::vector<uint8_t> block(static_cast<size_t>(kReadBlock));
    std::vector<uint8_t> line(size_t(p.bytes_per_line));
    size_t inLine = 0;
    int32_t row = 0;
    double read = 0;
    for (;;) {
        if (m_cancel.load()) {
            m_state = CANCELLED;
            return false;
        }
        SANE_Int length = 0;
        status = sane_read(handle, block.data(), kReadBlock, &length);
        if (status == SANE_STATUS_EOF) break;
        if (status == SANE_STATUS_CANCELLED) {
            m_state = CANCELLED;
            return false;
        }
        if (status != SANE_STATUS_GOOD) {
            m_error = std::string("The scan failed: ") + sane_strstatus(status) + ".";
            m_state = FAILED;
            return false;
        }
        read += length;
        if (expected > 0) m_progress = std::min(1000, int((before + read) * 1000.0 / expected));
        size_t at = 0;
        while (at < size_t(length)) {
            // Blocks may end within a line, so the rest is kept for the next read. With lines of
            // 2550 bytes, a block of 65536 fills 25 and leaves 1786; the next block supplies the
            // missing 764.
            const size_t take = std::min(size_t(length) - at, line.size() - inLine);
            std::memcpy(line.data() + inLine, block.data() + at, take);
            inLine += take;
            at += take;
            if (inLine < line.size()) break;
            inLine = 0;
            if (p.lines > 0 && row >= p.lines) continue; // more than announced
            if (frame == 0) {
                image.pixels.resize(image.pixels.size() + image.RowBytes());
                ++image.height;
            } else if (row >= image.height) {
                continue; // a later frame longer than the first
            }
            uint8_t* dst = image.Row(row);
            if (channel < 0) {
                std::memcpy(dst, line.data(), frameLineBytes);
                if (sampleBytes == 2) SwapToLittleEndian(dst, frameLineBytes);
            } else {
                // Interleaves one colour into the row: with 16-bit samples, green of pixel 2 goes
                // to byte 2 * 6 + 1 * 2 = 14.
                const size_t pixelBytes = image.BytesPerPixel();
                for (int32_t x = 0; x < image.width; ++x) {
                    uint8_t* d = dst + size_t(x) * pixelBytes + size_t(channel) * sampleBytes;
                    std::memcpy(d, line.data() + size_t(x) * sampleBytes, sampleBytes);
                    if (sampleBytes == 2) SwapToLittleEndian(d, 2);
                }
            }
            ++row;
        }
    }
    if (image.height == 0) {
        m_error = "The scanner delivered no image lines.";
        m_state = FAILED;
        return false;
    }
    if (p.last_frame) return false;
    return true;
}
