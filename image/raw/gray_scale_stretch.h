#pragma once
// Stretching a rectangle of grey-scale raw data into display values: the
// nearest-sample and the binning resamplers and the eight orientations,
// written once for every way a level is read from a line (the readers of
// gray_scale_pixel_ops.h). Not a public header.
//
// Sample k of a line of N samples from SW source pixels takes pixel
// ceil((k + 1) SW / N) - 1 when shrinking (the last of its group) and
// floor(k SW / N) when enlarging; target lines choose their source rows by
// the same rule. The column indexes are computed once per call in integer
// arithmetic; the inner loops only read a level, bound it and look it up.

#include "image/bitmap/packed_dib.h"
#include "image/display/transfer_look_up.h"
#include "image/raw/gray_scale_pixel_ops.h"
#include "platform/sv/color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace GrayStretch {

// Where target line i goes for an orientation code, and how its samples run.
struct Orientation
{
    bool columns = false;  // lines are columns of the target
    bool reversed = false; // the source row fills the line from its far end
    bool fromEnd = false;  // line i is row H - 1 - i (column W - 1 - i)
    bool valid = false;

    explicit Orientation(short code)
    {
        // code: columns, reversed, fromEnd (see the table of the header).
        static constexpr bool kTable[8][3] = {
            {false, false, false}, {false, false, true}, {true, false, true}, {true, true, true},
            {false, true, true},   {false, true, false}, {true, true, false}, {true, false, false},
        };
        if (code < 0 || code > 7) return;
        columns = kTable[code][0];
        reversed = kTable[code][1];
        fromEnd = kTable[code][2];
        valid = true;
    }
};

// The source index of each of n targets from sw sources (the rule above).
inline std::vector<int32_t> SampleIndexes(int32_t sw, int32_t n)
{
    std::vector<int32_t> idx(size_t(std::max(n, 0)));
    for (int32_t k = 0; k < n; ++k) {
        if (sw >= n)
            idx[size_t(k)] = int32_t(((int64_t(k) + 1) * sw + n - 1) / n - 1);
        else
            idx[size_t(k)] = int32_t(int64_t(k) * sw / n);
    }
    return idx;
}

// The first source index of each of n groups when shrinking (n + 1 bounds:
// group k is [first[k], first[k + 1])); one index per group when enlarging.
inline std::vector<int32_t> GroupBounds(int32_t sw, int32_t n)
{
    std::vector<int32_t> b(size_t(std::max(n, 0)) + 1);
    for (int32_t k = 0; k <= n; ++k) {
        if (sw >= n)
            b[size_t(k)] = int32_t((int64_t(k) * sw + n - 1) / n);
        else
            b[size_t(k)] = k < n ? int32_t(int64_t(k) * sw / n) : sw;
    }
    return b;
}

// The arguments common to the three operations, checked once.
struct Pass
{
    int32_t left = 0, top = 0, sw = 0, sh = 0; // source rectangle
    int32_t width = 0, height = 0;             // target
    int32_t n = 0, m = 0;                      // line length, number of lines
    int32_t maxLevel = 0;                      // levels above read as this
    Orientation orient;
    bool ok = false;

    Pass(const GrayPixelOps::Source& s, const SV::T_RECTANGLE<int32_t>& source,
         const SV::T_RECTANGLE<short>& target, const TransferLookUp& lookUp, short code)
        : orient(code)
    {
        width = target.GetWidth();
        height = target.GetHeight();
        if (!orient.valid || width <= 0 || height <= 0 || source.IsEmpty() || !s.access) return;
        if (!lookUp.IsValid()) return;
        left = source.Left();
        top = source.Top();
        sw = source.GetWidth();
        sh = source.GetHeight();
        if (left < 0 || top < 0 || sw <= 0 || sh <= 0 || int64_t(left) + sw > s.width ||
            int64_t(top) + sh > s.height)
            return;
        n = orient.columns ? height : width;
        m = orient.columns ? width : height;
        maxLevel = std::min(s.maxLevel, lookUp.GetSize() - 1);
        ok = maxLevel >= 0;
    }

    // The target row (column) of line i.
    int32_t LinePos(int32_t i) const { return orient.fromEnd ? m - 1 - i : i; }
};

// Nearest-sample values of the kept source rows, handed to put(i, values)
// for every target line i in order.
template <class Reader, class Put>
void Sampled(const GrayPixelOps::Source& s, const Reader& reader, const Pass& p,
             const TransferLookUp& lookUp, Put&& put)
{
    const std::vector<int32_t> idx = SampleIndexes(p.sw, p.n);
    std::vector<unsigned char> buf(size_t(std::max(p.width, p.height)));
    const unsigned char* lut = lookUp;
    const int32_t top = p.maxLevel;
    int32_t lastRow = -1;
    bool have = false;
    for (int32_t i = 0; i < p.m; ++i) {
        const int32_t row = p.sh >= p.m ? int32_t(((int64_t(i) + 1) * p.sh + p.m - 1) / p.m - 1)
                                        : int32_t(int64_t(i) * p.sh / p.m);
        if (row != lastRow) {
            lastRow = row;
            const void* line = s.access->getLine(p.top + row);
            have = line != nullptr;
            if (have) {
                unsigned char* out = buf.data();
                const int32_t left = p.left;
                if (!p.orient.reversed) {
                    for (int32_t k = 0; k < p.n; ++k)
                        out[k] = lut[std::min(reader.Level(line, left + idx[size_t(k)]), top)];
                } else {
                    for (int32_t k = 0; k < p.n; ++k)
                        out[p.n - 1 - k] =
                            lut[std::min(reader.Level(line, left + idx[size_t(k)]), top)];
                }
            }
        }
        // A line the access cannot deliver is left as it is.
        if (have) put(i, buf.data());
    }
}

