/*
 * Shows the master name table in a dialog, lets the user import or export it, and stores it when
 * the dialog is closed with OK. The command works on its own copy of the shared table: the dialog
 * and its list only point to that copy, and the buttons call back into the command, which changes
 * it and has it shown again. Nothing is stored before OK. Then the copy is written to the file,
 * and the shared table is read from that file again.
 */
#include "modules/audit-trail/master_table_dialog.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "gui/gdi_util.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/master_table_compare.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/win/group_folder.h"

#include <algorithm>

// --- the list of entries --------------------------------------------------------

DlgMasterNameTable::TableView::TableView(SV::Window* parent, const SV::ResId& id)
    : SV::Window(parent, id), m_scrollBar(this, SV::WB_VERT | SV::WB_DRAG)
{
    // The height is rounded up to whole lines: with a line of 16 and a height of 100, (100 + 15) /
    // 16 gives 7 lines, so the view becomes 7 * 16 + 3 = 115 high. The scroll bar is 16 + 4 = 20
    // wide.
    const short h = LineHeight();
    const SV::T_SIZE<short> size = GetSizePixel();
    const short lines = short((size.Height() + h - 1) / h);
    SetSizePixel(SV::T_SIZE<short>(size.Width(), short(lines * h + 3)));
    const short width = short(h + h / 4);
    m_scrollBar.SetPosSizePixel(SV::T_POINT<short>(short(size.Width() - width), 0),
                                SV::T_SIZE<short>(width, short(lines * h + 2)));
    m_scrollBar.SetScrollHdl(LINK(this, TableView, ScrollHdl));
    // Stays hidden until SetTable finds more entries than fit.
    m_scrollBar.Hide();
}

DlgMasterNameTable::TableView::~TableView() = default;

// At least 1, because the constructor and SetTable divide by it.
short DlgMasterNameTable::TableView::LineHeight() const
{
    return std::max<short>(1, GetTextSize(SV::String("A")).Height());
}

// Keeps the pointer, so the table must live as long as it is shown; null empties the view. Call it
// again after the entries change, since the scroll range is worked out only here.
void DlgMasterNameTable::TableView::SetTable(const MasterNameTable* table)
{
    m_table = table;
    // Paint starts at the thumb position even when the bar is hidden, so a shorter table must not
    // inherit the old one.
    m_scrollBar.SetThumbPos(0);
    if (!table) {
        m_scrollBar.Hide();
    } else {
        const int32_t visible = GetOutputSizePixel().Height() / LineHeight();
        const int32_t count = int32_t(table->size());
        if (visible < count) {
            m_scrollBar.SetRange(SV::T_RANGE<int32_t>(0, count));
            m_scrollBar.SetVisibleSize(visible);
            // A page is one line less than the view, so one line stays in sight when paging: 7
            // visible lines move by 6.
            m_scrollBar.SetPageSize(std::max<int32_t>(1, visible - 1));
            m_scrollBar.SetLineSize(1);
            m_scrollBar.SetThumbPos(0);
            m_scrollBar.Show();
        } else {
            m_scrollBar.Hide();
        }
    }
    Invalidate();
}

// Takes two passes because the names' column depends on the widest id drawn: if that is 40 wide,
// the names start at 65.
void DlgMasterNameTable::TableView::Paint(const SV::T_RECTANGLE<short>&)
{
    if (!m_table) return;
    const int32_t height = GetOutputSizePixel().Height();
    const size_t first = size_t(std::max<int32_t>(0, m_scrollBar.GetThumbPos()));
    // The ids first, down to the entry whose line ends below the view; the
    // names beside the widest of them.
    int32_t y = 0;
    int32_t widest = 0;
    size_t end = first;
    for (size_t i = first; i < m_table->size(); ++i) {
        const SV::String& id = (*m_table)[i].GetId();
        DrawText(SV::T_POINT<short>(10, short(y)), id);
        const SV::T_SIZE<short> size = GetTextSize(id);
        widest = std::max<int32_t>(widest, size.Width());
        y += std::max<short>(size.Height(), LineHeight());
        end = i + 1;
        if (y > height) break;
    }
    y = 0;
    for (size_t i = first; i < end; ++i) {
        const SV::String& name = (*m_table)[i].GetName();
        DrawText(SV::T_POINT<short>(short(widest + 25), short(y)), name);
        // Steps by the height of the id, not of the name, exactly as the first pass did, so that
        // each name stands on the line of its id.
        y += std::max<short>(GetTextSize((*m_table)[i].GetId()).Height(), LineHeight());
    }
}

