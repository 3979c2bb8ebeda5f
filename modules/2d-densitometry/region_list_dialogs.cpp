/*
 * Modal dialogs that step through regions and apply one value to each through a command. Start
 * sets the current region and calls ShowRegion, which fills the fields and remembers what was
 * shown. A click on the default button calls ApplyRegion, and its result decides whether the
 * dialog moves on or stays. The name dialogs also share the selected entry of the work name table,
 * which moves forward after a listed name is applied, so the next ShowRegion can offer the
 * following name. The description dialog stands apart: it collects one text and leaves applying it
 * to its caller.
 */
#include "modules/2d-densitometry/region_list_dialogs.h"

#include "calcurves/calibration.h"
#include "data2d/list/region_list.h"
#include "data2d/names/work_name_table.h"
#include "data2d/region/region_overlay.h"
#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/name_table_dialogs.h"
#include "modules/2d-densitometry/region_group_commands.h"
#include "modules/2d-densitometry/region_name_commands.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/resource.h"

#include <algorithm>

namespace {

SV::ResMgr* g_resources = nullptr;

// Region 12 named "A" gives "12, A"; without a name it gives just "12".
SV::String RegionNumberText(const RegionData& region)
{
    SV::String text(short(region.GetRegionNumber()));
    if (!region.GetName().IsEmpty()) text += SV::String(", ") + region.GetName();
    return text;
}

} // namespace

// --- resources -------------------------------------------------------------------

RegionDialogResources::RegionDialogResources() : m_previous(SV::Resource::GetResManager())
{
    // The constructor has already saved the manager current until now, so the destructor can put
    // it back whether or not it was replaced here. Objects of this class must therefore end in the
    // reverse order of their creation.
    if (g_resources) SV::Resource::SetResManager(g_resources);
}

RegionDialogResources::~RegionDialogResources()
{
    SV::Resource::SetResManager(m_previous);
}

void RegionDialogResources::SetResources(SV::ResMgr* resources)
{
    g_resources = resources;
}

void MoveDialogUp(SV::Window& dialog)
{
    SV::T_POINT<short> p = dialog.GetPosPixel();
    // A dialog at y 400 with height 150 moves to 250; at y 100 it would reach -50 and stops at 0.
    p.Y() = short(std::max(0, int(p.Y()) - int(dialog.GetSizePixel().Height())));
    dialog.SetPosPixel(p);
}

// --- the walk --------------------------------------------------------------------

DlgForRegionList::DlgForRegionList(SV::Window* parent, uint16_t resource, RegionTableHost* table,
                                   XData* data)
    : SV::ModalDialog(parent, SV::ResId(resource)), m_table(table), m_data(data)
{
    // Ids are counted separately for each kind of control, so a text and a button can both have id
    // 1.
    m_regionLabel = new SV::FixedText(this, SV::ResId(1));
    m_regionText = new SV::FixedText(this, SV::ResId(2));
    m_valueLabel = new SV::FixedText(this, SV::ResId(3));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_help = new SV::HelpButton(this, SV::ResId(1));
    m_ok->ChangeClickHdl(LINK(this, DlgForRegionList, DefaultClicked));
    GdiUtil::PlaceWindowAtMousePos(*this);
}

DlgForRegionList::~DlgForRegionList()
{
    // The dialog owns its controls through plain pointers and deletes them in the reverse order of
    // their creation, while the dialog window itself still exists.
    delete m_help;
    delete m_cancel;
    delete m_ok;
    delete m_valueLabel;
    delete m_regionText;
    delete m_regionLabel;
}

void DlgForRegionList::Start(RegionData* region)
{
    m_hasList = false;
    m_regions.clear();
    // With m_hasList false the index is not used to find a region, so one accepted click leaves no
    // next region and closes the dialog.
    m_index = -1;
    m_current = region;
    if (m_current) ShowRegion(m_current);
    m_ok->SetText(SV::String("OK"));
    m_cancel->SetText(SV::String("Cancel"));
}

