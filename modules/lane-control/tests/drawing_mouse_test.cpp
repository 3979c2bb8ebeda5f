// The lanes drawn and printed over the image, the new-lane geometry of the
// mouse tools, the lane search's rectangle rule, the tool menus' flags and
// the renumbering of lanes by clicking.
#include "gui/x_printer.h"
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/lane_mouse.h"
#include "modules/lane-control/lane_renumber.h"
#include "modules/lane-control/tests/lane_fixture.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/virtual_device.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;
using P = SV::T_POINT<int32_t>;

TEST(LaneDrawing, TheLaneRangeIsClippedToTheList)
{
    const struct
    {
        std::vector<short> list;
        bool none;
        short first, last;
    } cases[] = {
        {{}, true, 0, 6},       {{3}, false, 3, 4},       {{2, 5}, false, 2, 5},
        {{}, false, 0, 6},      {{1, 2, 3}, false, 0, 6}, {{9}, false, 6, 6},
        {{4, 40}, false, 4, 6}, {{-3, 2}, false, 0, 2},   {{5, 2}, false, 5, 5},
    };
    for (const auto& c : cases) {
        short first = -1, last = -1;
        LaneControlBase::LaneRange(c.none ? nullptr : &c.list, 6, first, last);
        EXPECT_EQ(first, c.first) << c.list.size();
        EXPECT_EQ(last, c.last) << c.list.size();
    }
}

class LaneDrawingTest : public LaneTest
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        control = AddControl(LaneControl::KIND_1D);
        data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
        AddGelLanes(data);
    }
    // The lanes printed into a PDF file of the name: the image 120 x 200 at
    // ten printer pixels a pixel, from the page's corner.
    std::string Print(const char* name)
    {
        const std::string pdf = dir / name;
        SV::Printer printer{SV::String(SV::Printer::PDF_PRINTER_NAME)};
        printer.SetPrinterResolution(600);
        printer.SetPrintFile(SV::String(pdf.c_str()));
        XPrinter xprinter(&printer);
        printer.StartJob(SV::String(name));
        printer.StartPage();
        xprinter.SetupWorkArea(SV::T_RECTANGLE<int32_t>(0, 0, 119, 199),
                               SV::T_RECTANGLE<short>(0, 0, 1199, 1999), 1, 0);
        xprinter.SetFullAreas(SV::T_RECTANGLE<int32_t>(0, 0, 119, 199),
                              SV::T_RECTANGLE<int32_t>(0, 0, 119, 199));
        control->PrintOverlays(10, xprinter, *data);
        control->PrintOverlays(20, xprinter, *data); // the profile window: nothing
        printer.EndPage();
        printer.EndJob();
        return pdf;
    }
    LaneControl* control = nullptr;
    XData* data = nullptr;
};

TEST_F(LaneDrawingTest, PrintedLanesLieWhereTheLanesAre)
{
    if (VexaTest::FindProgram("pdftoppm").empty()) GTEST_SKIP() << "poppler-utils missing";
    const std::string pdf = Print("lanes.pdf");
    // Rendered at 600 dpi and reduced by ten, a pixel is one image pixel: the
    // lane borders (half width 5) lie at x 25 and 35, 55 and 65, 85 and 95.
    const VexaTest::ProgramResult r = d1test::Python(
        dir,
        "import subprocess, sys, numpy as np\n"
        "subprocess.run(['pdftoppm', '-r', '600', '-x', '0', '-y', '0', '-W', '1300', '-H', '2000',"
        " '-gray', '-png', '-singlefile', sys.argv[1], sys.argv[2]], check=True)\n"
        "from PIL import Image\n"
        "a = np.asarray(Image.open(sys.argv[2] + '.png').convert('L')).astype(int)\n"
        "a = a[:2000, :1300].reshape(200, 10, 130, 10).min(axis=(1, 3))\n"
        "band = a[40:160, :130]\n"
        "dark = (band < 160).sum(axis=0)\n"
        "print(' '.join(str(x) for x in range(130) if dark[x] > 60))\n",
        {pdf, dir / "page"});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::istringstream in(r.output);
    std::vector<int> columns;
    int x;
    while (in >> x)
        columns.push_back(x);
    ASSERT_FALSE(columns.empty()) << "no lines on the page";
    for (int border : {25, 35, 55, 65, 85, 95}) {
        const bool found = std::any_of(columns.begin(), columns.end(),
                                       [&](int c) { return std::abs(c - border) <= 1; });
        EXPECT_TRUE(found) << "a lane border at x " << border << ": " << r.output;
    }
    for (int c : columns)
        EXPECT_TRUE(c >= 23 && c <= 97) << "a line beside the lanes at x " << c;
}

