/*
 * Lets the user choose whether a table is printed, in which orientation and how many of its rows.
 * Two families of panels do this: one finds the TablePrintInfo in the document data of an XData,
 * the other through the application's open TableDoc. Both copy the settings into their controls on
 * Init and write them back on Save. The variants ending in 2 add a choice between the whole table
 * and its first rows. They call the base class first, which resets the row range, and then set the
 * end themselves.
 */
#include "graphtable/documents/table_print_panels.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "graphtable/documents/print_panel_items.h"
#include "graphtable/documents/table_doc.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

using printpanels::AddItem;
using printpanels::RemoveItem;

// ---- TablePrintSetup ----

TablePrintSetup::TablePrintSetup(short docId, SV::Window* parent, const SV::ResId& resId,
                                 bool frame, bool finish)
    : DlgPanelWindow(parent, resId, frame), m_docId(docId)
{
    // Controls are added between OpenRecord and EndRecord. The numbers count separately for each
    // kind of control, so a bitmap and a text can both be 1.
    Controls().OpenRecord(parent, resId);
    m_bitmap = Controls().Add<SV::FixedBitmap>(1);
    m_title = Controls().Add<SV::FixedText>(1);
    m_portrait = Controls().Add<SV::RadioButton>(1);
    m_landscape = Controls().Add<SV::RadioButton>(2);
    m_format = Controls().Add<SV::GroupBox>(7);
    m_table = Controls().Add<SV::CheckBox>(13);
    m_print = Controls().Add<SV::GroupBox>(17);
    // A derived class passes false, adds its own controls to the open record and then calls
    // FinishResource itself.
    if (finish) FinishResource();
}

TablePrintSetup::~TablePrintSetup() = default;

void TablePrintSetup::FinishResource()
{
    Controls().EndRecord();
}

// Null when the data has no entry for this document or the entry is not a table's. Otherwise the
// pointer leads into the data itself, so setting a value through it changes the data directly.
TablePrintInfo* TablePrintSetup::PrintInfoOf(const XData& data) const
{
    auto* table = dynamic_cast<TableDocData*>(data.GetDocData(m_docId));
    return table ? &table->GetPrintInfo() : nullptr;
}

// Without a table the panel is only disabled and its controls keep their last state. The closing
// Enable brings back a panel that an earlier call disabled.
void TablePrintSetup::InitFromXData(const XData& data)
{
    TablePrintInfo* info = PrintInfoOf(data);
    if (!info) {
        Disable();
        return;
    }
    m_portrait->Check(!info->GetLandscape());
    m_landscape->Check(info->GetLandscape());
    m_table->Check(info->GetPrint());
    Enable();
}

void TablePrintSetup::SaveToXData(XData& data)
{
    TablePrintInfo* info = PrintInfoOf(data);
    if (!info) return;
    info->SetLandscape(m_landscape->IsChecked());
    info->SetPrint(m_table->IsChecked());
    // This panel offers no choice of rows, so saving always replaces an earlier range with the
    // whole table.
    info->SetAllRows(true);
    info->SetStart(0);
    info->SetEnd(-1);
}

// AddItems and RemoveItems both walk this list, so that what one adds the other takes out again. A
// control that belongs in the menu window must be entered here.
std::vector<SV::Window*> TablePrintSetup::MenuItems() const
{
    return {m_bitmap, m_title, m_portrait, m_landscape, m_format, m_table, m_print};
}

void TablePrintSetup::AddItems(CtlMenuWindow* window)
{
    for (SV::Window* w : MenuItems())
        AddItem(window, w);
}

void TablePrintSetup::RemoveItems(CtlMenuWindow* window)
{
    for (SV::Window* w : MenuItems())
        RemoveItem(window, w);
}

// ---- TablePrintSetup2 ----

