/*
 * Builds and runs two dialog panels for a table's export-on-save settings, one that edits them and
 * one that shows them as text. Settings come from the document data or from a parameter set, both
 * looked up by the panel's xid, and pass through SetParams into a working copy and the controls.
 * In the editing panel Deactivate writes the selected column back before Activate loads the next,
 * and GetParams collects the remaining controls on the way out. Both panels pick a small option
 * panel by the column's dynamic type and hide the others. The constructors build controls without
 * loading settings, so a load call has to come before a panel is read.
 */
#include "graphtable/documents/table_auto_export_panels.h"

#include "base/param/parameter_set.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/documents/column_settings_dialogs.h"
#include "graphtable/documents/url_link_list.h"
#include "graphtable/documents/vlgt_resources.h"
#include "gui/draw_helpers.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

namespace {

// A cross-cast from the document data to the holder interface. It gives null both for a null part
// and for a part that does not implement the interface, so callers test the result once.
TableExportHolder* HolderOf(const XData& data, short xid)
{
    return dynamic_cast<TableExportHolder*>(data.GetDocData(xid));
}

// The configured export writes the shown columns that are not disabled; a
// column list only carries its export marks once it has been stored, so a
// fresh list (a new evaluation's, the default setting's) has none. The
// panels take the marks from what the export will write.
void MarkExportedColumns(ReportColumns& columns)
{
    // Masking with both flags and comparing with COL_VISIBLE alone tests two conditions at once:
    // visible and disabled gives both bits and fails, hidden gives no COL_VISIBLE bit and fails,
    // visible and enabled passes. Empty entries in the list are skipped.
    for (const auto& c : columns)
        if (c)
            c->SetForExport((c->GetFlags() & (XColumn::COL_VISIBLE | XColumn::COL_DISABLED)) ==
                            XColumn::COL_VISIBLE);
}

void FramePaint(SV::Window& window)
{
    // The size counts pixels while the frame takes coordinates, hence the minus one: an output
    // area of 300 by 200 ends at 299, 199. The frame starts 20 pixels below the upper edge.
    const SV::T_SIZE<short> size = window.GetOutputSizePixel();
    Draw3DRect(window, 0, 20, short(size.Width() - 1), short(size.Height() - 1));
}

// Gives the read-only panel its text for an angle format. Formats without a case of their own
// share the 0 to 360 degree text.
SV::String AngleRangeText(uint16_t format)
{
    // Bit 0x10 does not affect the range, so it is masked out first: 0x15 and 5 both give the -PI
    // .. PI text. The set-up's angle options set this bit on each format they store.
    switch (format & ~0x10) {
    case 5:
        return SV::String("-PI .. PI");
    case 6:
        return SV::String("-180\xB0 .. +180\xB0");
    case 9:
        return SV::String("0 .. 2PI");
    default:
        return SV::String("0\xB0 .. 360\xB0 ");
    }
}

} // namespace

TableExportHolder::~TableExportHolder() = default;

// ---- option panels of the set-up ----

TableAutoExportSetup::ColumnOptions::ColumnOptions(SV::Window* parent, uint16_t resource)
    : SV::Window(parent, VlgtResId(resource))
{
    // The record stays open when this constructor returns, so that derived constructors can add
    // their controls from it. Whoever adds the last control has to end it, either in the derived
    // constructor or through FinishResource.
    m_controls.OpenRecord(parent, VlgtResId(resource));
}

TableAutoExportSetup::ColumnOptions::~ColumnOptions() = default;

void TableAutoExportSetup::ColumnOptions::FinishResource()
{
    m_controls.EndRecord();
}

TableAutoExportSetup::PrecisionColumnOptions::PrecisionColumnOptions(SV::Window* parent,
                                                                     uint16_t resource)
    : ColumnOptions(parent, resource)
{
    // The record is left open here because the angle and quantity options derive from this class
    // and go on adding controls. A plain instance therefore needs FinishResource from its creator.
    m_label = m_controls.Add<SV::FixedText>(1);
    m_digits = m_controls.Add<SV::NumericField>(1);
}

