/*
 * Holds a picture as a QImage together with its nominal bit count, and converts it to and from
 * palettes, module resources and Windows device-independent bitmaps. Constructors that refuse
 * their input leave an empty bitmap with bit count 0. Pictures of 1, 4 and 8 bits store one index
 * byte per pixel, so pixel access only has to tell indexed from 24-bit; the nominal depth matters
 * for palette limits and when GetDIB packs the pixels. Image rows run top to bottom and DIB rows
 * bottom to top, so GetDIB and SetDIB turn them over.
 */
#include "platform/sv/bitmap.h"

#include "platform/sv/color.h"
#include "platform/sv/little_endian.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <QImage>

#include <cstring>

namespace SV {

// Index bitmaps are kept as 8-bit indexed images whatever their bit count, so
// that every kind draws and reads the same way; 24-bit ones as RGB32.
struct Bitmap::Impl
{
    // Null exactly when the bitmap is empty.
    QImage image;
    // 0 when empty, otherwise 1, 4, 8 or 24.
    uint16_t bitCount = 0;
};

namespace {

QRgb ToQRgb(const Color& c)
{
    RGB8 v = c.GetRGB();
    return qRgb(v.red, v.green, v.blue);
}

Color FromQRgb(QRgb v)
{
    return Color::FromRGB8(static_cast<uint8_t>(qRed(v)), static_cast<uint8_t>(qGreen(v)),
                           static_cast<uint8_t>(qBlue(v)));
}

QList<QRgb> GreyRamp(int count)
{
    QList<QRgb> table;
    for (int i = 0; i < count; ++i) {
        // Spreads the greys evenly from 0 to 255: 2 entries give 0 and 255, 16 entries go in steps
        // of 17. The test for count > 1 avoids a division by zero.
        int g = count > 1 ? i * 255 / (count - 1) : 0;
        table.append(qRgb(g, g, g));
    }
    return table;
}

using le::Put16;
using le::Put32;

} // namespace

Bitmap::Bitmap() : pImpl(std::make_unique<Impl>()) {}

Bitmap::Bitmap(const T_SIZE<short>& size, uint16_t bitCount, const Palette* palette)
    : pImpl(std::make_unique<Impl>())
{
    if (size.Width() <= 0 || size.Height() <= 0) return;
    if (int64_t(size.Width()) * size.Height() > MAX_PIXELS) return;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return;
    if (bitCount == 24) {
        QImage img(size.Width(), size.Height(), QImage::Format_RGB32);
        if (img.isNull()) return;
        // A new QImage has undefined contents, so it must be filled.
        img.fill(qRgb(0, 0, 0));
        pImpl->image = img;
    } else {
        QImage img(size.Width(), size.Height(), QImage::Format_Indexed8);
        if (img.isNull()) return;
        int maxColors = 1 << bitCount;
        QList<QRgb> table;
        // A palette with more entries than the depth allows is ignored in favour of the grey ramp,
        // not cut short as in ChangePalette. A shorter one is taken as it is, and GetColorCount
        // then reports its length.
        if (palette && palette->GetEntryCount() > 0 && palette->GetEntryCount() <= maxColors) {
            for (uint16_t i = 0; i < palette->GetEntryCount(); ++i)
                table.append(ToQRgb(palette->GetColor(i)));
        } else {
            table = GreyRamp(maxColors);
        }
        img.setColorTable(table);
        // Index 0, so the picture starts in the first palette colour.
        img.fill(0);
        pImpl->image = img;
    }
    pImpl->bitCount = bitCount;
}

Bitmap::Bitmap(const QImage& image) : pImpl(std::make_unique<Impl>())
{
    if (image.isNull()) return;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        QImage img = image.convertToFormat(QImage::Format_Indexed8);
        int n = img.colorCount();
        // The depth follows from the length of the colour table: 2 colours give 1 bit, 3 to 16
        // give 4, and 17 or more give 8.
        pImpl->bitCount = n <= 2 ? 1 : n <= 16 ? 4 : 8;
        pImpl->image = img;
    } else {
        // Any other format, greyscale included, becomes 24-bit, and its transparency is lost.
        pImpl->image = image.convertToFormat(QImage::Format_RGB32);
        pImpl->bitCount = 24;
    }
}