TablePrintSetup2::TablePrintSetup2(short docId, SV::Window* parent, const SV::ResId& resId)
    : TablePrintSetup(docId, parent, resId, true, false)
{
    m_full = Controls().Add<SV::RadioButton>(3);
    m_rows = Controls().Add<SV::RadioButton>(4);
    m_count = Controls().Add<SV::NumericField>(1);
    m_group = Controls().Add<SV::GroupBox>(1);
    FinishResource();
    for (SV::RadioButton* b : {m_full, m_rows})
        b->ChangeClickHdl(LINK(this, TablePrintSetup2, ClickHdl));
    // The table check box shares the handler, because the row controls are usable only while the
    // table is printed.
    m_table->ChangeClickHdl(LINK(this, TablePrintSetup2, ClickHdl));
}

TablePrintSetup2::~TablePrintSetup2() = default;

// The count needs both conditions: the table is printed and the rows button is chosen. It reads
// the check states, so call it after they are set.
void TablePrintSetup2::UpdateField()
{
    const bool table = m_table->IsChecked();
    m_full->Enable(table);
    m_rows->Enable(table);
    m_count->Enable(table && m_rows->IsChecked());
}

int32_t TablePrintSetup2::ClickHdl(void*)
{
    UpdateField();
    return 1;
}

void TablePrintSetup2::InitFromXData(const XData& data)
{
    TablePrintSetup::InitFromXData(data);
    TablePrintInfo* info = PrintInfoOf(data);
    if (!info) return;
    const auto* table = dynamic_cast<const TableDocData*>(data.GetDocData(m_docId));
    if (info->GetEnd() == -1)
        m_full->Check();
    else
        m_rows->Check();
    // The field shows a number of rows, the setting a zero-based last row: an end of 9 shows as
    // 10. With an open end the field offers the table's full row count, or 0 if there is no table.
    m_count->SetValue(info->GetEnd() < 0 ? (table ? table->GetRowCount() : 0) : info->GetEnd() + 1);
    UpdateField();
}

void TablePrintSetup2::SaveToXData(XData& data)
{
    TablePrintSetup::SaveToXData(data);
    TablePrintInfo* info = PrintInfoOf(data);
    if (!info) return;
    info->SetAllRows(true);
    info->SetStart(0);
    // Must follow the base call, which has set the end to -1. A count of 10 is stored as last row
    // 9.
    info->SetEnd(m_full->IsChecked() ? -1 : m_count->GetValue() - 1);
}

std::vector<SV::Window*> TablePrintSetup2::MenuItems() const
{
    std::vector<SV::Window*> items = TablePrintSetup::MenuItems();
    items.insert(items.end(), {m_full, m_rows, m_count});
    return items;
}

// ---- TableReducedPrintSetup ----

TableReducedPrintSetup::TableReducedPrintSetup(short docId, SV::Window* parent,
                                               const SV::ResId& resId, bool finish)
    : ReducedPrintSetup(parent, resId, false), m_docId(docId)
{
    m_text = Controls().Add<SV::FixedText>(1);
    m_orientation = Controls().Add<SV::ListBox>(4);
    if (finish) CloseResource();
}

TableReducedPrintSetup::~TableReducedPrintSetup() = default;

// Null without an application, without a document under this id or when that document is not a
// table.
TableDoc* TableReducedPrintSetup::DocOf(const XApp* app) const
{
    return app ? dynamic_cast<TableDoc*>(app->XDocAtXId(m_docId)) : nullptr;
}

void TableReducedPrintSetup::Enable()
{
    // The class's own Enable() hides the window's Enable(bool), so the base has to be named. Text
    // and list are switched along with the window.
    SV::Window::Enable(true);
    m_text->Enable();
    m_orientation->Enable();
}

void TableReducedPrintSetup::Disable()
{
    SV::Window::Enable(false);
    m_text->Disable();
    m_orientation->Disable();
}

void TableReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    TableDoc* doc = DocOf(app);
    if (!doc) {
        OfferCheckPrint(false, false);
        Disable();
        return;
    }
    Show();
    TablePrintInfo& info = doc->GetPrintInfo();
    // The check box is offered only if the data holds this document, and ticked only if printing
    // is also on. Unless both hold, the rest of the panel is disabled.
    const bool offered = data.HasData(m_docId);
    OfferCheckPrint(offered, offered && info.GetPrint());
    if (offered && info.GetPrint())
        Enable();
    else
        Disable();
    // Entry 0 of the list is landscape and entry 1 portrait. SaveToDocData relies on the same
    // order.
    m_orientation->SelectEntryPos(info.GetLandscape() ? 0 : 1);
    // These two are written to the document's settings as soon as the panel is filled, not on
    // saving.
    info.SetAll(true);
    info.SetSeparate(true);
}

