/*
 * Keeps a count for each grey level, derives statistics from the counts and stores them in a small
 * binary format. CalcStatistics must run again after the counts change, since GetAutoRangeLevels
 * starts from the stored result. An activity table weights the levels only if it covers every one
 * of them; otherwise the level number itself is used. WriteBin and ReadBin share a little-endian
 * layout whose header lets a reader reject counts made for other dimensions.
 */
#include "image/display/histogram.h"

#include "base/persist/file_io.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Marks at the start of the stored form: they tell whether the two dimensions follow in 16 bits
// (12-byte header) or in 32 bits (16-byte header).
constexpr uint16_t kShortForm = 256;
constexpr uint16_t kLongForm = 257;

// Writes the low byte first whatever the machine's own order, so 0x1234 is stored as 34 12.
void PutU16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutU32(unsigned char* p, uint32_t v)
{
    PutU16(p, uint16_t(v));
    PutU16(p + 2, uint16_t(v >> 16));
}
uint16_t GetU16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t GetU32(const unsigned char* p)
{
    return uint32_t(GetU16(p)) | (uint32_t(GetU16(p + 2)) << 16);
}

} // namespace

Histogram::Histogram(int32_t levels)
{
    Resize(levels);
}

// Sets every count to zero, even at an unchanged size, and resets the statistics with them. Zero
// or negative levels give an empty histogram.
void Histogram::Resize(int32_t levels)
{
    m_counts.assign(levels > 0 ? size_t(levels) : 0, 0);
    m_statistic = HistoStatistic();
}

// Sets aside memory only; the number of levels and the counts stay.
void Histogram::Reserve(int32_t levels)
{
    if (levels > 0) m_counts.reserve(size_t(levels));
}

// Where the median lies between the lowest and highest occupied activity, from 0 to 1. With counts
// 1, 3 and 1 at levels 10, 20 and 50 and no table, the median is 20 and the result (20 - 10) / (50
// - 10) = 0.25. Without two different activities it is -1.
double Histogram::MedianActivityPosition(const SmartActivityLookUp& table) const
{
    const int32_t levels = GetLevels();
    const bool useTable = table.IsValid() && table.GetCount() >= levels;
    // The occupied levels in the order of their activity: a table may run
    // either way, and need not run straight.
    std::vector<std::pair<double, int32_t>> occupied;
    int64_t total = 0;
    for (int32_t i = 0; i < levels; ++i)
        if (const int32_t c = m_counts[size_t(i)]; c > 0) {
            occupied.emplace_back(useTable ? table[i] : double(i), c);
            total += c;
        }
    if (occupied.empty()) return -1.0;
    std::sort(occupied.begin(), occupied.end());
    const double low = occupied.front().first, high = occupied.back().first;
    if (!(high > low)) return -1.0;
    int64_t below = 0;
    double median = high;
    for (const auto& [activity, count] : occupied) {
        below += count;
        // Doubling the running sum avoids halving an odd total.
        if (2 * below >= total) {
            median = activity;
            break;
        }
    }
    return (median - low) / (high - low);
}

void Histogram::CalcStatistics(const SmartActivityLookUp& table)
{
    HistoStatistic s;
    const int32_t levels = GetLevels();
    if (levels == 0) {
        m_statistic = s;
        return;
    }
    const int32_t last = levels - 1;
    // A table shorter than the histogram is not used: every level read from
    // it must exist.
    const bool useTable = table.IsValid() && table.GetCount() >= levels;
    auto activity = [&](int32_t i) { return useTable ? table[i] : double(i); };

    int32_t lower = 0;
    while (lower < levels && m_counts[size_t(lower)] == 0)
        ++lower;
    int32_t upper = last;
    while (upper >= 0 && m_counts[size_t(upper)] == 0)
        --upper;
    // Without any count the two searches have passed each other, and both limits become 0.
    if (lower > upper) lower = upper = 0;
    s.m_lowerLevel = lower;
    s.m_upperLevel = upper;

    int64_t total = 0;
    double sum = 0.0;
    double squares = 0.0;
    double smallest = 1e100;
    for (int32_t i = lower; i <= upper; ++i) {
        const int32_t c = m_counts[size_t(i)];
        const double a = activity(i);
        total += c;
        sum += c * a;
        squares += c * a * a;
        // The end levels are left out, so a large count there does not hide a peak between them.
        if (c > s.m_peakCount && i != 0 && i != last) {
            s.m_peakCount = c;
            s.m_peakLevel = i;
        }
        if (c > 0 && c < smallest) smallest = c;
    }
    s.m_totalCount = int32_t(total);
    s.m_activitySum = sum;
    s.m_smallestCount = smallest;

    const int32_t c0 = m_counts[0];
    const int32_t cl = m_counts[size_t(last)];
    const double a0 = useTable ? table[0] : 0.0;
    const double al = useTable ? table[last] : double(last);
    // Mean and deviation leave out both end levels, while total and activity sum keep them. Counts
    // 5, 2, 2, 1 without a table give n = 4, S = 6 and Q = 10, so the mean is 1.5 and V = 10 - 36
    // / 4 = 1. With a single level, first and last are the same and must be subtracted only once.
    const int64_t n = total - c0 - (last != 0 ? cl : 0);
    const double S = sum - c0 * a0 - (last != 0 ? cl * al : 0.0);
    const double Q = squares - c0 * a0 * a0 - (last != 0 ? cl * al * al : 0.0);
    if (n >= 2) {
        s.m_mean = S / double(n);
        const double V = Q - S * S / double(n);
        // Rounding can push V slightly below zero, which the square root must not see.
        s.m_stdDev = V > 0 ? std::sqrt(V / double(n - 1)) : 0.0;
    } else {
        s.m_mean = S;
        s.m_stdDev = 0.0;
    }
    // Nothing lies between the ends, so the larger end becomes the peak; on a tie it is the last
    // level.
    if (s.m_peakCount == 0) {
        s.m_peakLevel = c0 > cl ? 0 : last;
        s.m_peakCount = m_counts[size_t(s.m_peakLevel)];
    }
    m_statistic = s;
}

