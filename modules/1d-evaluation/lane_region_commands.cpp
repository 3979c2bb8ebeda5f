/*
 * Changes the selected lanes by swapping them for altered clones, and checks lanes that lie far
 * from their image. A geometry command collects the lanes, hands its entries to the audit trail
 * when that is on, alters the clones and ends in its own Redo, which puts them into the list. The
 * lane list is untouched until then, so a cancelled trail only has to return false. Undo and Redo
 * share Install, which also refreshes coordinates, report and windows. LaneDocData supplies the
 * sampling that geometry changes need.
 */
#include "modules/1d-evaluation/lane_region_commands.h"

#include "base/geometry/d_ellipse.h"
#include "base/x_unit.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/lane_commands.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "overlay/editors/line_overlay_editor.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr unsigned short kStudyTlcPlate = 2300;

// A full width (2 * half + 1, whole pixels) in the lane data's unit.
SV::String FullWidthText(const LaneData& lanes, double half)
{
    const D1LengthUnit& unit = lanes.GetLengthUnit();
    // Rounds to whole pixels: a half width of 2.0 gives floor(5.5) = 5, 1.25 gives floor(4.0) = 4,
    // and 0 gives 1, the narrowest lane.
    const double pixels = std::floor(2.0 * half + 1.0 + 0.5);
    char text[128];
    std::snprintf(text, sizeof text, "%.*lf %s", XUnit::GetDecimalDigits(unit.unit, unit.pixelSize),
                  XUnit::ToUnit(unit.unit, pixels, unit.pixelSize),
                  XUnit::GetUnitString(unit.unit).GetStr());
    return SV::String(text);
}

// The lane number and, for a named lane, " 'name'".
SV::String LaneNumberAndName(const Lane& lane)
{
    SV::String text(long(lane.GetNumber()));
    if (!lane.GetName().IsEmpty()) text += SV::String(" '") + lane.GetName() + SV::String("'");
    return text;
}

} // namespace

void LaneDocData::ResampleLane(const std::shared_ptr<Lane>& lane) const
{
    // A null lane is ignored. Every channel is calculated, since all of them are sampled along the
    // same region.
    if (!lane) return;
    for (int c = 0; c < lane->GetChannelCount(); ++c)
        CalculateChannelProfile(lane, c);
}

void LaneDocData::KeepLanesNearImage()
{
    std::vector<short> moved, removed;
    // The list corrects itself and reports lane numbers only. Moved lanes still carry profiles of
    // their old place, so they are sampled again below before the user is told.
    m_lanes.KeepNearImage(moved, removed);
    if (moved.empty() && removed.empty()) return;
    for (short number : moved)
        for (const LaneList::LanePtr& lane : m_lanes)
            if (lane && lane->GetNumber() == number) ResampleLane(lane);
    // Joins the numbers with commas: 3 and 5 become "3, 5".
    const auto numbers = [](const std::vector<short>& list) {
        SV::String text;
        for (size_t i = 0; i < list.size(); ++i)
            text += SV::String(i ? ", " : "") + SV::String(long(list[i]));
        return text;
    };
    SV::String text("The evaluation holds lanes far outside its image (its file may be damaged).");
    if (!moved.empty())
        text += SV::String("\nLanes ") + numbers(moved) +
                SV::String(" were cut back to the image's surroundings and sampled anew.");
    if (!removed.empty())
        text += SV::String("\nLanes ") + numbers(removed) + SV::String(" were removed.");
    text.ConvertLineEnd();
    SV::WarningBox box(SV::Application::GetAppWindow(), SV::WB_OK, text);
    (void)box.Execute();
}

// ------------------------------------------------ ChangeImgLaneRegionCommand

ChangeImgLaneRegionCommand::ChangeImgLaneRegionCommand(XData& data, LaneData* lanes)
    : XCommand(data), m_lanes(lanes)
{
}

ChangeImgLaneRegionCommand::~ChangeImgLaneRegionCommand() = default;

void ChangeImgLaneRegionCommand::Collect()
{
    // Emptied first so that a repeated run does not gather lanes twice. Entries at the same
    // position of the two vectors belong to the same lane, and a clone must keep its lane's id,
    // because Install finds its place by that id.
    m_before.clear();
    m_after.clear();
    if (!m_lanes) return;
    for (const LaneList::LanePtr& lane : m_lanes->GetLanes()) {
        if (!lane || !lane->IsSelected(-1)) continue;
        m_before.push_back(lane);
        m_after.push_back(lane->Clone());
    }
}

