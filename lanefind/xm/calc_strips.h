#pragma once
// The pixel visitors that fill the XM lane finder's strips in one pass over
// the rows of the search rectangle ("Create image strips"). CalcYStrips
// serves lanes along raw y (strips are columns): a pixel adds to the strip
// whose position lies before it and the one after it, found by walking the
// strips along the row. CalcXStrips serves lanes along raw x (strips are
// rows): a row adds to the at most three strips whose window of 2 step + 1
// rows holds it, found from the row's coordinate. After the last row every
// strip is finished with the window 2 step + 1.
//
// Both take whole runs of pixels: a row's activities are read once into a
// buffer, and each strip takes its columns' sum from running sums of the
// row (whole-numbered activities sum exactly; others differ from a walk
// pixel by pixel in the last bits).

#include "lanefind/xm/ls_strip.h"

#include "image/raw/gray_scale_raw_data.h"

#include <cstdint>
#include <memory>
#include <vector>

class XProgress;

class CalcStrips : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    // The strips are sorted by position; the rectangle (justified, raw
    // coordinates) and the strips outlive the visitor. Starts the progress
    // display "Create image strips" over the rectangle's rows.
    CalcStrips(std::vector<LsStripPtr>& strips, const SV::T_RECTANGLE<int32_t>& rect, int step);
    ~CalcStrips() override;
    CalcStrips(const CalcStrips&) = delete;
    CalcStrips& operator=(const CalcStrips&) = delete;

    // The rows of the rectangle from top to bottom, each from its left to
    // its right column; after the last row the strips are finished.
    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;

protected:
    // The run's activities into m_activities.
    void ReadRun(const PixelRun& run);

    std::vector<LsStripPtr>* m_strips;
    const SV::T_RECTANGLE<int32_t>* m_rect;
    int32_t m_step;
    int32_t m_row = 0;
    XProgress* m_progress = nullptr;
    std::vector<double> m_activities;
};

class CalcXStrips : public CalcStrips
{
public:
    using CalcStrips::CalcStrips;
    // Adds the activity to profile[x - left] of every strip whose position
    // lies within step of y.
    void ProcessPixel(int32_t x, int32_t y, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

private:
    // The strips whose window holds row y: [first, last), maybe empty.
    void StripsOfRow(int32_t y, size_t& first, size_t& last) const;
};

class CalcYStrips : public CalcStrips
{
public:
    CalcYStrips(std::vector<LsStripPtr>& strips, const SV::T_RECTANGLE<int32_t>& rect, int step);

    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;
    // Adds the activity to profile[y - top] of the current and the next
    // strip; at the current strip's position the walk moves on one strip.
    void ProcessPixel(int32_t x, int32_t y, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

private:
    void ResetWalk();

    uint32_t m_index = 0;
    LsStrip* m_current = nullptr;
    LsStrip* m_next = nullptr;
    // Running sums of the row: m_running[i] holds the activities of the
    // run's first i pixels.
    std::vector<double> m_running;
};
