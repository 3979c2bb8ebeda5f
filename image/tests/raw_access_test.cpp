// Access paths to image lines: memory, bitmaps, areas, turned views, and
// the line cache over the test plug-in's files with its protected set.
#include "image/bitmap/packed_dib.h"
#include "image/raw/cached_access.h"
#include "image/raw/image_memory.h"
#include "image/raw/image_raw_access.h"
#include "image/tests/access_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace imagetest;

namespace {

// A 16-bit memory image whose pixel (x, y) holds 1000 y + x.
std::unique_ptr<MemoryAccess> Numbered(int32_t w, int32_t h)
{
    auto m = std::make_unique<MemoryAccess>(2, w, h, nullptr);
    std::vector<uint16_t> line(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            line[size_t(x)] = uint16_t(1000 * y + x);
        m->setLine(y, line.data());
    }
    return m;
}

uint16_t Pixel(const ImageRawAccess& a, int32_t x, int32_t y)
{
    const auto* line = static_cast<const uint16_t*>(a.getLine(y));
    return line ? line[x] : 0xFFFF;
}

TEST(RawAccess, MemoryLinesAndShift)
{
    auto m = Numbered(4, 3);
    ASSERT_TRUE(m->valid());
    EXPECT_TRUE(m->inMemory());
    EXPECT_EQ(m->getLineSize(), 8u);
    EXPECT_EQ(Pixel(*m, 3, 2), 2003);
    EXPECT_EQ(m->getLine(3), nullptr);
    EXPECT_EQ(m->getLine(-1), nullptr);
    uint16_t column[3];
    ASSERT_TRUE(m->copyColumn(1, column));
    EXPECT_EQ(column[2], 2001);
    EXPECT_FALSE(m->copyColumn(4, column));
    const uint16_t high[4] = {0xFFF0, 0xFFF0, 0xFFF0, 0xFFF0};
    m->setLine(0, high);
    ASSERT_TRUE(m->shiftRightData(4));
    EXPECT_EQ(Pixel(*m, 0, 0), 0x0FFF);
    MemoryAccess rgb(3, 2, 2, nullptr);
    EXPECT_FALSE(rgb.shiftRightData(4)) << "3 bytes per pixel";
    EXPECT_EQ(m->getFreeLines(), 1);
    EXPECT_TRUE(m->rehash(1, 0, 2));

    unsigned char pixels[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rgb.reverseBuffer(pixels, 9);
    const unsigned char reversed[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    EXPECT_EQ(std::memcmp(pixels, reversed, 9), 0) << "pixels swap, their bytes keep order";
}

TEST(RawAccess, FreedImageBlocksServeTheNextOnesClearedAgain)
{
    // The last two blocks of whole images freed serve the next ones of
    // about their size (wasting at most a quarter), each handed out once
    // and zeroed as every new block is; a block of quite another size gets
    // fresh memory.
    const size_t size = size_t(40) << 20;
    size_t ca = 0, cb = 0;
    unsigned char* a = ImageMemory::Allocate(size, ca);
    unsigned char* b = ImageMemory::Allocate(size + 4096, cb);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ca, size);
    std::memset(a, 0x5A, ca);
    std::memset(b, 0xA5, cb);
    ImageMemory::Free(a, ca);
    ImageMemory::Free(b, cb);
    size_t c1 = 0, c2 = 0, c3 = 0;
    unsigned char* r1 = ImageMemory::Allocate(size - 4096, c1);
    unsigned char* r2 = ImageMemory::Allocate(size - 4096, c2);
    unsigned char* r3 = ImageMemory::Allocate(size - 4096, c3);
    ASSERT_TRUE(r1 && r2 && r3);
    EXPECT_TRUE((r1 == a && r2 == b) || (r1 == b && r2 == a)) << "both kept blocks serve";
    EXPECT_NE(r3, r1);
    EXPECT_NE(r3, r2) << "a block in use is never handed out twice";
    for (auto [block, capacity] : {std::pair{r1, c1}, std::pair{r2, c2}, std::pair{r3, c3}}) {
        EXPECT_GE(capacity, size - 4096);
        size_t dirty = 0;
        for (size_t i = 0; i < capacity; ++i)
            dirty += block[i] != 0;
        EXPECT_EQ(dirty, 0u) << "cleared again";
    }
    ImageMemory::Free(r1, c1);
    size_t c4 = 0;
    unsigned char* small = ImageMemory::Allocate(size / 2, c4);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, r1) << "half the size: fresh memory, not the kept block";
    EXPECT_EQ(c4, size / 2);
    ImageMemory::Free(small, c4);
    ImageMemory::Free(r2, c2);
    ImageMemory::Free(r3, c3);
    ImageMemory::Free(nullptr, 0);

    // The access paths' blocks take their memory the same way.
    ImageRawAccess::ByteMemory m;
    ASSERT_TRUE(m.Allocate(size));
    EXPECT_EQ(m.get()[size - 1], 0);
}

TEST(RawAccess, FreshBlocksKeepWhatTheirLinesGetWhileTheirPagesAreMappedAhead)
{
    // A fresh block of a whole image has its pages mapped by helpers while
    // the loader fills it from its start: what the loader writes stays, the
    // rest is zero; a block freed at once, its helpers still at work, goes
    // cleanly; the kept blocks given back, the next block is fresh again.
    ImageMemory::ReleaseKept();
    const size_t line = 20000, lines = 1700; // 34 MB
    const std::vector<unsigned char> pattern(line, 0x3C), zeros(line, 0);
    size_t capacity = 0;
    unsigned char* block = ImageMemory::Allocate(line * lines, capacity);
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < lines; i += 3)
        std::memcpy(block + i * line, pattern.data(), line);
    size_t wrong = 0;
    for (size_t i = 0; i < lines; ++i)
        wrong += std::memcmp(block + i * line, (i % 3 ? zeros : pattern).data(), line) != 0;
    EXPECT_EQ(wrong, 0u);
    ImageMemory::Free(block, capacity);
    ImageMemory::ReleaseKept();
    unsigned char* early = ImageMemory::Allocate(line * lines, capacity);
    ASSERT_NE(early, nullptr);
    ImageMemory::Free(early, capacity); // before the helpers are through
    ImageMemory::ReleaseKept();
}

