#pragma once
// Pixel counts per grey level with the statistics that display curves, the
// display's auto range and the histogram windows use, and their small binary
// file form; ColorHistogram holds one for each of red, green and blue.

#include "image/display/activity_look_up.h"

#include <array>
#include <cstdint>
#include <vector>

class HistoStatistic
{
public:
    // First and last level with a non-zero count (both 0 without counts).
    int32_t GetLowerLevel() const { return m_lowerLevel; }
    int32_t GetUpperLevel() const { return m_upperLevel; }
    // Level of the largest count, first and last level excluded.
    int32_t GetPeakLevel() const { return m_peakLevel; }
    // Sum of the counts from lower to upper level.
    int32_t GetTotalCount() const { return m_totalCount; }
    double GetActivitySum() const { return m_activitySum; }
    double GetPeakCount() const { return m_peakCount; }
    // Mean and sample standard deviation of the activity, first and last
    // level excluded.
    double GetMean() const { return m_mean; }
    double GetStdDev() const { return m_stdDev; }
    // Smallest non-zero count (1e100 when every count is 0).
    double GetSmallestCount() const { return m_smallestCount; }

private:
    friend class Histogram;
    int32_t m_lowerLevel = 0;
    int32_t m_upperLevel = -1;
    int32_t m_peakLevel = -1;
    int32_t m_totalCount = 0;
    double m_activitySum = 0.0;
    double m_peakCount = 0.0;
    double m_mean = 0.0;
    double m_stdDev = 0.0;
    double m_smallestCount = 1.0;
};

class Histogram
{
public:
    Histogram() = default;
    explicit Histogram(int32_t levels);
    Histogram(const Histogram&) = default;
    Histogram(Histogram&&) = default;
    Histogram& operator=(const Histogram&) = default;
    Histogram& operator=(Histogram&&) = default;

    // Sets the number of levels, every count to 0 and the statistics to
    // their initial values.
    void Resize(int32_t levels);

    int32_t& operator[](int32_t level) { return m_counts[size_t(level)]; }
    int32_t operator[](int32_t level) const { return m_counts[size_t(level)]; }
    int32_t GetEntry(int32_t level) const { return m_counts[size_t(level)]; }
    int32_t GetLevels() const { return int32_t(m_counts.size()); }
    int32_t GetSize() const { return GetLevels(); }
    bool IsValid() const { return !m_counts.empty(); }
    explicit operator bool() const { return IsValid(); }
    void Reserve(int32_t levels);
    std::vector<int32_t>::iterator begin() { return m_counts.begin(); }
    std::vector<int32_t>::iterator end() { return m_counts.end(); }
    std::vector<int32_t>::const_iterator begin() const { return m_counts.begin(); }
    std::vector<int32_t>::const_iterator end() const { return m_counts.end(); }
    int32_t* data() { return m_counts.data(); }
    const int32_t* data() const { return m_counts.data(); }

    // Statistics through the table (the level itself is its activity when
    // the table is not valid or has fewer entries than levels).
    void CalcStatistics(const SmartActivityLookUp& table);
    const HistoStatistic& GetStatistics() const { return m_statistic; }
    // Where the activity of the median pixel lies between the smallest and
    // the largest activity of the occupied levels: 0 at the smallest, 1 at
    // the largest (through the table as CalcStatistics reads it); -1 when
    // the occupied levels do not span two activities.
    double MedianActivityPosition(const SmartActivityLookUp& table) const;

    // Clips permille / 1000 of the pixels off both ends of the occupied
    // range.
    void GetAutoRangeLevels(int32_t& low, int32_t& high, short permille) const;
    // True when every occupied level is a multiple of 2^bits.
    bool CanShiftRight(short bits) const;

    // The binary form at the current position (the short form when both
    // dimensions are at most 32768); false when a write fails.
    bool WriteBin(int handle, int32_t first, int32_t second) const;
    // Reads the binary form from the start of the file; it must have this
    // histogram's number of levels and the two dimensions.
    bool ReadBin(int handle, int32_t first, int32_t second);

private:
    std::vector<int32_t> m_counts;
    HistoStatistic m_statistic;
};

class ColorHistogram
{
public:
    ColorHistogram() = default;

    // Channel 0 red, 1 green, 2 blue. The index must be one of them (a
    // debug build stops on any other; a release build clamps it).
    Histogram& operator[](int channel);
    const Histogram& operator[](int channel) const;
    // The checked look-up: null for any index but 0, 1 and 2.
    Histogram* GetChannel(int channel);
    const Histogram* GetChannel(int channel) const;

    void Resize(int32_t levels);

private:
    std::array<Histogram, 3> m_channels;
};
