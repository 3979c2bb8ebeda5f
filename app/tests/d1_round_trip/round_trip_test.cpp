// A whole 1D evaluation saved and opened again as the program does it, in
// every study of the program's table that links the 1D profile module: the
// study's modules loaded from their files, a gel of known bands at 300 dpi
// opened through the open interface, the lane width set, lanes drawn with
// the "New Lane" tool, baselines and bands searched by the lane control,
// quantity standards with a curve (where the study has the quantity
// calibration) and the fragment sizes of two marker lanes (where it has the
// run-length calibration); the evaluation saved, closed and opened. Every
// profile sample, baseline node, band, lane region, the lane width and
// every cell of the band table (the values per width too, after a lane
// setting changed) and of the calibrations' tables must come back as they
// were.
#include "app/study_table.h"
#include "app/tests/program_studies.h"
#include "base/persist/tests/persist_test_util.h"
#include "calcurves/calibration.h"
#include "calcurves/calibration_param.h"
#include "calibration/cali_ctl.h"
#include "calibration/cali_std_method.h"
#include "calibration/cali_std_value_list.h"
#include "data1d/baseline/base_line.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/profile_data.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/core/x_report.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "modules/1d-evaluation/quant_std_commands.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_commands.h"
#include "modules/run-length/runlen_doc.h"
#include "modules/run-length/runlen_doc_data.h"
#include "modules/testing/module_test_support.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using LPoint = SV::T_POINT<int32_t>;

constexpr int32_t kWidth = 260;
constexpr int32_t kHeight = 420;
constexpr unsigned short kNewLane = 2011;
constexpr int kSearchBase = 3154;
constexpr int kSearchPeaks = 3156;
constexpr double kHalfWidth = 9.0;

// The marker's fragment sizes (the installation's "1 kb Ladder" down to
// 1,000 bp) and where they lie (y = 20 + K / size).
const std::vector<double>& Ladder()
{
    static const std::vector<double> sizes{10000, 8000, 6000, 5000, 4000, 3000, 2000, 1500, 1000};
    return sizes;
}
double RowOf(double size)
{
    return 20.0 + 300000.0 / size;
}
// Lanes at these columns: markers at the first and the last.
const int32_t kLaneX[] = {40, 100, 160, 220};
const std::vector<double> kSamples{7000, 2500, 1200};

int GelLevel(int x, int y)
{
    double v = 800;
    const auto band = [&](double cx, double cy, double height) {
        const double dx = (x - cx) / 7.0, dy = (y - cy) / 2.0;
        v += height * std::exp(-0.5 * (dx * dx + dy * dy));
    };
    for (int32_t lx : {kLaneX[0], kLaneX[3]})
        for (size_t k = 0; k < Ladder().size(); ++k)
            band(lx, RowOf(Ladder()[k]), 6000 + 1500 * double(k));
    for (int32_t lx : {kLaneX[1], kLaneX[2]})
        for (size_t k = 0; k < kSamples.size(); ++k)
            band(lx, RowOf(kSamples[k]), 9000 + 4000 * double(k) + 50 * lx);
    return int(std::lround(v));
}

bool Links(const StudyDescriptor& study, const char* module)
{
    for (const ModuleDescriptor* const* d = study.documents; *d; ++d)
        if (std::string((*d)->name) == module) return true;
    return false;
}

// The studies of the table that link the 1D profile module.
std::vector<uint16_t> StudiesWith1D()
{
    std::vector<uint16_t> ids;
    for (const StudyDescriptor* const* row = kStudyTable; *row; ++row)
        if (Links(**row, "1D Profile")) ids.push_back((*row)->studyId);
    return ids;
}

const StudyDescriptor& Descriptor(uint16_t id)
{
    const StudyDescriptor* const* row = kStudyTable;
    while ((*row)->studyId != id)
        ++row;
    return **row;
}