TEST(RawAccess, AreaIsAWindowOntoItsSource)
{
    auto m = Numbered(30, 40);
    AreaAccess area(*m, SV::T_RECTANGLE<int32_t>(10, 20, 19, 29));
    EXPECT_EQ(area.getSize(), SV::T_SIZE<int32_t>(10, 10));
    EXPECT_EQ(Pixel(area, 0, 0), 20010) << "line 0 starts at source pixel (10, 20)";
    EXPECT_EQ(Pixel(area, 9, 9), 29019);
    EXPECT_EQ(area.getLine(10), nullptr);
    uint16_t line[10];
    ASSERT_TRUE(area.copyLine(1, line));
    EXPECT_EQ(line[0], 21010);
    for (uint16_t& v : line)
        v = 7;
    area.setLine(2, line);
    EXPECT_EQ(Pixel(*m, 9, 22), 22009) << "pixels left of the area stay";
    EXPECT_EQ(Pixel(*m, 10, 22), 7);
    EXPECT_EQ(Pixel(*m, 20, 22), 22020) << "pixels right of the area stay";

    AreaAccess clipped(*m, SV::T_RECTANGLE<int32_t>(25, 35, 40, 50));
    EXPECT_EQ(clipped.getSize(), SV::T_SIZE<int32_t>(5, 5)) << "clipped to the source";
    EXPECT_EQ(Pixel(clipped, 4, 4), 39029);
}

// The source pixel that result pixel (x, y) of an operation shows.
uint16_t Expected(int op, int32_t W, int32_t H, int32_t x, int32_t y)
{
    int32_t sx = 0, sy = 0;
    switch (op) {
    case 0:
        sx = x, sy = y;
        break;
    case 1:
        sx = x, sy = H - 1 - y;
        break;
    case 2:
        sx = y, sy = H - 1 - x;
        break;
    case 3:
        sx = W - 1 - y, sy = H - 1 - x;
        break;
    case 4:
        sx = W - 1 - x, sy = H - 1 - y;
        break;
    case 5:
        sx = W - 1 - x, sy = y;
        break;
    case 6:
        sx = W - 1 - y, sy = x;
        break;
    case 7:
        sx = y, sy = x;
        break;
    }
    return uint16_t(1000 * sy + sx);
}

