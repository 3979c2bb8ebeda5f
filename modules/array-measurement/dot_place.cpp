#include "modules/array-measurement/dot_place.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"

#include <algorithm>

GridDotPlace::GridDotPlace(const GridArray& grid, const GridDot* dot)
{
    const GridSpottingMatrix* matrix = dot ? dot->GetOwner() : nullptr;
    if (!matrix || matrix->IndexOf(dot) < 0) return;
    m_row = matrix->row(dot);
    m_col = matrix->col(dot);
    // Up through the field matrices to the root field: each level adds the
    // index of the field that holds the level below.
    const GridRefEntry* owner = matrix->GetOwner();
    const GridRefEntry* container = matrix->GetContainer();
    while (container && container->GetType() == GridEntry::FIELD_MATRIX) {
        const auto* fields = static_cast<const GridFieldMatrix*>(container);
        const int32_t index = fields->IndexOf(owner);
        if (index < 0) return;
        m_path.push_back(index);
        owner = fields->GetOwner();
        container = fields->GetContainer();
    }
    std::reverse(m_path.begin(), m_path.end());
    // Only a place that leads back to the spot in this grid counts.
    m_valid = true;
    if (Find(grid) != dot) {
        m_valid = false;
        m_path.clear();
    }
}

GridDot* GridDotPlace::Find(const GridArray& grid) const
{
    if (!m_valid) return nullptr;
    const GridRefEntry* entry = grid.GetField().GetEntry().get();
    for (const int32_t index : m_path) {
        if (!entry || entry->GetType() != GridEntry::FIELD_MATRIX) return nullptr;
        const GridField* field = static_cast<const GridFieldMatrix*>(entry)->FieldAt(index);
        if (!field) return nullptr;
        entry = field->GetEntry().get();
    }
    if (!entry || entry->GetType() != GridEntry::SPOTTING_MATRIX) return nullptr;
    return static_cast<const GridSpottingMatrix*>(entry)->Dot(m_row, m_col);
}
