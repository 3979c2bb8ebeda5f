#pragma once
// The naming commands of the region table: names and name identifiers set
// on one region or on the selected ones, from the name dialogs, the name
// menu or the master name table of a GxP study; region info texts; and the
// choice of the evaluation's work name table. In master mode (the study's
// GxP state holds 0x2007) a name takes the identifier of the master table's
// entry of that name and the evaluation notes the master table it uses.
// None has undo.

#include "modules/2d-densitometry/region_commands.h"
#include "platform/sv/sv_string.h"

class WorkNameTable;

// A command that sets a name and its identifier.
class RegionNameCommand : public RegionListCommand
{
public:
    RegionNameCommand(XData& data, RegionTableHost* table, const SV::String& name)
        : RegionListCommand(data, table), m_name(name)
    {
    }

protected:
    bool MasterMode() const { return RegionTrail::IsOn(GetData(), 0x2007); }
    // The identifier of the new name: the master entry's in master mode.
    void ResolveId();
    // "Master Nametable '...' is applied" when the evaluation's master
    // descriptor is another one (master mode only).
    void AddMasterPiece();
    // The evaluation notes the master table (master mode only).
    void NoteMasterTable();
    // The name, with " (identifier)" when the identifier differs.
    SV::String NameText() const;
    // Name and identifier set, the record stamped and its label updated.
    void Apply(RegionData& record);
    uint32_t NameMask() const;

    SV::String m_name;
    SV::String m_nameId;
};

class SetRegionNameCommand : public RegionNameCommand
{
public:
    SetRegionNameCommand(XData& data, RegionTableHost* table, const SV::String& name,
                         RegionData* target, SV::Window* window = nullptr)
        : RegionNameCommand(data, table, name), m_target(target), m_window(window)
    {
    }
    XCommand* clone() const override { return new SetRegionNameCommand(*this); }
    bool DoAction() override;

private:
    RegionData* m_target;
    SV::Window* m_window;
};

class SetNameToSelectedRegionsCommand : public RegionNameCommand
{
public:
    SetNameToSelectedRegionsCommand(XData& data, RegionTableHost* table, const SV::String& name,
                                    SV::Window* window = nullptr)
        : RegionNameCommand(data, table, name), m_window(window)
    {
    }
    XCommand* clone() const override { return new SetNameToSelectedRegionsCommand(*this); }
    bool DoAction() override;

private:
    SV::Window* m_window;
};

// The study's GxP settings changed: the work name table bound to the
// master table or unbound, and in master mode the identifiers of the
// regions' names made the master table's.
class ConvertGlpSettingsCommand : public RegionNameCommand
{
public:
    ConvertGlpSettingsCommand(XData& data, RegionTableHost* table)
        : RegionNameCommand(data, table, SV::String())
    {
    }
    XCommand* clone() const override { return new ConvertGlpSettingsCommand(*this); }
    bool DoAction() override;
};

// Opens the region-name dialog for the selected records.
class PromptRegionNameCommand : public RegionListCommand
{
public:
    PromptRegionNameCommand(XData& data, RegionTableHost* table, WorkNameTable* names)
        : RegionListCommand(data, table), m_names(names)
    {
    }
    XCommand* clone() const override { return new PromptRegionNameCommand(*this); }
    bool DoAction() override;

private:
    WorkNameTable* m_names;
};

// A name of the name menu on the one selected region.
class SetRegionNameFromMenuCommand : public RegionListCommand
{
public:
    SetRegionNameFromMenuCommand(XData& data, RegionTableHost* table, const SV::String& name)
        : RegionListCommand(data, table), m_name(name)
    {
    }
    XCommand* clone() const override { return new SetRegionNameFromMenuCommand(*this); }
    bool DoAction() override;

private:
    SV::String m_name;
};

// The region info text of the selected records, from the description dialog.
class PromptRegionDescriptionCommand : public RegionListCommand
{
public:
    PromptRegionDescriptionCommand(XData& data, RegionTableHost* table)
        : RegionListCommand(data, table)
    {
    }
    XCommand* clone() const override { return new PromptRegionDescriptionCommand(*this); }
    bool DoAction() override;

private:
    SV::String m_info;
};

// The evaluation's work name table chosen in the name-table dialog.
class EditNameTableCommand : public RegionListCommand
{
public:
    EditNameTableCommand(XData& data, RegionTableHost* table, SV::Window* parent)
        : RegionListCommand(data, table), m_parent(parent)
    {
    }
    XCommand* clone() const override { return new EditNameTableCommand(*this); }
    bool DoAction() override;

private:
    SV::Window* m_parent;
};
