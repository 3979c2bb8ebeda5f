#pragma once
// The matrix view of the pattern dialogs: one matrix description (not
// owned) shown cell by cell with its pattern texts ("e", "g", "c3", "5",
// "3b") and, below each, its marks ("(Bkg, Ref)"); column captions along
// the top, row captions along the left, a scroll bar for each direction.
// In an edit mode (1 to 7) a click on a cell hands the cell to the cell
// handler, which changes it; the view then repaints the cell.
//
// Geometry (pixels): every cell is as wide and as high as "xxxxxxxx" in
// the view's font; the caption bars are 22 wide, the scroll bars 16, the
// cells fill 22 .. size - 17 in each direction. Relayout fits n cells
// into the smaller side, makes the view square and sets the bars; fewer
// rows or columns than n stretch over the whole area.

#include "platform/sv/link.h"
#include "platform/sv/pointer.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/window.h"

#include <array>
#include <cstdint>
#include <memory>

class GridMatrixInfo;

class PatternView : public SV::Window, public SV::LinkHdl
{
public:
    static constexpr short CAPTION = 22;
    static constexpr short SCROLLBAR = 16;
    // The edit modes, the ids of the pattern editor's tool items.
    enum : short
    {
        MODE_NONE = 0,
        MODE_EMPTY = 1,
        MODE_GUIDE = 2,
        MODE_REPEATED = 3,
        MODE_CONTROL = 4,
        MODE_BACKGROUND = 5,
        MODE_REFERENCE = 6,
        MODE_CLEAR = 7,
    };
    // The first of the seven mode pointers in the module's resources.
    static constexpr uint16_t POINTER_FIRST = 5300;

    // What the cell handler receives for a click on a cell.
    struct CellClick
    {
        short row;
        short col;
        bool left;
    };

    // A caption bar: the column captions (top) or the row captions (left).
    class TitleBar : public SV::Window
    {
    public:
        TitleBar(PatternView& view, bool columns);
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        bool IsColumns() const { return m_columns; }

    private:
        PatternView& m_view;
        bool m_columns;
    };

    // Placed by the parent's record of that id; the description may be
    // null (nothing shown).
    PatternView(SV::Window* parent, const SV::ResId& resId, GridMatrixInfo* info);
    ~PatternView() override;

    void MouseButtonDown(const SV::MouseEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;

    // The description shown (not owned; null shows nothing); call
    // Relayout after a change of it.
    void SetMatrixInfo(GridMatrixInfo* info) { m_info = info; }
    GridMatrixInfo* GetMatrixInfo() const { return m_info; }
    // The mode and its pointer.
    void SetEditMode(short mode);
    short GetEditMode() const { return m_mode; }
    // Called with a CellClick* for a click on a cell in an edit mode; the
    // cell is repainted afterwards.
    void SetCellHdl(const SV::Link& link) { m_cellHdl = link; }
    void Relayout();

    short GetCellSize() const;
    // The cell under a point of the view; false outside the cells, without
    // a description, a pattern or a visible size.
    bool CellAt(const SV::T_POINT<short>& point, short& row, short& col) const;
    // The cell's rectangle in the view.
    SV::T_RECTANGLE<short> CellRect(short row, short col) const;

    SV::ScrollBar& GetHScroll() { return m_hScroll; }
    SV::ScrollBar& GetVScroll() { return m_vScroll; }
    TitleBar& GetColumnBar() { return m_colBar; }
    TitleBar& GetRowBar() { return m_rowBar; }

    // The caption bar's painting (called by the bar).
    void PaintTitle(TitleBar& bar);
    int32_t ScrollHdl(SV::ScrollBar* bar);

private:
    bool CanShow() const;
    // Where grid line i of the visible part lies between lo and hi.
    static short LinePos(int32_t i, int32_t thumb, int32_t visible, short lo, short hi);
    // The cell area's far edges (size - 17).
    short AreaRight() const;
    short AreaBottom() const;
    void PlaceChildren();

    GridMatrixInfo* m_info;
    SV::ScrollBar m_hScroll;
    SV::ScrollBar m_vScroll;
    TitleBar m_colBar;
    TitleBar m_rowBar;
    std::array<std::unique_ptr<SV::Window>, 4> m_corners;
    std::array<SV::Pointer, 7> m_pointers;
    SV::Link m_cellHdl;
    short m_mode = MODE_NONE;
    int32_t m_hThumb = 0;
    int32_t m_vThumb = 0;
};
