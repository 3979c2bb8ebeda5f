#include "image/display/transfer_look_up.h"

#include "image/display/transfer_function.h"

#include <algorithm>
#include <cmath>

namespace {

// A table entry from a curve value, as every fill gives it: the whole part
// of value * span + bottom + 0.5 held between 0 and 255 (NaN gives 0).
inline unsigned char LookUpEntryOf(double value, double span, double bottom)
{
    const double x = value * span + bottom + 0.5;
    const double above = x > 0.0 ? x : 0.0;
    return uint8_t(int32_t(above < 255.0 ? above : 255.0));
}

// The entries of the levels from .. to - 1 for a curve whose entries never
// fall as the level rises: each run of equal entries is found by halving
// and filled at once, a few evaluations per run instead of one per level.
// guess(value) may name the first level past a run of that value (or
// return NaN); two checks with the entry itself confirm it.
template <class Entry, class Guess>
void FillLookUpRuns(unsigned char* out, int32_t from, int32_t to, const Entry& entry,
                    const Guess& guess)
{
    int32_t i = from;
    while (i < to) {
        const unsigned char value = entry(i);
        int32_t same = i, beyond = to; // value at same; beyond is past the run
        const double g = value < 255 ? guess(value) : std::nan("");
        if (g > double(i) && g < double(to)) {
            const int32_t k = int32_t(g);
            if (entry(k) != value) {
                beyond = k;
                if (entry(k - 1) == value) same = k - 1;
            } else {
                same = k;
                if (k + 1 < to && entry(k + 1) != value) beyond = k + 1;
            }
        }
        while (beyond - same > 1) {
            const int32_t mid = same + (beyond - same) / 2;
            if (entry(mid) == value)
                same = mid;
            else
                beyond = mid;
        }
        std::fill(out + i, out + beyond, value);
        i = beyond;
    }
}

} // namespace

TransferLookUp::TransferLookUp() : m_data(std::make_shared<Data>()) {}

TransferLookUp::TransferLookUp(int32_t size) : m_data(std::make_shared<Data>())
{
    m_data->m_table.assign(size > 0 ? size_t(size) : 0, 0);
}

void TransferLookUp::_uniquedata()
{
    if (m_data.use_count() > 1) m_data = std::make_shared<Data>(*m_data);
}

void TransferLookUp::Resize(int32_t size)
{
    _uniquedata();
    m_data->m_table.resize(size > 0 ? size_t(size) : 0, 0);
}

void TransferLookUp::SetNumColors(int colors)
{
    _uniquedata();
    m_data->m_numColors = std::min(colors, 256);
}

unsigned char* TransferLookUp::begin()
{
    _uniquedata();
    return m_data->m_table.data();
}

unsigned char* TransferLookUp::end()
{
    _uniquedata();
    return m_data->m_table.data() + m_data->m_table.size();
}

unsigned char& TransferLookUp::back()
{
    _uniquedata();
    return m_data->m_table.back();
}

