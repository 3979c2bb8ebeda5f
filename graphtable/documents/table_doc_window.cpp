/*
 * Keeps one owned table window over the whole output area of a document window and carries its
 * place and scroll state into the evaluation and back. Both constructors go through Construct,
 * which hands a new table window to SetWindow; there the table data, font, keys and mouse are
 * connected. The table data holds a plain pointer to the table window, so that pointer has to be
 * cleared before the window goes. On writing, Registrate calls Refresh, which has the open window
 * fill the record through SetToDocWinData and Save; SetFromDocWinData and Restore go the other
 * way.
 */
#include "graphtable/documents/table_doc_window.h"

#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_doc.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "platform/sv/font.h"

#include <memory>

// ---- TableDocWindow ----

TableDocWindow::TableDocWindow(TableDoc* document, XData& data, bool withTableWindow)
    : XDocWin(document, data)
{
    Construct(withTableWindow);
}

TableDocWindow::TableDocWindow(TableDoc* document, XData& data, const SV::String& title,
                               bool withTableWindow)
    : XDocWin(document, data, title)
{
    Construct(withTableWindow);
}

void TableDocWindow::Construct(bool withTableWindow)
{
    // Without a table window only the mouse and edit links are set; a window can still be
    // installed later through SetWindow.
    if (withTableWindow) {
        auto* document = static_cast<TableDoc*>(GetXDoc());
        TableDocData* table =
            document && GetXData() ? document->GetTableData(*GetXData()) : nullptr;
        SetWindow(new TableMouseWindow(this, table, &GetMouse()));
    }
    ChangeSecondMouse(
        XMouseAction(SV::Link(), LINK(this, TableDocWindow, TableRightDown), SV::Link()));
    ChangeEdit(XEditAction(), LINK(this, TableDocWindow, EditCopyContent), SV::Link());
}

TableDocWindow::~TableDocWindow()
{
    // The table may meanwhile be tied to another window, so the pointer is cleared only while it
    // still names this one.
    if (m_tableData && m_tableData->GetTableWindow() == m_tableWindow)
        m_tableData->SetTableWindow(nullptr);
    // The key link points into the table window and must be dropped before that window is deleted.
    GetKey().LinkKey(XKeyAction());
    delete m_tableWindow;
    m_tableWindow = nullptr;
}

void TableDocWindow::Init(XData*)
{
    ChangeSecondMouse(
        XMouseAction(SV::Link(), LINK(this, TableDocWindow, TableRightDown), SV::Link()));
}

TableDocData* TableDocWindow::FindTableData() const
{
    XData* data = GetXData();
    if (!data) return nullptr;
    // An XId of -1 means the window has none of its own, and the document's is used. The cast
    // gives null when the part under that id is not a table.
    const short xid = XId() != -1 ? XId() : (GetXDoc() ? GetXDoc()->XId() : short(-1));
    return dynamic_cast<TableDocData*>(data->GetDocData(xid));
}

void TableDocWindow::SetWindow(TableMouseWindow* window)
{
    SV::Font font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 12));
    font.ChangeCharSet(SV::CHARSET_ANSI);
    // A new window has already registered itself with its table in its constructor. The old one's
    // destructor leaves that entry alone, since it clears the table's pointer only if it names the
    // window being destroyed.
    if (m_tableWindow && m_tableWindow != window) delete m_tableWindow;
    m_tableWindow = window;
    auto* document = static_cast<TableDoc*>(GetXDoc());
    if (window) {
        window->SetTableData(document && GetXData() ? document->GetTableData(*GetXData())
                                                    : nullptr);
        // SetFont measures the characters again and repeats SetTableData, so the column widths
        // follow this font and not the one the window was created with.
        window->SetFont(font, 12);
        GetKey().LinkKey(XKeyAction(
            SV::Link(), LINK(static_cast<TableDrawWindow*>(window), TableDrawWindow, TableKeyMove),
            SV::Link()));
        window->SetTableMouse(&GetMouse());
    } else {
        GetKey().LinkKey(XKeyAction());
    }
    m_tableData = FindTableData();
    // With a null window this clears the table's pointer to the deleted one.
    if (m_tableData) m_tableData->SetTableWindow(window);
    Resize();
}

void TableDocWindow::Resize()
{
    // SetWindow also calls this with no table window installed, in which case the base class's
    // part is all that is done.
    XDocWin::Resize();
    if (!m_tableWindow) return;
    m_tableWindow->SetPosSizePixel(SV::T_POINT<short>(0, 0), GetOutputSizePixel());
    m_tableWindow->Show();
}

void TableDocWindow::MouseWheel(const SV::WheelEvent& event)
{
    if (m_tableWindow) m_tableWindow->MouseWheel(event);
}

int32_t TableDocWindow::TableRightDown(XMouse* mouse)
{
    // The window comes to the front even when there is no mouse to give the menu a position.
    ToTop();
    if (!mouse) return 1;
    if (XDocument* document = GetXDoc()) document->BackMenu(MENU_TABLE, mouse->ToScreenPixel());
    return 1;
}

int32_t TableDocWindow::EditCopyContent(XEdit*)
{
    if (!GetXData()) return 1;
    // Create may return null, in which case nothing is copied; otherwise the command is deleted
    // after Do.
    std::unique_ptr<CopyTableContentCommand> command(
        CopyTableContentCommand::Create(*GetXData(), GetXDoc()));
    if (command) command->Do();
    return 1;
}

