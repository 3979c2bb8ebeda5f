/*
 * Draws the array grid over the image, on screen and on paper, and links spotting matrices to
 * their compare counterparts. Painting derives its flags from the active editor, the mouse id and
 * the background mode, then either hands them to the grid's own drawing or walks the grid with a
 * visitor that fills spots by their background value. That visitor needs draw flag 0x20 and a grey
 * image; printing makes the same choice with fixed flags.
 */
#include "modules/array-measurement/grid_drawing.h"

#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/color.h"

namespace {

// The colours of the window library by number: background, reference and
// bad marks.
constexpr int kBkgColor = 14;
constexpr int kRefColor = 10;
constexpr int kBadColor = 12;

void SetMarkColors(DrawGridVisitor& visitor)
{
    visitor.SetBkgColor(SV::Color(SV::ColorName(kBkgColor)));
    visitor.SetRefColor(SV::Color(SV::ColorName(kRefColor)));
    visitor.SetBadColor(SV::Color(SV::ColorName(kBadColor)));
}

} // namespace

// Flag 0x20 is forced on here, so callers need not pass it.
DrawGridWithBkgGrayVisitor::DrawGridWithBkgGrayVisitor(XOutput& output, short level, int drawFlags,
                                                       long paintFlags, bool active,
                                                       const GrayScaleData* image)
    : DrawGridVisitor(output, level, active, drawFlags, paintFlags | 0x20), m_image(image)
{
    SetMarkColors(*this);
}

int32_t DrawGridWithBkgGrayVisitor::VisitDot(const GridDot& dot)
{
    // A spot without a background counts as 0 and takes the image's colour for 0; black is used
    // only when there is no image.
    const double value = dot.HasBackground() ? dot.GetValues(0).GetBackground() : 0.0;
    const SV::Color color = m_image ? m_image->GetActivityColor(value) : SV::Color(SV::COL_BLACK);
    XOutput& output = GetOutput();
    const SV::Brush previous = output.ChangeFillInBrush(SV::Brush(color));
    const int32_t result = DrawGridVisitor::VisitDot(dot);
    // The output outlives this spot, so its former brush goes back before the result is returned.
    output.ChangeFillInBrush(previous);
    return result;
}

int32_t SetCompareGridVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix,
                                                   GridSpottingMatrix* companion)
{
    matrix.SetCompareGrid(companion);
    return 1;
}

// Bit 4 is set in every result and the others add to it: editor 2032 with background mode 3 and
// mouse id 2018 gives 4 | 0x400 | 0x200 = 0x604.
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

void PaintGrid(GridDocData& data, XOutput& output, unsigned short editorId)
{
    const GridData& grid = data.GetArrayData();
    if (grid.HasSelectMode(0x10)) return;
    // The flags come from the master window's active editor, while the test below uses the editor
    // id passed in; the two may differ.
    uint32_t flags = GridPaintFlags(data, data.GetEditorId(), data.GetMouseMode());
    const short level = data.GetEditLevel();
    if (editorId >= 4500 && editorId <= 4504) {
        // The grid editors draw their own matrix; the grid beneath is
        // drawn without its selection.
        grid.PaintOverlays(level, output, int(flags | 1));
        return;
    }
    const GrayScaleImage* image = data.GetGrayImage();
    if (grid.HasDrawFlag(0x20) && image) {
        DrawGridWithBkgGrayVisitor visitor(output, level, grid.GetDrawFlags(), long(flags),
                                           grid.IsActive(), image);
        visitor.VisitArray(grid);
        return;
    }
    grid.PaintOverlays(level, output, int(flags));
}

void PrintGrid(GridDocData& data, XOutput& output)
{
    const GridData& grid = data.GetArrayData();
    const GrayScaleImage* image = data.GetGrayImage();
    if (grid.HasDrawFlag(0x20) && image) {
        // Level 0 and active are fixed, so the print does not depend on the edit level; 0x30 is
        // the 16 of the plain path plus 0x20.
        DrawGridWithBkgGrayVisitor visitor(output, 0, grid.GetDrawFlags(), 0x30, true, image);
        visitor.VisitArray(grid);
        return;
    }
    grid.PrintOverlays(output, 16);
}
