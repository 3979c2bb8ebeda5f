#pragma once
// What the tests of the 1D document's window, table, commands, printing and
// files share: an evaluation of the standard gel with lanes drawn as the
// overlay editor hands them over (sampled from the image), bands placed by
// hand, an audit trail that records what the commands hand it, and the
// module's resources current while dialogs are built.
#include "base/audit_trail_info.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "framework/data/x_command.h"
#include "framework/window/x_doc_win.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace d1test {

// A part of the evaluation that keeps what the audit trail is handed and
// can refuse it (the user cancelling the reason).
class TrailPart : public XDocData
{
public:
    explicit TrailPart(XData* data) : XDocData(nullptr, 99, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return nullptr; }
    bool HasData() const override { return false; }
    bool TrailChanges(AuditTrailInfo& info, SV::Window*) override
    {
        trails.push_back(info);
        return refuse;
    }
    // The texts of the trail records, one vector per record.
    std::vector<std::vector<std::string>> Texts() const
    {
        std::vector<std::vector<std::string>> out;
        for (const AuditTrailInfo& t : trails) {
            out.emplace_back();
            for (const TrailChange& c : t)
                out.back().push_back(c.text.StdString());
        }
        return out;
    }
    std::vector<AuditTrailInfo> trails;
    bool refuse = false;
};

class ScreenTest : public D1Test
{
protected:
    using P = SV::T_POINT<int32_t>;

    // The evaluation's windows go before the evaluation.
    ~ScreenTest() override
    {
        if (data) data->CloseAllWindow(true);
    }
    // The 1D document's window of the evaluation, as the framework opens it.
    XDocWin* OpenWindow()
    {
        XDocWin* window = doc->NewWindow(*data);
        if (window) (void)data->SetWindow(LaneDoc::XID, window, false);
        return window;
    }
    UndoBuffer& Undo() { return data->GetUndoBuffer(); }

    // The standard gel as a new evaluation; with gxp, under an audit trail.
    void Open(bool gxp = false, const std::string& name = "gel.tif")
    {
        if (gxp) study->SetFlags(0x7);
        tiff = WriteGel(name, StandardGel());
        data = NewData(tiff);
        lanes = Lanes(data);
        trail = new TrailPart(data);
        data->AddDocData(trail);
        Send(4, 1); // free lane editing
    }
    int32_t Send(int type, intptr_t value = 0, const OverlayPtr& overlay = OverlayPtr())
    {
        OverlayEvent event(overlay, OverlayEventType(type), value);
        return lanes->GetOverlayHandler().Call(&event);
    }
    // A lane drawn as the editor hands it over, accepted: 17, 20, then 40.
    bool Draw(P from, P to, double half = 4)
    {
        auto overlay = std::make_shared<LineLaneOverlayData>(
            LineLaneRegion(from, to, half, 0, LANE_POLYGON), nullptr, "");
        if (!Send(17, 0, overlay)) return false;
        const bool ok = Send(20, 1, overlay) == 1;
        (void)Send(40);
        return ok;
    }
    // The three lanes of the standard gel, top to bottom, every one selected.
    void DrawThree()
    {
        for (int x : {30, 60, 90})
            ASSERT_TRUE(Draw(P(x, 5), P(x, 195)));
        for (const LaneList::LanePtr& l : List())
            l->SetSelected(-1, true);
    }
    LaneList& List() { return lanes->GetLanes(); }
    const LaneList::LanePtr& LaneAt(LaneIndex i) { return List().GetLaneAt(i); }
    ImgProfile& Profile(LaneIndex i, int channel = 0) { return *LaneAt(i)->GetImgProfile(channel); }
    PeakIndex AddBand(LaneIndex lane, int start, int end)
    {
        return Profile(lane).AddPeak(Peak(start, end, 0), ADD_OVERLAP);
    }
    // Gives the first bands of the first two lanes the widest values a band
    // of a large 16-bit image can have: a whole integral, and a whole
    // background over nothing (the most negative net integral, over a width
    // of one pixel) of a standard of both calibrations.
    void WidestBands()
    {
        const double integral = 6553500000000.0;
        Peak& full = Profile(0).PeakListRef().GetPeakAt(0);
        full.SetIntegral(integral);
        full.SetBackground(0);
        Peak& below = Profile(1).PeakListRef().GetPeakAt(0);
        below.SetIntegral(0);
        below.SetBackground(integral);
        below.SetStart(100);
        below.SetEnd(100);
        below.AddFlags(PEAK_FLAG_QSTD | PEAK_FLAG_RSTD);
    }

    std::string tiff;
    XData* data = nullptr;
    LaneDocData* lanes = nullptr;
    TrailPart* trail = nullptr;
};

} // namespace d1test
