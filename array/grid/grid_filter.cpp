/*
 * Answers which grid nodes take part in a walk and which dots a result table leaves out. The walk
 * filters are virtual hooks that default to true, and the selection filter narrows them to the
 * selection state of the node passed in. The dot filter keeps a type mask and a quality word, and
 * either one alone is enough to exclude a dot.
 */
#include "array/grid/grid_filter.h"

#include "array/grid/grid_array.h"
#include "base/persist/load_list.h"

GridFilter::~GridFilter() = default;

bool GridFilter::IncludeArray(const GridArray&) const
{
    return true;
}

bool GridFilter::IncludeField(const GridField&) const
{
    return true;
}

bool GridFilter::IncludeFieldMatrix(const GridFieldMatrix&) const
{
    return true;
}

bool GridFilter::IncludeSpottingMatrix(const GridSpottingMatrix&) const
{
    return true;
}

bool GridFilter::IncludeDot(const GridDot&) const
{
    return true;
}

bool GridSelectionFilter::IncludeArray(const GridArray&) const
{
    return true;
}

bool GridSelectionFilter::IncludeField(const GridField& field) const
{
    return field.IsSelected();
}

bool GridSelectionFilter::IncludeFieldMatrix(const GridFieldMatrix& matrix) const
{
    return matrix.IsSelected();
}

bool GridSelectionFilter::IncludeSpottingMatrix(const GridSpottingMatrix& matrix) const
{
    return matrix.IsSelected();
}

bool GridSelectionFilter::IncludeDot(const GridDot& dot) const
{
    return dot.IsSelected();
}

// Type bit 0x0800 is dropped here, unlike in the two-argument constructor: flags 0x0904 give types
// 0x0100 and quality 0xB1.
GridDotFilter::GridDotFilter(int flags)
    : m_types(uint16_t(flags & (0x0100 | 0x0200 | 0x1000 | 0x2000))),
      m_quality((flags & 0x0004) != 0 ? QUALITY_ALL_BAD : 0)
{
}

GridDotFilter::GridDotFilter(unsigned short types, short quality)
    : m_types(uint16_t(types & TYPES)), m_quality(uint16_t(quality & QUALITY))
{
}

GridDotFilter::~GridDotFilter() = default;

bool GridDotFilter::IsExcludedDotType(const GridDot& dot) const
{
    return dot.HasSomeFlags(m_types);
}

// Which quality bits are set makes no difference here; a zero word skips the quality test.
bool GridDotFilter::IsExcludedDotQuality(const GridDot& dot) const
{
    return m_quality != 0 && dot.HasBadQuality(-1);
}

bool GridDotFilter::ExcludeDot(const GridDot& dot) const
{
    return IsExcludedDotType(dot) || IsExcludedDotQuality(dot);
}

void GridDotFilter::SetExcludeDotType(uint16_t mask, bool on)
{
    m_types = on ? uint16_t(m_types | (mask & TYPES)) : uint16_t(m_types & ~mask);
}

void GridDotFilter::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_types);
    list->Registrate(2, reinterpret_cast<short*>(&m_quality));
}
