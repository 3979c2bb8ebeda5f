#pragma once
// The child window that shows one table: two scroll bars and a corner box,
// the scroll position (a horizontal position in characters and the first
// visible row), painting through the report and scrolling by keys, bars
// and calls. TableMouseWindow adds the mouse: button, move and wheel events
// go to the table's mouse machine, with automatic scrolling while a drag
// leaves the table. ScrollBar0 keeps the state of one bar in a stored
// window state.

#include "base/persist/load_data.h"
#include "gui/x_mouse.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/timer.h"
#include "platform/sv/window.h"

#include <cstdint>

class TableData;
struct TableWinData;
class XDocWin;
class XKey;

namespace SV {
class Font;
class ScrollBar;
class SizeBox;
} // namespace SV

class ScrollBar0 : public XLoadData
{
public:
    enum : int
    {
        TAG_RANGE = 1,
        TAG_THUMB = 2,
    };

    ScrollBar0() = default;
    // Tag 1 the range (pair of shorts), tag 2 the thumb (short).
    void Registrate(XLoadList* list, short access, void* user) override;
    void SaveToThis(const SV::ScrollBar& bar);
    // The thumb, then the range.
    void RestoreFromThis(SV::ScrollBar& bar) const;
    bool operator==(const ScrollBar0& other) const;
    bool operator!=(const ScrollBar0& other) const { return !(*this == other); }

    SV::T_PAIR<short> range{0, 0};
    short thumb = 0;
};

class TableDrawWindow : public SV::Window, public SV::LinkHdl
{
public:
    TableDrawWindow(SV::Window* parent, TableData* table);
    ~TableDrawWindow() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    // Binds a table (null: none): its size unit follows this window's font,
    // its rows are filled, sorted and its column widths measured here.
    virtual void SetTableData(TableData* table);

    // The font at height size, transparent, Windows-1252; the table is
    // measured again.
    void SetFont(const SV::Font& font, short size);
    TableData* GetTableData() const { return m_table; }
    // Key scrolling; always 1.
    int32_t TableKeyMove(XKey* key);
    // Brings the row into view.
    void ScrollTo(int32_t row, bool redraw);
    // Whether ScrollTo would leave the rows where they are.
    bool IsRowInView(int32_t row) const;
    void Save(TableWinData& state) const;
    void Restore(const TableWinData& state);

    int32_t GetHorizontalPos() const { return m_hPos; }
    int32_t GetFirstRow() const { return m_firstRow; }
    short GetCharWidth() const { return m_charWidth; }
    short GetRowHeight() const { return m_rowHeight; }
    SV::ScrollBar* GetVScrollBar() const { return m_vBar; }
    SV::ScrollBar* GetHScrollBar() const { return m_hBar; }
    SV::SizeBox* GetCornerBox() const { return m_corner; }
    // The output area without the visible bars.
    SV::T_RECTANGLE<short> GetTableRect() const;
    void ScrollBy(int32_t dx, int32_t dy);

protected:
    void RerangeScroll();
    int32_t ScrollHdl(SV::ScrollBar* bar);

private:
    int32_t VThumbPos(int32_t row) const;
    int32_t VMaxData() const;
    int32_t VMaxScroll() const;
    int32_t HVisible(int pixels) const;
    int32_t VVisible(int pixels) const;
    void RepositionCornerWindow();
    void Measure();
    // The part below the header where the rows are drawn.
    SV::T_RECTANGLE<short> RowsRect() const;

    SV::ScrollBar* m_vBar = nullptr;
    SV::ScrollBar* m_hBar = nullptr;
    SV::SizeBox* m_corner = nullptr;
    TableData* m_table = nullptr;
    short m_charWidth = 0;
    short m_charHeight = 0;
    short m_rowHeight = 0;
    int32_t m_hPos = 0;
    int32_t m_firstRow = 0;
};

class TableMouseWindow : public TableDrawWindow
{
public:
    // window: the document window that gets the keys; tableMouse: the mouse
    // asked when the table's own does not take an event.
    TableMouseWindow(XDocWin* window, TableData* table, XMouse* tableMouse);
    ~TableMouseWindow() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;
    void MouseWheel(const SV::WheelEvent& event) override;
    void KeyInput(const SV::KeyEvent& event) override;

    void SetTableMouse(XMouse* mouse) { m_tableMouse = mouse; }
    XMouse& GetReportMouse() { return m_reportMouse; }
    bool IsAutoScrolling() const { return m_autoScroll.IsActive(); }
    const SV::T_POINT<short>& GetScrollStep() const { return m_scrollStep; }
    short GetPressZone() const { return m_pressZone; }

private:
    int32_t ReportLeftDown(XMouse* mouse);
    int32_t ReportRightDown(XMouse* mouse);
    int32_t ReportMove(XMouse* mouse);
    int32_t AutoScrollHdl(SV::Timer* timer);
    bool Dispatch(bool (XMouse::*call)(SV::Window*, const SV::MouseEvent&, void*),
                  const SV::MouseEvent& event);

    XMouse m_reportMouse;
    XDocWin* m_docWin;
    SV::AutoTimer m_autoScroll;
    XMouse* m_tableMouse;
    SV::T_POINT<short> m_scrollStep{0, 0};
    short m_pressZone = 0;
    SV::MouseEvent m_lastMove;
};
