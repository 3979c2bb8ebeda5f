#pragma once
// The group commands of the region table: selected regions moved into one
// group or back to group 0, regions gathered in groups by their names,
// standards kept in a group of their own or not, groups renumbered in the
// order of their names and renamed. None has undo.

#include "modules/2d-densitometry/region_commands.h"
#include "platform/sv/sv_string.h"

#include <vector>

class AverageRegion;
class RegionGroup;
class WorkNameTable;

// The selected regions into one group: the one group some of them are in
// already, else a new group of the next number.
class GroupRegionsCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new GroupRegionsCommand(*this); }
    bool DoAction() override;
    int16_t GetTargetGroup() const { return m_group; }

private:
    int16_t m_group = 0;
};

class UngroupRegionsCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new UngroupRegionsCommand(*this); }
    bool DoAction() override;
};

// Every named region into the group of its name (made when missing).
class GroupRegionsByNameCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new GroupRegionsByNameCommand(*this); }
    bool DoAction() override;
};

class GroupStdsCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new GroupStdsCommand(*this); }
    bool DoAction() override;
};

class UngroupStdsCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new UngroupStdsCommand(*this); }
    bool DoAction() override;
};

// The groups sorted by name and numbered 1, 2, 3 ... in that order; the
// regions follow their groups.
class RenumberGroupsCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new RenumberGroupsCommand(*this); }
    bool DoAction() override;
};

// The group of a record renamed.
class SetGroupNameCommand : public RegionListCommand
{
public:
    SetGroupNameCommand(XData& data, RegionTableHost* table, RegionData* groupRegion,
                        const SV::String& name, SV::Window* window)
        : RegionListCommand(data, table), m_region(groupRegion), m_name(name), m_window(window)
    {
    }
    XCommand* clone() const override { return new SetGroupNameCommand(*this); }
    bool DoAction() override;

private:
    RegionData* m_region;
    SV::String m_name;
    SV::Window* m_window;
};

// Opens the group-name dialog for the groups of the selected records; the
// dialog makes a SetGroupNameCommand for each group it renames.
class PromptGroupNameCommand : public RegionListCommand
{
public:
    PromptGroupNameCommand(XData& data, RegionTableHost* table, WorkNameTable* names)
        : RegionListCommand(data, table), m_names(names)
    {
    }
    XCommand* clone() const override { return new PromptGroupNameCommand(*this); }
    bool DoAction() override;

private:
    WorkNameTable* m_names;
};