// What an evaluation's 1D part and its tables hold, as text: one line per
// lane, profile, band and table cell, so that a difference names itself.
std::vector<std::string> Contents(XData& data)
{
    std::vector<std::string> out;
    auto* lanes = dynamic_cast<LaneData*>(data.GetDocData(20));
    if (!lanes) return {"no 1D part"};
    const auto number = [](double v) {
        std::ostringstream s;
        s.precision(17);
        s << v;
        return s.str();
    };
    const auto samples = [&](const char* what, const ProfileData& d) {
        std::string line = std::string(what) + " " + number(d.GetXMin()) + ":";
        for (double y : d.Y())
            line += " " + number(y);
        return line;
    };
    out.push_back("lane width " + number(lanes->GetHalfLaneWidthPixel()) + " = " +
                  number(lanes->GetLaneWidth()));
    const LaneList& list = lanes->GetLanes();
    for (LaneIndex i = 0; i < list.GetCount(); ++i) {
        const LaneList::LanePtr& lane = list.GetLaneAt(i);
        const std::string at = "lane " + std::to_string(i) + " ";
        const auto* region = dynamic_cast<const LineLaneRegion*>(&lane->GetLaneRegion());
        std::string shape = at + "region";
        if (region) {
            shape += " width " + number(region->GetWidth());
            for (size_t k = 0; k < region->size(); ++k)
                shape += " (" + std::to_string(region->Pt(k).X()) + "," +
                         std::to_string(region->Pt(k).Y()) + ")";
        }
        out.push_back(shape);
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            const ImgProfile* p = lane->GetImgProfile(c).get();
            if (!p) continue;
            out.push_back(at + samples("raw", p->GetRawData()));
            out.push_back(at + samples("work", p->GetWorkData()));
            out.push_back(at + samples("view", p->GetViewData()));
            std::string nodes = at + "base";
            for (const DNode& node : p->GetBaseLine().GetNodeList().Nodes())
                nodes += " (" + number(node.A()) + "," + number(node.B()) + ")";
            out.push_back(nodes);
            for (const Peak& b : p->GetPeakList())
                out.push_back(
                    at + "band " + number(b.GetStart()) + ".." + number(b.GetEnd()) + " at " +
                    number(b.GetPos()) + " flags " + std::to_string(b.GetFlags()) + " integral " +
                    number(b.GetIntegral()) + " bkg " + number(b.GetBackground()) + " runlength " +
                    number(b.GetRunlength()) + " quantity " + number(b.GetQuantity()));
        }
    }
    // Every cell of every table the evaluation holds, as the tables show them;
    // the band table shows the rows of the selected profiles: all of them.
    for (const LaneList::LanePtr& lane : lanes->GetLanes())
        if (lane) lane->SetSelected(-1, true);
    for (short xid : {short(20), short(21), short(30)}) {
        auto* report = dynamic_cast<XReport*>(data.GetDocData(xid));
        if (!report) continue;
        (void)report->InitReport();
        const ReportColumns& columns = report->GetColumns();
        std::string header = "table " + std::to_string(xid) + ":";
        for (const auto& column : columns)
            header += " | " + column->GetAlias().StdString();
        out.push_back(header);
        for (int32_t r = 0; r < report->GetRowCount(); ++r) {
            std::string row = "table " + std::to_string(xid) + " row " + std::to_string(r) + ":";
            for (const auto& column : columns)
                row += " | " +
                       column->GetCellText(report->RowDataAtIndex(r), report->GetReportInterface())
                           .StdString();
            out.push_back(row);
        }
    }
    return out;
}

class WholeEvaluation : public ::testing::TestWithParam<uint16_t>
{
protected:
    WholeEvaluation()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        // The multi-channel study composes its evaluation of the one image.
        answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
        programtest::StartStudies(app, dir.Path(), GetParam());
    }
    ~WholeEvaluation() override { programtest::EndStudies(app); }

    // The file opened through the open interface, its evaluation active.
    XData* Open(const std::string& file)
    {
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().empty()) return nullptr;
        XData* data = app.GetXDataList().back();
        app.ActivateData(data);
        return data;
    }
    // The lane control of the study (1D, TLC or crystallography), active.
    XControl* LaneControl()
    {
        XControl* control = app.XCtlAtXId(120);
        if (control && app.ActiveXCtl() != control) app.AcquireXCtl(control->GetFirstMenuId());
        return control;
    }

    // Press at one image point, drag to another in ten steps, let go and
    // end the edit with Return, as on the screen.
    static bool DrawLane(XDocWin& window, XOutput& output, LPoint a, LPoint b)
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
        KeyPress(window, SV::KEY_RETURN);
        return true;
    }

    // The bands of a lane by position.
    static std::vector<PeakIndex> BandsNear(const ImgProfile& p, const std::vector<double>& rows,
                                            double start)
    {
        std::vector<PeakIndex> found;
        for (double row : rows) {
            PeakIndex best = PEAK_NONE;
            for (PeakIndex k = 0; k < p.GetPeakCount(); ++k)
                if (std::fabs(p.GetPeakList().GetPeakAt(k).GetPos() + start - row) < 4) best = k;
            found.push_back(best);
        }
        return found;
    }

    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    TestXApp app;
};

