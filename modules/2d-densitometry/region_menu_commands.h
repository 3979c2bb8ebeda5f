#pragma once
// The commands behind the region table's menus, cells and messages, made
// by id: the menu item ids of the popup of regions (5000) and of the
// table's context menu (3200), and ids of their own for the commands that
// no menu item names. A command is made by the factory registered for its
// id; the menus leave out the items of ids without one, and a cell or
// message whose command has none does nothing. The region commands enter
// the table with the module parts that define them.

#include "platform/sv/sv_string.h"

#include <cstdint>

class RegionDocData;
class XCommand;
class XData;

// Command ids without a menu item.
enum : uint16_t
{
    REGCMD_NAME_FROM_MENU = 1251, // a name of the name submenu (the text: the name)
    REGCMD_DESCRIPTION = 0xF001,  // the description cell
    REGCMD_DELETE_ROWS = 0xF002,  // the table window's Delete
    REGCMD_CONVERT_GLP = 0xF003,  // the GxP settings of the study changed
};

// A new command for the evaluation and table (the text: the chosen name
// of the name submenu; empty for every other id), owned by the caller.
using RegionCommandFactory = XCommand* (*)(XData& data, RegionDocData& table,
                                           const SV::String& text);

namespace RegionMenuCommands {

// The factory of an id, or none (null) to take it out again.
void Register(uint16_t id, RegionCommandFactory factory);
bool Has(uint16_t id);
// The command of the id, or null without a factory.
XCommand* Create(uint16_t id, XData& data, RegionDocData& table,
                 const SV::String& text = SV::String());

// The region commands entered for their ids, replacing what was entered
// for those ids before. The region table's document calls it when it is
// made, once as the module starts.
void RegisterRegionCommands();

} // namespace RegionMenuCommands