void ChangeImgLaneRegionCommand::Install(const Lanes& lanes)
{
    if (!m_lanes) return;
    LaneList& list = m_lanes->GetLanes();
    for (const std::shared_ptr<Lane>& lane : lanes) {
        const LaneIndex at = list.GetIndexById(lane->GetId());
        if (at >= 0) list.SetLaneAt(at, lane);
    }
    if (LaneDocData* doc = DocData()) {
        // Coordinates and report follow from the lane list, so they are renewed after the last
        // lane is in place and before the other modules are told.
        doc->CoordInit();
        (void)doc->InitReport();
    }
    if (XApp* app = XApp::Get())
        (void)app->MsgToAll(LaneDoc::XID, D1MSG_LANES_CHANGED, 3, &GetData());
    GetData().InvalidateWindow(LaneDoc::XID);
}

bool ChangeImgLaneRegionCommand::Undo()
{
    // Puts back the very lane objects that were collected, not copies of them.
    Install(m_before);
    return true;
}

bool ChangeImgLaneRegionCommand::Redo()
{
    // Also the last step of the first run, so doing and redoing a change take the same path.
    Install(m_after);
    return true;
}

SV::String ChangeImgLaneRegionCommand::Designation(const Lane& lane, bool blankAfterName)
{
    // Lane 3 named A gives "Lane 3 'A'", without a name "Lane 3". The blank at the end lets the
    // caller append a verb directly.
    SV::String text("Lane ");
    text += SV::String(long(lane.GetNumber()));
    if (!lane.GetName().IsEmpty()) {
        text += SV::String(" '") + lane.GetName() + SV::String("'");
        if (blankAfterName) text += SV::String(" ");
    } else if (blankAfterName) {
        text += SV::String(" ");
    }
    return text;
}

bool ChangeImgLaneRegionCommand::Trail()
{
    // Mind the sense of the result: true means cancelled, and the callers then return false from
    // DoAction.
    return GetData().TrailChanges(m_trail, D1DialogParent());
}

LaneDocData* ChangeImgLaneRegionCommand::DocData() const
{
    // Unchecked cast, which relies on the data under LaneDoc::XID being a LaneDocData.
    return static_cast<LaneDocData*>(GetData().GetDocData(LaneDoc::XID));
}

// --------------------------------------------------- ReverseProfilesCommand

ReverseProfilesCommand::ReverseProfilesCommand(XData& data, LaneData* lanes)
    : ChangeImgLaneRegionCommand(data, lanes)
{
    EnableUndo(SV::String("Flip Lane"), true, true);
}

bool ReverseProfilesCommand::DoAction()
{
    // With nothing selected both vectors stay empty and the command goes on without changing a
    // lane.
    Collect();
    if (D1TrailOn(GetData())) {
        m_trail = AuditTrailInfo(D1TRAIL_LANE_GEOMETRY);
        for (const std::shared_ptr<Lane>& lane : m_before)
            m_trail.AddChange(D1CHANGE_CHANGED, Designation(*lane, true) + SV::String("reversed"),
                              true);
        if (Trail()) return false;
    }
    // Only line lanes have their data reversed; a lane of another kind is installed as an
    // unaltered clone.
    for (const std::shared_ptr<Lane>& lane : m_after)
        if (dynamic_cast<LineLane*>(lane.get())) lane->ReverseData();
    return Redo();
}

// ------------------------------------------------- ExpandLanesToEdgeCommand

ExpandLanesToEdgeCommand::ExpandLanesToEdgeCommand(XData& data, LaneData* lanes)
    : ChangeImgLaneRegionCommand(data, lanes)
{
    EnableUndo(SV::String("Expand To Edge"), true, true);
}

