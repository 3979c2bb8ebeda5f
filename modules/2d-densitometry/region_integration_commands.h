#pragma once
// The integration commands of regions: integration limits switched on or
// off and chosen in the limits dialog, and the local background frame
// switched on or off and chosen in the frame dialog. The table integrates
// every changed region again. Switching, the limits dialog's choice and
// switching the frame can be undone; their undo and redo run the action
// again, trail step included, and are refused with the reason.

#include "modules/2d-densitometry/region_commands.h"

#include <memory>
#include <vector>

class LocalBkgRegion;

// A region's integration limits.
struct LimitsRecord
{
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t highest = 0; // the image's levels less one
    bool active = false;

    // "lower-upper QL".
    SV::String Text() const;
};

// A local background frame: shape (0 none, 1 rectangle, 2 ellipse), width
// in pixels, and whether an ellipse may be chosen.
struct BkgFrameSetting
{
    int32_t shape = 0;
    int32_t width = 0;
    bool ellipseAllowed = true;
};

namespace RegionIntegration {
// The one selected region of the table, or null (none or several).
std::shared_ptr<RegionOverlay> SelectedRegion(RegionTableHost& table);
// "rectangle "/"ellipse " + the width in the length unit + " " + unit;
// empty for other shapes. The list gives the unit and its size per pixel.
SV::String FrameText(const RegionList& list, int32_t shape, int32_t width);
// The width in the unit back in pixels, rounded half away from zero (a
// zero factor counts as 1).
int32_t WidthInPixels(double width, double factor);
} // namespace RegionIntegration

class SetIntegrationLimitsCommand : public RegionOverlayCommand
{
public:
    // Null without an image or without exactly one selected region.
    static SetIntegrationLimitsCommand* Create(XData& data, RegionTableHost* table, bool apply);
    SetIntegrationLimitsCommand(XData& data, RegionTableHost* table,
                                std::shared_ptr<RegionOverlay> region, bool apply);
    XCommand* clone() const override { return new SetIntegrationLimitsCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return ApplyLimitsFlag(!m_apply); }
    bool Redo() override { return ApplyLimitsFlag(m_apply); }

private:
    bool ApplyLimitsFlag(bool on);

    std::shared_ptr<RegionOverlay> m_region;
    bool m_apply;
};

class EditIntegrationLimitsCommand : public RegionOverlayCommand
{
public:
    static EditIntegrationLimitsCommand* Create(XData& data, RegionTableHost* table);
    EditIntegrationLimitsCommand(XData& data, RegionTableHost* table,
                                 std::shared_ptr<RegionOverlay> region);
    XCommand* clone() const override { return new EditIntegrationLimitsCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return ApplyLimits(m_old, m_new); }
    bool Redo() override { return ApplyLimits(m_new, m_old); }
    const LimitsRecord& GetNewLimits() const { return m_new; }

private:
    bool PromptLimits();
    bool ApplyLimits(const LimitsRecord& limits, const LimitsRecord& previous);

    std::shared_ptr<RegionOverlay> m_region;
    LimitsRecord m_old;
    LimitsRecord m_new;
};

// The local background commands: the selected local-background regions.
class LocalBackgroundCommand : public RegionOverlayCommand
{
public:
    LocalBackgroundCommand(XData& data, RegionTableHost* table);

protected:
    // The selection taken: not empty, every region a local-background
    // region without any of the flags 0x1889B.
    bool CheckSelection();
    static LocalBkgRegion* AsLocal(const std::shared_ptr<XOverlayData>& overlay);

    RegionList* m_list;
    std::vector<std::shared_ptr<XOverlayData>> m_selected;
};

class SetLocalBackgroundCommand : public LocalBackgroundCommand
{
public:
    SetLocalBackgroundCommand(XData& data, RegionTableHost* table, bool set);
    XCommand* clone() const override { return new SetLocalBackgroundCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return ApplyLocalBackground(!m_set); }
    bool Redo() override { return ApplyLocalBackground(m_set); }

private:
    bool ApplyLocalBackground(bool on);

    bool m_set;
};

class EditLocalBackgroundCommand : public LocalBackgroundCommand
{
public:
    using LocalBackgroundCommand::LocalBackgroundCommand;
    XCommand* clone() const override { return new EditLocalBackgroundCommand(*this); }
    bool DoAction() override;

private:
    BkgFrameSetting m_old;
    BkgFrameSetting m_new;
};