SV::String TableDocWindow::DefaultPosWindowString()
{
    // A master window gets no default place; the empty string says so.
    if (IsMaster()) return SV::String();
    SV::T_SIZE<short> size(0, 0);
    if (XApp* app = XApp::Get())
        if (XAppWin* main = app->GetAppWin()) size = main->GetMaxChildSize();
    const int w = size.Width();
    const int h = size.Height();
    // By default the window leaves the left and upper third free: an area of 1200 by 900 gives x
    // 400, y 300, width 800, height 600. Subtracting the third from the whole keeps the rounding
    // remainder: 1000 splits into 333 and 667.
    int x = w / 3;
    int width = w - w / 3;
    if (TableDocData* table = FindTableData()) {
        if (ReportInterface* iface = table->GetReportInterface())
            iface->InitColumns(table->GetColumns());
        // The columns are filled just before, because HRange is read here. The width is the
        // table's range plus 6 characters: a range of 64 at 8 pixels gives 560, and in an area
        // 1200 wide the window is put at x 640, flush right. Widths up to a quarter of the area,
        // or as wide as the area and more, keep the default.
        const int c = table->TableCx() * (table->HRange() + 6);
        if (w / 4 < c && c < w) {
            width = c;
            x = w - c;
        }
    }
    const XWindowPos position(int16_t(x), int16_t(h / 3), int16_t(width), int16_t(h - h / 3), true,
                              false, false, 0);
    return position.GetString();
}

void TableDocWindow::InvalidateDocWin()
{
    // Rows are filled and sorted before the window is invalidated, so that the next painting shows
    // the new content.
    if (TableDocData* table = FindTableData()) {
        if (ReportInterface* iface = table->GetReportInterface())
            iface->InitRows(table->GetRowList());
        table->Resort();
    }
    if (m_tableWindow) m_tableWindow->Invalidate();
}

void TableDocWindow::UpdateDocWin()
{
    if (m_tableWindow) m_tableWindow->Update();
}

void TableDocWindow::SetToDocWinData(XDocWinData* data) const
{
    if (auto* state = dynamic_cast<TableDocWinData*>(data)) state->Save(this, m_tableWindow);
}

void TableDocWindow::SetFromDocWinData(const XDocWinData* data)
{
    // A record that was never written has size 0 and no scroll state; the saved flag keeps it from
    // being applied.
    if (const auto* state = dynamic_cast<const TableDocWinData*>(data))
        if (state->IsSaved()) state->Restore(this, m_tableWindow);
}

// ---- TableDocWinData ----

TableDocWinData::TableDocWinData(XAppExtension* extension, short xid, XData* data)
    : XDocWinData(extension, xid, data), m_record(std::make_unique<TableWinData>())
{
}

TableDocWinData::~TableDocWinData() = default;

void TableDocWinData::Refresh()
{
    XData* data = GetXData();
    // The offset is taken off to find the document's window: part 850 looks for window 150.
    // Without an open table window only the open flag changes, and the last known place and scroll
    // state stay in the record.
    XDocWin* window = data ? data->GetDocWindow(short(XId() - XID_OFFSET)) : nullptr;
    if (auto* table = dynamic_cast<TableDocWindow*>(window)) {
        table->SetToDocWinData(this);
        m_record->open = true;
    } else {
        m_record->open = false;
    }
}

void TableDocWinData::Save(const XDocWin* window, const TableDrawWindow* table)
{
    // Either pointer may be null; its share of the record then keeps its earlier values.
    if (table) table->Save(*m_record);
    if (window) {
        const SV::T_POINT<short> pos = window->GetPosPixel();
        const SV::T_SIZE<short> size = window->GetSizePixel();
        m_record->position = SV::T_PAIR<short>(pos.X(), pos.Y());
        m_record->size = SV::T_PAIR<short>(size.Width(), size.Height());
    }
}

void TableDocWinData::Restore(XDocWin* window, TableDrawWindow* table) const
{
    // Positions are relative to the MDI area both when saved and when
    // restored: the window comes back exactly where it was.
    if (window && m_record->size.A() > 0 && m_record->size.B() > 0)
        window->SetPosSizePixel(SV::T_POINT<short>(m_record->position.A(), m_record->position.B()),
                                SV::T_SIZE<short>(m_record->size.A(), m_record->size.B()));
    // The scroll state comes after the size, since a resize of the table window recalculates its
    // bars and limits the scroll positions.
    if (table) table->Restore(*m_record);
}

void TableDocWinData::Registrate(XLoadList* list, short access, void*)
{
    // Access 1 and 2 write, and the record must be brought up to date before its fields are
    // registered below. Setting saved here is what lets SetFromDocWinData accept the record later.
    const bool writing = access == 1 || access == 2;
    if (writing) {
        Refresh();
        m_record->saved = true;
    }
    list->Registrate(TAG_SIZE, &m_record->size);
    list->Registrate(TAG_POSITION, &m_record->position);
    list->Registrate(TAG_SAVED, &m_record->saved);
    list->Registrate(TAG_OPEN, &m_record->open);
    list->Registrate(TAG_HSCROLL, static_cast<XLoadData*>(&m_record->hScroll));
    list->Registrate(TAG_VSCROLL, static_cast<XLoadData*>(&m_record->vScroll));
    list->Registrate(TAG_HPOS, &m_record->hPos);
    list->Registrate(TAG_FIRST_ROW, &m_record->firstRow);
}

bool TableDocWinData::operator==(const TableDocWinData& other) const
{
    const TableWinData& a = *m_record;
    const TableWinData& b = *other.m_record;
    return a.size == b.size && a.position == b.position && a.hScroll == b.hScroll &&
           a.vScroll == b.vScroll;
}
