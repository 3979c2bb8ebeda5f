/*
 * Builds band rectangles and decides whether two bands belong to the same lane or the same row.
 * Both tests compare each band's size with the length they share, and an empty band matches
 * nothing.
 */
#include "lanefind/xm/lane_band.h"

#include <algorithm>

namespace {

constexpr int32_t kEmpty = SV::T_RECTANGLE<int32_t>::EMPTY;

// The edge of an extent from a start; the empty mark for 0.
int32_t EdgeFor(int32_t from, int32_t extent)
{
    if (extent == 0) return kEmpty;
    // From 5 with extent 3 the edge is 7, as edges are inclusive. The sum is taken in 64 bits and
    // clamped, so a large extent cannot wrap around.
    const int64_t e = int64_t(from) + extent - 1;
    return int32_t(std::clamp<int64_t>(e, INT32_MIN + 1, INT32_MAX));
}

bool Between(double r)
{
    return r >= 0.6 && r <= 1.4;
}

} // namespace

LaneBand::LaneBand(const Point& p, int32_t halfSize)
    : m_rect(p.X() - halfSize, p.Y() - halfSize, p.X() + halfSize, p.Y() + halfSize), m_peak(p),
      m_centreX(p.X()), m_centreY(p.Y())
{
}

LaneBand::LaneBand(int32_t left, int32_t top, int32_t width, int32_t height, double level)
    : m_rect(left, top, EdgeFor(left, width), EdgeFor(top, height)), m_level(level),
      m_centreX(double(left + width / 2)), m_centreY(double(top + height / 2)),
      m_bandShaped(2 * int64_t(width) > height)
{
}

int32_t LaneBand::Width() const
{
    if (m_rect.IsEmpty()) return 0;
    return int32_t(int64_t(m_rect.Right()) - m_rect.Left() + 1);
}

int32_t LaneBand::Height() const
{
    if (m_rect.IsEmpty()) return 0;
    return int32_t(int64_t(m_rect.Bottom()) - m_rect.Top() + 1);
}

void LaneBand::SetBandShape(int32_t laneWidth)
{
    const int64_t w = Width(), h = Height(), lw = laneWidth;
    // For lane width 40 this accepts heights up to 120 and widths from 11 to 79.
    m_bandShaped = h <= 3 * lw && 4 * w > lw && w < 2 * lw;
}

bool LaneBand::AlignsWith(const LaneBand& b) const
{
    if (IsEmpty() || b.IsEmpty()) return false;
    const int64_t overlap = int64_t(std::min(Right(), b.Right())) - std::max(Left(), b.Left()) + 1;
    if (overlap <= 0) return false;
    // A band lying wholly within the other across matches however much their widths differ.
    if (overlap == Width() || overlap == b.Width()) return true;
    return Between(double(Width()) / double(overlap)) &&
           Between(double(b.Width()) / double(overlap));
}

bool LaneBand::AlignsVertically(const LaneBand& b) const
{
    if (IsEmpty() || b.IsEmpty()) return false;
    if (!(Top() <= b.Bottom() && b.Top() <= Bottom())) return false;
    // Without the + 1 used across, bands sharing a single row have overlap 0 and fail. Two bands
    // on rows 0 to 9 get overlap 9 and ratio 10 / 9, which passes.
    const int64_t overlap = int64_t(std::min(Bottom(), b.Bottom())) - std::max(Top(), b.Top());
    if (overlap <= 0) return false;
    return Between(double(Height()) / double(overlap)) &&
           Between(double(b.Height()) / double(overlap));
}