TableAutoExportSetup::PrecisionColumnOptions::~PrecisionColumnOptions() = default;

void TableAutoExportSetup::PrecisionColumnOptions::SetColumn(const XColumn* column)
{
    // A null column leaves the field as it was, unlike in the angle and quantity options, which
    // reset it to 0.
    if (column) m_digits->SetValue(column->GetPrecision());
}

void TableAutoExportSetup::PrecisionColumnOptions::GetColumn(XColumn* column)
{
    if (!column) return;
    const int32_t digits = m_digits->GetValue();
    // The comparison keeps an untouched column from being flagged as changed by the user, since
    // this runs each time such a column is left, edited or not.
    if (digits != column->GetPrecision()) {
        column->ChangePrecision(digits);
        column->AddFlags(XColumn::COL_USER_CHANGED);
    }
}

TableAutoExportSetup::AngleColumnOptions::AngleColumnOptions(SV::Window* parent)
    : PrecisionColumnOptions(parent, 2)
{
    // Control ids are told apart by control type: list box 1 here stands beside fixed text 1 and
    // numeric field 1 from the base class. Ending the record belongs here, as this constructor
    // adds the last control.
    m_listLabel = m_controls.Add<SV::FixedText>(2);
    m_list = m_controls.Add<SV::ListBox>(1);
    m_controls.EndRecord();
}

TableAutoExportSetup::AngleColumnOptions::~AngleColumnOptions() = default;

void TableAutoExportSetup::AngleColumnOptions::SetColumn(const XColumn* column)
{
    m_digits->SetValue(column ? column->GetPrecision() : 0);
    // Clearing the selection first keeps the previous column's format from lingering when this
    // one's format has no position in the list. GetColumn then finds no entry and leaves the
    // column alone.
    m_list->SetNoSelection();
    if (const auto* angle = dynamic_cast<const AngleColumn*>(column)) {
        const int pos =
            DlgAngleColumnSettings::PositionOf(uint16_t(angle->GetFormatter().GetFormat()));
        if (pos >= 0) m_list->SelectEntryPos(uint16_t(pos));
    }
}

void TableAutoExportSetup::AngleColumnOptions::GetColumn(XColumn* column)
{
    auto* angle = dynamic_cast<AngleColumn*>(column);
    if (!angle) return;
    const uint16_t pos = m_list->GetSelectEntryPos();
    // Without a selected format there is nothing to build a formatter from, so the column keeps
    // its present one, digits included.
    if (pos == SV::LISTBOX_ENTRY_NOTFOUND) return;
    // The format comes from the list position and gets bit 0x10 added, so position p is stored as
    // FormatAt(p) | 0x10. Digits and format travel together in one formatter, which lets a single
    // comparison detect a change in either.
    const AngleFormatter formatter(
        AngleFormatter::FMT(DlgAngleColumnSettings::FormatAt(pos) | 0x10),
        short(m_digits->GetValue()));
    if (formatter != angle->GetFormatter()) {
        angle->SetFormatter(formatter);
        angle->AddFlags(XColumn::COL_USER_CHANGED);
    }
}

TableAutoExportSetup::PhysQuantColumnOptions::PhysQuantColumnOptions(SV::Window* parent)
    : PrecisionColumnOptions(parent, 2)
{
    m_listLabel = m_controls.Add<SV::FixedText>(2);
    m_list = m_controls.Add<SV::ListBox>(1);
    // Resource 2 also builds the angle options, so whatever entries the list was loaded with are
    // dropped. SetColumn fills in the units that suit the column.
    m_list->Clear();
    m_controls.EndRecord();
}

TableAutoExportSetup::PhysQuantColumnOptions::~PhysQuantColumnOptions() = default;