bool ExpandLanesToEdgeCommand::DoAction()
{
    Collect();
    if (D1TrailOn(GetData())) {
        m_trail = AuditTrailInfo(D1TRAIL_LANE_GEOMETRY);
        for (const std::shared_ptr<Lane>& lane : m_before)
            m_trail.AddChange(D1CHANGE_CHANGED,
                              Designation(*lane, true) + SV::String("expanded to edges"), true);
        if (Trail()) return false;
    }
    LaneDocData* doc = DocData();
    XApp* app = XApp::Get();
    for (const std::shared_ptr<Lane>& lane : m_after) {
        auto* line = dynamic_cast<LineLane*>(lane.get());
        // Without the document data there is no image rectangle and no sampling, so the clone
        // stays as it is.
        if (!line || !doc) continue;
        const SV::T_RECTANGLE<int32_t> image = doc->GetImageRect();
        // The old region is kept because the bands are later carried over from it to the new one.
        const LineLaneRegion before = line->GetLineLaneRegion();
        LineLaneRegion region = before;
        // The plate module fills this vector through the pointer in the message. It stays empty in
        // other studies or when no outline is delivered, and the image rectangle then sets the
        // edges.
        std::vector<SV::T_POINT<int32_t>> outline;
        if (app && app->GetUniqueStudyId() == kStudyTlcPlate)
            (void)app->MsgToXId(D1XID_TLC_PLATE, LaneDoc::XID, D1MSG_PLATE_OUTLINE,
                                reinterpret_cast<XParam>(&outline), &GetData());
        if (!outline.empty())
            (void)region.ExpandToEdge(outline);
        else
            (void)region.ExpandToEdge(image);
        const DEllipse ellipse = doc->GetImageEllipse();
        region.SetExtent(image, &ellipse);
        lane->SetLaneRegion(region);
        // The bands stay on their places of the image: a band at the same
        // point of the new region has the sample index that point has there.
        std::vector<PeakList> bands;
        // Copied before sampling, which calculates the profiles anew. A missing profile adds an
        // empty list, so that position c stays channel c.
        for (const Lane::ProfilePtr& profile : *lane)
            bands.push_back(profile ? profile->GetPeakList() : PeakList());
        doc->ResampleLane(lane);
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            // Channels without bands, or beyond the saved lists, need nothing carried over.
            if (size_t(c) >= bands.size() || bands[size_t(c)].size() == 0) continue;
            const Lane::ProfilePtr& profile = lane->GetImgProfile(c);
            if (!profile) continue;
            // The target region is read back from the lane, so the bands follow the region the
            // lane really holds.
            bands[size_t(c)].MovePeaks(before, line->GetLineLaneRegion());
            profile->SetPeakList(bands[size_t(c)]);
        }
    }
    return Redo();
}

// ------------------------------------------------------ SetLaneWidthCommand

SetLaneWidthCommand::SetLaneWidthCommand(XData& data, LaneData* lanes, double half)
    : ChangeImgLaneRegionCommand(data, lanes), m_new(half)
{
    EnableUndo(SV::String("Change Lane Width"), true, true);
}

bool SetLaneWidthCommand::DoAction()
{
    if (!m_lanes) return false;
    // Taken when the command runs, not when it is made, so that Undo returns to the width in force
    // just before.
    m_old = m_lanes->GetHalfLaneWidthPixel();
    // A lane is at least one pixel wide and no wider than its image: a
    // width outside would resample every lane into nothing or far beyond it.
    const SV::T_PAIR<int32_t> raw = m_lanes->GetLanes().GetRawSize();
    const int32_t widest = std::max(raw.A(), raw.B());
    // For an image of 100 by 80 pixels a half width of 49.5 makes 100 and passes, while 50 makes
    // 101 and is refused. The negated comparisons also refuse a NaN, which fails every comparison.
    // An image size of zero sets no upper limit. An unchanged width returns false before anything
    // is collected.
    if (!(m_new >= 0) || (widest > 0 && !(2 * m_new + 1 <= widest)) || m_new == m_old) return false;
    Collect();
    // With no lane selected there is nothing to record, but the width kept in the lane data still
    // changes through Redo.
    if (!m_before.empty() && D1TrailOn(GetData())) {
        m_trail = AuditTrailInfo(D1TRAIL_LANE_WIDTH);
        for (const std::shared_ptr<Lane>& lane : m_before) {
            const double half = lane->GetLaneRegion().GetWidth();
            m_trail.AddChange(D1CHANGE_CHANGED,
                              SV::String("Width of lane ") + LaneNumberAndName(*lane) +
                                  SV::String(" changed from ") + FullWidthText(*m_lanes, half) +
                                  SV::String(" to ") + FullWidthText(*m_lanes, m_new),
                              true);
            // Channel 0 alone decides whether the loss of the base line is recorded for the lane.
            const Lane::ProfilePtr& first = lane->GetImgProfile(0);
            if (first && first->HasBaseNodes())
                m_trail.AddChange(D1CHANGE_CHANGED,
                                  SV::String("Base line of lane ") + LaneNumberAndName(*lane) +
                                      SV::String(" deleted"),
                                  true);
        }
        if (Trail()) return false;
    }
    LaneDocData* doc = DocData();
    for (const std::shared_ptr<Lane>& lane : m_after) {
        auto* line = dynamic_cast<LineLane*>(lane.get());
        if (!line) continue;
        // Kept across the sampling as in ExpandLanesToEdgeCommand, but put back without MovePeaks,
        // because only the width of the region is set.
        std::vector<PeakList> bands;
        for (const Lane::ProfilePtr& profile : *lane)
            bands.push_back(profile ? profile->GetPeakList() : PeakList());
        LineLaneRegion region = line->GetLineLaneRegion();
        region.SetWidth(m_new);
        lane->SetLaneRegion(region);
        if (doc) doc->ResampleLane(lane);
        for (int c = 0; c < lane->GetChannelCount(); ++c)
            if (size_t(c) < bands.size() && bands[size_t(c)].size() > 0)
                if (const Lane::ProfilePtr& profile = lane->GetImgProfile(c))
                    profile->SetPeakList(bands[size_t(c)]);
    }
    return Redo();
}

