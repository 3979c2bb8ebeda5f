#pragma once
// The run-length calibration of another open evaluation taken over: its
// calibrations (copied, so that what the evaluation does with them leaves
// the other one alone) and its standard lanes, copied, marked imported
// (lane flag 0x400000, band flag 0x4000) and merged behind the
// evaluation's own lanes, so that the evaluation's bands are calibrated by
// the other's standards. The merge is redone whenever the own lanes change
// and stored with the evaluation (part 31).

#include "data1d/document/lane_data.h"
#include "framework/data/x_doc_data.h"

#include "base/geometry/lin_x_form.h"
#include "base/persist/load_data.h"

#include <cstdint>
#include <memory>
#include <vector>

class Calibration;
class LaneList;
class RunlenGraphData;
class XData;

class RunlenImportData : public XLoadData
{
public:
    using CalibrationVector = std::vector<std::shared_ptr<Calibration>>;
    enum State : uint16_t
    {
        STATE_NONE = 0,
        STATE_IMPORTED = 1,
        STATE_LANES_CHANGED = 4,
        STATE_BUSY = 8,
        STATE_MERGED = 16,
    };
    enum : int
    {
        TAG_TRANSFORMATION = 444,
        TAG_CALIBRATIONS = 445,
        TAG_LANES = 446,
        TAG_CALIBRATION = 101,
    };

    RunlenImportData();
    RunlenImportData(const RunlenImportData&) = delete;
    RunlenImportData& operator=(const RunlenImportData&) = delete;
    ~RunlenImportData() override;

    // The source's run-length calibration into the target (nothing when
    // either is null or lacks its run-length part).
    void importcomplete(XData* target, const XData* source);
    // The state step: a pending merge is done, a done one recalibrates the
    // bands.
    void calibrate(XData* evaluation);
    void ClearCalibration(RunlenGraphData* graph);
    void InitData(XData& evaluation, INITDATA_ACCESS access);
    // The target's record of a replaced lane goes before the next merge.
    void ReplacedLane(int32_t laneId);
    void desimport();

    CalibrationVector GetCalibrations() const { return m_calibrations; }
    LinXForm GetTransformation() const { return m_transformation; }
    void SetTransformation(const LinXForm& xform) { m_transformation = xform; }
    const LaneData& GetOriginalLaneData() const { return m_copied; }
    const LaneList& GetOriginalLaneList() const { return m_copied.GetLanes(); }
    const LaneData& GetMergedLaneData() const { return m_merged; }
    LaneData& GetMergedLaneData() { return m_merged; }
    State StateGet() const { return m_state; }
    void StateSet(State state) { m_state = state; }
    RunlenGraphData* GetTarget() const { return m_target; }

    void Registrate(XLoadList* list, short access, void* user) override;

protected:
    void import(RunlenGraphData* target, const RunlenGraphData* source);
    LaneData& MergeLaneData(const LaneList* own);
    void InitOriginalLaneList();
    void ClearLaneList(LaneList* list, RunlenGraphData* graph);
    void RegistrateLaneData(XLoadList* list, short access, void* user);
    void RegistrateCalibrations(XLoadList* list, short access, void* user);

    CalibrationVector m_calibrations;
    LaneData m_copied;
    LaneData m_merged;
    LinXForm m_transformation;
    // Lane ids whose records leave the target before the next merge.
    std::vector<int32_t> m_removals;
    RunlenGraphData* m_target = nullptr;
    State m_state = STATE_NONE;
    XData* m_evaluation = nullptr;
};

class RunlenImportDocData : public XDocData
{
public:
    RunlenImportDocData(short id, XData* evaluation);
    ~RunlenImportDocData() override;

    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& evaluation, INITDATA_ACCESS access) override;
    void* GetData() override { return &m_import; }
    bool HasData() const override { return m_import.StateGet() == RunlenImportData::STATE_MERGED; }
    RunlenImportData& GetImport() const { return m_import; }
    XParam ReceiveMessage(short sender, int kind, XParam param, XData* evaluation) override;

    // The source's calibration taken over, then (30, 105) to all.
    void import(XData* source);
    void desimport();
    void calibrate();

private:
    mutable RunlenImportData m_import;
};