TEST(RawAccess, EveryRotationShowsTheRightSourcePixel)
{
    // The smallest case first: operation 2 over 3 x 2 is
    // 2 x 3, its line 0 source column 0 from bottom to top.
    auto small = Numbered(3, 2);
    RotOpAccess turned(2, *small, 2);
    EXPECT_EQ(turned.getSize(), SV::T_SIZE<int32_t>(2, 3));
    EXPECT_EQ(Pixel(turned, 0, 0), 1000);
    EXPECT_EQ(Pixel(turned, 1, 0), 0);

    // A source wide enough that the turned lines come in several bands;
    // every pixel of every operation, with the lines read out of order.
    auto m = Numbered(2000, 700); // 1400-byte turned lines: two bands
    const int32_t W = m->getWidth(), H = m->getHeight();
    for (short op = 0; op < 8; ++op) {
        RotOpAccess r(2, *m, op);
        ASSERT_TRUE(r.valid()) << op;
        const bool swap = op & 2;
        ASSERT_EQ(r.getWidth(), swap ? H : W) << op;
        ASSERT_EQ(r.getHeight(), swap ? W : H) << op;
        int bad = 0;
        for (int32_t k = 0; k < r.getHeight(); ++k) {
            const int32_t y = (k * 7919) % r.getHeight();
            const auto* line = static_cast<const uint16_t*>(r.getLine(y));
            ASSERT_NE(line, nullptr) << op << " line " << y;
            for (int32_t x = 0; x < r.getWidth(); ++x)
                if (line[x] != Expected(op, W, H, x, y)) ++bad;
        }
        EXPECT_EQ(bad, 0) << "operation " << op;
    }
    RotOpAccess none(2, *m, 8);
    EXPECT_EQ(none.getLine(0), nullptr) << "operation 8 gives no line";
}

// The source position that result pixel (x, y) of an operation shows, as
// the table of operations gives it.
SV::T_POINT<int32_t> SourceOf(int op, int32_t W, int32_t H, int32_t x, int32_t y)
{
    switch (op) {
    case 0:
        return {x, y};
    case 1:
        return {x, H - 1 - y};
    case 2:
        return {y, H - 1 - x};
    case 3:
        return {W - 1 - y, H - 1 - x};
    case 4:
        return {W - 1 - x, H - 1 - y};
    case 5:
        return {W - 1 - x, y};
    case 6:
        return {W - 1 - y, x};
    default:
        return {y, x};
    }
}

TEST(RawAccess, TurnedViewsOfEveryPixelSizeEqualAPixelByPixelReference)
{
    // Every operation over sources of 1, 2, 3 and 6 bytes per pixel, of odd
    // sizes that leave partial tiles on both sides and, for the tall ones,
    // several bands of turned lines; each line equals the pixels the table
    // of operations names, byte for byte, read in an order that is not the
    // bands' own.
    struct Size
    {
        int32_t w, h;
    } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {8, 8}, {37, 23}, {67, 130}, {70, 20011}};
    for (int bpp : {1, 2, 3, 6})
        for (const Size& size : sizes) {
            const int32_t W = size.w, H = size.h;
            MemoryAccess source(bpp, W, H, nullptr);
            ASSERT_TRUE(source.valid());
            std::vector<unsigned char> line(size_t(W) * size_t(bpp));
            uint32_t seed = uint32_t(W * 31 + H + bpp);
            for (int32_t y = 0; y < H; ++y) {
                for (unsigned char& b : line) {
                    seed = seed * 1664525u + 1013904223u;
                    b = uint8_t(seed >> 24);
                }
                source.setLine(y, line.data());
            }
            for (short op = 0; op < 8; ++op) {
                RotOpAccess turned(bpp, source, op);
                ASSERT_TRUE(turned.valid());
                const int32_t w = turned.getWidth(), h = turned.getHeight();
                ASSERT_EQ(w, op & 2 ? H : W);
                ASSERT_EQ(h, op & 2 ? W : H);
                int bad = 0;
                for (int32_t k = 0; k < h; ++k) {
                    const int32_t y = int32_t((int64_t(k) * 7919) % h);
                    const auto* out = static_cast<const unsigned char*>(turned.getLine(y));
                    ASSERT_NE(out, nullptr);
                    for (int32_t x = 0; x < w; ++x) {
                        const SV::T_POINT<int32_t> at = SourceOf(op, W, H, x, y);
                        const auto* in = static_cast<const unsigned char*>(source.getLine(at.Y()));
                        bad += std::memcmp(out + size_t(x) * size_t(bpp),
                                           in + size_t(at.X()) * size_t(bpp), size_t(bpp)) != 0;
                    }
                }
                EXPECT_EQ(bad, 0) << "operation " << op << ", " << bpp << " bytes, " << W << " x "
                                  << H;

                // The whole view copied at once: into memory (turned straight
                // into its lines) and through an area's setLine.
                MemoryAccess whole(bpp, w, h, nullptr);
                MemoryAccess framed(bpp, w + 2, h + 1, nullptr);
                AreaAccess inner(framed, SV::T_RECTANGLE<int32_t>(1, 1, w, h));
                ASSERT_TRUE(turned.copyTo(whole)) << op;
                ASSERT_TRUE(turned.copyTo(inner)) << op;
                int wrong = 0;
                for (int32_t y = 0; y < h; ++y) {
                    const auto* out = static_cast<const unsigned char*>(whole.getLine(y));
                    const auto* in = static_cast<const unsigned char*>(inner.getLine(y));
                    for (int32_t x = 0; x < w; ++x) {
                        const SV::T_POINT<int32_t> at = SourceOf(op, W, H, x, y);
                        const auto* src =
                            static_cast<const unsigned char*>(source.getLine(at.Y())) +
                            size_t(at.X()) * size_t(bpp);
                        wrong += std::memcmp(out + size_t(x) * size_t(bpp), src, size_t(bpp)) != 0;
                        wrong += std::memcmp(in + size_t(x) * size_t(bpp), src, size_t(bpp)) != 0;
                    }
                }
                EXPECT_EQ(wrong, 0)
                    << "copy of operation " << op << ", " << bpp << " bytes, " << W << " x " << H;
            }
        }
}