Bitmap::Bitmap(const ResId& rResId) : pImpl(std::make_unique<Impl>())
{
    // The picture of the id's own type: a window icon is an Icon record,
    // which a module may carry beside a tool-box Bitmap of the same id.
    // Without that type it is a Bitmap.
    const uint16_t nType = rResId.GetRT() == RSC_ICON ? RSC_ICON : RSC_BITMAP;
    const ResMgr* pMgr = rResId.GetManager();
    const ResEntry* pEntry = pMgr && pMgr->IsValid() ? pMgr->Find(nType, rResId.GetId()) : nullptr;
    ResImage aImage;
    if (!pEntry || !ResFile::MakeImage(*pEntry, aImage) || aImage.width <= 0 ||
        aImage.height <= 0 || int64_t(aImage.width) * aImage.height > MAX_PIXELS)
        return;
    // An icon keeps its transparent pixels (the frame's colour shows
    // through); a bitmap shows them white.
    const bool bIcon = nType == RSC_ICON;
    QImage img(aImage.width, aImage.height, bIcon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int32_t y = 0; y < aImage.height; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint32_t* pSrc = aImage.argb.data() + size_t(y) * size_t(aImage.width);
        // Only alpha 0 counts as transparent. Any other alpha becomes fully opaque: 0x80FF0000
        // turns into 0xFFFF0000.
        for (int32_t x = 0; x < aImage.width; ++x)
            pLine[x] = (pSrc[x] >> 24) == 0 ? (bIcon ? 0u : 0xFFFFFFFFu) : (pSrc[x] | 0xFF000000u);
    }
    pImpl->image = img;
    pImpl->bitCount = 24;
}

// QImage shares its pixels until one side writes, so copying is cheap and the copies stay
// independent.
Bitmap::Bitmap(const Bitmap& other) : pImpl(std::make_unique<Impl>(*other.pImpl)) {}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this != &other) *pImpl = *other.pImpl;
    return *this;
}

Bitmap::~Bitmap() = default;

bool Bitmap::IsEmpty() const
{
    return pImpl->image.isNull();
}

T_SIZE<short> Bitmap::GetSizePixel() const
{
    return T_SIZE<short>(static_cast<short>(pImpl->image.width()),
                         static_cast<short>(pImpl->image.height()));
}

uint16_t Bitmap::GetBitCount() const
{
    return pImpl->bitCount;
}

uint32_t Bitmap::GetColorCount() const
{
    if (pImpl->bitCount == 24) return 1u << 24;
    // The length of the table, not the limit of the depth: a 4-bit picture with a 10-colour
    // palette gives 10.
    return static_cast<uint32_t>(pImpl->image.colorCount());
}

Palette Bitmap::GetPalette() const
{
    if (pImpl->bitCount == 24 || pImpl->image.isNull()) return Palette();
    const QList<QRgb> table = pImpl->image.colorTable();
    Palette pal(static_cast<uint16_t>(table.size()));
    for (int i = 0; i < table.size(); ++i)
        pal.ChangeColor(static_cast<uint16_t>(i), FromQRgb(table[i]));
    return pal;
}

void Bitmap::ChangePalette(const Palette& palette)
{
    if (pImpl->bitCount == 24 || pImpl->image.isNull() || palette.GetEntryCount() == 0) return;
    int maxColors = 1 << pImpl->bitCount;
    // Surplus entries are dropped: a 4-bit picture takes the first 16 of 20.
    int n = std::min<int>(palette.GetEntryCount(), maxColors);
    QList<QRgb> table;
    for (int i = 0; i < n; ++i)
        table.append(ToQRgb(palette.GetColor(static_cast<uint16_t>(i))));
    // Pixels whose index the new palette lacks fold into it.
    QImage& img = pImpl->image;
    // Must come before setColorTable, as it compares with the old table's length. With 4 new
    // entries, index 6 becomes 2; left alone it would have no colour.
    if (n < img.colorCount()) {
        for (int y = 0; y < img.height(); ++y) {
            uchar* line = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x)
                if (line[x] >= n) line[x] = static_cast<uchar>(line[x] % n);
        }
    }
    img.setColorTable(table);
}

