/*
 * Keeps a picture in one memory block, a 40-byte bitmap header, a colour table for 8-bit pictures,
 * then the lines from bottom to top, and edits, draws and saves it there. Each PackedDIB is a
 * handle on a counted ImpPackedDIB, so copies of a handle share pixels and an edit through one
 * shows in the others. Constructors either allocate a block or lay the representation over the
 * caller's; both ways end in setup(), which fixes the pointers that line access works from. A
 * failed construction leaves no representation, which isValid() reports. Drawing and bitmap
 * conversion pass through standardForm(), while saving takes the block's own data.
 */
#include "image/bitmap/packed_dib.h"

#include "base/persist/file_io.h"
#include "image/bitmap/gif_writer.h"
#include "image/bitmap/nearest_color_cache.h"
#include "image/raw/image_memory.h"
#include "platform/sv/application.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/bitmap_rows.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/color.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/output_device.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/virtual_device.h"
#include "platform/win/file_ops.h"
#include "platform/win/temp_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kHeaderSize = 40;
// 256 entries of four bytes: blue, green, red and a fourth byte that FillTable sets to zero.
constexpr uint32_t kTableSize = 1024;

// The window system's bitmap header, little-endian as the host.
struct BitmapHeader
{
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    // The only record of the picture's type: TypeOfBits() derives the DIBType from it on each
    // query.
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
static_assert(sizeof(BitmapHeader) == kHeaderSize, "the bitmap header is 40 bytes");

// Yields 0 for DIB_NONE, which init() takes as a refusal.
int BytesOfType(PackedDIB::DIBType type)
{
    switch (type) {
    case PackedDIB::DIB_RGB24:
        return 3;
    case PackedDIB::DIB_PAL8:
        return 1;
    case PackedDIB::DIB_RGB48:
        return 6;
    case PackedDIB::DIB_GRAY16:
        return 2;
    default:
        return 0;
    }
}

PackedDIB::DIBType TypeOfBits(uint16_t bits)
{
    switch (bits) {
    case 8:
        return PackedDIB::DIB_PAL8;
    case 16:
        return PackedDIB::DIB_GRAY16;
    case 24:
        return PackedDIB::DIB_RGB24;
    case 48:
        return PackedDIB::DIB_RGB48;
    default:
        return PackedDIB::DIB_NONE;
    }
}

// The line stride, 0 when one line alone would pass the 2 GB a picture
// may hold. Wide 48-bit lines (6 bytes a pixel) pass 64 KB long before
// that.
uint32_t StrideOf(int32_t width, int bytes)
{
    // Computed in 64 bits and rounded up to a multiple of four: 5 pixels of 3 bytes are 15 bytes
    // and give a stride of 16.
    const uint64_t s = (uint64_t(uint32_t(width)) * uint32_t(bytes) + 3) & ~uint64_t(3);
    return s > 0x7FFFFFFC ? 0 : uint32_t(s);
}

} // namespace

// The representation shared by handles. It frees its block only when it allocated it; a block
// handed in by a caller stays the caller's and has to outlive every handle on it.
class ImpPackedDIB
{
public:
    // Starts at 0 because adopt() counts the first handle. It is a plain integer, so handles on
    // one picture must not be copied or destroyed by several threads at once.
    int32_t m_refCount = 0;
    unsigned char* m_block = nullptr;
    size_t m_capacity = 0; // of an own block
    bool m_ownsBlock = false;
    BitmapHeader* m_header = nullptr;
    unsigned char* m_pixels = nullptr; // the bottom memory line
    unsigned char* m_top = nullptr;    // image line 0
    uint32_t m_stride = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // Stride times height, padding included. init() and RepOver() refuse anything above 0x7FFFFFFF
    // before calling setup(), so the value fits.
    int32_t m_imageSize = 0;

    ~ImpPackedDIB()
    {
        if (m_ownsBlock) ImageMemory::Free(m_block, m_capacity);
    }

    // Does all size checks before allocating, so a refused size leaves the object empty and ready
    // to be deleted.
    bool init(int32_t width, int32_t height, PackedDIB::DIBType type)
    {
        const int bytes = BytesOfType(type);
        if (bytes == 0 || width <= 0 || height <= 0) return false;
        const uint32_t stride = StrideOf(width, bytes);
        if (stride == 0) return false;
        const uint64_t image = uint64_t(stride) * uint32_t(height);
        const uint32_t table = type == PackedDIB::DIB_PAL8 ? kTableSize : 0;
        // One stride more than the lines need is allocated behind the picture. blockSize() leaves
        // it out, so it is neither copied nor saved.
        const uint64_t total = kHeaderSize + table + image + stride;
        if (image > 0x7FFFFFFF || total > 0x7FFFFFFF) return false;
        // Pictures of whole images are as large as the images: their memory
        // comes as the images' does.
        m_block = ImageMemory::Allocate(size_t(total), m_capacity);
        if (!m_block) return false;
        m_ownsBlock = true;
        m_header = reinterpret_cast<BitmapHeader*>(m_block);
        m_header->size = kHeaderSize;
        m_header->width = width;
        m_header->height = height;
        m_header->planes = 1;
        m_header->bitCount = uint16_t(bytes * 8);
        setup(m_block + kHeaderSize + table, width, height, stride);
        return true;
    }

    void setup(unsigned char* pixels, int32_t width, int32_t height, uint32_t stride)
    {
        m_pixels = pixels;
        m_width = width;
        m_height = height;
        m_stride = stride;
        m_imageSize = int32_t(stride * uint32_t(height));
        m_top = m_pixels + size_t(stride) * size_t(height - 1);
    }