// The band labels of every lane of the standard gel (three lanes 11 pixels
// wide, 30 apart, two bands each) in the format's columns and font height.
class BandLabelTest : public LaneDrawingTest
{
protected:
    void Label(const char* columns, short height)
    {
        std::unique_ptr<PeakSearchCommand> bands(PeakSearchCommand::Create(*data));
        ASSERT_TRUE(bands && bands->Do());
        LaneDocData* lanes = Lanes(data);
        RegionLabelFormat format = lanes->GetLabel(LaneGraphData::LABEL_IMAGE_BANDS);
        format.SetColumnsAsString(SV::String(columns));
        SV::Font font = format.GetFont();
        font.ChangeSize(SV::T_SIZE<short>(0, height));
        format.SetFont(font);
        lanes->SetLabel(LaneGraphData::LABEL_IMAGE_BANDS, format);
    }
    // The raw box of lane k's band labels drawn 1:1 on a picture.
    SV::T_RECTANGLE<int32_t> Drawn(short k)
    {
        SV::VirtualDevice picture;
        EXPECT_TRUE(picture.SetOutputSizePixel(SV::T_SIZE<short>(120, 200)));
        XOutput output(SV::T_RECTANGLE<int32_t>(0, 0, 119, 199),
                       SV::T_RECTANGLE<short>(0, 0, 119, 199), 0);
        output.SetOutputDevice(&picture);
        LaneDocData* lanes = Lanes(data);
        lanes->SetBoundsOfLabelsOnImage(SV::T_RECTANGLE<int32_t>());
        const std::vector<short> one{k};
        LaneControlBase::DrawImageLanes(output, lanes, 43, &one);
        return lanes->GetBoundsOfLabelsOnImage();
    }
};

TEST_F(BandLabelTest, regressionLabelsFitBesideTheirLanesAndInsideTheImage)
{
    // Labels of 20 points on an image without a pixel size are 20 pixels
    // high: the band numbers ran over the next lane and, at the last lane,
    // past the image. They now end before the next lane and inside the
    // image, and stay readable (at least 5 pixels high).
    Label("2", 200);
    const int32_t next[] = {55, 85, 120};
    for (short k = 0; k < 3; ++k) {
        const SV::T_RECTANGLE<int32_t> box = Drawn(k);
        ASSERT_FALSE(box.IsEmpty()) << "lane " << k + 1;
        EXPECT_LT(box.Right(), next[k]) << "lane " << k + 1;
        EXPECT_GE(box.Left(), 30 * k + 36) << "beside lane " << k + 1;
        EXPECT_GE(box.GetHeight(), 5) << "lane " << k + 1;
    }
    // Printed (the image 120 x 200 at ten printer pixels a pixel), nothing
    // of the labels lies beyond the image: pdftoppm finds no ink there.
    if (VexaTest::FindProgram("pdftoppm").empty()) GTEST_SKIP() << "poppler-utils missing";
    const std::string pdf = Print("labels.pdf");
    const VexaTest::ProgramResult r = d1test::Python(
        dir,
        "import subprocess, sys, numpy as np\n"
        "subprocess.run(['pdftoppm', '-r', '600', '-x', '0', '-y', '0', '-W', '2000', '-H', '2000',"
        " '-gray', '-png', '-singlefile', sys.argv[1], sys.argv[2]], check=True)\n"
        "from PIL import Image\n"
        "a = np.asarray(Image.open(sys.argv[2] + '.png').convert('L')).astype(int)\n"
        "inside = (a[:2000, :1200] < 160).sum()\n"
        "beyond = (a[:2000, 1205:] < 160).sum()\n"
        "print(inside, beyond)\n",
        {pdf, dir / "page"});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::istringstream in(r.output);
    long inside = -1, beyond = -1;
    in >> inside >> beyond;
    EXPECT_GT(inside, 0) << "nothing printed";
    EXPECT_EQ(beyond, 0) << "ink beyond the image";
}

TEST_F(BandLabelTest, regressionALabelWithoutAValueIsNotDrawn)
{
    // A value a band does not have reads "--" ("not def." for a run length
    // outside the calibration, over every well): such a label says nothing
    // about its band, and over every well it ran into the next lanes. Here
    // the Rf values of a TLC evaluation without a plate.
    app.SetActiveStudy(app.AddStudy("1D Thin Layer Chromatography", 2300, 2300, 2301, 0, {}));
    data = NewLaneData(*control, WriteGel("plate.tif", d1test::StandardGel()));
    AddGelLanes(data);
    Label("30", 60);
    for (short k = 0; k < 3; ++k)
        EXPECT_TRUE(Drawn(k).IsEmpty()) << "lane " << k + 1;
    Label("30 2", 60);
    for (short k = 0; k < 3; ++k)
        EXPECT_FALSE(Drawn(k).IsEmpty()) << "the band number is a value, lane " << k + 1;
}

