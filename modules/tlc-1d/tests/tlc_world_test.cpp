// Rf values against known spots in the 1D TLC study, the modules loaded
// from their files: the plate placed and the origin and front lines set
// with the commands of the TLC panels (the front a parabola through the
// plate's lagging edges), lanes drawn with the lane control's "New Lane"
// tool or found by its QRV lane finder (the lane control asks the TLC
// control for the run direction and the plate), bands searched by the lane
// control; every band's "RF Value" in the band table is within 0.01 of its
// spot's, the profiles aligned on the Rf axis put origin and front of
// every lane at the same place and draw every spot at its Rf, and the
// printed profile carries the origin and front marks (pdftotext reads
// their labels, pdftoppm and numpy find their lines).
#include "modules/tlc-1d/tests/tlc_world_test.h"

#include "base/geometry/d_point.h"
#include "data1d/document/lane_graph_data.h"
#include "data1d/profile/line_img_profile.h"
#include "framework/extension/x_control.h"
#include "framework/tests/print_test_util.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_report.h"
#include "graphtable/documents/graph_data.h"
#include "graphtable/documents/graph_print.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "lanefind/params/qrv_search_info.h"
#include "modules/tlc-1d/d1_tlc_commands.h"
#include "modules/tlc-1d/d1_tlc_overlays.h"
#include "modules/tlc-common/tlc_common.h"
#include "overlay/commands/overlay_commands.h"
#include "platform/sv/printer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlcworld;
using LPoint = SV::T_POINT<int32_t>;

constexpr unsigned short kNewLane = 2011;
constexpr unsigned short kSearchLanesQrv = 2020;
constexpr int kSearchBands = 3156;
constexpr double kRfTolerance = 0.01;

class TlcRf : public TlcStudy
{
protected:
    // The plate of the truth placed with the commands of the plate panel
    // (run direction down, corner A, the sides A -> D and A -> B), the
    // origin line and the front's ends set by their distances from A and
    // B along the run, the front made a parabola and given its apex.
    void SetUpPlate(XData& data)
    {
        D1TlcDocData* tlc = Tlc(&data);
        ASSERT_NE(tlc, nullptr) << "the TLC part of the 1D TLC control";
        const std::vector<double> plate = truth.First("plate");
        const std::vector<double> origin = truth.First("origin");
        const std::vector<double> front = truth.First("front");
        ASSERT_EQ(plate.size(), 6u);
        ASSERT_EQ(origin.size(), 4u);
        ASSERT_EQ(front.size(), 6u);
        ChangeRunDirectionCommand down(data, 8);
        ASSERT_TRUE(down.Do());
        CreateRoiCommand create(data);
        ASSERT_TRUE(create.Do()) << "Set Sample";
        const double across = std::hypot(plate[2] - plate[0], plate[3] - plate[1]);
        const double along = std::hypot(plate[4] - plate[0], plate[5] - plate[1]);
        ChangeRoiCommand place(data, plate[0], plate[1], along, across,
                               TlcCommon::PlateAngle(*tlc->GetPlateParam()));
        ASSERT_TRUE(place.Do());
        ChangeStartCommand start(data, origin[1] - plate[1], origin[3] - plate[1], 0, 3);
        ASSERT_TRUE(start.Do());
        ChangeFrontCommand ends(data, front[1] - plate[1], front[5] - plate[1], 0, 3);
        ASSERT_TRUE(ends.Do());
        ChangeStartFrontListCommand parabola(data, tlc->GetFrontParam(), 64);
        ASSERT_TRUE(parabola.Do());
        // The apex inserted as the editor inserts a node.
        const std::shared_ptr<D1TlcLineOverlay> line = tlc->GetFrontParam();
        auto copy = std::dynamic_pointer_cast<D1TlcLineOverlay>(line->clone(true));
        ASSERT_TRUE(copy);
        copy->InsertEdge(1, LPoint(int32_t(front[2]), int32_t(front[3])));
        ChangeOverlayCommand apex(data, line, copy, tlc->GetOverlaySFHandler());
        ASSERT_TRUE(apex.Do());
        tlc->UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
        ASSERT_EQ(tlc->GetFrontParam()->GetEdgeCount(), 3u);
        EXPECT_EQ(tlc->GetFrontParam()->GetEdge(1), LPoint(int32_t(front[2]), int32_t(front[3])));
        EXPECT_EQ(tlc->GetStartParam()->GetEdge(0), LPoint(int32_t(origin[0]), int32_t(origin[1])));
    }

