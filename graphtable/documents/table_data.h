#pragma once
// A result table as the user works with it on screen: the report with the
// mouse of its window (column widths, order and header height by dragging,
// row selection, double clicks, the column-header menu), its column
// settings in the extension's ini group and its share in printing. The
// layout changes become commands of the owning document data
// (CreateTableCommand).

#include "framework/data/x_tracked.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_report.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class TableDrawWindow;
class TablePrintInfo;
class XAppExtension;
class XCommand;
class XDocData;
class XMouse;
class XPrintList;

namespace SV {
class Menu;
class OutputDevice;
class Window;
} // namespace SV

// Where a point lies in a table window (CheckHeader), and the drag that
// follows from it.
struct TableMouseParam
{
    enum : short
    {
        KIND_NONE = 0,     // no usable column
        KIND_GRIP = 2,     // the width grip at a column's right edge
        KIND_COLUMN = 3,   // a column's header
        KIND_HEADER = 4,   // the header strip beside the columns
        KIND_BODY = 5,     // below (or above) the header strip
        KIND_EDGE_ONE = 6, // the header's bottom edge, one header line
        KIND_EDGE_TWO = 7, // the same with two header lines
    };

    short kind = KIND_NONE;
    int32_t column = -1;
    short subColumn = 0;
};

// The row and column under a point (CheckTable).
struct CellIndex
{
    int32_t row = -1;
    int32_t column = -1;
};

class TableData : public XReport, public XTrackable
{
public:
    // Modes the table window passes with its mouse events.
    enum : short
    {
        MODE_RIGHT = 4,
        MODE_LEFT = 5,
    };

    // Ids of the column-header menu (resource 3300) and of the drags.
    enum : unsigned short
    {
        MENU_HEADER = 3300,
        ID_SETTINGS = 3301,
        ID_SORT_UP = 3302,
        ID_SORT_DOWN = 3303,
        ID_HIDE = 3304,
        ID_SELECT_COLUMNS = 3305,
        ID_HEADER_ONE = 3306,
        ID_HEADER_TWO = 3307,
        ID_EXPORT_MARK = 3308,
        ID_EXPORT_UNMARK = 3309,
        ID_COLUMNS_ORDER = 3310,
        ID_COLUMN_WIDTH = 3311,
    };

    TableData();
    TableData(const TableData& other);
    TableData& operator=(const TableData& other);
    ~TableData() override;

    virtual bool CollectTablePages(XPrintList* list, TablePrintInfo& info);
    // Mouse events of the table window; true when handled.
    virtual bool LeftDown(SV::Window* window, XMouse* mouse, short mode);
    virtual bool MouseMove(SV::Window* window, XMouse* mouse);
    virtual bool LeftDblClk(SV::Window* window, XMouse* mouse, short mode);
    virtual bool RightDown(SV::Window* window, XMouse* mouse, short mode);
    // The command of a menu item or drag id, or null; owned by the caller.
    virtual XCommand* CreateTableCommand(unsigned short id) = 0;
    // Subclasses show the text in a status line.
    virtual void SetPositionText(const SV::String& text);
    // Column settings (a key per column alias) and "HeaderRows".
    virtual void ReadConfig(XAppExtension* ext);
    virtual void WriteConfig(XAppExtension* ext);
    // Device pixels the table reserves on a printed page.
    virtual short GetPrintTableHeight(XPrintList* list, const TablePrintInfo& info);

    TableMouseParam CheckHeader(const SV::T_POINT<short>& point, const Rect& rect,
                                int unused = 0) const;
    CellIndex CheckTable(const SV::T_POINT<short>& point) const;
    // The report, then the feedback of a drag in progress.
    void DrawTable(SV::OutputDevice* device, const Rect& rect, int xPos, int32_t firstRow);
    // The feedback of the drag in progress (the windows' paint calls it).
    void DrawDragFeedback(SV::OutputDevice* device);

    // Menu select handlers: run the command of the current item.
    int32_t BackHeaderSelectHdl(SV::Menu* menu);
    int32_t BackTableSelectHdl(SV::Menu* menu);

    short HeaderCy() const { return short(GetHeaderHeight() * GetRowHeight()); }
    short TableCy() const { return GetRowHeight(); }
    short TableCx() const { return GetCharWidth(); }
    XReport& GetReport() { return *this; }
    const XReport& GetReport() const { return *this; }
    TableDrawWindow* GetTableWindow() const { return m_tableWindow; }
    // Set by the table window that shows this table (null when it goes).
    void SetTableWindow(TableDrawWindow* window) { m_tableWindow = window; }
    const TableMouseParam& GetDragState() const { return m_drag; }

    // Full widths of the visible columns in characters; the rows shown of n.
    int HRange() const;
    int32_t VRange(int32_t n) const;
    int ColumnAtPixelPos(int x) const;
    int32_t RowAtPixelPos(int y) const;
    int32_t GetCurrentRow() const { return m_currentRow; }

private:
    void StartDrag(SV::Window* window, XMouse* mouse, const TableMouseParam& hit);
    int32_t DownColumnSize(XMouse* mouse);
    int32_t DragColumnSize(XMouse* mouse);
    int32_t UpColumnSize(XMouse* mouse);
    void DrawColumnSize(SV::OutputDevice* device);
    int32_t DownColumnPos(XMouse* mouse);
    int32_t DragColumnPos(XMouse* mouse);
    int32_t UpColumnPos(XMouse* mouse);
    int32_t DownHeaderSize(XMouse* mouse);
    int32_t DragHeaderSize(XMouse* mouse);
    int32_t UpHeaderSize(XMouse* mouse);
    int32_t DownTableList(XMouse* mouse);
    int32_t DragTableList(XMouse* mouse);
    int32_t UpTableList(XMouse* mouse);
    int32_t EndMouse(XMouse* mouse);
    // The header height a point proposes (one or two rows).
    short ProposedHeaderHeight(short y) const;
    Rect HeaderFeedbackRect(SV::Window* window, short y) const;
    void Highlight(SV::OutputDevice* device, const Rect& rect) const;
    int32_t RunMenuCommand(SV::Menu* menu);

    TableMouseParam m_drag;
    int32_t m_widthDelta = 0;
    TableDrawWindow* m_tableWindow = nullptr;
    int32_t m_currentRow = -1;
};

// A report interface that answers selection questions from a table and
// reports column changes to its document data.
class TableDataReportInterface : public ReportInterface
{
public:
    TableDataReportInterface(XDocData& data, TableData& table);

    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    void NotifyColumnChanged(const XColumn& column) override;
    void SelectRow(const RowData& row, bool select);
    TableData& GetTableData() const { return m_table; }

private:
    XDocData& m_data;
    TableData& m_table;
};