TEST_F(LaneDrawingTest, TheOverlayBoundCoversEveryLane)
{
    SV::T_RECTANGLE<int32_t> bound;
    EXPECT_EQ(control->ReceiveMessage(10, 11, reinterpret_cast<XParam>(&bound), data), 1);
    EXPECT_LE(bound.Left(), 25);
    EXPECT_GE(bound.Right(), 95);
    EXPECT_LE(bound.Top(), 5);
    EXPECT_GE(bound.Bottom(), 195);
}

TEST_F(LaneDrawingTest, NewLaneHalfWidthsFollowTheDirection)
{
    // A lane box of 11 x 7 device pixels: raw 2b + 1 = 11 with the output
    // squeezing y to 7 / 11.
    const auto finder = LaneAccess::GetLaneFinder(data);
    finder->SetHalfLaneWidthPixel(5);
    XOutput output(SV::T_RECTANGLE<int32_t>(0, 0, 109, 109), SV::T_RECTANGLE<short>(0, 0, 109, 69),
                   0);
    const struct
    {
        int32_t direction;
        double half;
        short type;
    } cases[] = {{0x000, 4, LANE_POLYGON},
                 {0x100, 3, LANE_HORIZONTAL},
                 {0x200, 5, LANE_VERTICAL},
                 {0x300, 4, LANE_POLYGON}};
    for (const auto& c : cases) {
        finder->SetMode(0x2018 | c.direction);
        bool ok = false;
        const LineLaneRegion region =
            LaneControlBase::NewLaneRegion(*finder, *data, output, P(50, 20), P(52, 80), ok);
        ASSERT_TRUE(ok) << c.direction;
        const double raw = c.direction == 0x100 ? c.half * 110.0 / 70.0 : c.half;
        EXPECT_NEAR(region.GetWidth(), raw, 0.8) << c.direction;
    }
    finder->SetMode(0x2018 | 0x800);
    bool ok = true;
    (void)LaneControlBase::NewLaneRegion(*finder, *data, output, P(50, 20), P(52, 80), ok);
    EXPECT_FALSE(ok) << "no such direction";
}

TEST(LaneSearchRectangle, ARectangleNarrowerThanTheHalfWidthSearchesNothing)
{
    EXPECT_FALSE(LaneSearchDragger::WideEnough(SV::T_RECTANGLE<int32_t>(0, 0, 9, 50), 10.5));
    EXPECT_TRUE(LaneSearchDragger::WideEnough(SV::T_RECTANGLE<int32_t>(0, 0, 10, 50), 10.5));
    EXPECT_FALSE(LaneSearchDragger::WideEnough(SV::T_RECTANGLE<int32_t>(), 0.5));
    EXPECT_EQ(LaneWidthDragger::HalfWidth(11.4), 5);
    EXPECT_EQ(LaneWidthDragger::HalfWidth(-1), 0);
}

