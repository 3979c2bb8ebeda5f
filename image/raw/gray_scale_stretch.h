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
#include "image/raw/sampled_levels.h"
#include "platform/sv/color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace GrayStretch {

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

// The levels Sampled looks up, line by line, into out (false, out
// untouched, for bad arguments or levels beyond 16 bits).
template <class Reader>
bool Levels(const GrayPixelOps::Source& s, const Reader& reader,
            const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
            const TransferLookUp& lookUp, short code, SampledLevels& out)
{
    const Pass p(s, source, target, lookUp, code);
    if (!p.ok || p.maxLevel > 65535) return false;
    SampledLevels r;
    r.width = p.width;
    r.height = p.height;
    r.n = p.n;
    r.m = p.m;
    r.columns = p.orient.columns;
    r.fromEnd = p.orient.fromEnd;
    r.lookUpSize = lookUp.GetSize();
    r.levels.resize(size_t(p.n) * size_t(p.m));
    r.have.assign(size_t(p.m), 0);
    const std::vector<int32_t> idx = SampleIndexes(p.sw, p.n);
    const int32_t top = p.maxLevel, left = p.left, n = p.n;
    const Reader rd = reader;
    int32_t lastRow = -1;
    const uint16_t* last = nullptr;
    for (int32_t i = 0; i < p.m; ++i) {
        const int32_t row = p.sh >= p.m ? int32_t(((int64_t(i) + 1) * p.sh + p.m - 1) / p.m - 1)
                                        : int32_t(int64_t(i) * p.sh / p.m);
        uint16_t* o = r.levels.data() + size_t(i) * size_t(n);
        if (row == lastRow) {
            if (last) {
                std::copy(last, last + n, o);
                r.have[size_t(i)] = 1;
            }
            continue;
        }
        lastRow = row;
        last = nullptr;
        const void* line = s.access->getLine(p.top + row);
        if (!line) continue;
        if (!p.orient.reversed) {
            for (int32_t k = 0; k < n; ++k)
                o[k] = uint16_t(std::min(rd.Level(line, left + idx[size_t(k)]), top));
        } else {
            for (int32_t k = 0; k < n; ++k)
                o[n - 1 - k] = uint16_t(std::min(rd.Level(line, left + idx[size_t(k)]), top));
        }
        r.have[size_t(i)] = 1;
        last = o;
    }
    out = std::move(r);
    return true;
}

// True when the table is a straight line a + b level over levels 0 to top,
// within a millionth of its span (tables stored as floats are not exact).
inline bool LinearTable(const SmartActivityLookUp& t, int32_t top, double& a, double& b)
{
    const double* v = t.data();
    a = v[0];
    b = top > 0 ? (v[top] - v[0]) / double(top) : 0.0;
    const double tol = 1e-6 * std::max({std::fabs(v[0]), std::fabs(v[top]), 1e-300});
    for (int32_t i = 0; i <= top; ++i)
        if (!(std::fabs(v[i] - (a + b * double(i))) <= tol)) return false;
    return true;
}

// The level of a straight-line table whose entry is nearest to the value:
// the level the line gives, checked against its neighbours in the table
// (ties go to the higher level, as the bisection of the table does).
inline int32_t NearestOnLine(const double* t, int32_t top, double a, double b, double value)
{
    const double guess = (value - a) / b;
    int32_t best = guess <= 0.0 ? 0 : guess >= double(top) ? top : int32_t(std::llround(guess));
    const int32_t centre = best;
    for (int32_t c : {centre - 1, centre + 1}) {
        if (c < 0 || c > top) continue;
        const double dc = std::fabs(t[c] - value), db = std::fabs(t[best] - value);
        if (dc < db || (dc == db && c > best)) best = c;
    }
    return best;
}

