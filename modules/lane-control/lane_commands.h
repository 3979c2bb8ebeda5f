#pragma once
// The search commands of the lane controls: lanes found in a rectangle of
// the image (SearchLaneCommand, whose overlay command is the undo step),
// baselines searched and deleted and bands searched on the selected lanes.
// The lane commands never edit lanes in the list: they keep the selected
// lanes, edit clones, and put the one or the other back by lane id.

#include "base/audit_trail_info.h"
#include "data1d/peak/peak_list.h"
#include "framework/data/x_command.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class Lane;
class LaneData;
class PeakSearchInfo;
class XData;

// Audit-trail types and change kinds of the lane commands.
enum : uint16_t
{
    LANETRAIL_RENUMBER = 403,
    LANETRAIL_BASE = 405,
    LANETRAIL_BANDS = 406,
    LANETRAIL_INTEGRATION = 411,
    LANETRAIL_PEAK_POSITION = 412,
    LANETRAIL_BKG_METHOD = 413,
};
enum : uint16_t
{
    LANECHANGE_CREATED = 1,
    LANECHANGE_DELETED = 2,
    LANECHANGE_CHANGED = 3,
};

// Whether the evaluation keeps a full audit trail (its study's GxP state).
bool LaneTrailIsOn(const XData& data);

class ChangeLaneCommand : public XCommand
{
public:
    using LanePtr = std::shared_ptr<Lane>;

    explicit ChangeLaneCommand(XData& data);
    ChangeLaneCommand(const ChangeLaneCommand&) = default;
    ~ChangeLaneCommand() override;

    bool Undo() override;
    bool Redo() override;

    // The selected lanes and one clone of each.
    void SnapshotSelectedLanes();
    // Each lane goes to the list place of the lane with its id; then (20, 1002) with 3.
    void InstallLanes(const std::vector<LanePtr>& lanes);
    LanePtr FindOriginalLane(int32_t id) const;
    LanePtr FindChangedLane(int32_t id) const;
    // The band changes between saved and edited lanes to the trail; true
    // when the command must be dropped.
    bool TrailBandChanges();

    LaneData* GetLaneData() const { return m_lanes; }
    const std::vector<LanePtr>& GetSavedLanes() const { return m_saved; }
    const std::vector<LanePtr>& GetEditedLanes() const { return m_edited; }
    const AuditTrailInfo& GetTrail() const { return m_trail; }

protected:
    AuditTrailInfo m_trail;
    std::vector<LanePtr> m_saved;
    std::vector<LanePtr> m_edited;
    std::vector<int32_t> m_changedIds;
    LaneData* m_lanes;
};

class BaseSearchCommand : public ChangeLaneCommand
{
public:
    explicit BaseSearchCommand(XData& data);
    BaseSearchCommand(const BaseSearchCommand&) = default;
    ~BaseSearchCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new BaseSearchCommand(*this); }
    bool DoAction() override;
    const AuditTrailInfo& GetBaseTrail() const { return m_baseTrail; }

private:
    bool Install(const std::vector<LanePtr>& lanes);
    AuditTrailInfo m_baseTrail;
};

class DeleteLaneBaseCommand : public ChangeLaneCommand
{
public:
    explicit DeleteLaneBaseCommand(XData& data);
    DeleteLaneBaseCommand(const DeleteLaneBaseCommand&) = default;
    ~DeleteLaneBaseCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new DeleteLaneBaseCommand(*this); }
    bool DoAction() override;
    const AuditTrailInfo& GetBaseTrail() const { return m_baseTrail; }

private:
    AuditTrailInfo m_baseTrail;
};

class PeakSearchCommand : public ChangeLaneCommand
{
public:
    struct BandListChange
    {
        PeakList before;
        PeakList after;
        int32_t laneId = 0;
        int32_t profile = 0;
    };

    // Null without lane data or band finder.
    static PeakSearchCommand* Create(XData& data);

    PeakSearchCommand(XData& data, std::shared_ptr<PeakSearchInfo> finder);
    PeakSearchCommand(const PeakSearchCommand&) = default;
    ~PeakSearchCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new PeakSearchCommand(*this); }
    bool DoAction() override;
    const std::vector<BandListChange>& GetChanges() const { return m_changes; }

private:
    bool Install(const std::vector<LanePtr>& lanes, bool after);

    std::shared_ptr<PeakSearchInfo> m_finder;
    std::vector<BandListChange> m_changes;
};

class SearchLaneCommand : public XCommand
{
public:
    SearchLaneCommand(XData& data, const SV::T_RECTANGLE<int32_t>& rect, LaneData* lanes,
                      int32_t flags);
    SearchLaneCommand(const SearchLaneCommand&) = default;
    ~SearchLaneCommand() override;

    XCommand* clone() const override { return new SearchLaneCommand(*this); }
    bool DoAction() override;

    // The order of found lanes is reversed for this display orientation
    // and search direction.
    static bool ReverseLaneOrder(short orientation, int32_t flags);

private:
    SV::T_RECTANGLE<int32_t> m_rect;
    LaneData* m_lanes;
};

// Null when the evaluation has no lane data or it has no lane finder.
SearchLaneCommand* CreateSearchLaneCommand(XData& data, const SV::T_RECTANGLE<int32_t>& rect);
// Null without lane data.
BaseSearchCommand* CreateBaseSearchCommand(XData& data);
DeleteLaneBaseCommand* CreateDeleteLaneBaseCommand(XData& data);