void TransferLookUp::Rescale(int32_t low, int32_t high, const TransferFunction& curve, short flags)
{
    _uniquedata();
    std::vector<unsigned char>& t = m_data->m_table;
    const int32_t size = int32_t(t.size());
    if (size == 0) return;
    if (high == 0) high = size - 1;
    if (low > high) low = high - 1;
    const int colors = m_data->m_numColors;
    const unsigned char top = uint8_t((flags & SHOW_OVEREXPOSED) ? colors - 2 : colors - 1);
    const unsigned char bottom = (flags & SHOW_UNDEREXPOSED) ? 1 : 0;
    const double span = double(top) - double(bottom);

    // Entries outside the table are never written, whatever the range.
    const int32_t lowEnd = std::clamp(low, 0, size);
    const int32_t highEnd = std::clamp(high, 0, size);
    std::fill(t.begin(), t.begin() + lowEnd, bottom);
    const double den = double(high) - low + 1.0;
    const double bottomValue = double(bottom);
    const int32_t start = std::max(low, 0);
    if (!curve || curve.IsFraction()) {
        // The fraction of a level: a division, a product and sums by
        // constants, each rounded to nearest, keep the order of the levels;
        // the formula turned round names the end of each run.
        auto entry = [&](int32_t level) {
            return LookUpEntryOf(double(int64_t(level) - low) / den, span, bottomValue);
        };
        auto guess = [&](unsigned char value) {
            return span > 0.0 ? std::ceil(double(low) + (value + 0.5 - bottomValue) / span * den)
                              : std::nan("");
        };
        FillLookUpRuns(t.data(), start, highEnd, entry, guess);
    } else if (curve.Rises() && highEnd - start > 16 * 256) {
        auto entry = [&](int32_t level) {
            return LookUpEntryOf(curve.Calc(level, low, high), span, bottomValue);
        };
        FillLookUpRuns(t.data(), start, highEnd, entry, [](unsigned char) { return std::nan(""); });
    } else {
        // The curve's values a block at a time.
        constexpr int32_t kBlock = 1024;
        double f[kBlock];
        for (int32_t i = start; i < highEnd; i += kBlock) {
            const int32_t count = std::min(kBlock, highEnd - i);
            curve.CalcLevels(i, count, low, high, f);
            unsigned char* out = t.data() + size_t(i);
            for (int32_t k = 0; k < count; ++k)
                out[k] = LookUpEntryOf(f[k], span, bottomValue);
        }
    }
    std::fill(t.begin() + std::max(highEnd, lowEnd), t.end(), top);
    if (flags & SHOW_UNDEREXPOSED) t.front() = 0;
    if (flags & SHOW_OVEREXPOSED) t.back() = uint8_t(colors - 1);
}

void TransferLookUp::Invert()
{
    _uniquedata();
    const unsigned char top = uint8_t(m_data->m_numColors - 1);
    for (unsigned char& e : m_data->m_table)
        e = uint8_t(top - e);
}

void TransferLookUp::Compress(unsigned char* out, int32_t count, int32_t low, int32_t high,
                              bool reverse) const
{
    const std::vector<unsigned char>& t = m_data->m_table;
    if (count <= 0 || low < 0) return;
    int32_t e = count - 1;
    int32_t written = 0;
    for (int32_t i = low; i < int32_t(t.size()) && written < count; ++i) {
        e -= count - 1;
        if (e <= 0) {
            out[reverse ? count - 1 - written : written] = t[size_t(i)];
            ++written;
            e += high - low;
        }
    }
}

void TransferLookUp::Expand(unsigned char* out, int32_t count, int32_t low, int32_t high,
                            bool reverse) const
{
    const std::vector<unsigned char>& t = m_data->m_table;
    if (count <= 0 || low < 0 || low >= int32_t(t.size())) return;
    int32_t e = count;
    int32_t i = low;
    for (int32_t k = 0; k < count; ++k) {
        out[reverse ? count - 1 - k : k] = t[size_t(i)];
        e -= high - low + 1;
        if (e <= 0) {
            if (i + 1 < int32_t(t.size())) ++i;
            e += count;
        }
    }
}

void TransferLookUp::Stretch(unsigned char* out, int32_t count, int32_t low, int32_t high,
                             bool reverse) const
{
    if (high < 0) high = GetSize() - 1;
    if (high - low + 1 > count)
        Compress(out, count, low, high, reverse);
    else
        Expand(out, count, low, high, reverse);
}

void RGBTransferLookUp::Resize(int32_t size)
{
    m_red.Resize(size);
    m_green.Resize(size);
    m_blue.Resize(size);
}

void RGBTransferLookUp::Rescale(int32_t low, int32_t high, const TransferFunction& curve,
                                short flags)
{
    m_red.Rescale(low, high, curve, flags);
    m_green.Rescale(low, high, curve, flags);
    m_blue.Rescale(low, high, curve, flags);
}

void RGBTransferLookUp::Invert()
{
    m_red.Invert();
    m_green.Invert();
    m_blue.Invert();
}
