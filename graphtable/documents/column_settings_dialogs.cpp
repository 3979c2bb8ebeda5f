/*
 * Lets the user change the settings of a single table column in a modal dialog whose form depends
 * on the kind of column. Create picks the dialog; its caller then loads the controls with
 * SetFromColumn and, once the input is accepted, writes them back with SetToColumn. The number
 * dialogs build on a shared digits field and flag the column as changed by the user only when a
 * value differs. The link dialog writes name and link directly and also adds them to the shared
 * link list.
 */
#include "graphtable/documents/column_settings_dialogs.h"

#include "base/phys_quantity.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/documents/url_link_list.h"
#include "graphtable/documents/vlgt_resources.h"
#include "gui/gdi_util.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

namespace {

// Indexed by the position in the angle list box. This code does not fill that list, so its entries
// come from the resource and must stand in the same order.
constexpr uint16_t kAngleFormats[4] = {10, 6, 9, 5};
constexpr uint16_t kStoredFlag = 0x10;

} // namespace

// ---- helpers ----

void FillUnitList(SV::ListBox& list, const PhysQuanFormatter& formatter)
{
    // Offers the unit for each exponent from -12 to 12 in steps of three, nine entries, by setting
    // it on a copy of the formatter. The given formatter stays as it is and only decides which
    // entry is selected.
    list.Clear();
    PhysQuanFormatter f = formatter;
    for (short e = -12; e <= 12; e = short(e + 3)) {
        f.SetExponent(e);
        list.InsertEntry(f.GetUnitString());
    }
    list.SelectEntry(formatter.GetUnitString());
}

// The reverse of FillUnitList: tries the same exponents until the unit text matches, so both loops
// must keep the same range and step. A text that matches none leaves the formatter's own exponent.
short ExponentOfUnit(const PhysQuanFormatter& formatter, const SV::String& unit)
{
    PhysQuanFormatter f = formatter;
    for (short e = -12; e <= 12; e = short(e + 3)) {
        f.SetExponent(e);
        if (f.GetUnitString() == unit) return e;
    }
    return formatter.GetExponent();
}

// ---- DlgColumnSettings ----

DlgColumnSettings* DlgColumnSettings::Create(SV::Window* parent, const XColumn& column)
{
    // The caller owns the returned dialog. Its controls still hold the resource's values, as the
    // column is used here only to choose the class.
    DlgColumnSettings* dialog;
    if (dynamic_cast<const AngleColumn*>(&column))
        dialog = new DlgAngleColumnSettings(parent);
    else if (dynamic_cast<const PhysQuanColumn*>(&column))
        dialog = new DlgPhysQuanColumnSettings(parent);
    else if (dynamic_cast<const URLColumn*>(&column))
        dialog = new DlgURLColumnSettings(parent);
    else
        dialog = new DlgXColumnPrecision(parent);
    // The controls are read from the dialog's resource in the constructors, so it may be released
    // only now that the most derived one has finished.
    dialog->FreeResource();
    GdiUtil::CenterOnParent(*dialog);
    return dialog;
}

DlgColumnSettings::DlgColumnSettings(SV::Window* parent, uint16_t resource)
    : SV::ModalDialog(parent, VlgtResId(resource)), m_resourceTitle(GetText())
{
}

DlgColumnSettings::~DlgColumnSettings() = default;

void DlgColumnSettings::SetFromColumn(const XColumn& column)
{
    // Starts from the title saved at construction, so a second call replaces the column name
    // instead of appending another.
    SetText(m_resourceTitle + column.GetName());
}

void DlgColumnSettings::SetToColumn(XColumn&) {}

// ---- DlgXColumnPrecision ----

DlgXColumnPrecision::DlgXColumnPrecision(SV::Window* parent, uint16_t resource)
    : DlgColumnSettings(parent, resource)
{
    // The same id serves for several controls because ids are counted separately for each kind of
    // control.
    m_digitsText = new SV::FixedText(this, VlgtResId(1));
    m_digits = new SV::NumericField(this, VlgtResId(1));
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    m_help = new SV::HelpButton(this, VlgtResId(1));
}

DlgXColumnPrecision::~DlgXColumnPrecision()
{
    // The dialog owns its controls and deletes them here, in reverse order of creation, while the
    // window they belong to still exists.
    delete m_help;
    delete m_cancel;
    delete m_ok;
    delete m_digits;
    delete m_digitsText;
}

void DlgXColumnPrecision::SetFromColumn(const XColumn& column)
{
    DlgColumnSettings::SetFromColumn(column);
    m_digits->SetValue(column.GetPrecision());
}

void DlgXColumnPrecision::SetToColumn(XColumn& column)
{
    const int32_t digits = m_digits->GetValue();
    // An unchanged value leaves the column alone, so confirming the dialog without an edit does
    // not flag it.
    if (digits != column.GetPrecision()) {
        column.ChangePrecision(digits);
        column.AddFlags(XColumn::COL_USER_CHANGED);
    }
}

// ---- DlgAngleColumnSettings ----

uint16_t DlgAngleColumnSettings::FormatAt(int position)
{
    return position >= 0 && position < 4 ? kAngleFormats[position] : 0;
}

int DlgAngleColumnSettings::PositionOf(uint16_t format)
{
    // The stored flag is removed before the lookup, as the table holds plain formats. Position 1
    // is stored as 6 | 0x10 = 0x16, and 0x16 leads back to position 1; an unknown format gives -1
    // and no selection.
    const uint16_t plain = uint16_t(format & ~kStoredFlag);
    for (int i = 0; i < 4; ++i)
        if (kAngleFormats[i] == plain) return i;
    return -1;
}