void DlgForRegionList::Start(const std::vector<RegionData*>& regions)
{
    m_hasList = true;
    m_regions = regions;
    m_index = 0;
    // An empty list leaves no current region; the first click then applies nothing and ends the
    // dialog.
    m_current = m_regions.empty() ? nullptr : m_regions.front();
    if (m_current) ShowRegion(m_current);
    const bool one = m_regions.size() <= 1;
    m_ok->SetText(SV::String(one ? "OK" : "Next"));
    m_cancel->SetText(SV::String(one ? "Cancel" : "Close"));
}

void DlgForRegionList::ShowRegion(RegionData* region)
{
    m_regionText->SetText(region ? RegionNumberText(*region) : SV::String());
}

// Applies the current region, then moves to the next or ends with 1. With three regions the index
// goes 0, 1, 2, and the third accepted click makes it 3, past the end, which closes the dialog. A
// refused value returns before the index moves, so the same region stays current and the user can
// correct the entry.
int32_t DlgForRegionList::DefaultClicked(SV::OKButton*)
{
    if (m_current && !ApplyRegion(m_current)) return 0;
    ++m_index;
    m_current = m_hasList && m_index >= 0 && size_t(m_index) < m_regions.size()
                    ? m_regions[size_t(m_index)]
                    : nullptr;
    if (m_current)
        ShowRegion(m_current);
    else
        EndDialog(1);
    return 0;
}

// --- names -----------------------------------------------------------------------

DlgSelectTableName::DlgSelectTableName(SV::Window* parent, uint16_t resource,
                                       RegionTableHost* table, XData* data, WorkNameTable* names,
                                       bool markMaster)
    : DlgForRegionList(parent, resource, table, data), m_table2(names)
{
    m_nameField = new SV::Edit(this, SV::ResId(1));
    m_idLabel = new SV::FixedText(this, SV::ResId(4));
    m_idText = new SV::FixedText(this, SV::ResId(5));
    m_names = new SV::ListBox(this, SV::ResId(1));
    m_mark = SV::Bitmap(SV::ResId(RID_BMP_MASTER_MARK));
    // Entries go in by table order, because the other methods use a list position as a table
    // index. With markMaster set, entries that have an id get the bitmap.
    if (m_table2)
        for (const NameTable::Entry& e : m_table2->GetEntries()) {
            if (markMaster && !e.GetId().IsEmpty())
                m_names->InsertEntry(e.GetName(), m_mark);
            else
                m_names->InsertEntry(e.GetName());
        }
    m_names->ChangeSelectHdl(LINK(this, DlgSelectTableName, NameSelected));
    m_names->ChangeDoubleClickHdl(LINK(this, DlgSelectTableName, NameDoubleClicked));
}

DlgSelectTableName::~DlgSelectTableName()
{
    delete m_names;
    delete m_idText;
    delete m_idLabel;
    delete m_nameField;
}

// Selecting a list entry also selects it in the shared table, then copies its name and id to the
// fields. The region itself is not changed until the default button is used.
int32_t DlgSelectTableName::NameSelected(SV::ListBox* list)
{
    const uint16_t pos = list->GetSelectEntryPos();
    if (!m_table2 || pos == SV::LISTBOX_ENTRY_NOTFOUND) return 0;
    m_table2->Select(pos);
    const NameTable::Entry entry = m_table2->GetSelectedEntry();
    m_nameField->SetText(entry.GetName());
    m_idText->SetText(entry.GetId());
    return 0;
}

int32_t DlgSelectTableName::NameDoubleClicked(SV::ListBox* list)
{
    NameSelected(list);
    // The double click takes the same path as the default button, so a refused name keeps the
    // dialog open here too.
    return DefaultClicked(GetDefaultButton());
}