void TableAutoExportSetup::PhysQuantColumnOptions::SetColumn(const XColumn* column)
{
    // The digits are set for any column, with 0 for null, but the unit list is refilled only when
    // the column really is a physical quantity.
    m_digits->SetValue(column ? column->GetPrecision() : 0);
    if (const auto* q = dynamic_cast<const PhysQuanColumn*>(column))
        FillUnitList(*m_list, q->GetFormatter());
}

void TableAutoExportSetup::PhysQuantColumnOptions::GetColumn(XColumn* column)
{
    auto* q = dynamic_cast<PhysQuanColumn*>(column);
    if (!q) return;
    // Works on a copy of the column's formatter, so parts that have no control here are carried
    // over and the comparison below can tell whether anything changed.
    PhysQuanFormatter formatter = q->GetFormatter();
    // The selected unit's text is turned back into an exponent by ExponentOfUnit. With no unit
    // selected the exponent stays as it was and just the precision is taken over.
    if (m_list->GetSelectEntryCount() > 0)
        formatter.SetExponent(ExponentOfUnit(formatter, m_list->GetSelectEntry()));
    formatter.SetPrecision(short(m_digits->GetValue()));
    if (formatter != q->GetFormatter()) {
        q->SetFormatter(formatter);
        q->AddFlags(XColumn::COL_USER_CHANGED);
    }
}

TableAutoExportSetup::URLColumnOptions::URLColumnOptions(SV::Window* parent)
    : ColumnOptions(parent, 3)
{
    m_nameLabel = m_controls.Add<SV::FixedText>(1);
    m_name = m_controls.Add<SV::Edit>(1);
    m_select = m_controls.Add<SV::PushButton>(1);
    m_linkLabel = m_controls.Add<SV::FixedText>(2);
    m_link = m_controls.Add<SV::Edit>(2);
    m_controls.EndRecord();
    // Bound once the controls exist, because SelectHdl writes into both edit fields.
    m_select->ChangeClickHdl(LINK(this, URLColumnOptions, SelectHdl));
}

TableAutoExportSetup::URLColumnOptions::~URLColumnOptions() = default;

void TableAutoExportSetup::URLColumnOptions::SetColumn(const XColumn* column)
{
    if (!column) return;
    // The name is loaded for any column type, the link only for a URL column; for another type the
    // link field keeps its old text.
    m_name->SetText(column->GetName());
    if (const auto* url = dynamic_cast<const URLColumn*>(column))
        m_link->SetText(url->GetUrlLink());
}

void TableAutoExportSetup::URLColumnOptions::GetColumn(XColumn* column)
{
    if (!column) return;
    // Name and link are written back without a comparison, and COL_USER_CHANGED is not set here,
    // unlike in the other option panels.
    column->SetName(m_name->GetText());
    if (auto* url = dynamic_cast<URLColumn*>(column)) url->SetUrlLink(m_link->GetText());
    // The pair is also added to the shared link list, if there is one. This happens on each
    // write-back of the column, not just after an edit.
    if (UrlLinkList* list = UrlLinkListFactory::Instance())
        list->AppendLink(UrlLink(m_name->GetText(), m_link->GetText()));
}

int32_t TableAutoExportSetup::URLColumnOptions::SelectHdl(SV::PushButton*)
{
    UrlLink link;
    // Choosing a link changes only the two edit fields. The column receives them later through
    // GetColumn; if Select returns false the fields stay as they are.
    if (UrlLinkListFactory::Select(this, link)) {
        m_name->SetText(link.GetName());
        m_link->SetText(link.GetLink());
    }
    return 1;
}

// ---- TableAutoExportSetup ----

TableAutoExportSetup* TableAutoExportSetup::Create(SV::Window* parent, short xid)
{
    // Passing true makes the constructor end the resource record itself, as nothing is added to
    // the panel afterwards.
    return new TableAutoExportSetup(parent, VlgtResId(RID_PANEL), xid, true);
}

