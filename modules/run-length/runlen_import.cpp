// Taking over the run-length calibration of another evaluation: copies of
// its calibrations and of its standard lanes, merged behind the own lanes;
// the merge redone on lane changes, stored and restored.
#include "modules/run-length/runlen_import.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "calcurves/calibration.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "data1d/runlen/runlen_graph_data.h"
#include "framework/data/x_data.h"
#include "modules/run-length/runlen_access.h"

namespace {

// The cast is valid only because RunlenDocData::GetData returns its RunlenGraphData base as a void
// pointer. That class has two bases, so returning another address there would make every access
// through this pointer wrong.
RunlenGraphData* GraphOf(const XData* data)
{
    return data ? static_cast<RunlenGraphData*>(data->GetData(RunlenIds::DOCUMENT)) : nullptr;
}

// Copies the imported lanes keep their source ids, which may be the ids of
// own lanes: they get ids above the own ones, so that every record of the
// merged list belongs to one lane.
void RenumberCopies(LaneList& merged, LaneIndex from, int32_t firstId)
{
    // With from 3 and firstId 7, the lanes at 3 and 4 get the ids 7 and 8.
    for (LaneIndex i = from; i < merged.GetCount(); ++i)
        merged.SetIdAt(i, firstId + (i - from));
}

} // namespace

RunlenImportData::RunlenImportData() = default;

RunlenImportData::~RunlenImportData() = default;

void RunlenImportData::importcomplete(XData* target, const XData* source)
{
    if (!target || !source) return;
    RunlenGraphData* from = GraphOf(source);
    RunlenGraphData* to = GraphOf(target);
    // Importing an evaluation into itself is refused because the clearing below would empty the
    // source before it is copied.
    if (!from || !to || from == to) return;
    m_target = to;
    ClearCalibration(to);
    import(to, from);
    // GetCalibrations copies only the vector, so the pointers handed over refer to the same
    // Calibration objects that RegistrateCalibrations stores.
    to->SetCalibrations(GetCalibrations());
    calibrate(target);
}

void RunlenImportData::import(RunlenGraphData* target, const RunlenGraphData* source)
{
    m_target = target;
    // The source's direction is taken over before its calibrations and axes. If either graph is
    // null, the copying is skipped and the steps below work on the lanes already held.
    if (source && target) {
        if (source->GetApply() != target->GetApply()) (void)target->ChangeApply(source->GetApply());
        // Copies, never the source's objects: clearing or changing the
        // standards here must leave the other evaluation as it is.
        m_calibrations.clear();
        for (const auto& c : source->GetCalibrations()) {
            if (!c) continue;
            auto copy = std::make_shared<Calibration>(*c);
            copy->AddFlags(RunlenIds::CALI_IMPORTED);
            m_calibrations.push_back(std::move(copy));
        }
        target->SetXAxis(source->GetXName(), source->GetXUnit(), 0, 1.0);
        target->SetYAxis(source->GetYName(), source->GetYUnit(), 0, 1.0);
        m_copied.GetLanes().Clear();
        if (const LaneList* lanes = source->GetLaneList())
            LanesCopy(m_copied.GetLanes(), *lanes, RunlenIds::LANE_IMPORTED, 16, nullptr, nullptr,
                      nullptr);
    }
    InitOriginalLaneList();
    if (target && target->GetLaneList()) {
        const LaneList& own = *target->GetLaneList();
        // MergeLaneData takes the raw size of the merged list from the copies, so the own image's
        // size set here reaches the merge.
        m_copied.GetLanes().SetRawSize(
            SV::T_SIZE<int32_t>(own.GetRawSize().A(), own.GetRawSize().B()), own.GetEllipse());
    }
    // Tested only now because InitOriginalLaneList may have deleted lanes. When none is left the
    // state stays as it was, and no merge becomes pending.
    if (m_copied.GetLanes().GetCount() > 0) m_state = STATE_IMPORTED;
}

void RunlenImportData::InitOriginalLaneList()
{
    // Selection is the delete mark in this method, so it is emptied first; a selection copied from
    // the source would otherwise remove good lanes.
    LaneList& lanes = m_copied.GetLanes();
    (void)lanes.PeakUnselectAll(0, true);
    (void)lanes.UnselectAll();
    lanes.AddFlags(RunlenIds::LANE_IMPORTED);
    // A lane with a profile without standard bands does not carry the
    // calibration: it is left out.
    for (const LaneList::LanePtr& lane : lanes) {
        if (!lane) continue;
        // One channel without standards is enough: with standard bands in channel 0 and none in
        // channel 1, channel 1 is selected. Missing profiles are passed over and select nothing.
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            const Lane::ProfilePtr& p = lane->GetImgProfile(c);
            if (p && p->GetPeakList().PeakCount(RunlenIds::BAND_STD, true) == 0)
                lane->SetSelected(c, true);
        }
    }
    lanes.DeleteSelectedLanes();
    (void)lanes.AddPeakFlags(RunlenIds::BAND_IMPORTED, true, true);
}

