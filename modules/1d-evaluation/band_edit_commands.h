#pragma once
// The commands that apply an edited band or baseline of the profile graph
// or the image: EditPeakCommand puts the dragged band into one or many
// profiles (a new band, or a changed one), EditBaseCommand replaces a
// profile's baseline. Both keep the profiles' previous state for an exact
// undo, report to the audit trail and tell the other extensions. Repeated
// edits of the same band or baseline inside one gesture of the undo buffer
// merge into one undo step.

#include "data1d/baseline/base_line.h"
#include "data1d/peak/drag_peak.h"
#include "data1d/peak/peak.h"
#include "data1d/peak/peak_list.h"
#include "modules/1d-evaluation/lane_commands.h"

#include <cstdint>
#include <memory>
#include <vector>

class ImgProfile;
class Lane;

// Trail id of background regions.
constexpr uint16_t D1TRAIL_BKG_REGIONS = 414;

// Merge ids of the edit commands.
enum : int
{
    D1MERGE_EDIT_PEAK = 0x1D06,
    D1MERGE_EDIT_BASE = 0x1D05,
};

class EditPeakCommand : public LaneCommand
{
public:
    // One profile changed: the lane by id, the channel, the band index (for
    // a new band the index it got when last added), the profile's bands
    // before the change and the band put in, in that profile's samples.
    struct Entry
    {
        int32_t laneId = -1;
        int channel = -1;
        PeakIndex band = PEAK_NONE;
        PeakList before;
        Peak peak;
    };

    EditPeakCommand(XData& data, LaneDocData* lanes, const DragPeak& drag, int32_t addMode);
    EditPeakCommand(const EditPeakCommand& other) = default;
    ~EditPeakCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new EditPeakCommand(*this); }
    bool DoAction() override;
    int GetMergeId() const override { return D1MERGE_EDIT_PEAK; }
    // A later edit of the bands this command left, in the same profiles.
    bool MergeWith(const XCommand& later) override;

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int32_t GetAddMode() const { return m_addMode; }
    bool IsBackground() const { return m_background; }

private:
    // The profiles the band goes into, with the overlap question in warn mode.
    bool CollectTargets();
    // The trail texts of the entries; true when the reason was cancelled.
    bool TrailStep();
    void Notify(int message);

    DragPeak m_drag;
    int32_t m_addMode;
    bool m_changed = false;
    bool m_background = false;
    std::vector<Entry> m_entries;
};

class EditBaseCommand : public LaneCommand
{
public:
    // "Edit Base line", undo and redo enabled; the document data holds the
    // dragged baseline.
    EditBaseCommand(XData& data, LaneDocData* lanes, std::shared_ptr<ImgProfile> profile);
    EditBaseCommand(const EditBaseCommand& other) = default;
    ~EditBaseCommand() override;

    bool Undo() override { return Apply(m_before); }
    bool Redo() override { return Apply(m_after); }
    XCommand* clone() const override { return new EditBaseCommand(*this); }
    bool DoAction() override;
    int GetMergeId() const override { return D1MERGE_EDIT_BASE; }
    // A later baseline of the same profile: undo goes back to this one's before.
    bool MergeWith(const XCommand& later) override;

    const BaseLine& GetBefore() const { return m_before; }
    const BaseLine& GetAfter() const { return m_after; }

private:
    // True whatever the result; a locked list or lane changes nothing.
    bool Apply(const BaseLine& line);

    BaseLine m_before;
    BaseLine m_after;
    std::shared_ptr<ImgProfile> m_profile;
};

// "'Peak (start-end) in profile n name'" or "'Bkg region ...'" of a band.
SV::String D1BandDesignation(const Peak& band, const Lane& lane, bool background);
