#pragma once
// LsStrip: one strip of the XM lane finder, a narrow band of the image along
// the lanes (working y) around its position (working x), with the profile of
// the mean activity across it, its slope, and a mask of the rows where a
// band was taken already. The strip finds the peaks of its profile between
// masked rows, ranks them, keeps the best one and estimates the background
// under it.
//
// The ranking (PeakIsBetter) is no strict weak ordering: its 10- and 5-fold
// tests are not transitive. Nothing sorts by it; the best of a list is found
// by one scan that takes a peak whenever it ranks before the best so far.

#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

// One peak of a strip profile; indexes are profile indexes.
struct StripPeak
{
    int32_t start = -1; // foot: the last sample of the falling run before the peak
    double startValue = 0.0;
    int32_t previousMask = -1; // the last masked sample before the peak
    int32_t rise = -1;         // the steepest rise
    double riseValue = 0.0;
    double riseSlope = 0.0;
    int32_t top = -1; // the maximum: the last sample of the rising run
    double topValue = 0.0;
    int32_t fall = -1; // the steepest fall
    double fallValue = 0.0;
    double fallSlope = 0.0;
    int32_t end = -1; // the last sample of the falling run after the peak
    double endValue = 0.0;
    int32_t nextMask = -1; // the first masked sample after the peak
    bool freeEnd = false;  // the falling run ended on a free sample
};

// a ranks before b: a free end first, then height, width, area and the
// distance of the masks around the peaks.
bool PeakIsBetter(const StripPeak& a, const StripPeak& b);

class LsStrip
{
public:
    using Rect = SV::T_RECTANGLE<int32_t>;

    // Zero profile, slope and mask of the length; no peak.
    LsStrip(int length, int position, const Rect& workRect);

    // The sums become means over the window (when not 0), the slope is
    // computed, then the profile is analysed.
    void Finish(int window);
    // Rebuilds the peaks from the profile, slope and mask and keeps the best.
    void Analyse();
    // Masks the rows the working rectangle covers (5 more on each side) when
    // the strip's position lies within it widened by 5; analyses again when
    // a row was newly masked.
    void MaskRect(const Rect& r);
    // The level at which the best peak's band is looked for, 40 percent of
    // the way from the background to the top; sets the background (a
    // straight line between the feet of a half ellipse of two lane widths
    // lowered onto the profile) and the height above it. -1 (background and
    // height unchanged) without a peak. maxActivity has no effect.
    double CalcBackground(double maxActivity, int laneWidth);

    int32_t GetPosition() const { return m_position; }
    int32_t GetLength() const { return m_length; }
    const Rect& GetWorkRect() const { return m_workRect; }
    std::vector<double>& Profile() { return m_profile; }
    const std::vector<double>& Profile() const { return m_profile; }
    const std::vector<double>& Slope() const { return m_slope; }
    const std::vector<uint8_t>& Mask() const { return m_mask; }
    double GetTopValue() const { return m_topValue; }
    int32_t GetTopIndex() const { return m_topIndex; }
    const StripPeak& GetBestPeak() const { return m_best; }
    double GetBackground() const { return m_background; }
    double GetHeight() const { return m_height; }

private:
    int32_t m_position;
    std::vector<double> m_profile;
    std::vector<double> m_slope;
    std::vector<uint8_t> m_mask;
    int32_t m_length;
    Rect m_workRect;
    double m_topValue = 0.0;
    double m_background = 0.0;
    int32_t m_topIndex = -1;
    StripPeak m_best;
    double m_height = 0.0;
};

using LsStripPtr = std::shared_ptr<LsStrip>;
