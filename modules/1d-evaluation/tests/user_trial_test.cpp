// The road of one 1D evaluation through the document's window: a gel of
// known Gaussian bands (or the image VEXA_TRIAL_IMAGE names), three lanes
// drawn as the overlay editor hands them over, their profiles and the band
// table (band areas within 1 % of the known ones over the known
// background), a renaming and a smoothing width undone and redone, a lane
// expanded to the edges, graph and table printed to PDF and the profiles
// exported as text. The window's pictures go to $VEXA_SCREENSHOTS when it
// is set.
#include "base/x_unit.h"
#include "data1d/baseline/base_line.h"
#include "framework/tests/print_test_util.h"
#include "gui/numeric_ctl.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/1d-evaluation/lane_commands.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/lane_region_commands.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

class UserTrial : public d1test::ScreenTest
{
protected:
    UserTrial() { SV::TestSupport::EnsureApplication(); }
    std::string Shots()
    {
        const char* env = std::getenv("VEXA_SCREENSHOTS");
        const std::string out = env && *env ? std::string(env) : dir.Path();
        std::filesystem::create_directories(out);
        return out;
    }
    void Shoot(LaneDocWindow& w, const std::string& name)
    {
        w.GetGraphWindow()->Invalidate();
        w.GetGraphWindow()->Update();
        w.GetTableWindow()->Invalidate();
        w.GetTableWindow()->Update();
        const std::string base = Shots() + "/" + name;
        EXPECT_TRUE(
            SV::TestSupport::GrabOutputToPng(*w.GetGraphWindow(), (base + "-graph.png").c_str()));
        EXPECT_TRUE(
            SV::TestSupport::GrabOutputToPng(*w.GetTableWindow(), (base + "-table.png").c_str()));
    }
    // The band's volume inside a lane of half width w at column x.
    static double KnownArea(const d1test::Band& b, int x, int w, int y0, int y1)
    {
        double sx = 0, sy = 0;
        for (int c = x - w; c <= x + w; ++c)
            sx += std::exp(-0.5 * std::pow((c - b.x) / b.sx, 2));
        for (int r = y0; r <= y1; ++r)
            sy += std::exp(-0.5 * std::pow((r - b.y) / b.sy, 2));
        return b.height * sx * sy;
    }
};