// Binned values: each target sample shows the level nearest to the mean
// activity of the source pixels it covers. Every source row of the
// rectangle is read once; its values are summed per source column
// (independent additions) and folded into the target samples once per
// group of rows, so no division happens per pixel. Where the activity table
// is a straight line (every interpretation but calibrated ones) the levels
// are summed as integers and the mean activity follows from the line, which
// spares the look-up of every pixel in a table of up to 65,536 entries.
template <class Reader, class Put>
void Binned(const GrayPixelOps::Source& s, const Reader& reader, const Pass& p,
            const TransferLookUp& lookUp, Put&& put)
{
    const bool table = s.HasTable();
    const double* act = table ? s.table->data() : nullptr;
    const int32_t top = table ? std::min(p.maxLevel, s.table->GetCount() - 1) : p.maxLevel;
    double la = 0.0, lb = 1.0;
    const bool linear = !table || LinearTable(*s.table, top, la, lb);
    const std::vector<int32_t> cols = GroupBounds(p.sw, p.n);
    const std::vector<int32_t> rows = GroupBounds(p.sh, p.m);
    const bool shrinkX = p.sw >= p.n;
    std::vector<double> colSum(linear ? 0 : size_t(p.sw));
    // 32-bit sums (a line of them stays in the first-level cache) wherever
    // a group of rows cannot overflow them.
    const int64_t groupRows = p.sh >= p.m ? (int64_t(p.sh) + p.m - 1) / p.m : 1;
    using Sum = uint32_t;
    const bool narrow = groupRows * int64_t(top) <= int64_t(UINT32_MAX);
    std::vector<Sum> levelSum(linear && narrow ? size_t(p.sw) : 0);
    std::vector<uint64_t> wideSum(linear && !narrow ? size_t(p.sw) : 0);
    std::vector<unsigned char> buf(size_t(std::max(p.width, p.height)));
    const unsigned char* lut = lookUp;

    auto clear = [&] {
        std::fill(colSum.begin(), colSum.end(), 0.0);
        std::fill(levelSum.begin(), levelSum.end(), Sum(0));
        std::fill(wideSum.begin(), wideSum.end(), uint64_t(0));
    };
    auto convert = [&](int32_t rowsInGroup) {
        for (int32_t k = 0; k < p.n; ++k) {
            const int32_t x0 = cols[size_t(k)];
            const int32_t x1 = shrinkX ? cols[size_t(k) + 1] : x0 + 1;
            const int64_t c = int64_t(x1 - x0) * rowsInGroup;
            double mean = 0.0;
            if (linear) {
                uint64_t total = 0;
                if (narrow)
                    for (int32_t x = x0; x < x1; ++x)
                        total += levelSum[size_t(x)];
                else
                    for (int32_t x = x0; x < x1; ++x)
                        total += wideSum[size_t(x)];
                mean = la + lb * (double(total) / double(c));
            } else {
                double total = 0.0;
                for (int32_t x = x0; x < x1; ++x)
                    total += colSum[size_t(x)];
                mean = total / double(c);
            }
            int32_t level = 0;
            if (!table)
                level = int32_t(std::llround(mean));
            else if (linear && lb != 0.0)
                level = NearestOnLine(act, top, la, lb, mean);
            else
                level = s.table->GetIndex(mean);
            level = std::clamp(level, 0, p.maxLevel);
            buf[size_t(p.orient.reversed ? p.n - 1 - k : k)] = lut[uint16_t(level)];
        }
    };
    auto addRow = [&](const void* line) {
        // Locals, not references: the sums could alias them.
        const int32_t left = p.left, width = p.sw, most = top;
        const Reader rd = reader;
        if (linear && narrow) {
            Sum* ls = levelSum.data();
            for (int32_t x = 0; x < width; ++x)
                ls[x] += Sum(std::min(rd.Level(line, left + x), most));
        } else if (linear) {
            uint64_t* ls = wideSum.data();
            for (int32_t x = 0; x < width; ++x)
                ls[x] += uint64_t(std::min(rd.Level(line, left + x), most));
        } else {
            double* cs = colSum.data();
            for (int32_t x = 0; x < width; ++x)
                cs[x] += act[std::min(rd.Level(line, left + x), most)];
        }
    };

    if (p.sh >= p.m) {
        for (int32_t i = 0; i < p.m; ++i) {
            clear();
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
                clear();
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

// The nearest-sample values of Sampled, target row by target row, for the
// orientations whose lines are target rows.
template <class Reader> class Rows : public GrayScaleImageRawData::RowStretch
{
public:
    Rows(const GrayPixelOps::Source& s, const Reader& reader,
         const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
         const TransferLookUp& lookUp, short code)
        : m_source(s), m_reader(reader), m_pass(s, source, target, lookUp, code), m_lut(lookUp)
    {
        if (!m_pass.ok || m_pass.orient.columns) return;
        m_idx = SampleIndexes(m_pass.sw, m_pass.n);
        // Sample k reads column k: no index table in the loop.
        m_straight = m_pass.sw == m_pass.n && !m_pass.orient.reversed;
    }

    bool IsValid() const { return m_pass.ok && !m_pass.orient.columns; }

    bool Row(int32_t y, unsigned char* out) override
    {
        const Pass& p = m_pass;
        if (y < 0 || y >= p.m) return false;
        const int32_t i = p.orient.fromEnd ? p.m - 1 - y : y;
        const int32_t row = p.sh >= p.m ? int32_t(((int64_t(i) + 1) * p.sh + p.m - 1) / p.m - 1)
                                        : int32_t(int64_t(i) * p.sh / p.m);
        const void* line = m_source.access->getLine(p.top + row);
        if (!line) return false;
        const unsigned char* lut = m_lut;
        const Reader rd = m_reader;
        const int32_t left = p.left, n = p.n, top = p.maxLevel;
        const int32_t* idx = m_idx.data();
        if (m_straight && top >= 65535) {
            // Every level of at most 16 bits has its entry.
            for (int32_t k = 0; k < n; ++k)
                out[k] = lut[rd.Level(line, left + k)];
        } else if (m_straight) {
            for (int32_t k = 0; k < n; ++k)
                out[k] = lut[std::min(rd.Level(line, left + k), top)];
        } else if (!p.orient.reversed) {
            for (int32_t k = 0; k < n; ++k)
                out[k] = lut[std::min(rd.Level(line, left + idx[k]), top)];
        } else {
            for (int32_t k = 0; k < n; ++k)
                out[n - 1 - k] = lut[std::min(rd.Level(line, left + idx[k]), top)];
        }
        return true;
    }

private:
    GrayPixelOps::Source m_source;
    Reader m_reader;
    Pass m_pass;
    const TransferLookUp& m_lut;
    std::vector<int32_t> m_idx;
    bool m_straight = false;
};

// The row stretch, or null where Rows does not serve.
template <class Reader>
std::unique_ptr<GrayScaleImageRawData::RowStretch>
MakeRows(const GrayPixelOps::Source& s, const Reader& reader,
         const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
         const TransferLookUp& lookUp, short code)
{
    std::unique_ptr<Rows<Reader>> rows(new (std::nothrow)
                                           Rows<Reader>(s, reader, source, target, lookUp, code));
    if (!rows || !rows->IsValid()) return nullptr;
    return rows;
}

} // namespace GrayStretch
