#pragma once
// The commands of the 1D profile document that change its display, names,
// percent reference and band matrix. The undoable ones hold what they
// change by value or by lane id, so that undo and redo find their lanes
// again after other commands replaced them. Under the audit trail each
// reports its changes with its trail id; a cancelled reason cancels the
// command.

#include "base/audit_trail_info.h"
#include "data1d/peak/peak_list.h"
#include "framework/data/x_command.h"
#include "modules/1d-evaluation/profile_settings.h"

#include <cstdint>
#include <vector>

class ImgProfile;
class LaneDoc;
class LaneDocData;

namespace SV {
class Window;
}

// Trail ids of the 1D document's changes.
enum : uint16_t
{
    D1TRAIL_LANE_GEOMETRY = 401,
    D1TRAIL_LANE_NAMES = 402,
    D1TRAIL_LANE_WIDTH = 404,
    D1TRAIL_BASELINES = 405,
    D1TRAIL_BANDS = 406,
    D1TRAIL_BAND_NAMES = 408,
    D1TRAIL_PERCENT = 409,
};

// Kinds of trail changes.
enum : uint16_t
{
    D1CHANGE_SET = 1,
    D1CHANGE_DELETED = 2,
    D1CHANGE_CHANGED = 3,
};

// Whether the evaluation keeps an audit trail (the texts are built only then).
bool D1TrailOn(const XData& data);
// The application window, the parent of the commands' dialogs.
SV::Window* D1DialogParent();
// The document window of the 1D document invalidated and its tool strip
// refreshed; false when the evaluation has none.
bool D1Redraw(XData& data);

class LaneCommand : public XCommand
{
public:
    LaneCommand(XData& data, LaneDocData* lanes);
    LaneCommand(const LaneCommand& other) = default;
    ~LaneCommand() override;

    LaneDocData* GetLaneDocData() const { return m_lanes; }
    const AuditTrailInfo& GetTrail() const { return m_trail; }

protected:
    // Hands the trail over; true when the user cancelled the reason.
    bool Trail();

    AuditTrailInfo m_trail{uint16_t(-1)};
    LaneDocData* m_lanes;
};

class ChangeViewModeCommand : public LaneCommand
{
public:
    ChangeViewModeCommand(XData& data, LaneDocData* lanes, unsigned short mode, bool flag);
    XCommand* clone() const override { return new ChangeViewModeCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(m_old); }
    bool Redo() override { return Apply(m_new); }

private:
    bool Apply(unsigned short mode);
    unsigned short m_old = 0;
    unsigned short m_new;
    bool m_flag;
};

class ChangeBaseModeCommand : public LaneCommand
{
public:
    ChangeBaseModeCommand(XData& data, LaneDocData* lanes, short mode);
    XCommand* clone() const override { return new ChangeBaseModeCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(m_old); }
    bool Redo() override { return Apply(m_new); }

private:
    bool Apply(short mode);
    short m_new;
    short m_old = 0;
};

class PromptLaneSmoothWidthCommand : public LaneCommand
{
public:
    PromptLaneSmoothWidthCommand(XData& data, LaneDocData* lanes, LaneDoc* doc);
    XCommand* clone() const override { return new PromptLaneSmoothWidthCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(m_old); }
    bool Redo() override { return Apply(m_new); }

private:
    bool Apply(double width);
    LaneDoc* m_doc;
    double m_old = 0.0;
    double m_new = 0.0;
};

class PromptLanesNameCommand : public LaneCommand
{
public:
    struct Renaming
    {
        SV::String oldName;
        SV::String newName;
        int32_t id;
    };
    PromptLanesNameCommand(XData& data, LaneDocData* lanes, LaneDoc* doc);
    XCommand* clone() const override { return new PromptLanesNameCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(false); }
    bool Redo() override { return Apply(true); }
    const std::vector<Renaming>& GetRenamings() const { return m_renamings; }

private:
    bool Apply(bool toNew);
    LaneDoc* m_doc;
    std::vector<Renaming> m_renamings;
};

class PromptPeakNameCommand : public LaneCommand
{
public:
    struct Snapshot
    {
        int32_t id;
        int32_t channel;
        PeakList before;
        PeakList after;
    };
    // mask 0: every selected band; else the selected bands with all its bits.
    PromptPeakNameCommand(XData& data, LaneDocData* lanes, int32_t mask);
    XCommand* clone() const override { return new PromptPeakNameCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(false); }
    bool Redo() override { return Apply(true); }

private:
    bool Apply(bool toAfter);
    int32_t m_mask;
    std::vector<Snapshot> m_snapshots;
};

class SetPercentReferenceCommand : public XCommand
{
public:
    SetPercentReferenceCommand(XData& data, LaneDocData* lanes);
    XCommand* clone() const override { return new SetPercentReferenceCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(m_old, m_oldSecond); }
    bool Redo() override { return Apply(m_new, 0); }

private:
    bool Apply(short index, short second);
    AuditTrailInfo m_trail{uint16_t(-1)};
    LaneDocData* m_lanes;
    int32_t m_laneId = -1;
    int m_channel = 0;
    short m_old = -1;
    short m_oldSecond = -1;
    short m_new = -1;
};

class PromptSelectRowsCommand : public XCommand
{
public:
    PromptSelectRowsCommand(XData& data, LaneDocData* lanes) : XCommand(data), m_lanes(lanes) {}
    XCommand* clone() const override { return new PromptSelectRowsCommand(*this); }
    bool DoAction() override;

private:
    LaneDocData* m_lanes;
};

class PromptPercentRowCommand : public XCommand
{
public:
    PromptPercentRowCommand(XData& data, LaneDocData* lanes) : XCommand(data), m_lanes(lanes) {}
    XCommand* clone() const override { return new PromptPercentRowCommand(*this); }
    bool DoAction() override;

private:
    LaneDocData* m_lanes;
};

class ConfigureProfileOverlaysCommand : public XCommand
{
public:
    ConfigureProfileOverlaysCommand(XData& data, LaneDocData* lanes)
        : XCommand(data), m_lanes(lanes)
    {
    }
    XCommand* clone() const override { return new ConfigureProfileOverlaysCommand(*this); }
    bool DoAction() override;

private:
    LaneDocData* m_lanes;
};

class CreatePeakMatrixCommand : public XCommand
{
public:
    CreatePeakMatrixCommand(XData& data, LaneDocData* lanes, PeakMatrixInfo* settings)
        : XCommand(data), m_lanes(lanes), m_settings(settings)
    {
    }
    XCommand* clone() const override { return new CreatePeakMatrixCommand(*this); }
    bool DoAction() override;

private:
    LaneDocData* m_lanes;
    PeakMatrixInfo* m_settings;
};
