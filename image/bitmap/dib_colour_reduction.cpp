/*
 * Turns a 24-bit, 48-bit or 16-bit grey picture into an 8-bit one by reading it line by line, up
 * to three times. The first reading collects the distinct colours and stops early once there are
 * more than 256. If they fit, each becomes a palette entry; otherwise a second reading fills a
 * histogram whose occupied region is cut into boxes, and each box becomes an entry. The last
 * reading writes one index per pixel, so it must reduce colours exactly as the earlier ones did,
 * which sharing ReadLine ensures.
 */
#include "image/bitmap/dib_colour_reduction.h"

#include "image/bitmap/packed_dib.h"
#include "platform/sv/color.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace DIBColourReduction {

namespace {

// Palette indexes are stored as uint8_t, so a larger value would make them wrap.
constexpr int kColours = 256;
// Bits per channel of the histogram the median cut works on.
constexpr int kBits = 5;
// 32 steps per channel, hence 32768 cells for the three channels together.
constexpr int kSide = 1 << kBits;

struct Rgb
{
    uint8_t r, g, b;
};

// The 8-bit red, green and blue of the pixels of one line.
void ReadLine(const PackedDIB& dib, int32_t y, std::vector<Rgb>& out)
{
    const unsigned char* p = dib.getLine(y);
    const int32_t w = dib.Width();
    out.resize(size_t(w));
    // Samples are low byte first, so 0xAB12 gives 0xAB; the low byte is dropped, not rounded in.
    auto high = [](const unsigned char* s) { return uint8_t(s[1]); }; // of a 16-bit sample
    switch (dib.GetDIBType()) {
    case PackedDIB::DIB_RGB24:
        for (int32_t x = 0; x < w; ++x, p += 3)
            out[size_t(x)] = {p[2], p[1], p[0]};
        break;
    case PackedDIB::DIB_RGB48:
        for (int32_t x = 0; x < w; ++x, p += 6)
            out[size_t(x)] = {high(p + 4), high(p + 2), high(p)};
        break;
    case PackedDIB::DIB_GRAY16:
        // Three equal channels limit a grey picture to 256 distinct colours, so it never reaches
        // the median cut.
        for (int32_t x = 0; x < w; ++x, p += 2)
            out[size_t(x)] = {high(p), high(p), high(p)};
        break;
    default:
        out.assign(size_t(w), Rgb{0, 0, 0});
        break;
    }
}

uint32_t Key(const Rgb& c)
{
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// Takes the top five bits of each channel in the same layout as CellIndex, which the final lookup
// per pixel relies on: {255, 128, 0} falls in cell (31, 16, 0), index 31 * 1024 + 16 * 32 = 32256.
size_t Bin(const Rgb& c)
{
    return size_t(c.r >> (8 - kBits)) << (2 * kBits) | size_t(c.g >> (8 - kBits)) << kBits |
           size_t(c.b >> (8 - kBits));
}

// Pixel count and channel sums at 8-bit precision, so that a palette entry can be the mean of its
// pixels and not just the middle of its cells.
struct Cell
{
    uint64_t count = 0, r = 0, g = 0, b = 0;
};

// A box of histogram cells, inclusive bounds per channel (red, green, blue).
struct Box
{
    std::array<int, 3> lo{}, hi{};
    uint64_t count = 0;
};

size_t CellIndex(int r, int g, int b)
{
    return size_t(r) << (2 * kBits) | size_t(g) << kBits | size_t(b);
}

// The box shrunk to the cells that hold pixels, with its pixel count.
void Shrink(Box& box, const std::vector<Cell>& cells)
{
    // The start values lie outside the range on opposite sides, so the first occupied cell sets
    // both bounds.
    std::array<int, 3> lo{kSide, kSide, kSide}, hi{-1, -1, -1};
    uint64_t count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const uint64_t n = cells[CellIndex(r, g, b)].count;
                if (!n) continue;
                count += n;
                const int v[3] = {r, g, b};
                for (int c = 0; c < 3; ++c) {
                    lo[size_t(c)] = std::min(lo[size_t(c)], v[c]);
                    hi[size_t(c)] = std::max(hi[size_t(c)], v[c]);
                }
            }
    box.count = count;
    if (count) {
        box.lo = lo;
        box.hi = hi;
    }
}

// Splits the box at the median of its longest side; false when it is one
// cell.
bool Split(Box& box, Box& other, const std::vector<Cell>& cells)
{
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (box.hi[size_t(c)] - box.lo[size_t(c)] > box.hi[size_t(axis)] - box.lo[size_t(axis)])
            axis = c;
    const size_t a = size_t(axis);
    if (box.hi[a] == box.lo[a]) return false;
    // Pixels per slice along the axis.
    std::vector<uint64_t> slices(size_t(box.hi[a] - box.lo[a] + 1), 0);
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const int v[3] = {r, g, b};
                slices[size_t(v[axis] - box.lo[a])] += cells[CellIndex(r, g, b)].count;
            }
    uint64_t below = 0;
    int cut = box.lo[a];
    // The last slice is left out so that cut stays below the upper bound. The box was shrunk
    // before, so its end slices hold pixels and neither half comes out empty: slices of 1, 1 and 8
    // pixels give cut = lo + 1 and halves of 2 and 8.
    for (size_t i = 0; i + 1 < slices.size(); ++i) {
        below += slices[i];
        cut = box.lo[a] + int(i);
        if (2 * below >= box.count) break;
    }
    other = box;
    box.hi[a] = cut;
    other.lo[a] = cut + 1;
    // Counts and bounds are stale after the cut, and both the choice of the next box and its
    // median depend on them.
    Shrink(box, cells);
    Shrink(other, cells);
    return true;
}

} // namespace

