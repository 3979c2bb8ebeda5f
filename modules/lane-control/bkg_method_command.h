#pragma once
// ChangeBkgMethodCommand: the background method of the profiles (1 from
// baselines, 2 from background regions, 3 a level the user sets) changed
// undoably. The 1D profile data drops what belonged to the old method, so
// the command keeps every profile's baseline and band list and puts them
// back on undo.

#include "base/audit_trail_info.h"
#include "data1d/baseline/base_line.h"
#include "data1d/peak/peak_list.h"
#include "framework/data/x_command.h"

#include <cstdint>
#include <vector>

class LaneDocData;

class ChangeBkgMethodCommand : public XCommand
{
public:
    struct SavedLaneBase
    {
        BaseLine baseline;
        PeakList bands;
        int32_t laneId = 0;
        int32_t profile = 0;
    };

    ChangeBkgMethodCommand(XData& data, int32_t method);
    ChangeBkgMethodCommand(const ChangeBkgMethodCommand&) = default;
    ~ChangeBkgMethodCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ChangeBkgMethodCommand(*this); }
    bool DoAction() override;

    // The method's name in trail texts.
    static SV::String MethodName(int32_t method);
    // True when the change must not happen (trail cancelled, warning declined).
    bool TrailBkgMethodChange();
    void SaveLaneBases();
    void RestoreLaneBases();
    const AuditTrailInfo& GetTrail() const { return m_trail; }

private:
    AuditTrailInfo m_trail;
    short m_oldMethod = 0;
    int32_t m_newMethod;
    LaneDocData* m_lanes = nullptr;
    std::vector<SavedLaneBase> m_saved;
};