// Builds the merged list anew on each call: own lanes first, the imported ones behind them. It
// reads m_copied without changing it, so it can be repeated after every lane change.
LaneData& RunlenImportData::MergeLaneData(const LaneList* own)
{
    LaneList& merged = m_merged.GetLanes();
    ClearLaneList(&merged, m_target);
    merged.Clear();
    const LaneList& copied = m_copied.GetLanes();
    merged.SetRawSize(SV::T_SIZE<int32_t>(copied.GetRawSize().A(), copied.GetRawSize().B()),
                      copied.GetEllipse());
    // Without own lanes there are no ids to avoid, and the copies count from 0.
    int32_t nextId = 0;
    if (own) {
        merged.ImportData(*own);
        merged.SetChannelCount(own->GetChannelCount());
        for (const LaneList::LanePtr& lane : *own)
            if (lane) merged.AddLane(lane);
        nextId = own->GetNextId();
    }
    // Own null entries are skipped above, so the start of the copies is taken from the merged list
    // and not from the own count.
    const LaneIndex first = merged.GetCount();
    // Copied a second time so that renumbering and translation touch only the merged list. Moving
    // m_copied itself would apply the transformation again at each new merge.
    LanesCopy(merged, copied, RunlenIds::LANE_IMPORTED, 16, nullptr, nullptr, nullptr);
    RenumberCopies(merged, first, nextId);
    (void)merged.PeakUnselectAll(0, true);
    (void)merged.UnselectAll();
    // The selection confines the translation to the imported lanes; the own ones keep their place
    // on the image.
    merged.SelectByFlags(RunlenIds::LANE_IMPORTED, true);
    merged.Translate(m_transformation, false);
    (void)merged.UnselectAll();
    return m_merged;
}

void RunlenImportData::ClearLaneList(LaneList*, RunlenGraphData* graph)
{
    // The queue is emptied even without a graph, in which case the ids are simply dropped.
    while (!m_removals.empty()) {
        const int32_t id = m_removals.front();
        m_removals.erase(m_removals.begin());
        if (!graph) continue;
        RLenList& records = graph->GetRecords();
        for (int i = 0; i < records.GetCount(); ++i)
            if (records[i] && records[i]->GetId() == id) {
                (void)records.RemoveEntry(i);
                // Leaving at once matters, since the removal changes the count and positions the
                // loop runs over.
                break;
            }
    }
}

void RunlenImportData::ClearCalibration(RunlenGraphData* graph)
{
    if (!graph) return;
    const State saved = m_state;
    // HasData and ReceiveMessage test for the merged state. While busy they see no merged import,
    // so a message sent during the clearing cannot start another merge.
    m_state = STATE_BUSY;
    graph->ClearCalibration();
    m_state = saved;
}

void RunlenImportData::calibrate(XData* evaluation)
{
    RunlenGraphData* graph = GraphOf(evaluation);
    // This state passes through the next one in the same call: queued records go, then the merge
    // runs and ends in STATE_MERGED.
    if (m_state == STATE_LANES_CHANGED) {
        ClearLaneList(&m_merged.GetLanes(), graph);
        m_state = STATE_IMPORTED;
    }
    if (m_state == STATE_IMPORTED) {
        // The state stays imported here, so a later call with a graph can still do the merge.
        if (!graph) return;
        m_target = graph;
        ClearCalibration(graph);
        const LaneData* own = RunlenAccess::GetLaneData(evaluation);
        // The graph is given the address of m_merged, a member of this object;
        // RunlenImportDocData::desimport puts the evaluation's own lanes back.
        graph->SetLanes(&MergeLaneData(own ? &own->GetLanes() : nullptr), 0);
        (void)RunlenAccess::MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_STDS_CHANGED, 0,
                                     evaluation);
        // Set only after the broadcast. Until then ReceiveMessage finds the import not merged and
        // does not begin a nested merge in reply.
        m_state = STATE_MERGED;
        return;
    }
    if (m_state == STATE_MERGED && graph) (void)graph->CalibratePeaks(0);
}

void RunlenImportData::InitData(XData& evaluation, INITDATA_ACCESS access)
{
    if (access != INITDATA_LOADED) return;
    // The state is not stored, so it is derived from the loaded lanes; calibrate then rebuilds the
    // merged list.
    if (m_copied.GetLanes().GetCount() > 0) m_state = STATE_IMPORTED;
    m_target = GraphOf(&evaluation);
    calibrate(&evaluation);
}

void RunlenImportData::ReplacedLane(int32_t laneId)
{
    ClearLaneList(&m_merged.GetLanes(), m_target);
    if (!m_target) return;
    RLenList& records = m_target->GetRecords();
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i] && records[i]->GetId() == laneId) {
            (void)records.RemoveEntry(i);
            break;
        }
}

void RunlenImportData::desimport()
{
    // From here calibrate does nothing and the part reports no data, although the copied lanes and
    // calibrations are still held.
    m_state = STATE_NONE;
    m_target = nullptr;
    m_evaluation = nullptr;
}

void RunlenImportData::RegistrateLaneData(XLoadList* list, short access, void* user)
{
    m_copied.Registrate(list, access, user);
}

