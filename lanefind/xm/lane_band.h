#pragma once
// LaneBand: a band the XM lane finder found on the image, in working
// coordinates (lanes run along working y): its rectangle, the strip peak it
// was grown from, the level it was grown at, the centroid of its area and
// whether it is shaped like a band. Two bands are the same band when their
// rectangles are equal.
//
// Widths and heights are right - left + 1 and bottom - top + 1, 0 for a
// rectangle with an empty edge.

#include "platform/sv/geometry.h"

#include <cstdint>

class LaneBand
{
public:
    using Rect = SV::T_RECTANGLE<int32_t>;
    using Point = SV::T_POINT<int32_t>;

    // The empty rectangle, peak (0, 0), level 0, not band-shaped.
    LaneBand() = default;
    // The square of half size s around p, peak and centre p, level 0.
    LaneBand(const Point& p, int32_t halfSize);
    // From (left, top) with the size (an edge of size 0 is empty), peak
    // (0, 0); band-shaped when 2 width > height; centre the rectangle's.
    LaneBand(int32_t left, int32_t top, int32_t width, int32_t height, double level);

    // Band-shaped: at most 3 lane widths high, wider than a quarter and
    // narrower than 2 lane widths.
    void SetBandShape(int32_t laneWidth);
    // Same lane: one lies within the other across, or both widths are 0.6
    // to 1.4 times their overlap.
    bool AlignsWith(const LaneBand& b) const;
    // Same row: they overlap along the lanes (by more than touching) and
    // both heights are 0.6 to 1.4 times their overlap.
    bool AlignsVertically(const LaneBand& b) const;

    bool operator==(const LaneBand& o) const { return m_rect == o.m_rect; }
    bool operator!=(const LaneBand& o) const { return !(*this == o); }

    const Rect& GetRect() const { return m_rect; }
    void SetRect(const Rect& r) { m_rect = r; }
    bool IsEmpty() const { return m_rect.IsEmpty(); }
    int32_t Left() const { return m_rect.Left(); }
    int32_t Top() const { return m_rect.Top(); }
    int32_t Right() const { return m_rect.Right(); }
    int32_t Bottom() const { return m_rect.Bottom(); }
    int32_t Width() const;
    int32_t Height() const;

    const Point& GetPeakPoint() const { return m_peak; }
    void SetPeakPoint(const Point& p) { m_peak = p; }
    double GetLevel() const { return m_level; }
    double GetCentreX() const { return m_centreX; }
    double GetCentreY() const { return m_centreY; }
    void SetCentre(double x, double y)
    {
        m_centreX = x;
        m_centreY = y;
    }
    bool IsBandShaped() const { return m_bandShaped; }

private:
    Rect m_rect;
    Point m_peak;
    double m_level = 0.0;
    double m_centreX = 0.0;
    double m_centreY = 0.0;
    bool m_bandShaped = false;
};