uint8_t Bitmap::GetPixelIndex(short x, short y) const
{
    const QImage& img = pImpl->image;
    // 0 is also a valid index, so callers cannot tell a 24-bit picture or a position outside from
    // the first palette entry.
    if (pImpl->bitCount == 24 || !img.valid(x, y)) return 0;
    return img.constScanLine(y)[x];
}

void Bitmap::SetPixelIndex(short x, short y, uint8_t index)
{
    QImage& img = pImpl->image;
    if (pImpl->bitCount == 24 || !img.valid(x, y) || img.colorCount() == 0) return;
    // An index past the table wraps round: 18 with 16 colours becomes 2. The colorCount test above
    // keeps the remainder from dividing by zero.
    img.scanLine(y)[x] = static_cast<uchar>(index % img.colorCount());
}

Color Bitmap::GetPixelColor(short x, short y) const
{
    const QImage& img = pImpl->image;
    // Positions outside the picture read as black.
    if (!img.valid(x, y)) return Color::FromRGB8(0, 0, 0);
    return FromQRgb(img.pixel(x, y));
}

void Bitmap::SetPixelColor(short x, short y, const Color& color)
{
    QImage& img = pImpl->image;
    if (!img.valid(x, y)) return;
    QRgb want = ToQRgb(color);
    if (pImpl->bitCount == 24) {
        img.setPixel(x, y, want);
        return;
    }
    // Nearest palette entry by squared distance.
    const QList<QRgb> table = img.colorTable();
    int best = 0;
    int bestDist = INT32_MAX;
    for (int i = 0; i < table.size(); ++i) {
        int dr = qRed(table[i]) - qRed(want), dg = qGreen(table[i]) - qGreen(want),
            db = qBlue(table[i]) - qBlue(want);
        int d = dr * dr + dg * dg + db * db;
        // On a tie the lower index wins. With a table of black and white, grey 100 is 30000 from
        // black and 72075 from white, so it becomes index 0.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    img.scanLine(y)[x] = static_cast<uchar>(best);
}

// Fills header with the 40-byte info header and the colour table, and bits with the packed rows.
// An empty bitmap leaves both vectors empty.
void Bitmap::GetDIB(std::vector<uint8_t>& header, std::vector<uint8_t>& bits) const
{
    header.clear();
    bits.clear();
    const QImage& img = pImpl->image;
    if (img.isNull()) return;
    const int w = img.width(), h = img.height(), bc = pImpl->bitCount;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16.
    const uint32_t stride = ((static_cast<uint32_t>(w) * bc + 31) / 32) * 4;
    const QList<QRgb> table = bc == 24 ? QList<QRgb>() : img.colorTable();
    Put32(header, 40);
    Put32(header, static_cast<uint32_t>(w));
    Put32(header, static_cast<uint32_t>(h)); // positive: rows bottom-up
    Put16(header, 1);
    Put16(header, static_cast<uint16_t>(bc));
    Put32(header, 0); // BI_RGB
    Put32(header, stride * static_cast<uint32_t>(h));
    Put32(header, 3780); // 96 dots per inch
    Put32(header, 3780);
    Put32(header, static_cast<uint32_t>(table.size()));
    Put32(header, 0);
    // Table entries are stored blue, green, red and a zero byte.
    for (QRgb c : table) {
        header.push_back(static_cast<uint8_t>(qBlue(c)));
        header.push_back(static_cast<uint8_t>(qGreen(c)));
        header.push_back(static_cast<uint8_t>(qRed(c)));
        header.push_back(0);
    }
    // The zeros are needed: the 1-bit and 4-bit cases only OR bits in, and the padding bytes are
    // not written again.
    bits.assign(stride * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = bits.data() + stride * static_cast<size_t>(h - 1 - y);
        const uchar* in = img.constScanLine(y);
        switch (bc) {
        case 1:
            // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
            for (int x = 0; x < w; ++x)
                if (in[x] & 1) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            break;
        case 4:
            // Even x takes the high half of the byte: indices 10 and 3 give 0xA3.
            for (int x = 0; x < w; ++x)
                out[x >> 1] |= static_cast<uint8_t>((in[x] & 0xF) << ((x & 1) ? 0 : 4));
            break;
        case 8:
            std::copy(in, in + w, out);
            break;
        default: {
            const QRgb* px = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < w; ++x) {
                out[3 * x] = static_cast<uint8_t>(qBlue(px[x]));
                out[3 * x + 1] = static_cast<uint8_t>(qGreen(px[x]));
                out[3 * x + 2] = static_cast<uint8_t>(qRed(px[x]));
            }
            break;
        }
        }
    }
}