TableAutoExportSetup::TableAutoExportSetup(SV::Window* parent, const SV::ResId& resId, short xid,
                                           bool releaseResource)
    : DlgPanelWindow(parent, resId, false), m_xid(xid), m_parameter(SV::String(), xid, 7)
{
    Controls().OpenRecord(parent, resId);
    m_title = Controls().Add<SV::FixedText>(1);
    m_settingLabel = Controls().Add<SV::FixedText>(10);
    m_setting = Controls().Add<SV::ListBox>(10);
    m_listLabel = Controls().Add<SV::FixedText>(20);
    m_list = Controls().Add<SV::ListBox>(20);
    m_decimalLabel = Controls().Add<SV::FixedText>(30);
    m_decimal = Controls().Add<SV::ListBox>(30);
    m_withParameter = Controls().Add<SV::CheckBox>(31);
    m_withHeader = Controls().Add<SV::CheckBox>(32);
    m_line = Controls().Add<SV::FixedLine>(1);
    m_columnsLabel = Controls().Add<SV::FixedText>(2);
    m_columns = Controls().Add<SV::ListBox>(1);
    m_included = Controls().Add<SV::CheckBox>(1);
    // The precision constructor leaves its record open for derived classes, so this plain instance
    // is finished by hand. The other three option panels end theirs in their constructors. All
    // four stay hidden until Activate picks one.
    m_precision = Controls().Make<PrecisionColumnOptions>(this, 1);
    m_precision->FinishResource();
    m_precision->Hide();
    m_angle = Controls().Make<AngleColumnOptions>(this);
    m_angle->Hide();
    m_physQuant = Controls().Make<PhysQuantColumnOptions>(this);
    m_physQuant->Hide();
    m_url = Controls().Make<URLColumnOptions>(this);
    m_url->Hide();
    // With releaseResource false the record remains open, and the caller or a derived class has to
    // end it.
    if (releaseResource) Controls().EndRecord();
    m_columns->ChangeSelectHdl(LINK(this, TableAutoExportSetup, SelectColumnHdl));

    XApp* app = XApp::Get();
    // The document is asked for its display name of command 1108. The command object and its empty
    // data exist just for this question and are not executed here. Without an application or
    // document the title keeps the text it was created with.
    if (XDocument* doc = app ? app->XDocAtXId(xid) : nullptr) {
        XData scratch;
        XSimpleCommand0200Ex command(scratch, doc, 1108, doc->GetFirstMenuId());
        m_title->SetText(doc->GetGUINameFor(&command, false));
    }
}

TableAutoExportSetup::~TableAutoExportSetup() = default;

void TableAutoExportSetup::Paint(const SV::T_RECTANGLE<short>&)
{
    FramePaint(*this);
}

// The starting settings used when neither the document data nor a parameter set supplies any for
// this xid.
TableConfiguredExportParameter TableAutoExportSetup::FreshParameter() const
{
    return TableConfiguredExportParameter(SV::String(), m_xid, 7);
}

// Activate and Deactivate both choose through this method, so a column is read back by the same
// option panel that displayed it. A type that matches none of the casts falls through to the plain
// precision options.
TableAutoExportSetup::ColumnOptions* TableAutoExportSetup::OptionsFor(const XColumn& column) const
{
    if (dynamic_cast<const AngleColumn*>(&column)) return m_angle;
    if (dynamic_cast<const PhysQuanColumn*>(&column)) return m_physQuant;
    if (dynamic_cast<const URLColumn*>(&column)) return m_url;
    return m_precision;
}

TableAutoExportSetup::ColumnOptions* TableAutoExportSetup::GetShownOptions() const
{
    for (ColumnOptions* o :
         {static_cast<ColumnOptions*>(m_precision), static_cast<ColumnOptions*>(m_angle),
          static_cast<ColumnOptions*>(m_physQuant), static_cast<ColumnOptions*>(m_url)})
        if (o->IsVisible()) return o;
    return nullptr;
}