TEST_F(UserTrial, AGelThroughTheProfileWindow)
{
    const char* image = std::getenv("VEXA_TRIAL_IMAGE");
    const bool real = image && *image;
    if (real) {
        tiff = image;
        data = NewData(tiff);
        lanes = Lanes(data);
        trail = new d1test::TrailPart(data);
        data->AddDocData(trail);
        Send(4, 1);
        const SV::T_PAIR<int32_t> raw = List().GetRawSize();
        for (double f : {0.25, 0.5, 0.75})
            ASSERT_TRUE(Draw(P(int32_t(raw.A() * f), raw.B() / 10),
                             P(int32_t(raw.A() * f), raw.B() * 9 / 10), 6));
        for (const LaneList::LanePtr& l : List())
            l->SetSelected(-1, true);
    } else {
        Open();
        DrawThree();
    }
    auto* w = static_cast<LaneDocWindow*>(OpenWindow());
    ASSERT_NE(w, nullptr);
    w->SetOutputSizePixel(SV::T_SIZE<short>(1000, 700));
    w->Show();

    if (!real) {
        // The known background under every lane: a flat baseline at 300
        // per column; each band from 4 standard deviations before to after.
        const std::vector<d1test::Band> bands = d1test::StandardGel();
        for (LaneIndex i = 0; i < 3; ++i) {
            const int n = int(Profile(i).GetRawData().GetCount());
            BaseLine base(DPoint(0, 300.0 * 9), DPoint(n - 1, 300.0 * 9), 0, LaneAt(i)->GetId());
            ASSERT_TRUE(List().SetBaseAt(i, &base, 0));
        }
        for (const d1test::Band& b : bands) {
            const LaneIndex lane = LaneIndex(b.x == 30 ? 0 : b.x == 60 ? 1 : 2);
            const int y0 = int(b.y - 4 * b.sy), y1 = int(b.y + 4 * b.sy);
            // Samples count from the lane's start at row 5.
            const PeakIndex at = AddBand(lane, y0 - 5, y1 - 5);
            const Peak& band = Profile(lane).GetPeakList().GetPeakAt(at);
            const double known = KnownArea(b, int(b.x), 4, y0, y1);
            EXPECT_NEAR(band.GetIntegralMinusBkg(), known, known * 0.01) << b.x << " " << b.y;
        }
    } else {
        for (LaneIndex i = 0; i < 3; ++i) {
            const int n = int(Profile(i).GetRawData().GetCount());
            AddBand(i, n / 4, n / 4 + n / 10);
            AddBand(i, n / 2, n / 2 + n / 10);
        }
    }
    List().SetFlagsInPattern(0xF0, 0x90);
    lanes->CoordInit();
    (void)lanes->InitReport();
    w->UpdateControl();
    Shoot(*w, "1-profiles");
    EXPECT_GT(lanes->GetRowCount(), 6);

    // A name and a smoothing width, undone and redone.
    (void)List().UnselectAll();
    LaneAt(1)->SetSelected(-1, true);
    answers.OnDialog([](SV::ModalDialog& d) {
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->SetText(SV::String("Marker"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    PromptLanesNameCommand rename(*data, lanes, doc);
    ASSERT_TRUE(rename.Do());
    // Seven pixels in the image's unit; a refused entry is not tried twice.
    const D1LengthUnit unit = lanes->GetLengthUnit();
    int tries = 0;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* field = d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 5);
        field->SetDecimalDigits(4);
        GdiUtil::SetDoubleRange(*field, 0.0, 100000.0);
        GdiUtil::SetDoubleValue(*field, XUnit::ToUnit(unit.unit, 7.0, unit.pixelSize));
        d.PressButton(++tries > 1 ? SV::RSC_CANCELBUTTON : SV::RSC_OKBUTTON, 1);
    });
    for (const LaneList::LanePtr& l : List())
        l->SetSelected(-1, true);
    PromptLaneSmoothWidthCommand smooth(*data, lanes, doc);
    ASSERT_TRUE(smooth.Do());
    EXPECT_EQ(tries, 1);
    if (!real) {
        EXPECT_EQ(w->GetToolBox().GetTextField().GetText().StdString().rfind("smoothed by 7", 0),
                  0u);
    }
    Undo().Undo();
    EXPECT_DOUBLE_EQ(List().GetSmoothWidth(), 0.0);
    Undo().Undo();
    EXPECT_EQ(LaneAt(1)->GetName().StdString(), "");
    Undo().Redo();
    Undo().Redo();
    EXPECT_EQ(LaneAt(1)->GetName().StdString(), "Marker");
    EXPECT_NEAR(List().GetSmoothWidth(), 7.0, 0.02) << "as the field in the unit holds it";
    w->UpdateControl();
    Shoot(*w, "2-renamed-smoothed");

    // The middle lane expanded to the edges.
    (void)List().UnselectAll();
    LaneAt(1)->SetSelected(-1, true);
    const size_t before = Profile(1).GetRawData().GetCount();
    ExpandLanesToEdgeCommand expand(*data, lanes);
    ASSERT_TRUE(expand.Do());
    EXPECT_GT(Profile(1).GetRawData().GetCount(), before);
    for (const LaneList::LanePtr& l : List())
        l->SetSelected(-1, true);
    lanes->CoordInit();
    (void)lanes->InitReport();
    w->UpdateControl();
    Shoot(*w, "3-expanded");

    // Graph and table of every profile on paper.
    SV::Printer printer(SV::String(SV::Printer::PDF_PRINTER_NAME));
    XPrintJob job(&printer, false);
    job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799), SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    GraphTablePrintInfo info;
    info.GetGraph().SetPrint(true);
    info.GetTable().SetPrint(true);
    ASSERT_TRUE(lanes->CollectGraphTablePages(&job.GetPrintList(), info));
    const std::string pdf = Shots() + "/profiles.pdf";
    printer.SetPrintFile(d1test::S(pdf));
    const unsigned short pages = job.GetPrintList().BuildPages();
    ASSERT_GE(pages, 1);
    ASSERT_EQ(job.Print(&printer, 1, pages), 0);
    std::string text;
    for (const std::string& page : printtest::PdfPagesText(pdf))
        text += page;
    EXPECT_NE(text.find("Profile: Marker"), std::string::npos) << text;
    const std::string first = "Profile: " + std::to_string(LaneAt(0)->GetNumber()) + ", Channel 1";
    EXPECT_NE(text.find(first), std::string::npos) << "a lane without a name: " << text;

    ProfileExportInfo exportInfo;
    ASSERT_TRUE(lanes->Export(d1test::S(Shots() + "/profiles.txt"), exportInfo));
}

} // namespace VEXA_UNITY_ID
} // namespace