void RunlenImportData::RegistrateCalibrations(XLoadList* list, short access, void* user)
{
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        m_calibrations.clear();
        list->Registrate(TAG_CALIBRATION,
                         XLoadList::RegisterLink([this](XLoadList* l, short a, void* u) {
                             // Each call of this link reads one calibration, which is filled
                             // before it joins the vector. The link captures this object, which
                             // must therefore outlive the loading.
                             auto c = std::make_shared<Calibration>();
                             c->Registrate(l, a, u);
                             m_calibrations.push_back(std::move(c));
                         }),
                         user);
        return;
    }
    for (const auto& c : m_calibrations)
        if (c)
            list->Registrate(TAG_CALIBRATION,
                             XLoadList::RegisterLink(c.get(), &Calibration::Registrate), user);
}

// The merged list is left out because it follows from the own lanes, the copies and the
// transformation.
void RunlenImportData::Registrate(XLoadList* list, short access, void* user)
{
    list->Registrate(TAG_TRANSFORMATION, &m_transformation, user);
    list->Registrate(TAG_LANES,
                     XLoadList::RegisterLink(this, &RunlenImportData::RegistrateLaneData), user);
    list->Registrate(TAG_CALIBRATIONS,
                     XLoadList::RegisterLink(this, &RunlenImportData::RegistrateCalibrations),
                     user);
    (void)access;
}

// -------------------------------------------------------- RunlenImportDocData

RunlenImportDocData::RunlenImportDocData(short id, XData* evaluation)
    : XDocData(nullptr, id, evaluation)
{
}

RunlenImportDocData::~RunlenImportDocData() = default;

void RunlenImportDocData::Registrate(XLoadList* list, short access, void* user)
{
    // Loading must pass in any state, since a new object starts with STATE_NONE. Saving writes
    // only a finished merge, not a pending one.
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT ||
        m_import.StateGet() == RunlenImportData::STATE_MERGED)
        m_import.Registrate(list, access, user);
}

void RunlenImportDocData::InitData(XData& evaluation, INITDATA_ACCESS access)
{
    if (access != INITDATA_LOADED) return;
    // Read before the merge, which may mark the evaluation as changed; one that was already dirty
    // must stay so.
    const bool dirty = evaluation.IsDirty();
    m_import.InitData(evaluation, access);
    // Restoring a stored import is no change of the evaluation.
    if (!dirty) evaluation.ClearDirty();
}

void RunlenImportDocData::import(XData* source)
{
    m_import.importcomplete(GetXData(), source);
    (void)RunlenAccess::MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_METHOD_CHANGED, 0, GetXData());
}

void RunlenImportDocData::calibrate()
{
    m_import.calibrate(GetXData());
}

void RunlenImportDocData::desimport()
{
    // This also ends a repeat: MSG_DROP_IMPORT, sent below, makes ReceiveMessage call this method
    // again, and the state is then already STATE_NONE.
    if (m_import.StateGet() == RunlenImportData::STATE_NONE) return;
    XData* data = GetXData();
    if (RunlenGraphData* graph = GraphOf(data)) graph->SetLanes(RunlenAccess::GetLaneData(data), 0);
    m_import.desimport();
    (void)RunlenAccess::MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_STDS_CHANGED, 0, data);
    (void)RunlenAccess::MsgToXId(RunlenIds::IMPORT, RunlenIds::EVENTS, RunlenIds::MSG_DROP_IMPORT,
                                 0, data);
}

XParam RunlenImportDocData::ReceiveMessage(short sender, int kind, XParam param, XData* evaluation)
{
    const bool own = evaluation && evaluation == GetXData();
    // Taken once on entry, so the later state changes do not affect the tests below.
    const bool merged = m_import.StateGet() == RunlenImportData::STATE_MERGED;
    const auto redo = [&](RunlenImportData::State state) {
        if (!merged) return;
        m_import.StateSet(state);
        calibrate();
    };
    if (sender == RunlenIds::EVENTS && own) {
        if (kind == 2004 || kind == 2006) return 1;
        if (kind == RunlenIds::MSG_DROP_IMPORT) {
            desimport();
            return 1;
        }
        return 0;
    }
    if (sender != RunlenIds::PROFILE) return 0;
    // Comes before the test for the own evaluation, which a message without an evaluation would
    // fail.
    if (!evaluation && kind == 1001 && param != 0) {
        redo(RunlenImportData::STATE_LANES_CHANGED);
        return 0;
    }
    if (!own) return 0;
    switch (kind) {
    case 1000:
    case 1003:
    case 1005:
        redo(RunlenImportData::STATE_IMPORTED);
        return 1;
    case 1001:
    case 1002:
        // Unlike the kinds above, these first remove the records queued in m_removals, then merge
        // in the same way.
        redo(RunlenImportData::STATE_LANES_CHANGED);
        return 1;
    case 1006:
        if (merged) {
            // The parameter is the lane's id. Its record has to go before the state is set and the
            // merge hands the graph the new list.
            m_import.ReplacedLane(int32_t(param));
            m_import.StateSet(RunlenImportData::STATE_IMPORTED);
            calibrate();
        }
        return 1;
    default:
        return 0;
    }
}