void TableAutoExportSetup::Activate(XColumn* column)
{
    // The former column is not saved here; callers run Deactivate on it first when its edits
    // matter. A null column clears the check box and hides all option panels, as does a column
    // without settings as far as the option panels go.
    m_current = column;
    m_included->Check(column && column->IsForExport());
    ColumnOptions* shown = column && column->HasSettings() ? OptionsFor(*column) : nullptr;
    for (ColumnOptions* o :
         {static_cast<ColumnOptions*>(m_precision), static_cast<ColumnOptions*>(m_angle),
          static_cast<ColumnOptions*>(m_physQuant), static_cast<ColumnOptions*>(m_url)})
        if (o != shown) o->Hide();
    if (shown) {
        // Values are loaded before the panel is shown, so it does not appear with the previous
        // column's contents.
        shown->SetColumn(column);
        shown->Show();
    }
}

void TableAutoExportSetup::Deactivate(XColumn* column)
{
    if (!column) return;
    const bool on = m_included->IsChecked();
    // Visibility follows the export mark because MarkExportedColumns derives the mark from
    // visibility when settings are loaded again. Setting the mark alone would lose the user's
    // choice on the next load, for instance a ticked column that was hidden before.
    column->SetVisible(on);
    column->SetForExport(on);
    if (column->HasSettings()) OptionsFor(*column)->GetColumn(column);
}

int32_t TableAutoExportSetup::SelectColumnHdl(SV::ListBox*)
{
    // The list box has already moved on, while the check box and options still hold the old
    // column's values. They have to be stored before Activate overwrites them.
    Deactivate(m_current);
    const uint16_t pos = m_columns->GetSelectEntryPos();
    ReportColumns& columns = m_parameter.GetColumnList();
    Activate(pos == SV::LISTBOX_ENTRY_NOTFOUND ? nullptr : columns.ActivateAt(pos));
    return 1;
}

void TableAutoExportSetup::SetParams(const TableConfiguredExportParameter& parameter)
{
    // Replaces the columns that m_current pointed into, so edits not yet collected by GetParams
    // are dropped. Deactivate must not be called between here and the reset of m_current below.
    m_parameter = parameter;
    // The panel edits its own copy; pointers into its columns stay valid.
    ReportColumns& columns = m_parameter.GetColumnList();
    MarkExportedColumns(columns);
    const short setting = m_parameter.GetAutoExportSetting();
    // List positions equal the setting codes 0, 1 and 2. Any other code falls back to position 0:
    // a stored 5 selects entry 0, and GetParams then writes 0. The list and decimal separators are
    // mapped the same way.
    m_setting->SelectEntryPos(setting == 1 ? 1 : setting == 2 ? 2 : 0);
    const AsciiExportParameter ascii = m_parameter.GetAsciiExportParameter();
    const short list = ascii.GetListCode();
    m_list->SelectEntryPos(list == 1 ? 1 : list == 2 ? 2 : 0);
    m_decimal->SelectEntryPos(ascii.GetDecimalCode() == 1 ? 1 : 0);
    m_withParameter->Check(m_parameter.GetWithParameter());
    m_withHeader->Check(m_parameter.GetWithTableHeader());
    m_columns->Clear();
    for (const auto& c : columns)
        if (c) m_columns->InsertEntry(c->GetHeader());
    // The old pointer is cleared rather than written back, and Deactivate ignores null. Then the
    // first column is loaded, or the empty state if the list has no entries.
    m_current = nullptr;
    if (m_columns->GetEntryCount() > 0) {
        m_columns->SelectEntryPos(0);
        Activate(columns.ActivateAt(0));
    } else {
        Activate(nullptr);
    }
}

