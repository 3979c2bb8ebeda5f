#pragma once
// The type and report commands of the region table: the role of regions
// (normal, background, total reference, standard), the percent and total
// references of a group, averages over regions, the deletion of table rows,
// the pseudo, header and standard rows shown, and the names of the measure
// columns. None has undo.

#include "modules/2d-densitometry/region_commands.h"

class ChangeRegionTypeCommand : public RegionReportCommand
{
public:
    // Types: 0 normal, 1 background, 4 total reference, 64 standard.
    ChangeRegionTypeCommand(XData& data, RegionTableHost* table, int16_t type);
    XCommand* clone() const override { return new ChangeRegionTypeCommand(*this); }
    bool DoAction() override;

private:
    RegionList* m_list;
    int16_t m_type;
};

// The one selected row's record as its group's percent reference.
class Set100PercentCommand : public RegionReportCommand
{
public:
    using RegionReportCommand::RegionReportCommand;
    XCommand* clone() const override { return new Set100PercentCommand(*this); }
    bool DoAction() override;
};

// The one selected row's record as its group's total reference.
class SetTotalCommand : public RegionReportCommand
{
public:
    using RegionReportCommand::RegionReportCommand;
    XCommand* clone() const override { return new SetTotalCommand(*this); }
    bool DoAction() override;
};

class AverageRegionsCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new AverageRegionsCommand(*this); }
    bool DoAction() override;
};

class DeleteReportSelectionCommand : public RegionReportCommand
{
public:
    using RegionReportCommand::RegionReportCommand;
    XCommand* clone() const override { return new DeleteReportSelectionCommand(*this); }
    bool DoAction() override;
};

// A pseudo row (2 Sum, 8 Remainder, 16 Total) of the selected record's group.
class ShowReportPseudoRegionCommand : public RegionReportCommand
{
public:
    ShowReportPseudoRegionCommand(XData& data, RegionTableHost* table, uint32_t kind, bool show)
        : RegionReportCommand(data, table), m_kind(kind), m_show(show)
    {
    }
    XCommand* clone() const override { return new ShowReportPseudoRegionCommand(*this); }
    bool DoAction() override;

private:
    uint32_t m_kind;
    bool m_show;
};

class ShowReportGroupHeaderCommand : public RegionReportCommand
{
public:
    ShowReportGroupHeaderCommand(XData& data, RegionTableHost* table, bool show)
        : RegionReportCommand(data, table), m_show(show)
    {
    }
    XCommand* clone() const override { return new ShowReportGroupHeaderCommand(*this); }
    bool DoAction() override;

private:
    bool m_show;
};

class ShowReportStdRegionsCommand : public RegionReportCommand
{
public:
    ShowReportStdRegionsCommand(XData& data, RegionTableHost* table, bool show)
        : RegionReportCommand(data, table), m_show(show)
    {
    }
    XCommand* clone() const override { return new ShowReportStdRegionsCommand(*this); }
    bool DoAction() override;

private:
    bool m_show;
};

// The four measure names from the report-header dialog.
class ReportHeaderNamesCommand : public RegionReportCommand
{
public:
    using RegionReportCommand::RegionReportCommand;
    XCommand* clone() const override { return new ReportHeaderNamesCommand(*this); }
    bool DoAction() override;
};