    int bytesPerPixel() const { return m_header ? m_header->bitCount / 8 : 0; }
    // Image lines count downwards from the top while addresses fall, hence the subtraction. The
    // stride is made signed first so that the offset can be negative. y is not checked.
    unsigned char* line(int32_t y) const { return m_top - ptrdiff_t(m_stride) * y; }
    unsigned char* colorTable() const { return m_block + kHeaderSize; }
    // Works for own and foreign blocks alike. An 8-bit picture of 5 x 3 has a stride of 8 and
    // takes 40 + 1024 + 24 = 1088 bytes.
    uint32_t blockSize() const
    {
        return kHeaderSize + (m_header->bitCount == 8 ? kTableSize : 0) + uint32_t(m_imageSize);
    }

    // The picture as a standard DIB of 8 or 24 bits: itself, or for 16 and
    // 48 bits a 24-bit copy of the high bytes.
    bool standardForm(std::vector<unsigned char>& header, std::vector<unsigned char>& bits,
                      const void*& h, const void*& b) const
    {
        // Nothing is copied here: h and b point into the block and hold only as long as the
        // representation does. In the other case they point into the caller's two vectors, which
        // must then stay alive and unchanged.
        if (m_header->bitCount == 8 || m_header->bitCount == 24) {
            h = m_block;
            b = m_pixels;
            return true;
        }
        const uint32_t stride = StrideOf(m_width, 3);
        if (stride == 0) return false;
        // Running out of memory is reported as false, so callers have a single failure path.
        try {
            header.assign(kHeaderSize, 0);
            bits.assign(size_t(stride) * size_t(m_height), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        BitmapHeader* out = reinterpret_cast<BitmapHeader*>(header.data());
        *out = *m_header;
        // The size and resolution fields stay as copied. The image size may be 0 for an
        // uncompressed bitmap, which spares computing it for the new stride.
        out->bitCount = 24;
        out->imageSize = 0;
        for (int32_t y = 0; y < m_height; ++y) {
            const unsigned char* in = line(y);
            unsigned char* o = bits.data() + size_t(stride) * size_t(m_height - 1 - y);
            for (int32_t x = 0; x < m_width; ++x) {
                if (m_header->bitCount == 16) {
                    // Samples are little-endian, so the second byte is the high one: 0x1234 lies
                    // as 34 12 and gives the grey 0x12 in all three channels.
                    o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = in[2 * x + 1];
                } else {
                    // The high bytes of the three samples, with the channel order kept.
                    o[3 * x] = in[6 * x + 1];
                    o[3 * x + 1] = in[6 * x + 3];
                    o[3 * x + 2] = in[6 * x + 5];
                }
            }
        }
        h = header.data();
        b = bits.data();
        return true;
    }
};

// ---------------------------------------------------------------- tools

PackedDIB::PixelTool::~PixelTool() = default;

void PackedDIB::PixelTool::Start() {}

// Calls Process() for up to count pixels that lie step bytes apart; step may be negative. The
// result includes the pixel at which the tool asked to stop, so it is at least 1 for a positive
// count.
int32_t PackedDIB::PixelTool::ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step)
{
    int32_t done = 0;
    while (done < count) {
        const bool more = Process(first + std::ptrdiff_t(done) * step);
        ++done;
        if (!more) break;
    }
    return done;
}

// Takes colours as red, green, blue and stores them in the block's order of blue, green, red. The
// end is tested only after the write, so at least one colour must be left at each call; false
// means that this one was the last.
bool PackedDIB::SetRGB::Process(unsigned char* pixel)
{
    pixel[0] = m_current[2];
    pixel[1] = m_current[1];
    pixel[2] = m_current[0];
    m_current += 3;
    return m_current < m_end;
}

// ---------------------------------------------------------------- making

void PackedDIB::adopt(ImpPackedDIB* rep)
{
    // An earlier representation is not released here, so this fits constructors only; assignment
    // does its own counting.
    m_rep = rep;
    if (m_rep) ++m_rep->m_refCount;
    m_line = 0;
    m_linePtr = m_rep ? m_rep->m_top : nullptr;
}

void PackedDIB::release()
{
    // The last handle deletes the representation, and with it the block if that is its own.
    if (m_rep && --m_rep->m_refCount == 0) delete m_rep;
    m_rep = nullptr;
    m_linePtr = nullptr;
}

namespace {

// Every failure, including lack of memory for the object itself, comes back as null, so the
// constructors only have to test m_rep. The result is not counted yet.
ImpPackedDIB* MakeRep(int32_t width, int32_t height, PackedDIB::DIBType type)
{
    auto* rep = new (std::nothrow) ImpPackedDIB;
    if (!rep) return nullptr;
    if (!rep->init(width, height, type)) {
        delete rep;
        return nullptr;
    }
    return rep;
}

void FillTable(ImpPackedDIB* rep, const SV::Palette& palette)
{
    unsigned char* t = rep->colorTable();
    // Palette entries past the 256th have no place in the table and are ignored.
    const uint16_t n = std::min<uint16_t>(palette.GetEntryCount(), 256);
    for (uint16_t i = 0; i < n; ++i) {
        const SV::Color c = palette.GetColor(i);
        // Colour components have 16 bits and the table keeps their high byte: 0xFF00 becomes 0xFF.
        t[4 * i] = uint8_t(c.GetBlue() >> 8);
        t[4 * i + 1] = uint8_t(c.GetGreen() >> 8);
        t[4 * i + 2] = uint8_t(c.GetRed() >> 8);
        t[4 * i + 3] = 0;
    }
}

} // namespace

PackedDIB::PackedDIB() = default;

PackedDIB::PackedDIB(const SV::T_SIZE<int32_t>& size, const SV::Palette& palette)
{
    adopt(MakeRep(size.Width(), size.Height(), DIB_PAL8));
    if (m_rep) FillTable(m_rep, palette);
}

PackedDIB::PackedDIB(const SV::T_SIZE<short>& size, const SV::Palette& palette)
    : PackedDIB(SV::T_SIZE<int32_t>(size), palette)
{
}

PackedDIB::PackedDIB(const SV::T_SIZE<int32_t>& size, DIBType type)
{
    adopt(MakeRep(size.Width(), size.Height(), type));
    if (m_rep && type == DIB_PAL8) {
        // A grey ramp, index i showing as grey i, so 8-bit data can be stored as brightness
        // without a palette.
        unsigned char* t = m_rep->colorTable();
        for (int i = 0; i < 256; ++i)
            t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = uint8_t(i);
    }
}

PackedDIB::PackedDIB(const SV::T_SIZE<short>& size, DIBType type)
    : PackedDIB(SV::T_SIZE<int32_t>(size), type)
{
}

PackedDIB::PackedDIB(SV::VirtualDevice& device, const SV::Palette& palette, bool usePalette)
{
    uint32_t colors = device.GetColorCount();
    // A count outside 2 to 256 is treated as true colour. The picture is then 24-bit unless
    // usePalette asks for 8; a device of 2 to 256 colours gives an 8-bit picture either way.
    if (colors > 256 || colors < 2) colors = 16777216;
    const bool rgb = !usePalette && colors > 256;
    const SV::T_SIZE<short> size = device.GetOutputSizePixel();
    adopt(MakeRep(size.Width(), size.Height(), rgb ? DIB_RGB24 : DIB_PAL8));
    if (!m_rep) return;
    if (!rgb) FillTable(m_rep, palette);
    // Stands after the return for a failed allocation, so that path needs no matching Wait(false).
    SV::Application::Wait(true);
    const SV::Bitmap shot = device.GetBitmap(SV::T_POINT<short>(0, 0), size);
    if (!shot.IsEmpty()) {
        // Rows of the shot as RGB bytes; black where the shot is smaller
        // (as its pixel reads give outside it).
        const int32_t w = m_rep->m_width;
        const int32_t shotW = shot.GetSizePixel().Width();
        // Wide enough for a row of the shot as well as a line of the picture, whichever is longer.
        std::vector<uint8_t> row(size_t(std::max(w, shotW)) * 3, 0);
        auto readRow = [&](int32_t y) {
            if (!SV::GetRowRGB8(shot, short(y), row.data()))
                std::fill(row.begin(), row.end(), uint8_t(0));
            else if (shotW < w)
                std::fill(row.begin() + 3 * size_t(shotW), row.end(), uint8_t(0));
        };
        if (rgb) {
            for (int32_t y = 0; y < m_rep->m_height; ++y) {
                readRow(y);
                unsigned char* out = m_rep->line(y);
                for (int32_t x = 0; x < w; ++x) {
                    // The row has red first, the picture blue first, so the outer bytes change
                    // places.
                    out[3 * x] = row[3 * size_t(x) + 2];
                    out[3 * x + 1] = row[3 * size_t(x) + 1];
                    out[3 * x + 2] = row[3 * size_t(x)];
                }
            }
        } else {
            // The nearest entry of each colour, found once per colour and
            // kept in a direct-mapped table of the colours seen.
            NearestColorCache cache(palette);
            struct Seen
            {
                uint32_t key = 0; // the colour with bit 31 set; 0 for none
                uint8_t index = 0;
            };
            // 2^14 = 16384 slots, enough to spare repeated searches of the palette for colours
            // that recur.
            constexpr int kSlotBits = 14;
            std::vector<Seen> seen(size_t(1) << kSlotBits);
            for (int32_t y = 0; y < m_rep->m_height; ++y) {
                readRow(y);
                unsigned char* out = m_rep->line(y);
                for (int32_t x = 0; x < w; ++x) {
                    const uint8_t r = row[3 * size_t(x)], g = row[3 * size_t(x) + 1],
                                  b = row[3 * size_t(x) + 2];
                    // Bit 31 keeps black apart from an unused slot: its key is 0x80000000, not 0.
                    const uint32_t key = 0x80000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
                    // The 32-bit product wraps and its top 14 bits select the slot, so the index
                    // stays within 0 to 16383. For black the product is again 0x80000000, which
                    // gives slot 8192.
                    Seen& slot = seen[(key * 2654435761u) >> (32 - kSlotBits)];
                    // Two colours that fall into one slot displace each other. That costs another
                    // lookup but never gives a wrong index, because the whole key is compared.
                    if (slot.key != key) {
                        slot.key = key;
                        slot.index = cache.Lookup(r, g, b);
                    }
                    out[x] = slot.index;
                }
            }
        }
    }
    SV::Application::Wait(false);
}

namespace {

// The length of an inclusive range: 3 to 5 gives 3. A reversed range, 5 to 3, gives -3, and the
// empty mark gives 0; MakeRep() and Copy() both refuse lengths that are not positive.
int32_t Extent(int32_t from, int32_t to)
{
    if (to == SV::T_RECTANGLE<int32_t>::EMPTY) return 0;
    const int64_t d = int64_t(to) - from;
    return int32_t(d >= 0 ? d + 1 : d - 1);
}

} // namespace

// The new picture has the rectangle's full size even where that reaches beyond the source, and
// Copy() fills in only what the source has. An empty or reversed rectangle leaves the picture
// invalid.
PackedDIB::PackedDIB(const PackedDIB& source, const SV::T_RECTANGLE<int32_t>& rect)
{
    if (!source.isValid()) return;
    const int32_t w = Extent(rect.Left(), rect.Right());
    const int32_t h = Extent(rect.Top(), rect.Bottom());
    adopt(MakeRep(w, h, source.GetDIBType()));
    if (!m_rep) return;
    // Copy() moves pixels only, so the indexes need their colour table brought over separately.
    if (source.GetDIBType() == DIB_PAL8)
        std::memcpy(m_rep->colorTable(), source.m_rep->colorTable(), kTableSize);
    Copy(source, SV::T_POINT<int32_t>(0, 0), rect);
}

// Takes over the source's type and colour table but not its pixels.
PackedDIB::PackedDIB(const PackedDIB& source, const SV::T_SIZE<int32_t>& size)
{
    if (!source.isValid()) return;
    adopt(MakeRep(size.Width(), size.Height(), source.GetDIBType()));
    if (m_rep && source.GetDIBType() == DIB_PAL8)
        std::memcpy(m_rep->colorTable(), source.m_rep->colorTable(), kTableSize);
}

PackedDIB::PackedDIB(const PackedDIB* blue, const PackedDIB* green, const PackedDIB* red)
{
    // The first channel given, in the order blue, green, red, sets the size. If that one is not
    // valid, no picture is made, whatever the others hold.
    const PackedDIB* first = blue ? blue : green ? green : red;
    if (!first || !first->isValid()) return;
    adopt(MakeRep(first->Width(), first->Height(), DIB_RGB24));
    if (!m_rep) return;
    const PackedDIB* channels[3] = {blue, green, red};
    for (int c = 0; c < 3; ++c) {
        const PackedDIB* p = channels[c];
        // A channel that is absent or not 8-bit is passed over and its byte in each pixel is not
        // written.
        if (!p || !p->isValid() || p->BitsPerPixel() != 8) continue;
        // A larger channel is cut to the picture; a smaller one covers only its own area, from the
        // top left.
        const int32_t h = std::min(Height(), p->Height());
        const int32_t w = std::min(Width(), p->Width());
        for (int32_t y = 0; y < h; ++y) {
            const unsigned char* in = p->getLine(y);
            unsigned char* out = getLine(y);
            // The channel's stored bytes are taken as intensities; its colour table plays no part.
            // c is also the byte's place in the pixel: 0 blue, 1 green, 2 red.
            for (int32_t x = 0; x < w; ++x)
                out[3 * x + c] = in[x];
        }
    }
}

namespace {

// Lays a representation over a caller's block without copying. When checked is false, size is not
// looked at, and the caller must guarantee a 40-byte header followed by complete, uncompressed
// pixels.
ImpPackedDIB* RepOver(void* block, uint64_t size, bool checked)
{
    if (!block) return nullptr;
    if (checked && size < kHeaderSize) return nullptr;
    auto* header = static_cast<BitmapHeader*>(block);
    const PackedDIB::DIBType type = TypeOfBits(header->bitCount);
    if (type == PackedDIB::DIB_NONE || header->width <= 0 || header->height <= 0) return nullptr;
    const uint32_t stride = StrideOf(header->width, BytesOfType(type));
    if (stride == 0) return nullptr;
    // An 8-bit block is taken to have the full table of 256 entries; colorsUsed is not consulted.
    const uint32_t offset = kHeaderSize + (type == PackedDIB::DIB_PAL8 ? kTableSize : 0);
    const uint64_t image = uint64_t(stride) * uint32_t(header->height);
    if (image > 0x7FFFFFFF) return nullptr;
    // The sum is formed in 64 bits and cannot wrap. A 5 x 3 picture of 8 bits needs a size of at
    // least 1088.
    if (checked &&
        (header->size != kHeaderSize || header->compression != 0 || offset + image > size))
        return nullptr;
    auto* rep = new (std::nothrow) ImpPackedDIB;
    if (!rep) return nullptr;
    rep->m_block = static_cast<unsigned char*>(block);
    rep->m_ownsBlock = false;
    rep->m_header = header;
    rep->setup(rep->m_block + offset, header->width, header->height, stride);
    return rep;
}

using DIBType = PackedDIB::DIBType;

} // namespace

PackedDIB::PackedDIB(void* block)
{
    adopt(RepOver(block, 0, false));
}

PackedDIB::PackedDIB(void* block, uint32_t size)
{
    adopt(RepOver(block, size, true));
}

// Shares the pixels; only the line cursor belongs to the new handle.
PackedDIB::PackedDIB(const PackedDIB& other)
{
    adopt(other.m_rep);
    m_line = other.m_line;
    m_linePtr = other.m_linePtr;
}

PackedDIB& PackedDIB::operator=(const PackedDIB& other)
{
    if (this == &other) return *this;
    ImpPackedDIB* rep = other.m_rep;
    // Counted before release() takes one away, so two handles that already share a picture leave
    // its count as it was.
    if (rep) ++rep->m_refCount;
    release();
    m_rep = rep;
    // Set after release(), which clears the line pointer.
    m_line = other.m_line;
    m_linePtr = other.m_linePtr;
    return *this;
}

PackedDIB::~PackedDIB()
{
    release();
}

// ---------------------------------------------------------------- queries

bool PackedDIB::isValid() const
{
    return m_rep && m_rep->m_block && m_rep->m_header &&
           TypeOfBits(m_rep->m_header->bitCount) != DIB_NONE;
}

PackedDIB::DIBType PackedDIB::GetDIBType() const
{
    return m_rep && m_rep->m_header ? TypeOfBits(m_rep->m_header->bitCount) : DIB_NONE;
}

int32_t PackedDIB::Width() const
{
    return m_rep ? m_rep->m_width : 0;
}

int32_t PackedDIB::Height() const
{
    return m_rep ? m_rep->m_height : 0;
}

uint16_t PackedDIB::BitsPerPixel() const
{
    return m_rep && m_rep->m_header ? m_rep->m_header->bitCount : 0;
}

int PackedDIB::BytesPerPixel() const
{
    return BytesOfType(GetDIBType());
}

uint32_t PackedDIB::GetStride() const
{
    return m_rep ? m_rep->m_stride : 0;
}

SV::T_RECTANGLE<int32_t> PackedDIB::getRect() const
{
    // The right and bottom edges are inclusive; without a picture both are -1.
    return SV::T_RECTANGLE<int32_t>(0, 0, Width() - 1, Height() - 1);
}

SV::T_SIZE<int32_t> PackedDIB::getSize() const
{
    return SV::T_SIZE<int32_t>(Width(), Height());
}

// The reverse of FillTable: a byte 0xFF becomes 0xFF00, and shifting that down by 8 gives the same
// byte again. A picture that is not 8-bit yields a default palette.
SV::Palette PackedDIB::GetColorTable() const
{
    if (GetDIBType() != DIB_PAL8) return SV::Palette();
    SV::Palette palette(256);
    const unsigned char* t = m_rep->colorTable();
    for (uint16_t i = 0; i < 256; ++i)
        palette.ChangeColor(i, SV::Color(uint16_t(t[4 * i + 2] * 256), uint16_t(t[4 * i + 1] * 256),
                                         uint16_t(t[4 * i] * 256)));
    return palette;
}

// The pointer leads into the block itself and is good only while a handle keeps the representation
// alive.
const void* PackedDIB::GetDIBitmapInfo(const PackedDIB& dib)
{
    return dib.isValid() ? dib.m_rep->m_block : nullptr;
}

uint32_t PackedDIB::GetBlockSize() const
{
    return isValid() ? m_rep->blockSize() : 0;
}

// Returns a block from malloc that the caller has to release with free. It holds header, table and
// pixels without gaps, the layout that the constructors taking a block expect.
void* PackedDIB::CreatehDIB(const PackedDIB& dib)
{
    if (!dib.isValid()) return nullptr;
    const uint32_t size = dib.m_rep->blockSize();
    void* copy = std::malloc(size);
    if (!copy) return nullptr;
    const uint32_t head = size - uint32_t(dib.m_rep->m_imageSize);
    std::memcpy(copy, dib.m_rep->m_block, head);
    std::memcpy(static_cast<unsigned char*>(copy) + head, dib.m_rep->m_pixels,
                size_t(dib.m_rep->m_imageSize));
    return copy;
}

// The header counts pixels per metre, the result is millimetres per pixel: 4000 becomes 0.25. A
// stored 0 means no resolution and is returned as 0.
double PackedDIB::XResolution() const
{
    if (!isValid() || m_rep->m_header->xPelsPerMeter == 0) return 0.0;
    return 1000.0 / m_rep->m_header->xPelsPerMeter;
}

double PackedDIB::YResolution() const
{
    if (!isValid() || m_rep->m_header->yPelsPerMeter <= 0) return 0.0;
    return 1000.0 / m_rep->m_header->yPelsPerMeter;
}

void PackedDIB::SetResolution(double x, double y)
{
    if (!isValid()) return;
    // Rounded to whole pixels per metre, so a value may read back slightly changed: 0.3 is stored
    // as 3333 and returns about 0.30003. Zero or a negative value clears the resolution.
    m_rep->m_header->xPelsPerMeter = x > 0 ? int32_t(1000.0 / x + 0.5) : 0;
    m_rep->m_header->yPelsPerMeter = y > 0 ? int32_t(1000.0 / y + 0.5) : 0;
}

// ---------------------------------------------------------------- lines

unsigned char* PackedDIB::getLine(int32_t y) const
{
    // Needs a representation and a y from 0 to Height() - 1; neither is checked, so callers test
    // or clamp first.
    return m_rep->line(y);
}

unsigned char* PackedDIB::firstLine()
{
    return gotoLine(0);
}

unsigned char* PackedDIB::lastLine()
{
    return gotoLine(Height() - 1);
}

// Moves the cursor that nextLine(), prevLine() and stepLine() count from. y is not checked against
// the height, so the caller must keep it in range before using the pointer.
unsigned char* PackedDIB::gotoLine(int32_t y)
{
    if (!m_rep) return nullptr;
    m_line = y;
    m_linePtr = m_rep->line(y);
    return m_linePtr;
}

unsigned char* PackedDIB::stepLine(int32_t n)
{
    return gotoLine(m_line + n);
}

unsigned char* PackedDIB::nextLine()
{
    // At the last line the result is null and the cursor stays there, so a loop can start with
    // firstLine() and run until null.
    if (!m_rep || m_line + 1 >= Height()) return nullptr;
    return gotoLine(m_line + 1);
}

unsigned char* PackedDIB::prevLine()
{
    if (!m_rep || m_line <= 0) return nullptr;
    return gotoLine(m_line - 1);
}

// ---------------------------------------------------------------- pixels

void PackedDIB::SetLine(int32_t y, const void* data, int32_t count)
{
    if (!isValid() || !data) return;
    // The data is one line in the picture's own byte order, without padding; the same line is
    // written to each of the count lines.
    const size_t bytes = size_t(Width()) * size_t(BytesPerPixel());
    const int32_t end = std::min<int64_t>(int64_t(y) + std::max(count, 1), Height());
    for (int32_t line = std::max(y, 0); line < end; ++line)
        std::memcpy(getLine(line), data, bytes);
}

void PackedDIB::SetColumn(int32_t x, const void* data, int32_t count)
{
    if (!isValid() || !data) return;
    const int bpp = BytesPerPixel();
    const auto* in = static_cast<const unsigned char*>(data);
    const int32_t end = std::min<int64_t>(int64_t(x) + std::max(count, 1), Width());
    for (int32_t y = 0; y < Height(); ++y) {
        unsigned char* line = getLine(y);
        // The data holds one pixel for each image line, from the top down, and that pixel is
        // repeated across the count columns.
        const unsigned char* pixel = in + size_t(y) * size_t(bpp);
        // The pixel's bytes are stored in reverse: red, green, blue in the data becomes blue,
        // green, red. For 16 and 48 bits this also means that the data has the high byte of each
        // sample first.
        for (int32_t c = std::max(x, 0); c < end; ++c)
            for (int b = 0; b < bpp; ++b)
                line[size_t(c) * size_t(bpp) + size_t(b)] = pixel[bpp - 1 - b];
    }
}

// Works on 24-bit pictures only, from x to the end of the line or until the tool stops. The tool's
// Start() is left to the caller.
void PackedDIB::ProcessPixelLine(int32_t x, int32_t y, PixelTool& tool)
{
    if (GetDIBType() != DIB_RGB24 || y < 0 || y >= Height() || x < 0) return;
    if (x >= Width()) return;
    tool.ProcessRun(getLine(y) + 3 * size_t(x), Width() - x, 3);
}

void PackedDIB::ProcessPixelColumn(int32_t x, int32_t y, PixelTool& tool)
{
    if (GetDIBType() != DIB_RGB24 || x < 0 || x >= Width() || y < 0 || y >= Height()) return;
    // Lines lie at one distance in memory (bottom-up: a negative one).
    const std::ptrdiff_t step = Height() > 1 ? getLine(1) - getLine(0) : 0;
    tool.ProcessRun(getLine(y) + 3 * size_t(x), Height() - y, step);
}

// Visits every pixel of any type, top line first. The result of Process() is ignored, so a tool
// cannot end the pass early and must cope with Width() x Height() calls.
void PackedDIB::ProcessDIB(PixelTool& tool)
{
    const int bpp = BytesPerPixel();
    if (!isValid() || bpp == 0) return;
    for (int32_t y = 0; y < Height(); ++y) {
        unsigned char* line = getLine(y);
        for (int32_t x = 0; x < Width(); ++x)
            tool.Process(line + size_t(x) * size_t(bpp));
    }
}

void PackedDIB::Invert()
{
    if (!isValid()) return;
    const DIBType type = GetDIBType();
    for (int32_t y = 0; y < Height(); ++y) {
        unsigned char* line = getLine(y);
        const int32_t w = Width();
        switch (type) {
        case DIB_PAL8:
            // Turns index i into 255 - i and leaves the table alone. With a grey ramp this is the
            // negative; with another palette the result depends on the order of its entries.
            for (int32_t x = 0; x < w; ++x)
                line[x] = uint8_t(~line[x]);
            break;
        case DIB_GRAY16:
            // Complementing both bytes turns a sample v into 65535 - v, whatever the byte order.
            for (int32_t x = 0; x < 2 * w; ++x)
                line[x] = uint8_t(~line[x]);
            break;
        case DIB_RGB24:
            for (int32_t x = 0; x < w; ++x) {
                unsigned char* p = line + 3 * x;
                const int hi = std::max({p[0], p[1], p[2]});
                const int lo = std::min({p[0], p[1], p[2]});
                // One shift for all three channels inverts the lightness but keeps their
                // differences. For 200, 100, 50 it is 255 - 250 = 5, giving 205, 105, 55: the
                // largest becomes 255 - 50 and the smallest 255 - 200, so no channel leaves 0 to
                // 255.
                const int d = 255 - hi - lo;
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(p[c] + d);
            }
            break;
        case DIB_RGB48:
            for (int32_t x = 0; x < w; ++x) {
                uint16_t s[3];
                // Copied out and back because a caller's block need not be aligned for 16-bit
                // access.
                std::memcpy(s, line + 6 * x, 6);
                const int32_t hi = std::max({s[0], s[1], s[2]});
                const int32_t lo = std::min({s[0], s[1], s[2]});
                // The same shift in the 16-bit range, computed in 32 bits as it may be negative.
                const int32_t d = 65535 - hi - lo;
                for (uint16_t& v : s)
                    v = uint16_t(v + d);
                std::memcpy(line + 6 * x, s, 6);
            }
            break;
        default:
            break;
        }
    }
}

bool PackedDIB::shiftRightData(short bits)
{
    // A negative shift is refused; a shift of 0 succeeds and changes nothing.
    if (!isValid() || bits < 0) return false;
    const DIBType type = GetDIBType();
    const int32_t w = Width();
    for (int32_t y = 0; y < Height(); ++y) {
        unsigned char* line = getLine(y);
        if (type == DIB_PAL8 || type == DIB_RGB24) {
            // Padding bytes are left out. In an 8-bit picture it is the indexes that are shifted,
            // not the colours.
            const int32_t n = w * (type == DIB_PAL8 ? 1 : 3);
            for (int32_t i = 0; i < n; ++i)
                line[i] = bits >= 8 ? 0 : uint8_t(line[i] >> bits);
        } else {
            const int32_t n = w * (type == DIB_GRAY16 ? 1 : 3);
            for (int32_t i = 0; i < n; ++i) {
                uint16_t v;
                std::memcpy(&v, line + 2 * i, 2);
                // Shifts of the sample's full width or more give 0 explicitly, since shifting by
                // the width of int or beyond is undefined.
                v = bits >= 16 ? 0 : uint16_t(v >> bits);
                std::memcpy(line + 2 * i, &v, 2);
            }
        }
    }
    return true;
}

void PackedDIB::ScrollBy(int32_t dx, int32_t dy)
{
    if (!isValid()) return;
    // The absolute values are taken in 64 bits because the smallest 32-bit integer has no positive
    // counterpart there.
    if (std::abs(int64_t(dx)) > Width() || std::abs(int64_t(dy)) > Height() || (dx == 0 && dy == 0))
        return;
    const int64_t size = m_rep->m_imageSize;
    // Both steps merge into one distance in memory: right is towards higher addresses, down
    // towards lower ones. With 24 bits, stride 16, dx = 1 and dy = 1 it is 3 - 16 = -13.
    const int64_t n = int64_t(dx) * BytesPerPixel() - int64_t(dy) * m_rep->m_stride;
    if (n >= size || -n >= size) return;
    unsigned char* data = m_rep->m_pixels;
    // The whole pixel area moves at once, and memmove allows the overlap. The strips uncovered at
    // the edges are not cleared, so the caller has to redraw them.
    if (n > 0)
        std::memmove(data + n, data, size_t(size - n));
    else if (n < 0)
        std::memmove(data, data - n, size_t(size + n));
}

void PackedDIB::Copy(const PackedDIB& source, const SV::T_POINT<int32_t>& point,
                     const SV::T_RECTANGLE<int32_t>& rect)
{
    // Only the bit counts must agree; colour tables are neither compared nor copied.
    if (!isValid() || !source.isValid() || source.BitsPerPixel() != BitsPerPixel()) return;
    int64_t w = Extent(rect.Left(), rect.Right());
    int64_t h = Extent(rect.Top(), rect.Bottom());
    int64_t sx = rect.Left(), sy = rect.Top();
    // The part left of or above the source is cut off the size while the target point stays: with
    // a left edge of -2 and width 5, source columns 0 to 2 are copied to the point itself.
    if (sx < 0) {
        w += sx;
        sx = 0;
    } else if (sx >= source.Width()) {
        return;
    }
    if (sy < 0) {
        h += sy;
        sy = 0;
    } else if (sy >= source.Height()) {
        return;
    }
    int64_t dx = point.X(), dy = point.Y();
    if (dx >= Width() || dy >= Height() || dx + w <= 0 || dy + h <= 0) return;
    // Here the source start moves along with the cut: a target x of -3 and width 10 becomes x 0
    // and width 7, beginning three source columns further right.
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    if (w <= 0 || h <= 0) return;
    // The right and bottom edges come last, when both starts are final, so what remains lies
    // inside both pictures.
    w = std::min({w, int64_t(Width()) - dx, int64_t(source.Width()) - sx});
    h = std::min({h, int64_t(Height()) - dy, int64_t(source.Height()) - sy});
    if (w <= 0 || h <= 0) return;
    const int bpp = BytesPerPixel();
    // memmove, because source and target can be handles on the same pixels and a line may then
    // overlap itself.
    for (int64_t i = 0; i < h; ++i)
        std::memmove(getLine(int32_t(dy + i)) + dx * bpp,
                     source.getLine(int32_t(sy + i)) + sx * bpp, size_t(w * bpp));
}

// ---------------------------------------------------------------- output

bool PackedDIB::paint(SV::OutputDevice& device, const SV::T_POINT<short>& point) const
{
    if (!isValid()) return false;
    const SV::T_SIZE<short> size{short(Width()), short(Height())};
    return paint(device, SV::T_RECTANGLE<short>(point, size),
                 SV::T_RECTANGLE<short>(SV::T_POINT<short>(0, 0), size));
}

bool PackedDIB::paint(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& dest) const
{
    if (!isValid()) return false;
    const SV::T_SIZE<short> size{short(Width()), short(Height())};
    return paint(device, dest, SV::T_RECTANGLE<short>(SV::T_POINT<short>(0, 0), size));
}

bool PackedDIB::paint(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& dest,
                      const SV::T_RECTANGLE<short>& source) const
{
    if (!isValid()) return false;
    device.ChangeClipRegion();
    // They own the converted copy of a 16- or 48-bit picture and must live until DrawDIB has
    // returned.
    std::vector<unsigned char> header, bits;
    const void* h = nullptr;
    const void* b = nullptr;
    if (!m_rep->standardForm(header, bits, h, b)) return false;
    // The source's top counts from the bottom line: in image lines its top
    // is height - top - source height.
    const short sh = source.GetHeight();
    // For a height of 100, a source top of 10 and a source height of 20 this gives 70; for the
    // whole picture it gives 0.
    const short top = short(Height() - source.Top() - sh);
    return device.DrawDIB(dest.TopLeft(), dest.GetSize(), SV::T_POINT<short>(source.Left(), top),
                          source.GetSize(), h, b);
}

void PackedDIB::SetBitmapBits(SV::Bitmap& bitmap) const
{
    if (!isValid()) return;
    std::vector<unsigned char> header, bits;
    const void* h = nullptr;
    const void* b = nullptr;
    // If the conversion fails the bitmap is left as it was. CopyToClipboard() relies on this: its
    // bitmap starts out empty and is still empty then.
    if (m_rep->standardForm(header, bits, h, b)) bitmap.SetDIB(h, b);
}

bool PackedDIB::CopyToClipboard() const
{
    SV::Bitmap bitmap;
    SetBitmapBits(bitmap);
    if (bitmap.IsEmpty()) return false;
    // Cleared only once there is a bitmap to put in, so a failed conversion keeps the clipboard's
    // contents.
    SV::Clipboard::Clear();
    return SV::Clipboard::CopyBitmap(bitmap);
}

XERROR PackedDIB::WriteToFile(const SV::String& path, DIBFileFormat format) const
{
    // The file is written beside the target and takes its name only when
    // complete: a failed write leaves the previous file and nothing else. The
    // temporary file is private, and named after this process so that the
    // next save in the folder removes it should this one be killed.
    const SV::String temp = tempFileName(path);
    if (temp.IsEmpty()) return XERR_OPEN;
    const int file = createFile(temp, XFILE_WRITE, "", "");
    if (file < 0) {
        (void)killFile(temp);
        return XERR_OPEN;
    }
    XERROR result = XERR_NONE;
    // From here on errors are only noted in result, so that every path reaches the closing and
    // clean-up at the end.
    if (!isValid()) {
        result = XERR_BADFORMAT;
    } else if (format == DIB_FILE_BMP) {
        const uint32_t size = m_rep->blockSize();
        // Where the pixels start in the file: 14 + 40 + 1024 = 1078 for 8 bits, otherwise 54.
        const uint32_t offset =
            BitsPerPixel() == 8 ? kHeaderSize + kTableSize + 14 : kHeaderSize + 14;
        unsigned char head[14] = {0x42, 0x4D};
        const uint32_t fileSize = size + 14;
        // Bytes 2 to 5 hold the file size and 10 to 13 the pixel offset; those between stay zero.
        // memcpy is used because neither place is a multiple of four.
        std::memcpy(head + 2, &fileSize, 4);
        std::memcpy(head + 10, &offset, 4);
        // The header and, for 8 bits, the table. Pictures of 16 and 48 bits are written with their
        // own bit count, not reduced as for drawing.
        const uint32_t before = size - uint32_t(m_rep->m_imageSize);
        if (!WriteOK(file, head, 14) || !WriteOK(file, m_rep->m_block, before) ||
            !WriteOK(file, m_rep->m_pixels, uint32_t(m_rep->m_imageSize)))
            result = XERR_WRITE;
    } else if (format == DIB_FILE_GIF && GetDIBType() == DIB_PAL8 && Width() <= 0xFFFF &&
               Height() <= 0xFFFF) {
        // Exceptions are caught here because the file still has to be closed and the temporary one
        // removed.
        try {
            uint8_t colors[768];
            const unsigned char* t = m_rep->colorTable();
            for (int i = 0; i < 256; ++i) {
                // From the table's blue, green, red to the red, green, blue the writer is given.
                colors[3 * i] = t[4 * i + 2];
                colors[3 * i + 1] = t[4 * i + 1];
                colors[3 * i + 2] = t[4 * i];
            }
            GifWriter writer(file);
            writer.WriteHeader(uint16_t(Width()), uint16_t(Height()), colors);
            writer.BeginImage(uint16_t(Width()), uint16_t(Height()));
            // Lines go out from the top, the reverse of their order in memory, and only Width()
            // bytes of each, without the padding. The loop ends at the first error.
            for (int32_t y = 0; y < Height() && writer.GetError() == XERR_NONE; ++y)
                writer.Encode(getLine(y), uint32_t(Width()));
            writer.EndImage();
            writer.Finish();
            // Read after Finish(), so errors from writing the end of the file count too.
            result = writer.GetError();
        } catch (const std::bad_alloc&) {
            result = XERR_MEMORY;
        } catch (...) {
            result = XERR_FAILED;
        }
    } else {
        result = XERR_BADFORMAT;
    }
    // The file is closed whatever happened before, and a failure to close counts as a write error
    // only if no earlier error is to be reported.
    if (closeFile(file) != XERR_NONE && result == XERR_NONE) result = XERR_WRITE;
    // The target is touched only after a complete write and a successful close.
    if (result == XERR_NONE &&
        !Win::ReplaceFileA(path.GetStr(), temp.GetStr(), nullptr, 0, nullptr, nullptr))
        result = XERR_WRITE;
    // Also reached when the replacement itself failed, so the temporary file does not stay behind.
    if (result != XERR_NONE) (void)killFile(temp);
    return result;
}