// Keeps the bar at the right edge with its width unchanged.
void DlgMasterNameTable::TableView::Resize()
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short width = m_scrollBar.GetSizePixel().Width();
    m_scrollBar.SetPosSizePixel(SV::T_POINT<short>(short(size.Width() - width), 0),
                                SV::T_SIZE<short>(width, short(size.Height() - 1)));
}

int32_t DlgMasterNameTable::TableView::ScrollHdl(SV::ScrollBar* bar)
{
    // The content moves against the thumb: 3 entries down with a line of 16 shifts the picture by
    // -48. The rectangle leaves out the bar, which must not be shifted along.
    const int32_t delta = -bar->GetDelta();
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const SV::T_RECTANGLE<short> left(
        SV::T_POINT<short>(0, 0),
        SV::T_SIZE<short>(short(size.Width() - m_scrollBar.GetSizePixel().Width()), size.Height()));
    Scroll(0, short(delta * LineHeight()), left);
    Update();
    return 0;
}

// --- the dialog -------------------------------------------------------------------

DlgMasterNameTable::DlgMasterNameTable(SV::Window* parent, const SV::Link& importExport)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_ok(this, SV::ResId(1)),
      m_importButton(this, SV::ResId(1)), m_exportButton(this, SV::ResId(2)),
      m_nameLabel(this, SV::ResId(1)), m_idLabel(this, SV::ResId(2)),
      m_stampLabel(this, SV::ResId(3)), m_name(this, SV::ResId(4)), m_id(this, SV::ResId(5)),
      m_stamp(this, SV::ResId(6)), m_view(this, SV::ResId(1)), m_importExport(importExport)
{
    FreeResource();
    m_importButton.ChangeClickHdl(LINK(this, DlgMasterNameTable, ImportHdl));
    m_exportButton.ChangeClickHdl(LINK(this, DlgMasterNameTable, ExportHdl));
    if (parent) GdiUtil::CenterOnParent(*this);
}

DlgMasterNameTable::~DlgMasterNameTable() = default;

// Only the address is kept, so the caller's table must outlive the dialog.
void DlgMasterNameTable::ShowTable(const MasterNameTable& table)
{
    m_table = &table;
    m_name.SetText(table.GetName());
    m_id.SetText(table.GetId());
    m_stamp.SetText(table.GetUniqueStampAsString());
    m_view.SetTable(&table);
}

int32_t DlgMasterNameTable::ImportHdl(SV::PushButton*)
{
    // Set before the call, because both buttons share one link and the handler tells them apart by
    // this flag.
    m_import = true;
    return m_importExport.Call(this);
}

int32_t DlgMasterNameTable::ExportHdl(SV::PushButton*)
{
    m_import = false;
    return m_importExport.Call(this);
}

// --- the command ------------------------------------------------------------------

PromptMasterNameTableCommand::PromptMasterNameTableCommand(SV::Window* parent,
                                                           const SV::String& path,
                                                           GlpControl& control)
    : m_parent(parent), m_path(path), m_control(control)
{
}

PromptMasterNameTableCommand::~PromptMasterNameTableCommand() = default;

// Works on the command's copy, so an import can still be dropped by cancelling the dialog. The
// table is shown again only when something was done.
int32_t PromptMasterNameTableCommand::ImportExportHdl(DlgMasterNameTable* dialog)
{
    const bool done = dialog->WasImport() ? ImportMasterNameTable(m_control, dialog, m_table)
                                          : ExportMasterNameTable(m_control, dialog, m_table);
    if (done) dialog->ShowTable(m_table);
    return done ? 1 : 0;
}

bool PromptMasterNameTableCommand::Prompt()
{
    // The dialogs opened below are built from the module's resources, so its manager must be
    // current first. The inner block destroys the dialog before the previous manager is put back.
    SV::ResMgr* previous = m_control.SetResManager();
    bool stored = false;
    {
        DlgMasterNameTable dialog(m_parent,
                                  LINK(this, PromptMasterNameTableCommand, ImportExportHdl));
        // A copy, which keeps the shared table untouched while the user imports and looks.
        m_table = RegionMasterNameTable::Instance();
        dialog.ShowTable(m_table);
        if (dialog.Execute() == SV::RET_OK) {
            // The file comes first: when writing fails, the error is shown, the shared table keeps
            // its entries and Prompt returns false.
            const XERROR e = XERROR(m_table.Write(m_path));
            if (e != XERR_NONE) {
                ShowXErrorMessage(e, "Master Name Table");
            } else {
                // For every account of a folder that carries a group.
                (void)Win::ShareAsFolder(m_path.GetStr());
                if (XApp* app = XApp::Get()) (void)app->MsgToAll(151, 8, 0, nullptr);
                (void)RegionMasterNameTable::Instance().Read(m_path);
                stored = true;
            }
        }
    }
    SV::Resource::SetResManager(previous);
    return stored;
}
