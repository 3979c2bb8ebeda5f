#pragma once
// The place of one spot in an array grid: the storage indexes of the fields
// from the top field matrix down to the spotting matrix that holds it, and
// its row and column there. Commands that change one spot keep its place
// rather than its address: restoring a grid snapshot (the undo of another
// command) replaces the spotting matrices, so the address of a spot does
// not outlive it, while its place finds the spot that stands there now.

#include <cstdint>
#include <vector>

class GridArray;
class GridDot;

class GridDotPlace
{
public:
    // No place.
    GridDotPlace() = default;
    // The place of the spot in the grid; no place when the spot is null or
    // is not one of the grid's spots.
    GridDotPlace(const GridArray& grid, const GridDot* dot);

    bool IsValid() const { return m_valid; }
    // The spot at the place in the grid now, null when the grid has no
    // spot there (fields or spots removed, or no place).
    GridDot* Find(const GridArray& grid) const;

    const std::vector<int32_t>& GetPath() const { return m_path; }
    short GetRow() const { return m_row; }
    short GetCol() const { return m_col; }

    friend bool operator==(const GridDotPlace& a, const GridDotPlace& b)
    {
        return a.m_valid == b.m_valid && a.m_path == b.m_path && a.m_row == b.m_row &&
               a.m_col == b.m_col;
    }
    friend bool operator!=(const GridDotPlace& a, const GridDotPlace& b) { return !(a == b); }

private:
    std::vector<int32_t> m_path;
    short m_row = -1;
    short m_col = -1;
    bool m_valid = false;
};