void TableAutoExportSetup::GetParams(TableConfiguredExportParameter& parameter)
{
    const uint16_t setting = m_setting->GetSelectEntryPos();
    m_parameter.SetAutoExportSetting(setting == 1 ? 1 : setting == 2 ? 2 : 0);
    // The separators live in an object of their own: it is fetched, changed and then set again, so
    // that its other parts are kept.
    AsciiExportParameter ascii = m_parameter.GetAsciiExportParameter();
    const uint16_t list = m_list->GetSelectEntryPos();
    ascii.SetListCode(list == 1 ? 1 : list == 2 ? 2 : 0);
    ascii.SetDecimalCode(m_decimal->GetSelectEntryPos() == 1 ? 1 : 0);
    m_parameter.SetAsciiExportParameter(ascii);
    m_parameter.SetWithParameter(m_withParameter->IsChecked());
    m_parameter.SetWithTableHeader(m_withHeader->IsChecked());
    // The selected column's edits exist only in the controls until now, since SelectColumnHdl
    // stores a column when it is left. Skipping this would lose the last edit, so it comes before
    // the copy.
    Deactivate(m_current);
    parameter = m_parameter;
    // Deactivate aligned visibility only for columns that were selected at some point; this does
    // it for the rest. A column that is visible but disabled was marked as not exported by
    // SetParams, so it leaves here hidden.
    for (const auto& c : parameter.GetColumnList())
        if (c) c->SetVisible(c->IsForExport());
    // The panel keeps editing a copy of its own.
    m_current = nullptr;
    // The pointer is fetched anew from the panel's own list, so editing can continue after the
    // settings were read, for example after saving with the panel still open.
    const uint16_t pos = m_columns->GetSelectEntryPos();
    ReportColumns& columns = m_parameter.GetColumnList();
    if (pos != SV::LISTBOX_ENTRY_NOTFOUND) m_current = columns.ActivateAt(pos);
}

void TableAutoExportSetup::InitFromXData(const XData& data)
{
    if (TableExportHolder* holder = HolderOf(data, m_xid)) {
        // Taken by value, since the holder returns a const reference to its own settings and the
        // next step changes the columns. It has to precede SetParams, which fills the column list
        // box from the headers.
        TableConfiguredExportParameter parameter = holder->GetTableExportParameter();
        SetColumnHeaderNamesUndUnit(parameter.GetColumnList(), holder->GetExportTableColumns());
        SetParams(parameter);
        return;
    }
    SetParams(FreshParameter());
}

void TableAutoExportSetup::SaveToXData(XData& data)
{
    TableConfiguredExportParameter parameter = FreshParameter();
    GetParams(parameter);
    // Without a holder the collected settings are not stored anywhere and the data is left as it
    // is.
    if (TableExportHolder* holder = HolderOf(data, m_xid)) {
        holder->SetTableExportParameter(parameter);
        // The part is looked up again because the holder interface offers no SetDirty; the flag is
        // set after the new settings are in place.
        if (XDocData* part = data.GetDocData(m_xid)) part->SetDirty();
    }
}

void TableAutoExportSetup::SetParameter(const ParameterSet& set)
{
    const ParameterCollection stored = set.GetParameterForId(m_xid);
    // A set without an entry for this xid is treated like a new one and shows the starting
    // settings.
    if (stored.HasData())
        SetParams(TableConfiguredExportParameter(stored));
    else
        SetParams(FreshParameter());
}

void TableAutoExportSetup::GetParameter(ParameterSet& set)
{
    const ParameterCollection stored = set.GetParameterForId(m_xid);
    TableConfiguredExportParameter parameter =
        stored.HasData() ? TableConfiguredExportParameter(stored) : FreshParameter();
    // Collects the controls just as SaveToXData does, then files the result under the panel's xid.
    GetParams(parameter);
    set.SetParameterForId(m_xid, parameter);
}

// ---- TableAutoExportView ----

TableAutoExportView::ColumnOptions::ColumnOptions(SV::Window* parent, uint16_t resource, int kind)
    : SV::Window(parent, VlgtResId(resource)), m_kind(kind)
{
    m_controls.OpenRecord(parent, VlgtResId(resource));
    // All kinds use the same two label and value pairs: 10 with 11, and 20 with 21. What the
    // values mean depends on the kind.
    m_labels[0] = m_controls.Add<SV::FixedText>(10);
    m_values[0] = m_controls.Add<SV::FixedText>(11);
    m_labels[1] = m_controls.Add<SV::FixedText>(20);
    m_values[1] = m_controls.Add<SV::FixedText>(21);
    m_controls.EndRecord();
}