TEST_F(LaneDrawingTest, TlcMenusCoupleTheDirectionsAndNeverSetBothNewLaneBits)
{
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    XData* plate = NewLaneData(*tlc, WriteGel("plate.tif", d1test::StandardGel()));
    const auto finder = LaneAccess::GetLaneFinder(plate);
    finder->SetMode(0x2018);
    EXPECT_EQ(tlc->Command(4056), 1); // "horizontal"
    EXPECT_EQ(finder->GetMode() & 0xF00, 0x100);
    EXPECT_EQ(finder->GetMode() & 0x7000, 0x1000);
    EXPECT_EQ(tlc->Command(4060), 1); // "search vertical"
    EXPECT_EQ(finder->GetMode() & 0x7000, 0x2000);
    EXPECT_EQ(finder->GetMode() & 0xF00, 0x200) << "replaced, not 0x300";
    EXPECT_EQ(plate->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Lane Search Mode"));
    EXPECT_EQ(tlc->Command(4063), 1); // "search rundirection"
    EXPECT_EQ(finder->GetMode() & 0xF00, 0x400);
    EXPECT_EQ(tlc->Command(4053), 1); // "expand to edges": both bits
    EXPECT_EQ(finder->GetMode() & 0x24, 0x24);
    EXPECT_EQ(tlc->Command(4061), 1);
    EXPECT_EQ(finder->GetMode() & 0x24, 0);
    // "warn overlap": at once and without a step.
    const size_t steps = plate->GetUndoBuffer().PastSize();
    EXPECT_EQ(tlc->Command(4504), 1);
    EXPECT_EQ(LaneAccess::GetPeakFinder(plate)->GetManualMode(), 3);
    EXPECT_EQ(plate->GetUndoBuffer().PastSize(), steps);
    EXPECT_FALSE(tlc->BackMouse(1901, SV::T_POINT<short>(0, 0)));
    // The 1D lane search menu: fill in lanes toggles the XM flag undoably.
    auto xm = std::dynamic_pointer_cast<LaneSearchInfo_XM>(LaneAccess::GetLaneFinder(data));
    ASSERT_TRUE(xm);
    control->ActivateData(data);
    EXPECT_EQ(control->Command(4066), 1);
    EXPECT_FALSE(xm->GetFillInLanes());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Lane Search Parameter"));
}

TEST_F(LaneDrawingTest, TheSearchToolsSetTheirFlagsAtOnce)
{
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    XData* plate = NewLaneData(*tlc, WriteGel("plate.tif", d1test::StandardGel()));
    const auto finder = LaneAccess::GetLaneFinder(plate);
    XDocWin window(nullptr, *plate);
    window.SetXId(10);
    finder->SetMode(0x2018);
    tlc->ChangeMouse(2019, &window);
    EXPECT_EQ(finder->GetMode(), 0x2018 | 0x8002);
    EXPECT_EQ(plate->GetUndoBuffer().PastSize(), 0u);
    tlc->ChangeMouse(2014, &window);
    EXPECT_EQ(finder->GetMode(), 0x2018);
    tlc->ChangeMouse(2020, &window);
    EXPECT_EQ(finder->GetMode(), 0x2018 | 0x8000);
    tlc->ChangeMouse(2011, &window);
    EXPECT_EQ(window.GetMouseId(), 2011);
}

TEST_F(LaneDrawingTest, RenumberingSwapsTheNumberItTakes)
{
    LaneList& list = List(data);
    for (short i = 0; i < 3; ++i)
        list.GetLaneAt(i)->SetNumber(short(5 + i));
    const int32_t a = list.GetLaneAt(0)->GetId(), c = list.GetLaneAt(2)->GetId();
    RegionLabelFormat format = Lanes(data)->GetLabel(LaneGraphData::LABEL_IMAGE_LANES);
    format.SetColumnSelection({1, 2});
    Lanes(data)->SetLabel(LaneGraphData::LABEL_IMAGE_LANES, format);
    SV::ResMgr* previous = control->SetResManager();
    auto* editor = new LaneRenumberEditor(2024, Image(data)->GetOutput(), Lanes(data), data);
    SV::Resource::SetResManager(previous);
    ASSERT_NE(editor->GetDialog(), nullptr);
    ASSERT_TRUE(editor->Prepare());
    EXPECT_EQ(editor->GetDialog()->GetMaxNumber(), 3);
    EXPECT_EQ(Lanes(data)->GetLabel(LaneGraphData::LABEL_IMAGE_LANES).GetColumnSelection(),
              (std::vector<unsigned short>{1}))
        << "the labels show the number alone while renumbering";
    // The third lane first: it takes 1, the first lane (at 1) takes its 3.
    ASSERT_TRUE(editor->Assign(1, c));
    EXPECT_EQ(list.GetLaneById(c)->GetNumber(), 1);
    EXPECT_EQ(list.GetLaneById(a)->GetNumber(), 3);
    EXPECT_EQ(list.GetLaneAt(0)->GetId(), c) << "the list follows the numbers";
    EXPECT_FALSE(recorder->Of(1002).empty());
    EXPECT_FALSE(editor->Assign(2, 999)) << "no such lane";
    lanetest::TrailPart* trail = TrailOn(data);
    (void)editor->End(false); // the editor is gone afterwards
    EXPECT_EQ(Lanes(data)->GetLabel(LaneGraphData::LABEL_IMAGE_LANES), format)
        << "the label format comes back";
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Renumber Lanes"));
    EXPECT_EQ(trail->LastTexts(), (std::vector<std::string>{"Number of lane 5 changed to 3",
                                                            "Number of lane 7 changed to 1"}));
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(list.GetLaneById(c)->GetNumber(), 7);
    EXPECT_EQ(list.GetLaneAt(0)->GetId(), a);
}

TEST_F(LaneDrawingTest, OneLaneIsNothingToRenumber)
{
    List(data).RemoveLaneAt(2);
    List(data).RemoveLaneAt(1);
    SV::ResMgr* previous = control->SetResManager();
    auto* editor = new LaneRenumberEditor(2024, Image(data)->GetOutput(), Lanes(data), data);
    SV::Resource::SetResManager(previous);
    EXPECT_FALSE(editor->Prepare());
    delete editor;
    control->CreateRenumberEditor(2024, data);
    EXPECT_EQ(control->GetRenumberEditor(), nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
