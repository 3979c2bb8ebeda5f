#pragma once
// A spot of an array grid: the leaf of the grid, one printed spot of a probe
// at a position on the image. For now it holds what the descriptions and
// settings ask of it, its centre and its diameter; the spot's flags, texts,
// feature, values per channel and owner join it with the grid entries.

#include "platform/sv/geometry.h"

#include <cstdint>

class GridDot
{
public:
    GridDot() = default;
    GridDot(const GridDot&) = default;
    GridDot& operator=(const GridDot&) = default;
    virtual ~GridDot();

    // The spot centre on the image, in pixels.
    const SV::T_POINT<int32_t>& GetPosition() const { return m_position; }
    void SetPosition(const SV::T_POINT<int32_t>& position) { m_position = position; }
    // The spot diameter in pixels (of the first channel, once the spot has
    // values per channel).
    short GetDiameter() const { return m_diameter; }
    void SetDiameter(short diameter) { m_diameter = diameter; }

private:
    SV::T_POINT<int32_t> m_position;
    short m_diameter = 0;
};
