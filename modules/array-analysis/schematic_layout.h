#pragma once
// The layout of the schematic diagram: an upright, evenly spaced picture of
// the array's structure in which every field matrix is a grid of fields,
// every field a rectangle and every spot the centre of its own cell. The
// size visitor measures the diagram bottom-up, the placement visitor hands
// every field its diagram rectangle and every spot its diagram position
// top-down; the results live in the grid entries themselves. All values are
// raw diagram units.
//
// Decisions kept in this file:
// - The total spacing of a tip list (SpacingSum(-1)) sums the same tips
//   as rows 1 ... n - 1 place (the spacing of tip 0 is never placed), so
//   rows and columns tile the usable edges exactly.

#include "array/grid/grid_visitor.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class GridArray;
class XOutput;

namespace Schematic {

// The integer nearest to x, halves away from zero.
int32_t Nint(double x);

} // namespace Schematic

class CalcDiagramSizeVisitor : public ConstGridVisitor
{
public:
    int32_t VisitField(const GridField& field) override;
    int32_t VisitFieldMatrix(const GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class InitDiagramVisitor : public GridVisitor
{
public:
    // Corners top-left, bottom-left, bottom-right, top-right.
    explicit InitDiagramVisitor(const SV::T_POINT<int32_t> corners[4]);

    int32_t VisitField(GridField& field) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;

private:
    SV::T_POINT<int32_t> m_corners[4];
};

namespace Schematic {

// Measures the array, sets the corners to its diagram at a margin of twice
// the label font's height on every side, makes the output's full areas
// that frame and lays the array out in the corners. Corners in the order
// top-left, bottom-left, bottom-right, top-right.
void LayoutDiagram(GridArray& array, XOutput& output, SV::T_POINT<int32_t> corners[4]);
// The margin: the array's label font height (tenths) in logical units of
// map unit 8, in raw units of the output.
int32_t DiagramMargin(const GridArray& array, const XOutput& output);

} // namespace Schematic