TEST(RawAccess, TurnedCopyRefusesATargetOfAnotherShape)
{
    // A target of another size or pixel size is left as it was.
    MemoryAccess source(2, 5, 3, nullptr);
    RotOpAccess turned(2, source, 2);
    MemoryAccess same(2, 5, 3, nullptr), bytes(1, 3, 5, nullptr), right(2, 3, 5, nullptr);
    EXPECT_FALSE(turned.copyTo(same)) << "5 x 3 is not the turned 3 x 5";
    EXPECT_FALSE(turned.copyTo(bytes)) << "one byte per pixel";
    EXPECT_TRUE(turned.copyTo(right));
    RotOpAccess none(2, source, 8);
    EXPECT_FALSE(none.copyTo(right)) << "operation 8 has no lines";
}

TEST(RawAccess, BitmapLinesTopDown)
{
    PackedDIB dib(SV::T_SIZE<int32_t>(3, 2), PackedDIB::DIB_PAL8);
    dib.getLine(1)[2] = 9;
    DIBAccess a(dib, nullptr);
    ASSERT_TRUE(a.valid());
    EXPECT_EQ(a.getBytesPerPixel(), 1);
    EXPECT_EQ(static_cast<const unsigned char*>(a.getLine(1))[2], 9);
    const unsigned char line[3] = {1, 2, 3};
    a.setLine(0, line);
    EXPECT_EQ(dib.getLine(0)[1], 2) << "the access writes into the shared picture";
    PackedDIB empty;
    EXPECT_FALSE(DIBAccess(empty, nullptr).valid());
}

class RawCache : public FormatsTest
{
protected:
    // An 8-bit image of width 4 whose line y holds y modulo 251 in every
    // pixel, behind the cache.
    std::unique_ptr<CachedAccess> Cache(int32_t height, const char* faults = nullptr)
    {
        const std::string file = Path("tall.raw");
        std::vector<uint8_t> data(size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
            std::memset(data.data() + size_t(y) * 4, y % 251, 4);
        EXPECT_EQ(WriteImage(file, "", Header(4, height, 8), data), XERR_NONE);
        if (faults) ::setenv("VEXA_RAW_FAULTS", faults, 1);
        XERROR e = XERR_FAILED;
        m_access = OpenImage(file, &e);
        EXPECT_EQ(e, XERR_NONE);
        return std::make_unique<CachedAccess>(m_access.get());
    }
    static int Value(const ImageRawAccess& a, int32_t y)
    {
        const auto* line = static_cast<const unsigned char*>(a.getLine(y));
        return line ? line[3] : -1;
    }
    SmartImageFileAccess m_access;
};

TEST_F(RawCache, SmallImagesGetOneSlotPerLine)
{
    auto c = Cache(10);
    ASSERT_TRUE(c->valid());
    EXPECT_FALSE(c->inMemory());
    EXPECT_EQ(c->GetCacheLineCount(), 10);
    for (int32_t y = 9; y >= 0; --y)
        EXPECT_EQ(Value(*c, y), y);
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_TRUE(c->IsCached(y)) << y;
    EXPECT_EQ(c->getLine(10), nullptr);
    EXPECT_EQ(c->getLine(-1), nullptr);
}

TEST_F(RawCache, SequentialPassEvictsTheOldestAndKeepsTheProtectedSet)
{
    const int32_t height = 9000;
    auto c = Cache(height);
    const uint16_t slots = c->GetCacheLineCount();
    ASSERT_LT(slots, height) << "the image is taller than the cache";
    EXPECT_EQ(slots, CachedAccess::PlannedLineCount(4, height));
    ASSERT_TRUE(c->rehash(1, 0, 99));
    for (int32_t y = 0; y < 99; ++y)
        EXPECT_TRUE(c->IsCached(y)) << "rehash loads lines 0 to 98: " << y;
    EXPECT_EQ(c->getFreeLines(), slots - 99 - 1);
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t y = 0; y < height; ++y)
            ASSERT_EQ(Value(*c, y), y % 251) << y;
    for (int32_t y = 0; y < 100; ++y)
        EXPECT_TRUE(c->IsCached(y)) << "protected line " << y << " stays";
    EXPECT_TRUE(c->IsCached(height - 1));
    EXPECT_FALSE(c->IsCached(200)) << "an unprotected old line went";
    int cached = 0;
    for (int32_t y = 0; y < height; ++y)
        cached += c->IsCached(y);
    EXPECT_EQ(cached, slots) << "every slot is in use";