    // Press at one image point, drag to another in ten steps, let go, as
    // on the screen. True when an editor took the gesture and still runs.
    static bool Drag(XDocWin& window, XOutput& output, LPoint a, LPoint b)
    {
        using namespace SV::TestSupport;
        const SV::T_POINT<short> from = output.toDevice(a), to = output.toDevice(b);
        PointerMove(window, from);
        MouseDown(window, from, SV::MOUSE_LEFT);
        if (!ProcessEventsUntil([&] { return window.GetXEditor() != nullptr; }, 5000)) return false;
        for (int i = 1; i <= 10; ++i) {
            const SV::T_POINT<short> at(short(from.X() + (to.X() - from.X()) * i / 10),
                                        short(from.Y() + (to.Y() - from.Y()) * i / 10));
            PointerMove(window, at);
            MouseMove(window, at, SV::MOUSE_LEFT);
        }
        MouseUp(window, to, SV::MOUSE_LEFT);
        (void)ProcessEventsUntil([] { return false; }, 50);
        return window.GetXEditor() != nullptr;
    }

    // The lanes in the order of their centres' x.
    static std::vector<LaneList::LanePtr> LanesByX(XData* data)
    {
        std::vector<LaneList::LanePtr> out;
        for (const LaneList::LanePtr& lane : Lanes(data)->GetLanes())
            out.push_back(lane);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a->GetLaneRegion().UnionRect().Center().X() <
                   b->GetLaneRegion().UnionRect().Center().X();
        });
        return out;
    }

    static const LineImgProfile* Profile(const LaneList::LanePtr& lane)
    {
        return dynamic_cast<const LineImgProfile*>(lane->GetImgProfile(0).get());
    }

    // Every spot of a lane has a band of that lane whose Rf is within the
    // tolerance of the spot's (the band finder may find more bands, at the
    // trail's soft ends: they are not the spots'); all band Rf values, in
    // lane order.
    std::vector<double> CheckBandRf(XData* data)
    {
        std::vector<double> all;
        const std::vector<std::vector<double>> lanes = truth.All("lane");
        const std::vector<std::vector<double>> spots = truth.All("spot");
        const std::vector<LaneList::LanePtr> found = LanesByX(data);
        EXPECT_EQ(found.size(), lanes.size());
        for (size_t i = 0; i < std::min(found.size(), lanes.size()); ++i) {
            const double x = lanes[i][0];
            EXPECT_NEAR(found[i]->GetLaneRegion().UnionRect().Center().X(), x, 4) << i;
            const LineImgProfile* profile = Profile(found[i]);
            EXPECT_NE(profile, nullptr) << "lane " << i;
            if (!profile) continue;
            std::vector<double> got;
            for (const Peak& band : profile->GetPeakList())
                if (!band.IsHeader() && !band.IsEmpty()) got.push_back(profile->GetRFValue(&band));
            for (const std::vector<double>& s : spots) {
                if (s[0] != x) continue;
                double nearest = 1e100;
                for (double rf : got)
                    if (std::fabs(rf - s[2]) < std::fabs(nearest - s[2])) nearest = rf;
                EXPECT_NEAR(nearest, s[2], kRfTolerance)
                    << "the band of the spot at (" << x << ", " << s[1] << ")";
            }
            all.insert(all.end(), got.begin(), got.end());
        }
        return all;
    }

    // The valid values of the band table's "RF Value" column, sorted.
    static std::vector<double> RfColumn(XData* data)
    {
        std::vector<double> out;
        auto* report = dynamic_cast<XReport*>(data->GetDocData(20));
        EXPECT_NE(report, nullptr);
        if (!report) return out;
        const XColumn* column = report->GetColumns().ColumnById(30);
        EXPECT_NE(column, nullptr) << "the band table of the TLC study has the Rf column";
        if (!column) return out;
        EXPECT_EQ(column->GetAlias().StdString(), "RF Value");
        for (const ReportRow& row : report->GetRowList()) {
            CellValue cell;
            report->GetReportInterface()->GetCellValue(*column, row.GetData(), cell);
            if (cell.Is(CellValue::TYPE_DOUBLE)) out.push_back(double(cell));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The lanes' half width as the lane width tools give it to the 1D
    // document.
    void SetLaneWidth(XData* data, double half)
    {
        EXPECT_NE(app.CmdToXId(20, 1014, reinterpret_cast<XParam>(&half), data), 0);
    }

    // Every lane selected, then the lane control's band search with the
    // band finder set for spots about 8 pixels wide (the "PeakFinder"
    // settings of a TLC study).
    void SearchBands(XData* data)
    {
        auto* finder = dynamic_cast<PeakSearchInfo_QRV*>(Lanes(data)->GetPeakSearchInfo().get());
        ASSERT_NE(finder, nullptr) << "the TLC lane control's band finder";
        finder->SetFwhmForSmoothing(4);
        finder->SetFactorForDeletingMinima(20);
        for (const LaneList::LanePtr& lane : Lanes(data)->GetLanes())
            lane->SetSelected(-1, true);
        XControl* control = app.ActiveXCtl();
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(control->XId(), 120) << "the TLC lane control is the study's master";
        (void)control->Command(kSearchBands);
    }
};

TEST_F(TlcRf, DrawnLanesGetTheRfValuesOfTheirSpots)
{
    if (!CanMakePlates()) GTEST_SKIP() << "no Python with numpy and tifffile";
    XData* data = OpenPlate();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    SetUpPlate(*data);
    if (HasFatalFailure()) return;

    // The questions of the lane control are answered.
    EXPECT_EQ(app.MsgToXId(122, -1, 1021, 0, data), 1) << "a plate is placed";
    DPoint run;
    EXPECT_EQ(app.MsgToXId(122, 20, 1033, reinterpret_cast<XParam>(&run), data), 1);
    EXPECT_NEAR(run.X(), 0, 1e-6);
    EXPECT_NEAR(run.Y(), 320, 1e-6) << "the plate's side A -> D";

    XDocWin* window = data->GetDocWindow(10);
    ASSERT_NE(window, nullptr);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    SetLaneWidth(data, 5);
    app.ChangeMouse(kNewLane);
    ASSERT_EQ(app.GetMouseMode(), kNewLane);
    for (const std::vector<double>& lane : truth.All("lane")) {
        const int32_t x = int32_t(lane[0]);
        ASSERT_TRUE(Drag(*window, image->GetOutput(), LPoint(x, 25), LPoint(x, 335))) << x;
        SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    }
    ASSERT_EQ(Lanes(data)->GetLanes().GetCount(), 5);
    SearchBands(data);
    const std::vector<double> bands = CheckBandRf(data);
    std::vector<double> sorted = bands;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(RfColumn(data), sorted) << "the table shows the bands' Rf values";

    // The profiles aligned on the Rf axis, as the profile window's align
    // tool asks the extensions: the TLC control takes the vertical lanes,
    // and every lane's origin and front then lie at 0 and at the mean Rf
    // length.
    LaneList& list = Lanes(data)->GetLanes();
    (void)list.SetLaneViewMode(4);
    EXPECT_EQ(app.CmdToAny(1009, (XParam(1) << 16) | 2, data), 1);
    const std::vector<LaneList::LanePtr> lanes = LanesByX(data);
    ASSERT_FALSE(lanes.empty());
    const auto* first = dynamic_cast<const LineLaneRegion*>(&lanes.front()->GetLaneRegion());
    ASSERT_NE(first, nullptr);
    const double length = first->RFLength();
    EXPECT_GT(length, 200);
    for (const LaneList::LanePtr& lane : lanes) {
        const auto* region = dynamic_cast<const LineLaneRegion*>(&lane->GetLaneRegion());
        const LineImgProfile* profile = Profile(lane);
        ASSERT_TRUE(region && profile);
        const ProMap& map = profile->GetMap();
        EXPECT_NEAR(map.ProfileToReference(region->RFToRel(0)), 0, 1.0);
        EXPECT_NEAR(map.ProfileToReference(region->RFToRel(1)), length, 1.0);
        for (const Peak& band : profile->GetPeakList()) {
            if (band.IsHeader() || band.IsEmpty()) continue;
            EXPECT_NEAR(map.ProfileToReference(band.GetPos()) / length, profile->GetRFValue(&band),
                        0.005)
                << "the band sits at its Rf on the axis";
        }
    }
    // The curves drawn on that axis (the smoothed view samples, sample i at
    // XMin + i): every spot's maximum stands at its Rf times the length.
    // Regression: the view kept the profile positions, so the curves stood
    // where they were while bands and marks moved to the Rf axis.
    const std::vector<std::vector<double>> lanesTruth = truth.All("lane");
    for (size_t i = 0; i < std::min(lanes.size(), lanesTruth.size()); ++i) {
        const ProfileData& curve = Profile(lanes[i])->GetSmoothData();
        ASSERT_TRUE(curve.HasValues());
        for (const std::vector<double>& s : truth.All("spot")) {
            if (s[0] != lanesTruth[i][0]) continue;
            const double at = s[2] * length;
            const double from = std::max(0.0, at - 10 - curve.GetXMin());
            const double to = std::min(double(curve.GetCount()) - 1, at + 10 - curve.GetXMin());
            ASSERT_LT(from, to) << "the spot at Rf " << s[2] << " lies on the aligned curve";
            size_t best = size_t(from);
            for (size_t k = size_t(from); k <= size_t(to); ++k)
                if (curve.Y(k) > curve.Y(best)) best = k;
            EXPECT_NEAR(curve.GetXMin() + double(best), at, 2.0)
                << "lane " << i << ", the spot at Rf " << s[2];
        }
    }
}

TEST_F(TlcRf, LanesFoundByTheQrvFinderGetTheRfValuesOfTheirSpots)
{
    if (!CanMakePlates()) GTEST_SKIP() << "no Python with numpy and tifffile";
    XData* data = OpenPlate();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    SetUpPlate(*data);
    if (HasFatalFailure()) return;
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_NE(window, nullptr);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    SetLaneWidth(data, 5);
    // The finder told the number of lanes, as its count option does.
    auto* lanes = dynamic_cast<LaneSearchInfo_QRV*>(Lanes(data)->GetLaneSearchInfo().get());
    ASSERT_NE(lanes, nullptr) << "the TLC lane control's lane finder";
    lanes->SetNumberOfLanes(5);
    lanes->OrMode(0x10000);
    app.ChangeMouse(kSearchLanesQrv);
    ASSERT_EQ(app.GetMouseMode(), kSearchLanesQrv);
    (void)Drag(*window, image->GetOutput(), LPoint(45, 30), LPoint(435, 330));
    (void)SV::TestSupport::ProcessEventsUntil([] { return false; }, 100);
    ASSERT_EQ(Lanes(data)->GetLanes().GetCount(), 5) << (messages.empty() ? "" : messages.back());
    SearchBands(data);
    const std::vector<double> bands = CheckBandRf(data);
    std::vector<double> sorted = bands;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(RfColumn(data), sorted);
}

// The x of the graph's y axis (the leftmost tall black column) and then
// the columns of a PNG page that hold a vertical line of the mark pen's
// colour (pen 10, dark blue) over at least half the height of the tallest
// one, in groups of adjacent columns: their centres, as numpy finds them.
std::vector<double> MarkLines(const std::string& png)
{
    const std::string script = R"(
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
r, g, b = a[..., 0], a[..., 1], a[..., 2]
mark = (b >= 96) & (r < 64) & (g < 64)
black = ((r < 64) & (g < 64) & (b < 64)).sum(axis=0)
print(np.nonzero(black >= black.max() / 2)[0][0])
counts = mark.sum(axis=0)
if counts.max() < 20:
    sys.exit(0)
cols = np.nonzero(counts >= counts.max() / 2)[0]
groups = np.split(cols, np.nonzero(np.diff(cols) > 2)[0] + 1)
print(" ".join("%.1f" % g.mean() for g in groups if len(g)))
)";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({kPython, "-c", script, png}, {"", true});
    EXPECT_TRUE(r.Succeeded()) << r.output;
    std::vector<double> out;
    std::istringstream words(r.output);
    for (double v; words >> v;)
        out.push_back(v);
    return out;
}

