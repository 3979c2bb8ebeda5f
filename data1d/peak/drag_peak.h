#pragma once
// DragPeak: the light form of a band while the user drags it in the profile
// graph, in graph units (the reference position of the band's first sample
// and of the sample after its last, times the profile's resolution).

#include "data1d/kvd1_510.h"
#include "data1d/peak/peak.h"

#include <cstdint>
#include <utility>

// What lies under a point of a band being edited: the part (0 none, 1 the
// left edge, 2 the right edge, 4 inside), the lane, channel and band.
struct BandDragParam
{
    short part = 0;
    LaneIndex lane = -1;
    int channel = -1;
    PeakIndex band = PEAK_NONE;
};

class DragPeak
{
public:
    // An invalid dragged band.
    DragPeak() = default;
    DragPeak(double start, double end)
        : m_start(start), m_end(end), m_originStart(start), m_originEnd(end), m_flags(0)
    {
    }
    DragPeak(double start, double end, const MultipleIndex& index, short mode)
        : m_start(start), m_end(end), m_index(index), m_mode(mode), m_flags(0)
    {
    }

    bool IsValid() const { return !(m_flags & PEAK_FLAG_EMPTY); }
    void InitDrag()
    {
        m_originStart = m_start;
        m_originEnd = m_end;
    }
    void DragBy(double dx, double dy)
    {
        m_start = m_originStart + dx;
        m_end = m_originEnd + dy;
    }
    // 1 on the start, 2 on the end, 4 inside, 0 missed.
    short PtIsOn(double x, double tolerance) const
    {
        if (x - m_start <= tolerance && m_start - x <= tolerance) return 1;
        if (x - m_end <= tolerance && m_end - x <= tolerance) return 2;
        if (m_start <= x && x <= m_end) return 4;
        return 0;
    }
    void MoveStart(double d) { m_start += d; }
    void MoveEnd(double d) { m_end += d; }
    void SwapStartEnd() { std::swap(m_start, m_end); }

    double GetStart() const { return m_start; }
    void SetStart(double v) { m_start = v; }
    double GetEnd() const { return m_end; }
    void SetEnd(double v) { m_end = v; }
    double GetOriginStart() const { return m_originStart; }
    double GetOriginEnd() const { return m_originEnd; }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t f) { m_flags = f; }
    void AddFlags(int32_t f) { m_flags |= f; }
    bool HasAllFlags(int32_t f) const { return (m_flags & f) == f; }
    short GetDragMode() const { return m_mode; }
    void SetDragMode(short m) { m_mode = m; }
    const MultipleIndex& GetMultipleIndex() const { return m_index; }
    void SetMultipleIndex(const MultipleIndex& i) { m_index = i; }
    LaneIndex GetLaneIndex() const { return m_index.lane; }
    short GetChannelIndex() const { return m_index.channel; }
    PeakIndex GetPeakIndex() const { return m_index.peak; }

private:
    double m_start = 0.0;
    double m_end = 0.0;
    double m_originStart = 0.0;
    double m_originEnd = 0.0;
    MultipleIndex m_index;
    short m_mode = 0;
    int32_t m_flags = PEAK_FLAG_EMPTY;
};