bool SetLaneWidthCommand::Redo()
{
    // The width in the lane data is set before Install, whose messages and redrawing then meet the
    // new value. Undo keeps the same order.
    if (m_lanes) m_lanes->SetHalfLaneWidthPixel(m_new);
    Install(m_after);
    return true;
}

bool SetLaneWidthCommand::Undo()
{
    if (m_lanes) m_lanes->SetHalfLaneWidthPixel(m_old);
    Install(m_before);
    return true;
}

LaneWidthDialogCommand::LaneWidthDialogCommand(XData& data, LaneData* lanes, LaneDoc* doc)
    : SetLaneWidthCommand(data, lanes, 0.0), m_doc(doc)
{
    // The width of 0.0 given to the base is never applied, since DoAction replaces the whole run
    // of the base class.
    EnableUndo(SV::String(), false, false);
}

bool LaneWidthDialogCommand::DoAction()
{
    if (!m_lanes) return false;
    double half = 0.0;
    {
        // The inner block ends the dialog and its resource scope before the width command starts,
        // which may bring up the audit trail's own dialog.
        D1ResourceScope scope(m_doc);
        DlgLaneWidth dialog(D1DialogParent());
        dialog.SetLaneData(*m_lanes);
        GetData().InitDialog(dialog, 2);
        if (dialog.Execute() == 0) return false;
        half = dialog.GetHalfWidth();
    }
    // The width is checked by this command. Its result is dropped, so confirming the dialog counts
    // as success even if the width was refused or unchanged.
    SetLaneWidthCommand command(GetData(), m_lanes, half);
    (void)command.Do();
    return true;
}

// -------------------------------------------------------- DeleteBaseCommand

DeleteBaseCommand::DeleteBaseCommand(XData& data, LaneData* lanes)
    : ChangeImgLaneRegionCommand(data, lanes)
{
}

bool DeleteBaseCommand::DoAction()
{
    Collect();
    // The base lines are removed from the clones before the trail is asked. On a cancel the clones
    // are simply not installed.
    for (const std::shared_ptr<Lane>& lane : m_after)
        for (const Lane::ProfilePtr& profile : *lane)
            if (profile) (void)profile->DeleteBase();
    if (D1TrailOn(GetData())) {
        m_trail = AuditTrailInfo(D1TRAIL_BASELINES);
        for (const std::shared_ptr<Lane>& lane : m_before)
            m_trail.AddChange(
                D1CHANGE_DELETED,
                SV::String("Base of ") + Designation(*lane, false) + SV::String(" deleted"), true);
        if (Trail()) return false;
    }
    (void)Redo();
    // Undo is switched on only after the lanes are in, unlike the geometry commands, which do so
    // in their constructors.
    EnableUndo(SV::String("Delete Baselines"), true, true);
    return true;
}

bool DeleteBaseCommand::Undo()
{
    // Install already reports changed lanes; the base line message follows it, so receivers find
    // the restored lanes in the list.
    Install(m_before);
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(LaneDoc::XID, D1MSG_BASELINE, 0, &GetData());
    return true;
}

bool DeleteBaseCommand::Redo()
{
    Install(m_after);
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(LaneDoc::XID, D1MSG_BASELINE, 0, &GetData());
    return true;
}

// ------------------------------------------------ SetEditorLaneWidthCommand

SetEditorLaneWidthCommand::SetEditorLaneWidthCommand(XData& data, XEditor* editor, double half)
    : XCommand(data), m_half(half), m_editor(editor)
{
}

bool SetEditorLaneWidthCommand::DoAction()
{
    // The width is stored in the lane data first, whichever editor is open. The result tells only
    // whether a line editor took it: a null editor or one of another type gives false.
    if (auto* lanes = static_cast<LaneDocData*>(GetData().GetDocData(LaneDoc::XID)))
        lanes->SetHalfLaneWidthPixel(m_half);
    auto* editor = dynamic_cast<LineOverlayEditor*>(m_editor);
    if (!editor) return false;
    editor->SetLineWidth(m_half);
    return true;
}
