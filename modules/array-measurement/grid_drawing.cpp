#include "modules/array-measurement/grid_drawing.h"

#include "array/grid/grid_spotting_matrix.h"
#include "modules/array-measurement/grid_doc_data.h"

int32_t SetCompareGridVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix,
                                                   GridSpottingMatrix* companion)
{
    matrix.SetCompareGrid(companion);
    return 1;
}

uint32_t GridPaintFlags(const GridDocData& data, unsigned short editor, unsigned short mouseId)
{
    uint32_t flags = 4;
    if (editor == 2030 || editor == 2031) flags = 0x204;
    if (editor == 2032 || editor == 2034) flags |= 0x400;
    if (editor >= 2035 && editor <= 2038) flags |= 0x800;
    const int mode = int(data.GetArrayData().GetBackgroundParameter().GetMode());
    if ((mode == 3 || mode == 8) && mouseId == 2018) flags |= 0x200;
    return flags;
}

void PaintGrid(GridDocData& data, XOutput&, unsigned short)
{
    if (data.GetArrayData().HasSelectMode(0x10)) return;
}

void PrintGrid(GridDocData&, XOutput&) {}
