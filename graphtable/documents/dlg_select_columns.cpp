/*
 * Lets the user split report columns between a shown and a hidden list, and put the shown ones in
 * order. SetColumns keeps the columns in m_columns and fills both lists with header texts; the
 * handlers then move these texts about, and GetSelection turns the shown ones back into column
 * ids. SetColumns therefore has to come before Execute, and GetSelection after it. The arrow
 * buttons are enabled from the selection in the lists. The derived dialog adds three check boxes
 * for label flags and applies columns and flags to a RegionLabelFormat, touching it only when
 * something differs.
 */
#include "graphtable/documents/dlg_select_columns.h"

#include "graphtable/core/region_label_format.h"
#include "graphtable/documents/vlgt_resources.h"
#include "gui/gdi_util.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <memory>

namespace {

// Matches by header text, as the lists hold no column ids.
bool Contains(const SV::ListBox& list, const SV::String& text)
{
    return list.GetEntryPos(text) != SV::LISTBOX_ENTRY_NOTFOUND;
}

} // namespace

// ---- DlgSelectColumns ----

DlgSelectColumns* DlgSelectColumns::Create(SV::Window* parent, bool allowOrdering)
{
    return new DlgSelectColumns(parent, allowOrdering, true);
}

DlgSelectColumns::DlgSelectColumns(SV::Window* parent, bool allowOrdering, bool releaseResource)
    : SV::ModalDialog(parent, VlgtResId(RID_DIALOG))
{
    m_shown = new SV::MultiListBox(this, VlgtResId(1));
    m_hidden = new SV::MultiListBox(this, VlgtResId(2));
    // The numbers cross over here: the shown list is resource 1 but its text is 2, and the other
    // way round for the hidden list.
    m_shownText = new SV::FixedText(this, VlgtResId(2));
    m_hiddenText = new SV::FixedText(this, VlgtResId(1));
    for (int i = 0; i < 4; ++i) {
        m_arrows[i] = new SV::PushButton(this, VlgtResId(uint16_t(BUTTON_LEFT + i)));
        // Nothing is selected yet, so there is nothing to move; ListSelChange enables the arrows
        // later.
        m_arrows[i]->Disable();
    }
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    m_help = new SV::HelpButton(this, VlgtResId(1));
    // A derived dialog passes false, because its own controls still have to be read from the same
    // resource; it must then call FreeResource itself.
    if (releaseResource) FreeResource();

    m_arrows[0]->ChangeClickHdl(LINK(this, DlgSelectColumns, ArrowClickedHdl));
    m_arrows[1]->ChangeClickHdl(LINK(this, DlgSelectColumns, ArrowClickedHdl));
    if (allowOrdering) {
        m_arrows[2]->ChangeClickHdl(LINK(this, DlgSelectColumns, ArrowClickedHdl));
        m_arrows[3]->ChangeClickHdl(LINK(this, DlgSelectColumns, ArrowClickedHdl));
    } else {
        // Without ordering the up and down buttons exist but are hidden and have no handler.
        // ListSelChange may still enable them, which does not make them visible.
        m_arrows[2]->Hide();
        m_arrows[3]->Hide();
    }
    // Both lists share the two handlers, which tell them apart by comparing the pointer they are
    // given.
    for (SV::ListBox* list :
         {static_cast<SV::ListBox*>(m_shown), static_cast<SV::ListBox*>(m_hidden)}) {
        list->ChangeDoubleClickHdl(LINK(this, DlgSelectColumns, ListDoubleClickHdl));
        list->ChangeSelectHdl(LINK(this, DlgSelectColumns, ListSelChange));
    }
    GdiUtil::CenterOnParent(*this);
}

DlgSelectColumns::~DlgSelectColumns()
{
    delete m_help;
    delete m_cancel;
    delete m_ok;
    for (SV::PushButton* b : m_arrows)
        delete b;
    delete m_hiddenText;
    delete m_shownText;
    delete m_hidden;
    delete m_shown;
}

SV::ListBox* DlgSelectColumns::GetShownList() const
{
    return m_shown;
}

SV::ListBox* DlgSelectColumns::GetHiddenList() const
{
    return m_hidden;
}