DlgAngleColumnSettings::DlgAngleColumnSettings(SV::Window* parent)
    : DlgXColumnPrecision(parent, RID_FORMATTED)
{
    m_listText = new SV::FixedText(this, VlgtResId(2));
    m_list = new SV::ListBox(this, VlgtResId(1));
}

DlgAngleColumnSettings::~DlgAngleColumnSettings()
{
    delete m_list;
    delete m_listText;
}

void DlgAngleColumnSettings::SetFromColumn(const XColumn& column)
{
    DlgXColumnPrecision::SetFromColumn(column);
    m_list->SetNoSelection();
    if (const auto* angle = dynamic_cast<const AngleColumn*>(&column)) {
        const int pos = PositionOf(uint16_t(angle->GetFormatter().GetFormat()));
        if (pos >= 0) m_list->SelectEntryPos(uint16_t(pos));
    }
}

void DlgAngleColumnSettings::SetToColumn(XColumn& column)
{
    // The base applies the digits first, so they take effect even when no format is selected and
    // the method returns early.
    DlgXColumnPrecision::SetToColumn(column);
    auto* angle = dynamic_cast<AngleColumn*>(&column);
    if (!angle) return;
    const uint16_t pos = m_list->GetSelectEntryPos();
    if (pos == SV::LISTBOX_ENTRY_NOTFOUND) return;
    const AngleFormatter formatter(AngleFormatter::FMT(FormatAt(pos) | kStoredFlag),
                                   short(GetDigitsField()->GetValue()));
    if (formatter != angle->GetFormatter()) {
        angle->SetFormatter(formatter);
        angle->AddFlags(XColumn::COL_USER_CHANGED);
    }
}

// ---- DlgPhysQuanColumnSettings ----

DlgPhysQuanColumnSettings::DlgPhysQuanColumnSettings(SV::Window* parent)
    : DlgXColumnPrecision(parent, RID_FORMATTED)
{
    m_listText = new SV::FixedText(this, VlgtResId(2));
    m_list = new SV::ListBox(this, VlgtResId(1));
    m_list->Clear();
}

DlgPhysQuanColumnSettings::~DlgPhysQuanColumnSettings()
{
    delete m_list;
    delete m_listText;
}

void DlgPhysQuanColumnSettings::SetFromColumn(const XColumn& column)
{
    DlgXColumnPrecision::SetFromColumn(column);
    if (const auto* q = dynamic_cast<const PhysQuanColumn*>(&column))
        FillUnitList(*m_list, q->GetFormatter());
}

void DlgPhysQuanColumnSettings::SetToColumn(XColumn& column)
{
    DlgXColumnPrecision::SetToColumn(column);
    auto* q = dynamic_cast<PhysQuanColumn*>(&column);
    if (!q) return;
    // Works on a copy of the column's formatter, so whatever the dialog does not show is kept.
    // Without a selected unit the exponent stays too.
    PhysQuanFormatter formatter = q->GetFormatter();
    if (m_list->GetSelectEntryCount() > 0)
        formatter.SetExponent(ExponentOfUnit(formatter, m_list->GetSelectEntry()));
    formatter.SetPrecision(short(GetDigitsField()->GetValue()));
    if (formatter != q->GetFormatter()) {
        q->SetFormatter(formatter);
        q->AddFlags(XColumn::COL_USER_CHANGED);
    }
}

// ---- DlgURLColumnSettings ----

DlgURLColumnSettings::DlgURLColumnSettings(SV::Window* parent) : DlgColumnSettings(parent, RID_URL)
{
    m_nameText = new SV::FixedText(this, VlgtResId(1));
    m_name = new SV::Edit(this, VlgtResId(1));
    m_listButton = new SV::PushButton(this, VlgtResId(1));
    m_linkText = new SV::FixedText(this, VlgtResId(2));
    m_link = new SV::Edit(this, VlgtResId(2));
    m_helpText = new SV::FixedText(this, VlgtResId(3));
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    m_listButton->ChangeClickHdl(LINK(this, DlgURLColumnSettings, LinkListHdl));
}

DlgURLColumnSettings::~DlgURLColumnSettings()
{
    delete m_cancel;
    delete m_ok;
    delete m_helpText;
    delete m_link;
    delete m_linkText;
    delete m_listButton;
    delete m_name;
    delete m_nameText;
}

void DlgURLColumnSettings::SetFromColumn(const XColumn& column)
{
    DlgColumnSettings::SetFromColumn(column);
    if (const auto* url = dynamic_cast<const URLColumn*>(&column)) {
        m_name->SetText(url->GetName());
        m_link->SetText(url->GetUrlLink());
    }
}

void DlgURLColumnSettings::SetToColumn(XColumn& column)
{
    auto* url = dynamic_cast<URLColumn*>(&column);
    if (!url) return;
    url->SetName(m_name->GetText());
    url->SetUrlLink(m_link->GetText());
    // The link list may be absent; the column has its new name and link by then either way.
    if (UrlLinkList* list = UrlLinkListFactory::Instance())
        list->AppendLink(UrlLink(m_name->GetText(), m_link->GetText()));
}

int32_t DlgURLColumnSettings::LinkListHdl(SV::PushButton*)
{
    UrlLink link;
    // A choice from the list only fills the two edit fields. The column changes later, in
    // SetToColumn, and a cancelled selection leaves the fields as typed.
    if (UrlLinkListFactory::Select(this, link)) {
        m_name->SetText(link.GetName());
        m_link->SetText(link.GetLink());
    }
    return 1;
}
