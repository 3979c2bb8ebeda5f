// The region table's menus: the popup of regions on the image (resource
// 5000), the table's context menu (3200), the name submenu, the edit menu
// of the table window, and the dispatcher that runs the command of a
// chosen item. Items are identified by their ids alone; an item whose
// command is not available is left out of the menu.
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_commands.h"
#include "gui/gdi_util.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_menu_commands.h"
#include "modules/2d-densitometry/region_menus.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>

namespace {

// Rows that cannot be standards: computed rows and background regions.
constexpr uint32_t kNoStandard = 0x1881B;
// Rows that cannot become background regions.
constexpr uint32_t kNoBackground = 0x189FF;

void Remove(SV::Menu& menu, uint16_t id)
{
    // Items are looked up by id but removed by position. An id the menu does not hold is ignored,
    // so callers need not know which items a menu was loaded with or has already lost.
    const uint16_t pos = menu.GetItemPos(id);
    if (pos != SV::MENU_ITEM_NOTFOUND) menu.RemoveItem(pos);
}

// The ids MenuCommand takes.
bool IsTableCommand(uint16_t id)
{
    // This list decides two things: which items RemoveUnavailable may take out, and which ids
    // MenuCommand runs. A new table command must be entered here, or MenuCommand turns it away
    // with 0. The name submenu's id is absent because its entries have a handler of their own.
    switch (id) {
    case MID_MOVE_LABEL:
    case MID_MATRIX:
    case MID_GROUP_REGIONS:
    case MID_UNGROUP_REGIONS:
    case MID_CHANGE_NAME:
    case MID_SET_STANDARD:
    case MID_SET_NORMAL:
    case MID_SET_BACKGROUND:
    case MID_SET_TOTAL:
    case MID_SET_100_PERCENT:
    case MID_REMOVE_BACKGROUND:
    case MID_REMOVE_STANDARD:
    case MID_SHOW_SUM:
    case MID_HIDE_SUM:
    case MID_SHOW_REMAINDER:
    case MID_HIDE_REMAINDER:
    case MID_SHOW_TOTAL:
    case MID_HIDE_TOTAL:
    case MID_AVERAGE_REGIONS:
    case MID_APPLY_LIMITS:
    case MID_REMOVE_LIMITS:
    case MID_EDIT_LIMITS:
    case MID_UNGROUP_STANDARDS:
    case MID_GROUP_STANDARDS:
    case MID_SHOW_STANDARDS:
    case MID_HIDE_STANDARDS:
    case MID_CHANGE_GROUP_NAME:
    case MID_SHOW_HEADER:
    case MID_HIDE_HEADER:
        return true;
    default:
        return false;
    }
}

// Whether the command behind a menu item can run at all.
bool HasCommand(uint16_t id)
{
    if (id == MID_REMOVE_STANDARD) {
        // Removing standards is the region calibration document's command.
        const XApp* app = XApp::Get();
        return app && app->XDocAtXId(XID_REGION_CALIBRATION);
    }
    return RegionMenuCommands::Has(id);
}

// Items of the region table's commands whose command is not available go.
void RemoveUnavailable(SV::Menu& menu)
{
    // Runs from the last item to the first, because a removal shifts the items behind it and a
    // forward loop would skip one. With three items it visits 2, 1 and 0; with an empty menu the
    // test fails before the body is entered.
    for (uint16_t pos = menu.GetItemCount(); pos-- > 0;) {
        const uint16_t id = menu.GetItemId(pos);
        if ((IsTableCommand(id) || id == MID_NAME_TABLE) && !HasCommand(id)) menu.RemoveItem(pos);
    }
}

// Loads a menu of the module's resources.
template <class M> std::unique_ptr<M> LoadMenu(TableDoc* doc, uint16_t id)
{
    // The document's resource manager is in force only while the menu is constructed, then the
    // previous one is put back so that later loads elsewhere are not affected. Without a document
    // the current manager is used.
    SV::ResMgr* previous = doc ? doc->SetResManager() : nullptr;
    auto menu = std::make_unique<M>(SV::ResId(id));
    if (doc) SV::Resource::SetResManager(previous);
    return menu;
}

} // namespace

// ------------------------------------------------------------- popup of regions