SV::PushButton* DlgSelectColumns::GetArrow(uint16_t id) const
{
    // The ids 4 to 7 follow the order of m_arrows, so BUTTON_UP (6) gives index 2; other ids give
    // null.
    return id >= BUTTON_LEFT && id <= BUTTON_DOWN ? m_arrows[id - BUTTON_LEFT] : nullptr;
}

void DlgSelectColumns::SetColumns(const ReportColumns& columns,
                                  const std::vector<unsigned short>& shown)
{
    m_columns = ReportColumns();
    // Kept for the life of the dialog, since MoveEntries and GetSelection look headers up in it
    // later.
    m_columns.Copy(columns, true);
    m_entryCount = 0;
    m_shown->Clear();
    for (unsigned short id : shown) {
        // An id that no column has adds no entry to the list.
        if (const XColumn* c = m_columns.ColumnById(id)) m_shown->InsertEntry(c->GetHeader());
        ++m_entryCount;
    }
    m_hidden->Clear();
    for (const auto& c : m_columns) {
        // The shown list has to be complete before this test, which keeps a header out of the
        // hidden list when it is already shown. Disabled columns are not offered as hidden, but
        // one whose id is in shown is still listed there.
        if (!c || c->IsDisabled() || Contains(*m_shown, c->GetHeader())) continue;
        m_hidden->InsertEntry(c->GetHeader());
        ++m_entryCount;
    }
    if (m_shown->GetEntryCount() >= m_entryCount) m_arrows[0]->Disable();
}

std::vector<unsigned short> DlgSelectColumns::GetSelection() const
{
    // Follows the list and not m_columns, so an order set with the up and down buttons is kept in
    // the result.
    std::vector<unsigned short> ids;
    for (uint16_t i = 0; i < m_shown->GetEntryCount(); ++i) {
        const SV::String entry = m_shown->GetEntry(i);
        for (const auto& c : m_columns)
            if (c && c->GetHeader() == entry) {
                ids.push_back(c->Id());
                break;
            }
    }
    return ids;
}

void DlgSelectColumns::MoveEntries(SV::ListBox& source, SV::ListBox& target, int limit)
{
    uint16_t i = 0;
    for (const auto& c : m_columns) {
        if (!c) continue;
        const SV::String header = c->GetHeader();
        // i is the insert position: it counts the columns passed so far that are not in source.
        // With columns A, B, C, D, target holding A and D, and only C selected in source, A raises
        // i to 1, B is left alone, and C goes in at 1, giving A, C, D. If the user has reordered
        // target, the position is still this count and not a place next to certain neighbours.
        if (!Contains(source, header)) {
            ++i;
            continue;
        }
        if (!source.IsEntrySelected(header)) continue;
        // A negative limit means no limit; otherwise entries that no longer fit stay selected in
        // source.
        if (limit >= 0 && target.GetEntryCount() >= limit) continue;
        target.InsertEntry(header, i < target.GetEntryCount() ? i : SV::LISTBOX_APPEND);
        source.RemoveEntry(header);
        ++i;
    }
}

void DlgSelectColumns::UpdateLeftArrow()
{
    // Needs both something selected to show and room below m_entryCount, the same limit that
    // ArrowClickedHdl passes to MoveEntries.
    m_arrows[0]->Enable(m_hidden->GetSelectEntryCount() > 0 &&
                        m_shown->GetEntryCount() < m_entryCount);
}

int32_t DlgSelectColumns::ArrowClickedHdl(SV::PushButton* button)
{
    if (button == m_arrows[0]) {
        MoveEntries(*m_hidden, *m_shown, m_entryCount);
        m_arrows[0]->Disable();
    } else if (button == m_arrows[1]) {
        MoveEntries(*m_shown, *m_hidden, -1);
        // The hidden list may still have a selection of its own, so the left arrow is worked out
        // anew. The other three act on the shown list's selection, which has just been moved away.
        UpdateLeftArrow();
        for (int i = 1; i < 4; ++i)
            m_arrows[i]->Disable();
    } else if (button == m_arrows[2]) {
        GuiUtil::ListBoxMoveSelected(*m_shown, -1);
    } else if (button == m_arrows[3]) {
        GuiUtil::ListBoxMoveSelected(*m_shown, 1);
    }
    return 1;
}