// Binned values: each target sample shows the level nearest to the mean
// activity of the source pixels it covers. Every source row of the
// rectangle is read once; its activities are summed per source column
// (independent additions) and folded into the target samples once per
// group of rows, so no division happens per pixel.
template <class Reader, class Put>
void Binned(const GrayPixelOps::Source& s, const Reader& reader, const Pass& p,
            const TransferLookUp& lookUp, Put&& put)
{
    const bool table = s.HasTable();
    const double* act = table ? s.table->data() : nullptr;
    const int32_t top = table ? std::min(p.maxLevel, s.table->GetCount() - 1) : p.maxLevel;
    const std::vector<int32_t> cols = GroupBounds(p.sw, p.n);
    const std::vector<int32_t> rows = GroupBounds(p.sh, p.m);
    const bool shrinkX = p.sw >= p.n;
    std::vector<double> colSum(size_t(p.sw));
    std::vector<unsigned char> buf(size_t(std::max(p.width, p.height)));
    const unsigned char* lut = lookUp;

    auto convert = [&](int32_t rowsInGroup) {
        for (int32_t k = 0; k < p.n; ++k) {
            double total = 0.0;
            int32_t c = 0;
            if (shrinkX) {
                for (int32_t x = cols[size_t(k)]; x < cols[size_t(k) + 1]; ++x)
                    total += colSum[size_t(x)];
                c = (cols[size_t(k) + 1] - cols[size_t(k)]) * rowsInGroup;
            } else {
                total = colSum[size_t(cols[size_t(k)])];
                c = rowsInGroup;
            }
            int32_t level = 0;
            if (c > 0) {
                const double mean = total / c;
                level = table ? s.table->GetIndex(mean) : int32_t(std::llround(mean));
            }
            level = std::clamp(level, 0, p.maxLevel);
            const unsigned char v = lut[uint16_t(level)];
            buf[size_t(p.orient.reversed ? p.n - 1 - k : k)] = v;
        }
    };
    auto addRow = [&](const void* line) {
        double* cs = colSum.data();
        const int32_t left = p.left;
        if (act) {
            for (int32_t x = 0; x < p.sw; ++x)
                cs[x] += act[std::min(reader.Level(line, left + x), top)];
        } else {
            for (int32_t x = 0; x < p.sw; ++x)
                cs[x] += double(std::min(reader.Level(line, left + x), top));
        }
    };

    if (p.sh >= p.m) {
        for (int32_t i = 0; i < p.m; ++i) {
            std::fill(colSum.begin(), colSum.end(), 0.0);
            int32_t got = 0;
            for (int32_t r = rows[size_t(i)]; r < rows[size_t(i) + 1]; ++r) {
                const void* line = s.access->getLine(p.top + r);
                if (!line) continue;
                addRow(line);
                ++got;
            }
            if (got == 0) continue;
            convert(got);
            put(i, buf.data());
        }
    } else {
        int32_t lastRow = -1;
        bool have = false;
        for (int32_t i = 0; i < p.m; ++i) {
            const int32_t row = rows[size_t(i)];
            if (row != lastRow) {
                lastRow = row;
                std::fill(colSum.begin(), colSum.end(), 0.0);
                const void* line = s.access->getLine(p.top + row);
                have = line != nullptr;
                if (have) {
                    addRow(line);
                    convert(1);
                }
            }
            if (have) put(i, buf.data());
        }
    }
}

// The new bitmap of the target's size with every target line written.
template <class Reader>
PackedDIB* DIB(const GrayPixelOps::Source& s, const Reader& reader,
               const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
               const SV::Palette& palette, const TransferLookUp& lookUp, short code, bool binning)
{
    PackedDIB* dib = new (std::nothrow)
        PackedDIB(SV::T_SIZE<short>(target.GetWidth(), target.GetHeight()), palette);
    if (!dib || !dib->isValid()) return dib;
    const Pass p(s, source, target, lookUp, code);
    if (!p.ok) return dib;
    auto put = [&](int32_t i, const unsigned char* values) {
        const int32_t pos = p.LinePos(i);
        if (p.orient.columns)
            dib->SetColumn(pos, values, 1);
        else
            dib->SetLine(pos, values, 1);
    };
    if (binning)
        Binned(s, reader, p, lookUp, put);
    else
        Sampled(s, reader, p, lookUp, put);
    return dib;
}

// Nearest samples handed to the tool over the target rectangle of a bitmap.
template <class Reader>
bool ToRGB(const GrayPixelOps::Source& s, const Reader& reader, PackedDIB* bitmap,
           const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
           const TransferLookUp& lookUp, short code, PackedDIB::BytePixelTool& tool)
{
    const Pass p(s, source, target, lookUp, code);
    if (!p.ok || !bitmap || !bitmap->isValid()) return false;
    const int32_t left = target.Left(), top = target.Top();
    Sampled(s, reader, p, lookUp, [&](int32_t i, const unsigned char* values) {
        tool.SetInput(values, values + p.n);
        const int32_t pos = p.LinePos(i);
        if (p.orient.columns)
            bitmap->ProcessPixelColumn(left + pos, top, tool);
        else
            bitmap->ProcessPixelLine(left, top + pos, tool);
    });
    return true;
}

} // namespace GrayStretch
