// The region commands entered in the region table's command registry: the
// items of the popup of regions (5000) and of the context menu (3200), the
// name submenu, the description cell, the table window's Delete and the
// GxP conversion. "Move Label" stays out: the table does not reach the
// image window a label is moved on.
#include "modules/2d-densitometry/region_commands.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_group_commands.h"
#include "modules/2d-densitometry/region_integration_commands.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/region_menu_commands.h"
#include "modules/2d-densitometry/region_menus.h"
#include "modules/2d-densitometry/region_name_commands.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/region_type_commands.h"

namespace {

// The factory of a command made from the evaluation and the table alone.
template <class C> XCommand* Plain(XData& data, RegionDocData& table, const SV::String&)
{
    // C needs a constructor that takes the evaluation and a table pointer. Each class named below
    // gives a function of its own, whose address fits the plain function pointer
    // RegionCommandFactory.
    return new C(data, &table);
}

// The flag is a template argument because a plain function pointer carries no bound value:
// Background<true> and Background<false> are two functions.
template <bool Set> XCommand* Background(XData& data, RegionDocData& table, const SV::String&)
{
    return new SetBackgroundRegionsCommand(data, &table, Set);
}

// Kind is one of the REGFLAG_ values fixed at compile time, so this template serves six ids: sum,
// remainder and total, each shown or hidden.
template <uint32_t Kind, bool Show>
XCommand* PseudoRow(XData& data, RegionDocData& table, const SV::String&)
{
    return new ShowReportPseudoRegionCommand(data, &table, Kind, Show);
}

template <bool Show> XCommand* StdRows(XData& data, RegionDocData& table, const SV::String&)
{
    return new ShowReportStdRegionsCommand(data, &table, Show);
}

template <bool Show> XCommand* GroupHeader(XData& data, RegionDocData& table, const SV::String&)
{
    return new ShowReportGroupHeaderCommand(data, &table, Show);
}

template <bool Apply> XCommand* Limits(XData& data, RegionDocData& table, const SV::String&)
{
    return SetIntegrationLimitsCommand::Create(data, &table, Apply);
}

XCommand* EditLimits(XData& data, RegionDocData& table, const SV::String&)
{
    return EditIntegrationLimitsCommand::Create(data, &table);
}

XCommand* Matrix(XData& data, RegionDocData& table, const SV::String&)
{
    // Create gives null without an image or a selected region, so an id that Has reports can still
    // yield no command. Callers have to test the result of RegionMenuCommands::Create even for
    // registered ids.
    return PromptRegionMatrixCommand::Create(data, &table);
}

XCommand* Normal(XData& data, RegionDocData& table, const SV::String&)
{
    return new ChangeRegionTypeCommand(data, &table, 0);
}

XCommand* Standard(XData& data, RegionDocData& table, const SV::String&)
{
    // The calibration is fetched when the command is made, not when the factory is registered. The
    // null stands where PromptStdMouseCommand passes the region under the click.
    return new PromptRegionStdCommand(data, &table, table.GetCalibration(), nullptr);
}

XCommand* Name(XData& data, RegionDocData& table, const SV::String&)
{
    // The command gets the address of the document's own work name table, so the document must
    // outlive the command.
    return new PromptRegionNameCommand(data, &table, &table.GetWorkNameTable());
}

XCommand* GroupName(XData& data, RegionDocData& table, const SV::String&)
{
    return new PromptGroupNameCommand(data, &table, &table.GetWorkNameTable());
}

XCommand* NameFromMenu(XData& data, RegionDocData& table, const SV::String& name)
{
    // The one factory here that reads the text argument; the others ignore it.
    return new SetRegionNameFromMenuCommand(data, &table, name);
}

// Each Register overwrites the entry of its id, so running this again leaves the same map.
void RegisterAll()
{
    using namespace RegionMenuCommands;
    // A null factory erases the id, so a factory entered for it earlier goes too and the menus
    // leave the item out.
    Register(MID_MOVE_LABEL, nullptr);
    Register(MID_MATRIX, Matrix);
    Register(MID_GROUP_REGIONS, Plain<GroupRegionsCommand>);
    Register(MID_UNGROUP_REGIONS, Plain<UngroupRegionsCommand>);
    Register(MID_CHANGE_NAME, Name);
    Register(MID_SET_STANDARD, Standard);
    Register(MID_SET_NORMAL, Normal);
    Register(MID_SET_BACKGROUND, Background<true>);
    Register(MID_REMOVE_BACKGROUND, Background<false>);
    Register(MID_SET_TOTAL, Plain<SetTotalCommand>);
    Register(MID_SET_100_PERCENT, Plain<Set100PercentCommand>);
    Register(MID_SHOW_SUM, PseudoRow<REGFLAG_SUM, true>);
    Register(MID_HIDE_SUM, PseudoRow<REGFLAG_SUM, false>);
    Register(MID_SHOW_REMAINDER, PseudoRow<REGFLAG_REMAINDER, true>);
    Register(MID_HIDE_REMAINDER, PseudoRow<REGFLAG_REMAINDER, false>);
    Register(MID_SHOW_TOTAL, PseudoRow<REGFLAG_TOTAL, true>);
    Register(MID_HIDE_TOTAL, PseudoRow<REGFLAG_TOTAL, false>);
    Register(MID_AVERAGE_REGIONS, Plain<AverageRegionsCommand>);
    Register(MID_APPLY_LIMITS, Limits<true>);
    Register(MID_REMOVE_LIMITS, Limits<false>);
    Register(MID_EDIT_LIMITS, EditLimits);
    Register(MID_UNGROUP_STANDARDS, Plain<UngroupStdsCommand>);
    Register(MID_GROUP_STANDARDS, Plain<GroupStdsCommand>);
    Register(MID_SHOW_STANDARDS, StdRows<true>);
    Register(MID_HIDE_STANDARDS, StdRows<false>);
    Register(MID_CHANGE_GROUP_NAME, GroupName);
    Register(MID_SHOW_HEADER, GroupHeader<true>);
    Register(MID_HIDE_HEADER, GroupHeader<false>);
    // These last ids share the map with the menu item ids above. A new id must differ from both
    // sets, or it silently replaces another command's factory.
    Register(REGCMD_NAME_FROM_MENU, NameFromMenu);
    Register(REGCMD_DESCRIPTION, Plain<PromptRegionDescriptionCommand>);
    Register(REGCMD_DELETE_ROWS, Plain<DeleteReportSelectionCommand>);
    Register(REGCMD_CONVERT_GLP, Plain<ConvertGlpSettingsCommand>);
}

} // namespace

namespace RegionMenuCommands {

void RegisterRegionCommands()
{
    // The factories and RegisterAll stay local to this unit; other code reaches them through this
    // call and the map.
    RegisterAll();
}

} // namespace RegionMenuCommands