TEST_P(WholeEvaluation, ComesBackAsItWasSaved)
{
    const StudyDescriptor& study = Descriptor(GetParam());
    const std::string gel = dir / "gel.tif";
    ASSERT_TRUE(imagetest::WriteGreyTiff(gel, kWidth, kHeight, 16, GelLevel, PHOTOMETRIC_MINISBLACK,
                                         0, 300));
    app.Start();
    ASSERT_NE(app.GetActiveStudy(), nullptr);
    ASSERT_EQ(app.GetActiveStudy()->GetUniqueId(), GetParam());
    XData* data = Open(gel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.back());
    auto* lanes = dynamic_cast<LaneDocData*>(data->GetDocData(20));
    ASSERT_NE(lanes, nullptr) << "the 1D part of the study";
    XControl* control = LaneControl();
    ASSERT_NE(control, nullptr) << "the study's lane control";

    // Lanes of 19 pixels drawn from row 5 to row 410.
    double half = kHalfWidth;
    EXPECT_NE(app.CmdToXId(20, 1014, reinterpret_cast<XParam>(&half), data), 0);
    XDocWin* window = data->GetDocWindow(data->GetMasterId());
    ASSERT_NE(window, nullptr);
    OverlayOutputView* image = d1image::MasterView(data);
    ASSERT_NE(image, nullptr) << "an image master";
    app.ChangeMouse(kNewLane);
    for (int32_t x : kLaneX)
        ASSERT_TRUE(DrawLane(*window, image->GetOutput(), LPoint(x, 5), LPoint(x, 410))) << x;
    LaneList& list = lanes->GetLanes();
    ASSERT_EQ(list.GetCount(), 4);
    (void)list.SelectAll();
    (void)control->Command(kSearchBase);
    (void)control->Command(kSearchPeaks);

    // The bands of the marker and sample lanes where the gel has them.
    std::vector<double> markerRows, sampleRows;
    for (double s : Ladder())
        markerRows.push_back(RowOf(s));
    for (double s : kSamples)
        sampleRows.push_back(RowOf(s));
    // Where a study's band finder (tuned for spots of a plate) passes a band
    // over, it is set by hand as the band tools set it.
    std::vector<std::vector<PeakIndex>> bands;
    for (LaneIndex i = 0; i < 4; ++i) {
        ImgProfile& p = *list.GetLaneAt(i)->GetImgProfile(0);
        ASSERT_TRUE(p.HasBaseNodes()) << "lane " << i << " has a baseline";
        const std::vector<double>& rows = i == 0 || i == 3 ? markerRows : sampleRows;
        for (size_t k = 0; k < rows.size(); ++k) {
            const int at = int(std::lround(rows[k])) - 5;
            if (BandsNear(p, {rows[k]}, 5).front() == PEAK_NONE)
                (void)p.AddPeak(Peak(at - 6, at + 6, at), ADD_OVERLAP);
        }
        bands.push_back(BandsNear(p, rows, 5));
        for (PeakIndex b : bands.back())
            ASSERT_NE(b, PEAK_NONE) << "lane " << i << ": " << p.GetPeakCount() << " bands";
    }
    (void)app.MsgToAll(20, 1003, 0, data);

    if (Links(study, "1D Quantity Calibration")) {
        D1CaliDocData* cali = D1CaliDoc::GetD1CaliDocData(data);
        ASSERT_NE(cali, nullptr);
        const double values[] = {1.0, 2.5, 6.0};
        for (int k = 0; k < 3; ++k) {
            SetStdValueCommand command(*data, lanes, cali, 1, 0, bands[1][size_t(k)], values[k],
                                       cali->GetCalibration(0)->GetStdUnit(), nullptr);
            ASSERT_TRUE(command.Do());
        }
        SetEquationIdCommand curve(*data, cali, D1CaliDoc::XID, 0, 9);
        ASSERT_TRUE(curve.Do());
        ASSERT_TRUE(list.GetLaneAt(2)->GetImgProfile(0)->GetPeakList().GetPeakAt(0).IsQCalibrated())
            << "the other sample lane's bands get quantities";
    }
    if (Links(study, "Runlength Calibration")) {
        // The method chosen in the control's panel, the marker lanes' bands
        // given their sizes as the standard tools give them.
        RunlenDocData* runlen = RunlenAccess::GetDocData(data);
        ASSERT_NE(runlen, nullptr);
        auto* cali = dynamic_cast<CaliCtl*>(app.XCtlAtXId(RunlenIds::CONTROL));
        ASSERT_NE(cali, nullptr);
        if (app.ActiveXCtl() != cali) app.AcquireXCtl(cali->GetFirstMenuId());
        CaliStdMethod* fragments =
            cali->GetMethodList().GetMethodByName(SV::String("Fragment Size"));
        ASSERT_NE(fragments, nullptr) << "the installation's run-length methods";
        SelectRunlenMethodCommand method(*data, runlen, RunlenIds::DOCUMENT, fragments->GetName(),
                                         fragments->GetStdAxis(),
                                         fragments->GetCurrentStdValueList());
        ASSERT_TRUE(method.Do());
        cali->GetMethodList().SetCurrentStdMethod(fragments->GetName());
        runlen->SetEquationParameter(EquationParam(4));
        for (LaneIndex lane : {LaneIndex(0), LaneIndex(3)})
            for (size_t k = 0; k < Ladder().size(); ++k) {
                SetRStdValueCommand command(*data, runlen, cali, lane, 0, bands[size_t(lane)][k],
                                            Ladder()[k], SV::String("bp"), nullptr);
                ASSERT_TRUE(command.Do()) << k;
            }
        const Peak& sample =
            list.GetLaneAt(1)->GetImgProfile(0)->GetPeakList().GetPeakAt(bands[1][1]);
        ASSERT_TRUE(sample.IsRCalibrated()) << "the sample bands get fragment sizes";
        EXPECT_NEAR(sample.GetRunlength(), kSamples[1], kSamples[1] * 0.05);
    }
    // A lane setting changed (finder parameters, background method): the
    // band table's units are set anew.
    (void)app.MsgToAll(20, 1019, 0, data);
    // The profile window shown, as the lane search shows it.
    ASSERT_NE(app.XDocAtXId(20)->NewDocWin(data), nullptr);
    (void)SV::TestSupport::ProcessEventsUntil([] { return false; }, 50);
    const std::vector<std::string> before = Contents(*data);
    EXPECT_EQ(
        std::count_if(before.begin(), before.end(),
                      [](const std::string& l) { return l.rfind("table 20 row 0:", 0) == 0; }),
        1)
        << "the band table has rows to compare";

    const std::string file = dir / "gel.vdx";
    ASSERT_TRUE(SaveXDataCommand(*data, SV::String(file.c_str()), data->GetFullName()).Do());
    // Closed as the program closes it (no evaluation active any more) and
    // opened again, once with the lane control's panels shown and once with
    // another control's (the run-length control's, where the study has it,
    // as after setting standards), the lane control's taken then.
    XControl* other = app.XCtlAtXId(RunlenIds::CONTROL);
    if (!other) other = app.XCtlAtXId(121);
    for (XAppExtension* e : *app.GetXCtlList())
        if (auto* c = dynamic_cast<XControl*>(e); !other && c && c != control) other = c;
    ASSERT_NE(other, nullptr) << "another control of the study";
    for (XControl* shown : {control, other}) {
        SCOPED_TRACE(shown == control ? "lane control shown" : "another control shown");
        if (app.ActiveXCtl() != shown) app.AcquireXCtl(shown->GetFirstMenuId());
        app.ActivateData(nullptr);
        data->CloseAll(true);
        delete data;
        data = Open(file);
        ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.back());
        ASSERT_NE(app.XDocAtXId(20)->NewDocWin(data), nullptr);
        (void)SV::TestSupport::ProcessEventsUntil([] { return false; }, 50);
        if (shown != control) (void)LaneControl();
        const std::vector<std::string> after = Contents(*data);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(StudiesOfTheTable, WholeEvaluation, ::testing::ValuesIn(StudiesWith1D()),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                             return "Study" + std::to_string(info.param);
                         });

} // namespace VEXA_UNITY_ID
} // namespace
