#pragma once
// The frame of the region commands: every change a user makes to the
// regions of a 2D evaluation is a command that first hands its change texts
// to the audit trail (and changes nothing when the user cancels the
// reason), then changes the region records, stamps each changed region with
// who changed it and when, and ends with the region table's update of the
// command's mask. Three bases carry the trail information and what the
// commands act on: the region list, the region table's report, or the
// overlays of the image. SetBackgroundRegionsCommand is the first command
// of the family; the others live in files of their own.

#include "base/audit_trail_info.h"
#include "framework/data/x_command.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>
#include <memory>
#include <vector>

class GrayScaleImageRawData;
class RegionData;
class RegionList;
class RegionOverlay;
class RegionTableHost;
class XReport;

namespace SV {
class Window;
} // namespace SV

// The application window that the commands' dialogs and questions open on
// (null without an application).
SV::Window* RegionAppWindow();

// Change kinds of the region commands (also the codes of most changes).
enum : uint16_t
{
    REGTRAIL_STD_APPLIED = 7,
    REGTRAIL_STD_CHANGED = 8,
    REGTRAIL_STD_DELETED = 9,
    REGTRAIL_LIMITS = 301,
    REGTRAIL_LOCAL_BKG = 302,
    REGTRAIL_NAMES = 303,
    REGTRAIL_GROUPS = 304,
    REGTRAIL_AVERAGE = 305,
    REGTRAIL_PERCENT = 306,
    REGTRAIL_BKG = 307,
    REGTRAIL_TOTAL = 308,
    REGTRAIL_TYPE = 309,
    REGTRAIL_NUMBERS = 310,
    REGTRAIL_DELETED = 311,
    REGTRAIL_MASTER_NAME = 312,
    REGTRAIL_MATRIX = 1001,
    REGTRAIL_MATRIX_CODE = 3000,
};

// Records that are no region drawn on the image, and the classes of
// regions the commands skip.
enum : uint32_t
{
    REGSEL_NOT_DRAWN = 0x1881A,
    REGSEL_NO_BKG_STD = 0x1885B,
    REGSEL_NO_LOCAL = 0x1883B,
    REGSEL_NO_LIMITS = 0x1889B,
    REGSEL_PLAIN = 0x189FF,
};

// The trail information of a region command: the change kind, who changes
// and when (taken when it is made), the reason and the changes.
class RegionTrailInfo : public AuditTrailInfo
{
public:
    explicit RegionTrailInfo(uint16_t kind = 0xFFFF) : AuditTrailInfo(kind) {}
};

// The trail step and the stamping that every recording command shares.
class RegionTrail
{
public:
    // Step 1: a fresh trail of the kind (current operator, now).
    void Begin(uint16_t kind) { m_info = RegionTrailInfo(kind); }
    void Add(uint16_t code, const SV::String& text) { m_info.AddChange(code, text, true); }
    // The trail is on when the study's GxP state holds all the bits.
    static bool IsOn(const XData& data, uint16_t bits = 0x7);
    // Steps 4 and 5: true (stop) without changes, else whether the user
    // cancelled the reason.
    bool Finish(XData& data, SV::Window* window);
    // Who changed the region last and when.
    void Stamp(RegionData& record) const;
    RegionTrailInfo& Info() { return m_info; }
    const RegionTrailInfo& Info() const { return m_info; }

private:
    RegionTrailInfo m_info;
};

// Works on the region list of the region table.
class RegionListCommand : public XCommand
{
public:
    RegionListCommand(XData& data, RegionTableHost* table);
    const RegionTrailInfo& GetTrailInfo() const { return m_trail.Info(); }

protected:
    // The drawn regions of the list in list order.
    std::vector<RegionOverlay*> Regions() const;
    // "'" + description + "'".
    static SV::String Quoted(const RegionData& record);

    RegionTrail m_trail;
    RegionTableHost* m_doc;
    RegionList* m_list;
};

// Works on the rows of the region table's report.
class RegionReportCommand : public XCommand
{
public:
    RegionReportCommand(XData& data, RegionTableHost* table);
    const RegionTrailInfo& GetTrailInfo() const { return m_trail.Info(); }

protected:
    RegionTrail m_trail;
    RegionTableHost* m_doc;
    XReport* m_report;
};

// Works on the region overlays of the image: the image's raw data, and the
// region table's handler of overlay events.
class RegionOverlayCommand : public XCommand
{
public:
    RegionOverlayCommand(XData& data, RegionTableHost* table);
    const RegionTrailInfo& GetTrailInfo() const { return m_trail.Info(); }

protected:
    // Event 21 for the region with who changed it and when: the table
    // integrates it again and stamps it. The handler's result.
    int32_t NotifyRegionChanged(const std::shared_ptr<XOverlayData>& region);
    // Event 22: the table works off the pending changes.
    void NotifyChangesDone();
    // The highest level of the image (levels less one), -1 without one.
    int32_t HighestLevel() const;

    RegionTrail m_trail;
    RegionTableHost* m_doc;
    EventLink m_link;
    std::shared_ptr<GrayScaleImageRawData> m_image;
};

// Makes the selected plain regions background regions, or takes the
// selected background regions out of the background.
class SetBackgroundRegionsCommand : public RegionListCommand
{
public:
    SetBackgroundRegionsCommand(XData& data, RegionTableHost* table, bool set)
        : RegionListCommand(data, table), m_set(set)
    {
    }
    XCommand* clone() const override { return new SetBackgroundRegionsCommand(*this); }
    bool DoAction() override;

private:
    bool AddTrailChanges();
    bool Qualifies(const RegionOverlay& region) const;

    bool m_set;
};