void RegionDocData::FillNameTableMenu(SV::PopupMenu& menu) const
{
    // An entry's id is its index plus one, which keeps 0 free to mean that no item was chosen. The
    // limit on the index makes 0xFFFE the highest id, so the 16-bit value does not wrap.
    menu.Clear();
    const NameTable& names = m_workTable.GetEntries();
    for (size_t i = 0; i < names.size() && i < 0xFFFE; ++i)
        menu.InsertItem(uint16_t(i + 1), names[i].GetName());
}

int32_t RegionDocData::EventBuildPopup(SV::PopupMenu* menu)
{
    if (!menu) return 0;
    *menu = *LoadMenu<SV::PopupMenu>(GetTableDoc(), RID_MENU_REGION_POPUP);
    RegionListInfo info;
    // The counts in info are compared with this number below: a count equal to it means that the
    // whole selection has that property.
    const uint16_t selected = m_regionList.GetListInfo(info, false);
    if (selected == 0) Remove(*menu, MID_CHANGE_NAME);
    if (selected == 1 && !m_workTable.GetEntries().empty()) {
        // The popup is given only a bare pointer to the submenu, so the member has to keep it
        // alive while the popup is in use. The next build that needs a submenu replaces it.
        m_nameMenu = std::make_unique<SV::PopupMenu>();
        FillNameTableMenu(*m_nameMenu);
        m_nameMenu->ChangeSelectHdl(LINK(this, RegionDocData, NameTableSelectHdl));
        menu->ChangePopupMenu(MID_NAME_TABLE, m_nameMenu.get());
    } else {
        Remove(*menu, MID_NAME_TABLE);
        // Moving a label needs exactly one region. It therefore stays when one region is selected
        // but the name table is empty, although the name submenu goes.
        if (selected != 1) Remove(*menu, MID_MOVE_LABEL);
    }
    // The items that set or remove a role stay only when they apply to
    // every selected region, and to at least one.
    const bool any = selected > 0;
    if (!(any && info.bkg == selected)) Remove(*menu, MID_REMOVE_BACKGROUND);
    if (!(any && info.stds == selected)) Remove(*menu, MID_REMOVE_STANDARD);
    // With three regions selected and one of them a background region, the count is 1: not 3, so
    // removing the role is left out, and not 0, so setting it is left out as well. A mixed
    // selection gets neither item.
    if (!(any && info.bkg == 0 && info.canSetBkg == selected)) Remove(*menu, MID_SET_BACKGROUND);
    if (!(any && info.stds == 0 && info.regular == selected)) Remove(*menu, MID_SET_STANDARD);
    if (selected == 1 && info.canSetLimits == 1) {
        // A single region that can take limits keeps the edit item in any case, and the remove
        // item only if it has limits already.
        if (info.limits != 1) Remove(*menu, MID_REMOVE_LIMITS);
    } else {
        Remove(*menu, MID_EDIT_LIMITS);
        Remove(*menu, MID_REMOVE_LIMITS);
    }
    // Separators are tidied after the last removal, since every item taken out can leave two of
    // them side by side.
    RemoveUnavailable(*menu);
    GdiUtil::RemoveDoubleSeparators(*menu);
    if (XApp* app = XApp::Get()) app->SetMenuHdl(menu);
    // Set after the application's SetMenuHdl, so that this is the select handler left in force on
    // the popup.
    menu->ChangeSelectHdl(LINK(this, RegionDocData, MenuCommand));
    return 1;
}

// ------------------------------------------------------------- context menu