TEST_F(TlcRf, PrintedProfilesCarryTheOriginAndFrontMarks)
{
    // Regression: the printer handed no lane views to the TLC control, so
    // the printed profile lacked the origin and front lines that the
    // screen shows. One lane's profile printed to a PDF: pdftotext reads
    // both labels, and pdftoppm's page holds two lines of the mark pen, as
    // far apart relative to the graph as front and origin on the lane.
    if (!CanMakePlates()) GTEST_SKIP() << "no Python with numpy and tifffile";
    XData* data = OpenPlate();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    SetUpPlate(*data);
    if (HasFatalFailure()) return;
    SetLaneWidth(data, 5);
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_NE(window, nullptr);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    app.ChangeMouse(kNewLane);
    ASSERT_TRUE(Drag(*window, image->GetOutput(), LPoint(240, 25), LPoint(240, 335)));
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_EQ(Lanes(data)->GetLanes().GetCount(), 1);
    ASSERT_TRUE(app.ShowDocData(20, data)) << "the profile window";

    SV::Printer printer(SV::String(SV::Printer::PDF_PRINTER_NAME));
    XPrintJob job(&printer, false);
    job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799), SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    auto* graph = dynamic_cast<GraphData*>(data->GetDocData(20));
    ASSERT_NE(graph, nullptr);
    GraphPrintInfo tiles;
    tiles.SetAll(true);
    tiles.SetCoordMode(2);
    ASSERT_TRUE(graph->CollectTilePages(&job.GetPrintList(), tiles));
    const std::string pdf = dir / "profile.pdf";
    printer.SetPrintFile(SV::String(pdf.c_str()));
    const unsigned short pages = job.GetPrintList().BuildPages();
    ASSERT_GE(pages, 1);
    ASSERT_EQ(job.Print(&printer, 1, pages), 0);

    const VexaTest::ProgramResult text =
        VexaTest::RunProgram({"pdftotext", "-raw", pdf, "-"}, {"", false});
    ASSERT_TRUE(text.Succeeded());
    EXPECT_NE(text.output.find("Origin"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Front"), std::string::npos) << text.output;

    const VexaTest::ProgramResult png = VexaTest::RunProgram(
        {"pdftoppm", "-r", "100", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, dir / "page"},
        {"", true});
    ASSERT_TRUE(png.Succeeded()) << png.output;
    const std::vector<double> found = MarkLines(dir / "page.png");
    ASSERT_EQ(found.size(), 3u) << "the axis, the origin and the front line";
    // The position axis starts at 0 on the y axis: the lines stand at the
    // lane's origin and front positions in the same proportion.
    const LaneList::LanePtr& lane = Lanes(data)->GetLanes().GetLaneAt(0);
    const auto& region = dynamic_cast<const LineLaneRegion&>(lane->GetLaneRegion());
    EXPECT_GT(region.RFToRel(0), 10);
    EXPECT_NEAR((found[1] - found[0]) / (found[2] - found[0]),
                region.RFToRel(0) / region.RFToRel(1), 0.02);
}

} // namespace VEXA_UNITY_ID
} // namespace