void DlgSelectTableName::ShowName(const SV::String& old)
{
    // m_old keeps the region's own name, not the suggestion put in the field. For an unnamed
    // region the two differ, so accepting the suggested name counts as a change and runs the
    // command.
    m_old = old;
    const NameTable::Entry selected =
        m_table2 ? m_table2->GetSelectedEntry() : NameTable::getEmpty();
    m_nameField->SetText(old.IsEmpty() ? selected.GetName() : old);
    // The whole text is selected and has the focus, so typing replaces it at once.
    m_nameField->SetSelection(SV::Selection(0, 32767));
    m_nameField->GrabFocus();
    // The table's index can lie outside its entries, for example in an empty table, so it is
    // checked before the list uses it.
    if (m_table2 && m_table2->GetEntries().isInRange(m_table2->GetSelectIndex()))
        m_names->SelectEntryPos(uint16_t(m_table2->GetSelectIndex()));
}

void DlgSelectTableName::AdvanceTable(const SV::String& applied)
{
    if (!m_table2) return;
    const uint16_t pos = m_names->GetSelectEntryPos();
    // The table moves on if the applied name is the one selected in the list; a name typed by hand
    // leaves it where it is. After entry 2 is applied, index 3 is selected, and ShowName offers
    // that name for the next unnamed region.
    if (pos != SV::LISTBOX_ENTRY_NOTFOUND && applied == m_names->GetEntry(pos))
        m_table2->Select(uint32_t(pos) + 1);
}

DlgRegionListNames::DlgRegionListNames(SV::Window* parent, RegionTableHost* table, XData* data,
                                       WorkNameTable* names, bool markMaster)
    : DlgSelectTableName(parent, RID_DLG_REGION_NAMES, table, data, names, markMaster)
{
}

void DlgRegionListNames::ShowRegion(RegionData* region)
{
    DlgForRegionList::ShowRegion(region);
    ShowName(region ? region->GetName() : SV::String());
}

bool DlgRegionListNames::ApplyRegion(RegionData* region)
{
    const SV::String name = m_nameField->GetText();
    // An unchanged name counts as done and runs no command. Clearing the suggestion for an unnamed
    // region thus skips it, since both texts are empty.
    if (name == m_old) return true;
    if (!m_data || !m_table) return false;
    SetRegionNameCommand command(*m_data, m_table, name, region, this);
    if (!command.Do()) return false;
    // The table must move before DefaultClicked shows the next region, because ShowName reads the
    // table's selection.
    AdvanceTable(name);
    return true;
}

DlgRegionListGroupNames::DlgRegionListGroupNames(SV::Window* parent, RegionTableHost* table,
                                                 XData* data, WorkNameTable* names, bool markMaster)
    : DlgSelectTableName(parent, RID_DLG_GROUP_NAMES, table, data, names, markMaster)
{
}

// Shows the group number and group name in place of the region number. Without a region or a table
// it falls back to the base class text, and the old name stays empty.
void DlgRegionListGroupNames::ShowRegion(RegionData* region)
{
    SV::String old;
    if (region && m_table) {
        old = m_table->GetRegionList().GetGroupName(region);
        SV::String text(short(region->GetGroupNumber()));
        if (!old.IsEmpty()) text += SV::String(", ") + old;
        GetRegionText()->SetText(text);
    } else {
        DlgForRegionList::ShowRegion(region);
    }
    ShowName(old);
}

bool DlgRegionListGroupNames::ApplyRegion(RegionData* region)
{
    const SV::String name = m_nameField->GetText();
    // As with region names, the comparison is with the name the group had when it was shown, so an
    // untouched field goes on without a command.
    if (name == m_old) return true;
    if (!m_data || !m_table) return false;
    SetGroupNameCommand command(*m_data, m_table, region, name, this);
    if (!command.Do()) return false;
    AdvanceTable(name);
    return true;
}

// --- standards -------------------------------------------------------------------

DlgSetStd::DlgSetStd(SV::Window* parent, RegionTableHost* table, XData* data,
                     D2CaliDocData* calibration)
    : DlgForRegionList(parent, RID_DLG_SET_STD, table, data), m_calibration(calibration)
{
    m_value = new FloatField(this, SV::ResId(1));
    m_unitLabel = new SV::FixedText(this, SV::ResId(4));
    m_unit = new SV::ComboBox(this, SV::ResId(1));
    const auto c = m_calibration ? m_calibration->GetCalibration(0) : nullptr;
    // The unit of the first calibration is offered as the starting text; without a calibration the
    // box is left unfilled.
    if (c) {
        m_unit->InsertEntry(c->GetStdUnit());
        m_unit->SetText(c->GetStdUnit());
    }
    // Opened from a menu or a tool as well as by a click on a region: at
    // the pointer it could open anywhere, at the screen's top left too.
    GdiUtil::CenterOnParent(*this);
}

