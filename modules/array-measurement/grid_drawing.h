#pragma once
// The drawing of the evaluation's grid over the image windows: the paint
// flags chosen by the active editor and mouse mode, and the companion visitor
// that links the spotting matrices of two grids.

#include "array/display/draw_grid_visitor.h"
#include "array/grid/grid_visitor.h"

#include <cstdint>

class GrayScaleData;
class GridDocData;
class XOutput;

// The grid with every spot filled in the display grey of its own
// background level (the first channel's background, 0 without one).
class DrawGridWithBkgGrayVisitor : public DrawGridVisitor
{
public:
    DrawGridWithBkgGrayVisitor(XOutput& output, short level, int drawFlags, long paintFlags,
                               bool active, const GrayScaleData* image);
    int32_t VisitDot(const GridDot& dot) override;

private:
    const GrayScaleData* m_image;
};

// Links each spotting matrix to the companion's (null: unlinked).
class SetCompareGridVisitor : public OrientedCompanionVisitor
{
public:
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion) override;
};

// The paint flags of the grid for the master window's editor and mouse
// mode: 4, 0x204 for the dot editors 2030 and 2031, +0x400 for 2032 and
// 2034, +0x800 for 2035 to 2038, +0x200 while background regions are
// edited (mouse 2018 in a region background mode).
uint32_t GridPaintFlags(const GridDocData& data, unsigned short masterEditor,
                        unsigned short mouseId);

void PaintGrid(GridDocData& data, XOutput& output, unsigned short editorId);
void PrintGrid(GridDocData& data, XOutput& output);