// Sizes come from the header alone, so the caller must supply a complete header, for 8 bits the
// colour table behind it, and every padded row in bits.
bool Bitmap::SetDIB(const void* header, const void* bits)
{
    if (!header || !bits) return false;
    const auto* h = static_cast<const uint8_t*>(header);
    // Puts the value together byte by byte, so neither the alignment of the header nor the
    // machine's byte order matters.
    auto u32 = [h](int at) {
        return uint32_t(h[at]) | (uint32_t(h[at + 1]) << 8) | (uint32_t(h[at + 2]) << 16) |
               (uint32_t(h[at + 3]) << 24);
    };
    const uint32_t size = u32(0);
    const int32_t w = int32_t(u32(4));
    const int32_t ht = int32_t(u32(8));
    const uint16_t bc = uint16_t(h[14] | (h[15] << 8));
    const uint32_t compression = u32(16);
    uint32_t colors = u32(32);
    // Accepts uncompressed 8-bit and 24-bit pictures. A negative height, which marks rows stored
    // top to bottom, is refused.
    if (size < 40 || w <= 0 || ht <= 0 || compression != 0 || (bc != 8 && bc != 24)) return false;
    // Widened before multiplying, as 65536 x 65536 would wrap to 0 in 32 bits.
    if (int64_t(w) * ht > MAX_PIXELS) return false;
    // A count of 0 stands for the full table of 256 entries.
    if (colors == 0 || colors > 256) colors = 256;
    const uint32_t stride = ((uint32_t(w) * bc + 31) / 32) * 4;
    const auto* in = static_cast<const uint8_t*>(bits);
    QImage img;
    if (bc == 8) {
        img = QImage(w, ht, QImage::Format_Indexed8);
        if (img.isNull()) return false;
        QList<QRgb> table;
        // The table starts after the size the header states, so headers longer than 40 bytes work
        // too.
        const uint8_t* c = h + size;
        for (uint32_t i = 0; i < colors; ++i)
            table.append(qRgb(c[4 * i + 2], c[4 * i + 1], c[4 * i]));
        img.setColorTable(table);
        // Copies w bytes and not stride, leaving out the padding of the source row.
        for (int32_t y = 0; y < ht; ++y)
            std::memcpy(img.scanLine(y), in + size_t(stride) * size_t(ht - 1 - y), size_t(w));
    } else {
        img = QImage(w, ht, QImage::Format_RGB32);
        if (img.isNull()) return false;
        for (int32_t y = 0; y < ht; ++y) {
            const uint8_t* src = in + size_t(stride) * size_t(ht - 1 - y);
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int32_t x = 0; x < w; ++x)
                out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        }
    }
    // Stored only once everything has succeeded; each return of false above leaves the old picture
    // as it was.
    pImpl->image = img;
    pImpl->bitCount = bc;
    return true;
}

bool Bitmap::operator==(const Bitmap& other) const
{
    // The depth counts too: equal pixels at 4 and 8 bits are different bitmaps.
    return pImpl->bitCount == other.pImpl->bitCount && pImpl->image == other.pImpl->image;
}

const QImage& Bitmap::GetImage() const
{
    // The reference is to the bitmap's own image: it shows later changes and must not outlive the
    // bitmap.
    return pImpl->image;
}

} // namespace SV