TableAutoExportView::ColumnOptions::~ColumnOptions() = default;

SV::String TableAutoExportView::ColumnOptions::GetFirstText() const
{
    return m_values[0]->GetText();
}

SV::String TableAutoExportView::ColumnOptions::GetSecondText() const
{
    return m_values[1]->GetText();
}

void TableAutoExportView::ColumnOptions::SetColumn(const XColumn* column)
{
    if (!column) return;
    // The kind was fixed at construction and matches the type test in Activate, so the casts below
    // succeed for the columns Activate passes in. Kind 0 fills the first value only.
    switch (m_kind) {
    case 0:
        m_values[0]->SetText(SV::String(column->GetPrecision()));
        break;
    case 1:
        m_values[0]->SetText(SV::String(column->GetPrecision()));
        if (const auto* a = dynamic_cast<const AngleColumn*>(column))
            m_values[1]->SetText(AngleRangeText(uint16_t(a->GetFormatter().GetFormat())));
        break;
    case 2:
        if (const auto* q = dynamic_cast<const PhysQuanColumn*>(column)) {
            m_values[0]->SetText(SV::String(int(q->GetFormatter().GetPrecision())));
            m_values[1]->SetText(q->GetFormatter().GetUnitString());
        }
        break;
    default:
        m_values[0]->SetText(column->GetName());
        if (const auto* u = dynamic_cast<const URLColumn*>(column))
            m_values[1]->SetText(u->GetUrlLink());
        break;
    }
}

TableAutoExportView* TableAutoExportView::Create(SV::Window* parent, short xid)
{
    return new TableAutoExportView(parent, VlgtResId(RID_PANEL), xid, true);
}

TableAutoExportView::TableAutoExportView(SV::Window* parent, const SV::ResId& resId, short xid,
                                         bool releaseResource)
    : DlgPanelWindow(parent, resId, false), m_xid(xid), m_parameter(SV::String(), xid, 7)
{
    Controls().OpenRecord(parent, resId);
    for (int i = 0; i < 6; ++i) {
        // Label ids run 10, 20 to 60 and each value has its label's id plus one: for i = 2 that is
        // label 30 and value 31.
        m_labels[i] = Controls().Add<SV::FixedText>(uint16_t(10 * (i + 1)));
        m_values[i] = Controls().Add<SV::FixedText>(uint16_t(10 * (i + 1) + 1));
    }
    m_columns = Controls().Add<SV::ListBox>(1);
    m_options[0] = Controls().Make<ColumnOptions>(this, 1, 0);
    // Kinds 1 and 2 share resource 2. The array index equals the kind, which Activate relies on.
    m_options[1] = Controls().Make<ColumnOptions>(this, 2, 1);
    m_options[2] = Controls().Make<ColumnOptions>(this, 2, 2);
    m_options[3] = Controls().Make<ColumnOptions>(this, 3, 3);
    for (ColumnOptions* o : m_options)
        o->Hide();
    if (releaseResource) Controls().EndRecord();
    m_columns->ChangeSelectHdl(LINK(this, TableAutoExportView, SelectColumnHdl));
}

TableAutoExportView::~TableAutoExportView() = default;

void TableAutoExportView::Paint(const SV::T_RECTANGLE<short>&)
{
    FramePaint(*this);
}

SV::String TableAutoExportView::GetValueText(uint16_t label) const
{
    // Integer division maps a label id to its index: 30 / 10 - 1 is 2. Ids below 10 give -1 and
    // ids from 70 give 6 or more, and both return an empty text.
    const int i = label / 10 - 1;
    return i >= 0 && i < 6 ? m_values[i]->GetText() : SV::String();
}

TableAutoExportView::ColumnOptions* TableAutoExportView::GetShownOptions() const
{
    for (ColumnOptions* o : m_options)
        if (o->IsVisible()) return o;
    return nullptr;
}