void RegionDocData::InitBackMenu(SV::Menu* menu)
{
    if (!menu) return;
    menu->ChangeSelectHdl(LINK(this, RegionDocData, MenuCommand));
    const XColumn* column = nullptr;
    // The column index may lie outside the table when no column is current. The column then stays
    // null and its id becomes 0xFFFF, which the sections below treat as no special column.
    const int current = GetCurrentColumnIndex();
    if (current >= 0 && current < GetColumns().GetCount()) column = GetCurrentColumn();
    const unsigned short id = column ? column->Id() : 0xFFFF;
    const int32_t rows = GetRowSelCount();
    const bool anyRow = rows > 0;
    // Stays null unless exactly one row is selected, so a test of row below also means a single
    // selection.
    RegionData* row = nullptr;
    if (rows == 1) row = RegionList::GetRecordAtRow(GetRowDataAtIndex(GetFirstSelectedRowIndex()));

    // 1. Names.
    if (id == RCOL_NAME) {
        menu->EnableItem(MID_CHANGE_NAME, anyRow);
        Remove(*menu, MID_CHANGE_GROUP_NAME);
    } else if (id == RCOL_GROUP_NAME) {
        Remove(*menu, MID_CHANGE_NAME);
        menu->EnableItem(MID_CHANGE_GROUP_NAME, anyRow);
    } else {
        Remove(*menu, MID_CHANGE_NAME);
        Remove(*menu, MID_CHANGE_GROUP_NAME);
    }

    // 2. The group's computed rows and header.
    const RegionGroup* group = row ? m_regionList.GetGroup(row) : nullptr;
    if (group) {
        // Of each show and hide pair the item that would change nothing goes: when the sum is
        // visible, "show" is removed and "hide" stays. Total and remainder are offered only in a
        // group that has a total.
        Remove(*menu, group->SumIsVisible() ? MID_SHOW_SUM : MID_HIDE_SUM);
        if (group->HasTotal()) {
            Remove(*menu, group->TotalIsVisible() ? MID_SHOW_TOTAL : MID_HIDE_TOTAL);
            Remove(*menu, group->RemainderIsVisible() ? MID_SHOW_REMAINDER : MID_HIDE_REMAINDER);
        } else {
            for (uint16_t i :
                 {MID_SHOW_TOTAL, MID_HIDE_TOTAL, MID_SHOW_REMAINDER, MID_HIDE_REMAINDER})
                Remove(*menu, i);
        }
        Remove(*menu, group->HasAllFlags(GRPFLAG_HEADER2) ? MID_SHOW_HEADER : MID_HIDE_HEADER);
    } else {
        for (uint16_t i :
             {MID_SHOW_SUM, MID_HIDE_SUM, MID_SHOW_TOTAL, MID_HIDE_TOTAL, MID_SHOW_REMAINDER,
              MID_HIDE_REMAINDER, MID_SHOW_HEADER, MID_HIDE_HEADER})
            Remove(*menu, i);
    }

    // 3. The region type.
    if (id == RCOL_TYPE) {
        // All three start disabled and are enabled one by one, so a computed row, several rows or
        // no row leave them grey rather than missing.
        for (uint16_t i : {MID_SET_NORMAL, MID_SET_BACKGROUND, MID_SET_TOTAL})
            menu->EnableItem(i, false);
        if (row && !row->HasSomeFlags(REGMASK_COMPUTED)) {
            if (row->HasSomeFlags(REGFLAG_BKG | REGFLAG_TOTAL_REGION | REGFLAG_STD))
                menu->EnableItem(MID_SET_NORMAL, true);
            if (!row->HasSomeFlags(kNoBackground)) menu->EnableItem(MID_SET_BACKGROUND, true);
            if (row->CanSetTotal() && !row->IsTotal()) menu->EnableItem(MID_SET_TOTAL, true);
        }
        // Averaging needs at least two rows; with one or none the item is grey.
        menu->EnableItem(MID_AVERAGE_REGIONS, !row && rows > 1);
    } else {
        for (uint16_t i : {MID_SET_NORMAL, MID_SET_BACKGROUND, MID_SET_TOTAL, MID_AVERAGE_REGIONS})
            Remove(*menu, i);
    }

    // 4. The percent reference.
    if (column && column->HasAllFlags(XColumn::COL_PERCENT))
        menu->EnableItem(MID_SET_100_PERCENT, row != nullptr);
    else
        Remove(*menu, MID_SET_100_PERCENT);

    // 5. Standards.
    if (id == RCOL_STD)
        menu->EnableItem(MID_SET_STANDARD,
                         anyRow && (rows != 1 || (row && !row->HasSomeFlags(kNoStandard))));
    else
        Remove(*menu, MID_SET_STANDARD);

    // 6. Groups.
    menu->EnableItem(MID_GROUP_REGIONS, anyRow);
    menu->EnableItem(MID_UNGROUP_REGIONS, anyRow);

    // 7. Grouped and hidden standards.
    if (m_regionList.StdsAreGrouped()) {
        // Grouped standards can be ungrouped and then either shown or hidden, whichever changes
        // their present state. Ungrouped ones can only be grouped, and the hide item remains as a
        // grey entry.
        Remove(*menu, MID_GROUP_STANDARDS);
        Remove(*menu, m_regionList.StdsAreHidden() ? MID_HIDE_STANDARDS : MID_SHOW_STANDARDS);
    } else {
        Remove(*menu, MID_UNGROUP_STANDARDS);
        Remove(*menu, MID_SHOW_STANDARDS);
        menu->EnableItem(MID_HIDE_STANDARDS, false);
    }

    // 8. What no command serves, then the separators left over.
    RemoveUnavailable(*menu);
    GdiUtil::RemoveDoubleSeparators(*menu);
}