// Narrows the occupied range by a share of the pixels at each end. 5 permille of 10000 pixels is a
// threshold of 50: with counts 30 and 30 at the lower end, both levels are passed, as the sum
// reaches 60 only at the second.
void Histogram::GetAutoRangeLevels(int32_t& low, int32_t& high, short permille) const
{
    low = m_statistic.m_lowerLevel;
    high = m_statistic.m_upperLevel;
    if (permille == 0 || low >= high) return;
    const double t = permille * 0.001 * m_statistic.m_totalCount;
    const double threshold = t < 0 ? std::ceil(t - 0.5) : std::floor(t + 0.5);
    if (threshold < 1) return;
    const int32_t levels = GetLevels();
    // Guards the reads below against statistics that do not fit the present size.
    if (high >= levels || low < 0) return;
    double sum = 0;
    while (low < high) {
        sum += m_counts[size_t(low)];
        ++low;
        if (sum >= threshold) break;
    }
    // The upper end gets its own sum, and stopping at low keeps the range from turning over.
    sum = 0;
    while (low < high) {
        sum += m_counts[size_t(high)];
        --high;
        if (sum >= threshold) break;
    }
}

// True if no occupied level would lose set bits in the shift. For 4 bits the mask is 15: levels 0,
// 16 and 32 pass, an occupied level 8 does not.
bool Histogram::CanShiftRight(short bits) const
{
    if (bits < 0 || bits >= 31) return false;
    const uint32_t mask = (1u << bits) - 1u;
    for (size_t i = 0; i < m_counts.size(); ++i)
        if (m_counts[i] > 0 && (uint32_t(i) & mask) != 0) return false;
    return true;
}

bool Histogram::WriteBin(int handle, int32_t first, int32_t second) const
{
    const bool shortForm = first <= 0x8000 && second <= 0x8000;
    unsigned char header[16] = {};
    PutU16(header, shortForm ? kShortForm : kLongForm);
    PutU32(header + 4, uint32_t(GetLevels()));
    uint32_t headerSize;
    if (shortForm) {
        PutU16(header + 8, uint16_t(first));
        PutU16(header + 10, uint16_t(second));
        headerSize = 12;
    } else {
        PutU32(header + 8, uint32_t(first));
        PutU32(header + 12, uint32_t(second));
        headerSize = 16;
    }
    if (!WriteOK(handle, header, headerSize)) return false;
    std::vector<unsigned char> bytes(m_counts.size() * 4);
    for (size_t i = 0; i < m_counts.size(); ++i)
        PutU32(bytes.data() + 4 * i, uint32_t(m_counts[i]));
    return bytes.empty() || WriteOK(handle, bytes.data(), uint32_t(bytes.size()));
}

// The histogram must already have the stored number of levels, and the dimensions must equal those
// written. The statistics are not renewed here.
bool Histogram::ReadBin(int handle, int32_t first, int32_t second)
{
    unsigned char mark[2];
    if (!ReadOK(handle, mark, 2)) return false;
    const uint16_t form = GetU16(mark);
    if (form != kShortForm && form != kLongForm) return false;
    // The mark is part of the header, so reading starts again from the beginning of the file.
    if (!SeekOK(handle, 0)) return false;
    unsigned char header[16];
    const uint32_t headerSize = form == kShortForm ? 12 : 16;
    if (!ReadOK(handle, header, headerSize)) return false;
    if (int32_t(GetU32(header + 4)) != GetLevels()) return false;
    // The short form's dimensions are read unsigned, so that 32768 (written
    // as 0x8000) reads back as what was written.
    const int64_t d1 =
        form == kShortForm ? int64_t(GetU16(header + 8)) : int32_t(GetU32(header + 8));
    const int64_t d2 =
        form == kShortForm ? int64_t(GetU16(header + 10)) : int32_t(GetU32(header + 12));
    if (d1 != first || d2 != second) return false;
    if (m_counts.empty()) return true;
    std::vector<unsigned char> bytes(m_counts.size() * 4);
    const uint32_t got = readFile(handle, bytes.data(), uint32_t(bytes.size()));
    // After a short read the whole counts that arrived are still taken over, but the result is
    // false.
    const size_t whole = got == XFILE_IOERROR ? 0 : got / 4;
    for (size_t i = 0; i < whole; ++i)
        m_counts[i] = int32_t(GetU32(bytes.data() + 4 * i));
    return got == bytes.size();
}

// Asserts the range in debug builds and otherwise clamps, so 5 gives channel 2. GetChannel returns
// null instead.
Histogram& ColorHistogram::operator[](int channel)
{
    assert(channel >= 0 && channel <= 2);
    return m_channels[size_t(std::clamp(channel, 0, 2))];
}

const Histogram& ColorHistogram::operator[](int channel) const
{
    assert(channel >= 0 && channel <= 2);
    return m_channels[size_t(std::clamp(channel, 0, 2))];
}

Histogram* ColorHistogram::GetChannel(int channel)
{
    return channel >= 0 && channel <= 2 ? &m_channels[size_t(channel)] : nullptr;
}

const Histogram* ColorHistogram::GetChannel(int channel) const
{
    return channel >= 0 && channel <= 2 ? &m_channels[size_t(channel)] : nullptr;
}

void ColorHistogram::Resize(int32_t levels)
{
    for (Histogram& h : m_channels)
        h.Resize(levels);
}