    unsigned char line[4];
    const int32_t free = c->getFreeLines();
    ASSERT_TRUE(c->copyLine(300, line));
    EXPECT_EQ(line[0], 300 % 251);
    EXPECT_FALSE(c->IsCached(300)) << "copyLine reads past the cache";
    EXPECT_EQ(c->getFreeLines(), free);

    EXPECT_TRUE(c->rehash(1, 0, height - 1)) << "too many lines: nothing changes";
    EXPECT_EQ(c->getFreeLines(), free);
    ASSERT_TRUE(c->rehash(10, 1000, 1990));
    for (int32_t y = 1000; y < 1990; y += 10)
        EXPECT_TRUE(c->IsCached(y));
    for (int32_t y = 0; y < height; ++y)
        Value(*c, y);
    EXPECT_TRUE(c->IsCached(1980)) << "the new protected set stays";
    EXPECT_FALSE(c->IsCached(50)) << "the old protected set no longer does";
}

TEST_F(RawCache, APeekGivesTheLinesHeldAndReadsNoOther)
{
    // Look-ahead may peek at any line: it sees the lines the cache holds
    // and neither reads nor evicts one.
    const int32_t height = 9000;
    auto c = Cache(height);
    ASSERT_LT(c->GetCacheLineCount(), height);
    for (int32_t y = 0; y < height; ++y)
        ASSERT_EQ(Value(*c, y), y % 251) << y;
    std::vector<bool> held(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        held[size_t(y)] = c->IsCached(y);
    const int32_t free = c->getFreeLines();
    for (int32_t y = -1; y <= height; ++y) {
        const void* peeked = c->peekLine(y);
        if (y < 0 || y >= height || !held[size_t(y)]) {
            ASSERT_EQ(peeked, nullptr) << y;
            continue;
        }
        ASSERT_EQ(peeked, c->getLine(y)) << y;
    }
    for (int32_t y = 0; y < height; ++y)
        ASSERT_EQ(c->IsCached(y), held[size_t(y)]) << y;
    EXPECT_EQ(c->getFreeLines(), free);
    EXPECT_FALSE(CachedAccess(nullptr).peekLine(0));
    EXPECT_EQ(Numbered(4, 3)->peekLine(0), nullptr) << "other accesses are asked for their lines";
}

TEST_F(RawCache, AFailedReadGivesNoLineAndLeavesTheSlotFree)
{
    auto c = Cache(40, "read=7");
    EXPECT_EQ(c->getLine(7), nullptr);
    EXPECT_FALSE(c->IsCached(7));
    unsigned char line[4];
    EXPECT_FALSE(c->copyLine(7, line));
    EXPECT_EQ(Value(*c, 8), 8) << "other lines still read";
    for (int32_t y = 0; y < 40; ++y) {
        if (y != 7) {
            EXPECT_EQ(Value(*c, y), y);
        }
    }
    EXPECT_EQ(c->GetCacheLineCount(), 40);
}

TEST_F(RawCache, TurnedViewsReadCachedSourcesRowByRow)
{
    // A turned view over the cache reads one source row at a time; every
    // pixel is still the right one.
    auto c = Cache(300);
    for (short op : {2, 3, 6, 7}) {
        RotOpAccess r(1, *c, op);
        ASSERT_EQ(r.getSize(), SV::T_SIZE<int32_t>(300, 4));
        for (int32_t y = 0; y < 4; ++y) {
            const auto* line = static_cast<const unsigned char*>(r.getLine(y));
            ASSERT_NE(line, nullptr);
            for (int32_t x = 0; x < 300; ++x) {
                const int32_t row = (op == 2 || op == 3) ? 299 - x : x;
                ASSERT_EQ(line[x], row % 251) << op << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(RawCache, WithoutAnOpenFileThereIsNoCache)
{
    CachedAccess none(nullptr);
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.getLine(0), nullptr);
}

} // namespace
