#pragma once
// The standard commands of the region calibration: a region made a
// standard or its standard value (and, from the standard dialog, the
// standard unit) changed; the standard dialog opened for the selected or a
// clicked region; the standards selected in the calibration table removed.
// None has undo; each writes its changes to the audit trail line by line.

#include "modules/2d-densitometry/region_commands.h"
#include "platform/sv/sv_string.h"

class D2CaliDocData;

// The region calibration commands.
class RegionCalibrationCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
};

class SetRegionStdCommand : public RegionCalibrationCommand
{
public:
    // window: the standard dialog that makes the command, or null.
    SetRegionStdCommand(XData& data, RegionTableHost* table, D2CaliDocData* calibration,
                        RegionOverlay* region, double value, const SV::String& unit,
                        SV::Window* window)
        : RegionCalibrationCommand(data, table), m_calibration(calibration), m_region(region),
          m_value(value), m_unit(unit), m_window(window)
    {
    }
    XCommand* clone() const override { return new SetRegionStdCommand(*this); }
    bool DoAction() override;

private:
    D2CaliDocData* m_calibration;
    RegionOverlay* m_region;
    double m_value;
    SV::String m_unit;
    SV::Window* m_window;
};

// Opens the standard dialog on the clicked region or the selected ones.
class PromptRegionStdCommand : public RegionCalibrationCommand
{
public:
    PromptRegionStdCommand(XData& data, RegionTableHost* table, D2CaliDocData* calibration,
                           RegionOverlay* region)
        : RegionCalibrationCommand(data, table), m_calibration(calibration), m_region(region)
    {
    }
    XCommand* clone() const override { return new PromptRegionStdCommand(*this); }
    bool DoAction() override;

private:
    D2CaliDocData* m_calibration;
    RegionOverlay* m_region;
};

class DeleteSelectedStdsCommand : public RegionCalibrationCommand
{
public:
    DeleteSelectedStdsCommand(XData& data, RegionTableHost* table, D2CaliDocData* calibration,
                              const SV::String& documentName)
        : RegionCalibrationCommand(data, table), m_calibration(calibration),
          m_documentName(documentName)
    {
    }
    XCommand* clone() const override { return new DeleteSelectedStdsCommand(*this); }
    bool DoAction() override;

private:
    D2CaliDocData* m_calibration;
    SV::String m_documentName;
};