void TableAutoExportView::Activate(const XColumn* column)
{
    // The sixth value belongs to the selected column, while the first five describe the export as
    // a whole and are set in SetParams. With no column it is blank rather than "no".
    m_values[5]->SetText(column ? SV::String(column->IsForExport() ? "yes" : "no") : SV::String());
    int kind = -1;
    if (column && column->HasSettings()) {
        if (dynamic_cast<const AngleColumn*>(column))
            kind = 1;
        else if (dynamic_cast<const PhysQuanColumn*>(column))
            kind = 2;
        else if (dynamic_cast<const URLColumn*>(column))
            kind = 3;
        else
            kind = 0;
    }
    // With kind still -1 this hides all four, which covers both no column and a column without
    // settings.
    for (int i = 0; i < 4; ++i)
        if (i != kind) m_options[i]->Hide();
    if (kind >= 0) {
        m_options[kind]->SetColumn(column);
        m_options[kind]->Show();
    }
}

int32_t TableAutoExportView::SelectColumnHdl(SV::ListBox*)
{
    const uint16_t pos = m_columns->GetSelectEntryPos();
    const ReportColumns& columns = std::as_const(m_parameter).GetColumnList();
    // The range check also covers an empty selection or an empty list, for which Activate gets
    // null. Nothing is written back first, as the panel has no edits.
    Activate(pos < columns.GetCount() ? columns.GetEntry(pos).get() : nullptr);
    return 1;
}

void TableAutoExportView::SetParams(const TableConfiguredExportParameter& parameter)
{
    m_parameter = parameter;
    const short setting = m_parameter.GetAutoExportSetting();
    m_values[0]->SetText(SV::String(setting == 1   ? "automatic"
                                    : setting == 2 ? "prompt for"
                                                   : "no"));
    m_values[1]->SetText(SV::String(m_parameter.GetWithParameter() ? "yes" : "no"));
    m_values[2]->SetText(SV::String(m_parameter.GetWithTableHeader() ? "yes" : "no"));
    const AsciiExportParameter ascii = m_parameter.GetAsciiExportParameter();
    const short list = ascii.GetListCode();
    m_values[3]->SetText(SV::String(list == 1 ? "comma" : list == 2 ? "semicolon" : "tabulator"));
    m_values[4]->SetText(SV::String(ascii.GetDecimalCode() == 1 ? "comma" : "point"));
    // Must come before Activate, which reads the export mark for the yes or no text.
    MarkExportedColumns(m_parameter.GetColumnList());
    m_columns->Clear();
    const ReportColumns& columns = std::as_const(m_parameter).GetColumnList();
    for (const auto& c : columns)
        if (c) m_columns->InsertEntry(c->GetHeader());
    if (columns.GetCount() > 0) {
        m_columns->SelectEntryPos(0);
        Activate(columns.GetEntry(0).get());
    } else {
        Activate(nullptr);
    }
}

void TableAutoExportView::InitFromXData(const XData& data)
{
    if (TableExportHolder* holder = HolderOf(data, m_xid)) {
        TableConfiguredExportParameter parameter = holder->GetTableExportParameter();
        // Headers are brought in from the table's own columns on a local copy, before SetParams
        // lists them, leaving the holder's settings unchanged.
        SetColumnHeaderNamesUndUnit(parameter.GetColumnList(), holder->GetExportTableColumns());
        SetParams(parameter);
        return;
    }
    SetParams(TableConfiguredExportParameter(SV::String(), m_xid, 7));
}

// Read-only panel: there are no edits to store, so the data is neither changed nor marked dirty.
void TableAutoExportView::SaveToXData(XData&) {}

void TableAutoExportView::SetParameter(const ParameterSet& set)
{
    const ParameterCollection stored = set.GetParameterForId(m_xid);
    SetParams(stored.HasData() ? TableConfiguredExportParameter(stored)
                               : TableConfiguredExportParameter(SV::String(), m_xid, 7));
}

void TableAutoExportView::GetParameter(ParameterSet& set)
{
    // Hands back the settings last shown, with the export marks that SetParams put on their
    // columns.
    set.SetParameter(m_parameter);
}