DlgSetStd::~DlgSetStd()
{
    delete m_unit;
    delete m_unitLabel;
    delete m_value;
}

void DlgSetStd::ShowRegion(RegionData* region)
{
    DlgForRegionList::ShowRegion(region);
    // The unit box is not refilled here, so a unit entered for one region carries over to the
    // next. Its text is saved as the starting point for the check in ApplyRegion.
    m_shownUnit = m_unit->GetText();
    if (region && region->IsStd()) {
        m_previous = region->GetStd();
        m_value->SetValue(m_previous);
    } else {
        // No accepted value equals -1, so confirming the number shown for a region that is not yet
        // a standard still runs the command. A calibrated value of 12.5 is offered as 12.5 and
        // becomes a standard on the click.
        m_previous = -1.0;
        const double v = region ? region->GetCalibrated() : 0;
        // Negative and undefined calibrated values are shown as 0, since they are of no use as a
        // proposal.
        m_value->SetValue(v < 0 || v >= REG_UNDEFINED ? 0.0 : v);
    }
    m_value->SetSelection(SV::Selection(0, 32767));
    m_value->GrabFocus();
}

bool DlgSetStd::ApplyRegion(RegionData* region)
{
    const double value = m_value->GetValue();
    // The check comes before the test for changes, so a negative entry is always reported, and the
    // focus returns to the field for a new one.
    if (value < 0) {
        SV::ErrorBox(this, SV::WB_OK, SV::String("Sorry, negative values are not allowed here."))
            .Execute();
        m_value->GrabFocus();
        return false;
    }
    if (!m_data || !m_table || !region) return false;
    // Nothing changed: on to the next region without a command.
    if (value == m_previous && m_unit->GetText() == m_shownUnit) return true;
    // The command needs the shape on the image, not the region data, so the shape is looked up by
    // region number.
    RegionOverlay* shape = m_table->GetRegionList().GetRegionByNumber(region->GetRegionNumber());
    if (!shape) return false;
    // The command's result: a refused or failed standard keeps the dialog here.
    SetRegionStdCommand command(*m_data, m_table, m_calibration, shape, value, m_unit->GetText(),
                                this);
    return command.Do();
}

// --- description -----------------------------------------------------------------

DlgRegionDescription::DlgRegionDescription(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_REGION_DESCRIPTION))
{
    m_regionLabel = new SV::FixedText(this, SV::ResId(1));
    m_regions = new SV::FixedText(this, SV::ResId(2));
    m_fieldLabel = new SV::FixedText(this, SV::ResId(3));
    m_field = new SV::Edit(this, SV::ResId(1));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    GdiUtil::PlaceWindowAtMousePos(*this);
}

DlgRegionDescription::~DlgRegionDescription()
{
    delete m_cancel;
    delete m_ok;
    delete m_field;
    delete m_fieldLabel;
    delete m_regions;
    delete m_regionLabel;
}

// Lists the numbers, such as "3, 5, 9", and compares each description with the first. One
// difference is enough to leave the field empty, so that no region's text is shown as if it were
// common to all.
void DlgRegionDescription::SetRegions(const std::vector<RegionData*>& regions)
{
    SV::String numbers;
    bool same = true;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (i) numbers += ", ";
        numbers += SV::String(short(regions[i]->GetRegionNumber()));
        if (!(regions[i]->GetRegionInfo() == regions.front()->GetRegionInfo())) same = false;
    }
    m_regions->SetText(numbers);
    m_field->SetText(same && !regions.empty() ? regions.front()->GetRegionInfo() : SV::String());
    m_field->SetSelection(SV::Selection(0, 32767));
}

SV::String DlgRegionDescription::GetDescription() const
{
    return m_field->GetText();
}