std::unique_ptr<PackedDIB> ToPalette(const PackedDIB& dib)
{
    if (!dib.isValid()) return nullptr;
    if (dib.GetDIBType() == PackedDIB::DIB_PAL8)
        return std::unique_ptr<PackedDIB>(new (std::nothrow) PackedDIB(dib));
    const int32_t w = dib.Width(), h = dib.Height();
    try {
        std::vector<Rgb> line;
        std::vector<uint8_t> indexes(static_cast<size_t>(w));
        SV::Palette palette(kColours);
        // Up to 256 colours: each keeps its own entry.
        std::unordered_map<uint32_t, uint8_t> exact;
        // Letting the map reach 257 entries is what tells too many colours from exactly 256; the
        // remaining lines are then not read.
        for (int32_t y = 0; y < h && exact.size() <= size_t(kColours); ++y) {
            ReadLine(dib, y, line);
            for (const Rgb& c : line)
                if (exact.size() <= size_t(kColours)) exact.emplace(Key(c), 0);
        }
        std::vector<uint8_t> cellIndex;
        const bool fits = exact.size() <= size_t(kColours);
        if (fits) {
            int n = 0;
            // Entries are numbered in the map's iteration order. Multiplying by 257 repeats the
            // byte in both halves of the 16-bit channel, 0xAB becoming 0xABAB, so 255 maps to the
            // full 65535.
            for (auto& [key, index] : exact) {
                index = uint8_t(n);
                palette.ChangeColor(uint16_t(n), SV::Color(uint16_t((key >> 16 & 0xFF) * 257),
                                                           uint16_t((key >> 8 & 0xFF) * 257),
                                                           uint16_t((key & 0xFF) * 257)));
                ++n;
            }
        } else {
            // Median cut of the colours' histogram.
            std::vector<Cell> cells(size_t(1) << (3 * kBits));
            for (int32_t y = 0; y < h; ++y) {
                ReadLine(dib, y, line);
                for (const Rgb& c : line) {
                    Cell& cell = cells[Bin(c)];
                    ++cell.count;
                    cell.r += c.r;
                    cell.g += c.g;
                    cell.b += c.b;
                }
            }
            std::vector<Box> boxes(1);
            boxes[0].hi = {kSide - 1, kSide - 1, kSide - 1};
            Shrink(boxes[0], cells);
            // Runs parallel to boxes and marks those that are a single cell, so the loop can end
            // when fewer than 256 boxes are possible.
            std::vector<bool> whole(1, false);
            while (boxes.size() < size_t(kColours)) {
                // The most populous box that can still be split.
                size_t best = boxes.size();
                for (size_t i = 0; i < boxes.size(); ++i)
                    if (!whole[i] && (best == boxes.size() || boxes[i].count > boxes[best].count))
                        best = i;
                if (best == boxes.size()) break;
                Box other;
                if (!Split(boxes[best], other, cells)) {
                    whole[best] = true;
                    continue;
                }
                boxes.push_back(other);
                whole.push_back(false);
            }
            // Boxes do not overlap, so a cell gets one index at most. Cells outside the boxes keep
            // 0, but no pixel falls in them.
            cellIndex.assign(cells.size(), 0);
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& box = boxes[i];
                Cell sum;
                for (int r = box.lo[0]; r <= box.hi[0]; ++r)
                    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                            const size_t k = CellIndex(r, g, b);
                            cellIndex[k] = uint8_t(i);
                            sum.count += cells[k].count;
                            sum.r += cells[k].r;
                            sum.g += cells[k].g;
                            sum.b += cells[k].b;
                        }
                if (!sum.count) continue;
                auto mean = [&sum](uint64_t s) {
                    // Rounds to the nearest value before widening: a sum of 7 over 2 pixels gives
                    // (7 + 1) / 2 = 4, then 4 * 257 = 1028.
                    return uint16_t((s + sum.count / 2) / sum.count * 257);
                };
                palette.ChangeColor(uint16_t(i), SV::Color(mean(sum.r), mean(sum.g), mean(sum.b)));
            }
        }
        auto out = std::make_unique<PackedDIB>(SV::T_SIZE<int32_t>(w, h), palette);
        if (!out->isValid()) return nullptr;
        out->SetResolution(dib.XResolution(), dib.YResolution());
        for (int32_t y = 0; y < h; ++y) {
            ReadLine(dib, y, line);
            // When the colours fit, the first reading covered every line, so the key is present
            // and the map's operator[] inserts nothing.
            for (size_t x = 0; x < line.size(); ++x)
                indexes[x] = fits ? exact[Key(line[x])] : cellIndex[Bin(line[x])];
            std::memcpy(out->getLine(y), indexes.data(), indexes.size());
        }
        return out;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace DIBColourReduction