int32_t DlgSelectColumns::ListDoubleClickHdl(SV::ListBox* list)
{
    // Calls the arrow's handler directly, so all selected entries move, not just the one clicked,
    // and the arrow's enabled state is not consulted. The limit in MoveEntries still applies.
    if (list == m_hidden)
        ArrowClickedHdl(m_arrows[0]);
    else if (list == m_shown)
        ArrowClickedHdl(m_arrows[1]);
    return 1;
}

int32_t DlgSelectColumns::ListSelChange(SV::ListBox* list)
{
    if (list == m_hidden) {
        UpdateLeftArrow();
    } else if (list == m_shown) {
        const bool selected = m_shown->GetSelectEntryCount() > 0;
        for (int i = 1; i < 4; ++i)
            m_arrows[i]->Enable(selected);
    }
    return 1;
}

// ---- DlgSelectColumnsWithFlags ----

DlgSelectColumnsWithFlags* DlgSelectColumnsWithFlags::Create(SV::Window* parent)
{
    return new DlgSelectColumnsWithFlags(parent);
}

DlgSelectColumnsWithFlags::DlgSelectColumnsWithFlags(SV::Window* parent)
    : DlgSelectColumns(parent, true, false)
{
    for (int i = 0; i < 3; ++i)
        m_boxes[i] = new SV::CheckBox(this, VlgtResId(uint16_t(i + 1)));
    // The base constructor was told to leave the resource loaded for the check boxes, so it is
    // released here.
    FreeResource();
}

DlgSelectColumnsWithFlags::~DlgSelectColumnsWithFlags()
{
    for (SV::CheckBox* b : m_boxes)
        delete b;
}

void DlgSelectColumnsWithFlags::SetRegionLabelFlags(long flags)
{
    // The order has to match the resource ids 1 to 3 of the boxes and the same table in
    // GetRegionLabelFlags.
    const long bits[3] = {FLAG_SHOW_UNITS, FLAG_HIDE_LEGEND, FLAG_HIDE_ALL};
    for (int i = 0; i < 3; ++i)
        if (m_boxes[i]->IsVisible()) m_boxes[i]->Check((flags & bits[i]) != 0);
}

long DlgSelectColumnsWithFlags::GetRegionLabelFlags() const
{
    const long bits[3] = {FLAG_SHOW_UNITS, FLAG_HIDE_LEGEND, FLAG_HIDE_ALL};
    long flags = 0;
    // A box that is not visible counts as unchecked.
    for (int i = 0; i < 3; ++i)
        if (m_boxes[i]->IsVisible() && m_boxes[i]->IsChecked()) flags |= bits[i];
    return flags;
}

bool DlgSelectColumnsWithFlags::ConfigureRegionLabelFormat(SV::Window* parent,
                                                           const ReportColumns& columns,
                                                           RegionLabelFormat& format)
{
    const std::vector<unsigned short> selection = format.GetColumnSelection();
    const long labelFlags = format.GetLabelFlags();
    std::unique_ptr<DlgSelectColumnsWithFlags> dialog(Create(parent));
    dialog->SetColumns(columns, selection);
    dialog->SetRegionLabelFlags(labelFlags);
    // Execute returns 0 when the dialog is cancelled; format has not been touched up to here.
    if (dialog->Execute() == 0) return false;
    bool changed = false;
    const std::vector<unsigned short> chosen = dialog->GetSelection();
    // Order is part of the comparison, so moving a shown column up or down counts as a change.
    if (chosen != selection) {
        format.SetColumnSelection(chosen);
        changed = true;
    }
    // Bits outside FLAG_MASK have no box and are carried over. From 0x203 with only the legend box
    // checked, 0x203 without 0x181 leaves 0x202, and 0x80 added gives 0x282.
    const long flags = dialog->GetRegionLabelFlags() | (labelFlags & ~long(FLAG_MASK));
    if (flags != labelFlags) {
        format.SetLabelFlags(flags);
        // The draw flag 0x40000 repeats FLAG_HIDE_ALL and has to be set along with it, or the two
        // would disagree.
        format.SetDrawFlags(0x40000, (flags & FLAG_HIDE_ALL) != 0);
        changed = true;
    }
    return changed;
}
