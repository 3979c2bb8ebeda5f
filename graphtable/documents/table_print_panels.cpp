#include "graphtable/documents/table_print_panels.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "graphtable/documents/print_panel_items.h"
#include "graphtable/documents/table_doc.h"
#include "graphtable/documents/vlgt_resources.h"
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
    : DlgPanelWindow(parent, resId, frame),
      m_context(std::make_unique<WindowResourceContext>(parent, this, resId)),
      m_mgr(resId.GetManager()), m_docId(docId)
{
    m_bitmap = new SV::FixedBitmap(this, Sub(1));
    m_title = new SV::FixedText(this, Sub(1));
    m_portrait = new SV::RadioButton(this, Sub(1));
    m_landscape = new SV::RadioButton(this, Sub(2));
    m_format = new SV::GroupBox(this, Sub(7));
    m_table = new SV::CheckBox(this, Sub(13));
    m_print = new SV::GroupBox(this, Sub(17));
    if (finish) FinishResource();
}

TablePrintSetup::~TablePrintSetup()
{
    delete m_print;
    delete m_table;
    delete m_format;
    delete m_landscape;
    delete m_portrait;
    delete m_title;
    delete m_bitmap;
}

SV::ResId TablePrintSetup::Sub(uint16_t id) const
{
    return SV::ResId(id, m_mgr);
}

void TablePrintSetup::FinishResource()
{
    m_context->Pop();
}

TablePrintInfo* TablePrintSetup::PrintInfoOf(const XData& data) const
{
    auto* table = dynamic_cast<TableDocData*>(data.GetDocData(m_docId));
    return table ? &table->GetPrintInfo() : nullptr;
}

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
    info->SetAllRows(true);
    info->SetStart(0);
    info->SetEnd(-1);
}

void TablePrintSetup::AddItems(CtlMenuWindow* window)
{
    for (SV::Window* w : {static_cast<SV::Window*>(m_bitmap), static_cast<SV::Window*>(m_title),
                          static_cast<SV::Window*>(m_portrait),
                          static_cast<SV::Window*>(m_landscape), static_cast<SV::Window*>(m_format),
                          static_cast<SV::Window*>(m_table), static_cast<SV::Window*>(m_print)})
        AddItem(window, w);
}

void TablePrintSetup::RemoveItems(CtlMenuWindow* window)
{
    for (SV::Window* w : {static_cast<SV::Window*>(m_bitmap), static_cast<SV::Window*>(m_title),
                          static_cast<SV::Window*>(m_portrait),
                          static_cast<SV::Window*>(m_landscape), static_cast<SV::Window*>(m_format),
                          static_cast<SV::Window*>(m_table), static_cast<SV::Window*>(m_print)})
        RemoveItem(window, w);
}

// ---- TablePrintSetup2 ----

TablePrintSetup2::TablePrintSetup2(short docId, SV::Window* parent, const SV::ResId& resId)
    : TablePrintSetup(docId, parent, resId, true, false)
{
    m_full = new SV::RadioButton(this, Sub(3));
    m_rows = new SV::RadioButton(this, Sub(4));
    m_count = new SV::NumericField(this, Sub(1));
    m_group = new SV::GroupBox(this, Sub(1));
    FinishResource();
    for (SV::Control* c : {static_cast<SV::Control*>(m_full), static_cast<SV::Control*>(m_rows)})
        static_cast<SV::RadioButton*>(c)->ChangeClickHdl(LINK(this, TablePrintSetup2, ClickHdl));
    m_table->ChangeClickHdl(LINK(this, TablePrintSetup2, ClickHdl));
}

TablePrintSetup2::~TablePrintSetup2()
{
    delete m_group;
    delete m_count;
    delete m_rows;
    delete m_full;
}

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
    info->SetEnd(m_full->IsChecked() ? -1 : m_count->GetValue() - 1);
}

void TablePrintSetup2::AddItems(CtlMenuWindow* window)
{
    TablePrintSetup::AddItems(window);
    AddItem(window, m_full);
    AddItem(window, m_rows);
    AddItem(window, m_count);
}

void TablePrintSetup2::RemoveItems(CtlMenuWindow* window)
{
    TablePrintSetup::RemoveItems(window);
    RemoveItem(window, m_full);
    RemoveItem(window, m_rows);
    RemoveItem(window, m_count);
}

// ---- TableReducedPrintSetup ----

TableReducedPrintSetup::TableReducedPrintSetup(short docId, SV::Window* parent,
                                               const SV::ResId& resId, bool finish)
    : ReducedPrintSetup(parent, resId, false), m_mgr(resId.GetManager()), m_docId(docId)
{
    m_text = new SV::FixedText(this, Sub(1));
    m_orientation = new SV::ListBox(this, Sub(4));
    if (finish) CloseResource();
}

TableReducedPrintSetup::~TableReducedPrintSetup()
{
    delete m_orientation;
    delete m_text;
}

SV::ResId TableReducedPrintSetup::Sub(uint16_t id) const
{
    return SV::ResId(id, m_mgr);
}

TableDoc* TableReducedPrintSetup::DocOf(const XApp* app) const
{
    return app ? dynamic_cast<TableDoc*>(app->XDocAtXId(m_docId)) : nullptr;
}

void TableReducedPrintSetup::Enable()
{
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
    SV::CheckBox* box = GetCheckPrint(0);
    if (!doc) {
        if (box) {
            box->Check(false);
            box->Disable();
        }
        Disable();
        return;
    }
    Show();
    TablePrintInfo& info = doc->GetPrintInfo();
    if (data.HasData(m_docId)) {
        if (box) {
            box->Enable();
            box->Check(info.GetPrint());
        }
        if (info.GetPrint())
            Enable();
        else
            Disable();
    } else {
        if (box) {
            box->Check(false);
            box->Disable();
        }
        Disable();
    }
    m_orientation->SelectEntryPos(info.GetLandscape() ? 0 : 1);
    info.SetAll(true);
    info.SetSeparate(true);
}

void TableReducedPrintSetup::SaveToDocData(XApp* app, XData&) const
{
    TableDoc* doc = DocOf(app);
    if (!doc) return;
    TablePrintInfo& info = doc->GetPrintInfo();
    SV::CheckBox* box = const_cast<TableReducedPrintSetup*>(this)->GetCheckPrint(0);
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
    m_full = new SV::RadioButton(this, Sub(1));
    m_rows = new SV::RadioButton(this, Sub(2));
    m_count = new SV::NumericField(this, Sub(1));
    CloseResource();
    m_full->ChangeClickHdl(LINK(this, TableReducedPrintSetup2, ClickHdl));
    m_rows->ChangeClickHdl(LINK(this, TableReducedPrintSetup2, ClickHdl));
}

TableReducedPrintSetup2::~TableReducedPrintSetup2()
{
    delete m_count;
    delete m_rows;
    delete m_full;
}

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
        m_count->Enable(IsEnabled());
    }
}

void TableReducedPrintSetup2::SaveToDocData(XApp* app, XData& data) const
{
    TableReducedPrintSetup::SaveToDocData(app, data);
    TableDoc* doc = DocOf(app);
    if (!doc) return;
    doc->GetPrintInfo().SetEnd(m_full->IsChecked() ? -1 : m_count->GetValue() - 1);
}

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
    m_count->Disable();
    Show();
}