void TableReducedPrintSetup::SaveToDocData(XApp* app, XData&) const
{
    TableDoc* doc = DocOf(app);
    if (!doc) return;
    TablePrintInfo& info = doc->GetPrintInfo();
    SV::CheckBox* box = const_cast<TableReducedPrintSetup*>(this)->GetCheckPrint(0);
    // A missing check box counts as not printing.
    info.SetPrint(box && box->IsChecked());
    info.SetLandscape(m_orientation->GetSelectEntryPos() == 0);
    info.SetAllRows(true);
    info.SetStart(0);
    info.SetEnd(-1);
}

// ---- TableReducedPrintSetup2 ----

TableReducedPrintSetup2::TableReducedPrintSetup2(short docId, SV::Window* parent,
                                                 const SV::ResId& resId)
    : TableReducedPrintSetup(docId, parent, resId, false)
{
    m_full = Controls().Add<SV::RadioButton>(1);
    m_rows = Controls().Add<SV::RadioButton>(2);
    m_count = Controls().Add<SV::NumericField>(1);
    // The base was told not to close the resource, so this has to come after the last control is
    // added.
    CloseResource();
    m_full->ChangeClickHdl(LINK(this, TableReducedPrintSetup2, ClickHdl));
    m_rows->ChangeClickHdl(LINK(this, TableReducedPrintSetup2, ClickHdl));
}

TableReducedPrintSetup2::~TableReducedPrintSetup2() = default;

// Each button clears the other by hand, which keeps the two exclusive. Choosing rows also moves
// the focus to the count, ready for typing. Any other sender changes nothing.
int32_t TableReducedPrintSetup2::ClickHdl(void* control)
{
    if (control == static_cast<void*>(m_rows)) {
        m_full->Check(false);
        m_count->Enable();
        m_count->GrabFocus();
    } else if (control == static_cast<void*>(m_full)) {
        m_rows->Check(false);
        m_count->Disable();
    }
    return 1;
}

void TableReducedPrintSetup2::InitFromDocData(const XApp* app, const XData& data)
{
    TableReducedPrintSetup::InitFromDocData(app, data);
    TableDoc* doc = DocOf(app);
    if (!doc) return;
    const int32_t end = doc->GetPrintInfo().GetEnd();
    if (end < 0) {
        m_full->Check();
        m_count->Disable();
    } else {
        m_rows->Check();
        m_count->SetValue(end + 1);
        // The field follows the panel's state, so that it does not become active in a panel the
        // base call has just disabled.
        m_count->Enable(IsEnabled());
    }
}

void TableReducedPrintSetup2::SaveToDocData(XApp* app, XData& data) const
{
    TableReducedPrintSetup::SaveToDocData(app, data);
    TableDoc* doc = DocOf(app);
    if (!doc) return;
    // The base call has stored an open end, so the chosen one is set after it: a count of 25 gives
    // last row 24.
    doc->GetPrintInfo().SetEnd(m_full->IsChecked() ? -1 : m_count->GetValue() - 1);
}

// The count comes back only if the rows button is chosen. The controls are switched while the
// panel is hidden, and the closing Show leaves it visible even if it was hidden before.
void TableReducedPrintSetup2::Enable()
{
    Hide();
    TableReducedPrintSetup::Enable();
    m_full->Enable();
    m_rows->Enable();
    m_count->Enable(m_rows->IsChecked());
    Show();
}

void TableReducedPrintSetup2::Disable()
{
    Hide();
    TableReducedPrintSetup::Disable();
    m_full->Disable();
    m_rows->Disable();
    // The count is disabled whatever the buttons say. Their check states are kept, so a later
    // Enable can restore the field from them.
    m_count->Disable();
    Show();
}