// ------------------------------------------------------------- commands

int32_t RegionDocData::MenuCommand(SV::Menu* menu)
{
    XData* data = GetXData();
    if (!data || !menu) return 1;
    const uint16_t id = menu->GetCurItemId();
    // Returning 0 marks an id that is not this handler's own. The other exits return 1, even when
    // nothing could be run.
    if (!IsTableCommand(id)) return 0;
    if (id == MID_REMOVE_STANDARD) {
        // This command is not created here but sent to the region calibration document, whose
        // presence HasCommand checked when the menu was built.
        if (XApp* app = XApp::Get()) (void)app->CmdToXId(XID_REGION_CALIBRATION, 1, 0, data);
        return 1;
    }
    // The matrix command works on image data and selected regions; if either is missing, the
    // choice ends quietly.
    if (id == MID_MATRIX && (!GetImageData() || SelectedRegions().empty())) return 1;
    (void)DoAndDelete(RegionMenuCommands::Create(id, *data, *this));
    return 1;
}

int32_t RegionDocData::NameTableSelectHdl(SV::Menu* menu)
{
    XData* data = GetXData();
    if (!data || !menu) return 1;
    // The item's id is its entry's place in the table: the text shown
    // (with its mnemonic marks) is never read back.
    const uint16_t id = menu->GetCurItemId();
    const NameTable& names = m_workTable.GetEntries();
    // Turns the id back into an index: id 3 is the entry at index 2. Zero is tested first because
    // subtracting one from it would give no valid index. The table must keep its order between
    // filling the menu and the choice.
    if (id == 0 || !names.isInRange(size_t(id - 1))) return 1;
    (void)DoAndDelete(RegionMenuCommands::Create(REGCMD_NAME_FROM_MENU, *data, *this,
                                                 names[size_t(id - 1)].GetName()));
    return 1;
}

// ------------------------------------------------------------- edit menu

int32_t RegionDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    const int32_t selected = GetRowSelCount();
    menu->EnableItem(MID_EDIT_PASTE, false);
    menu->EnableItem(MID_EDIT_CUT, false);
    menu->EnableItem(MID_EDIT_COPY, false);
    menu->EnableItem(MID_EDIT_COPY_CONTENT, selected > 0);
    // Delete needs both a selected row and a registered command, as an edit item is greyed here
    // rather than removed.
    menu->EnableItem(MID_EDIT_DELETE, selected > 0 && RegionMenuCommands::Has(REGCMD_DELETE_ROWS));
    menu->EnableItem(MID_EDIT_UNSELECT, selected > 0);
    // Offered while at least one row is unselected: 3 of 5 rows enable it, while 5 of 5 or an
    // empty table do not.
    menu->EnableItem(MID_EDIT_SELECT_ALL, selected < GetRowCount());
    return 1;
}

int32_t RegionDocData::EditCopyContent(XEdit*)
{
    XData* data = GetXData();
    if (!data) return 1;
    TableDoc* doc = GetTableDoc();
    const SV::String name = doc ? doc->GetName() : SV::String();
    // The command is a local object that ends with this call, so it is run directly instead of
    // being handed to DoAndDelete. Without a document its name is empty.
    CopyTableContentCommand command(*data, doc, this, name, true);
    command.EnableUndo(name, false, false);
    (void)command.Do();
    return 1;
}

int32_t RegionDocData::EditDelete(XEdit*)
{
    if (XData* data = GetXData())
        (void)DoAndDelete(RegionMenuCommands::Create(REGCMD_DELETE_ROWS, *data, *this));
    return 1;
}

int32_t RegionDocData::EditSelect(XEdit*)
{
    // The table is updated only if the selection really changed, and after SelectHidden, so that
    // the update sees the final selection. EditUnselect keeps the same order.
    if (m_regionList.ReportSelectAll() > 0) {
        (void)m_regionList.SelectHidden(false);
        Update(REGCHG_SEL_ALL);
    }
    return 1;
}

int32_t RegionDocData::EditUnselect(XEdit*)
{
    if (m_regionList.ReportUnselectAll() > 0) {
        (void)m_regionList.SelectHidden(false);
        Update(REGCHG_SEL_ALL);
    }
    return 1;
}
