// The converter's preview dialog: rectangle rescaling, area templates, the
// contrast of the preview picture, the full, manual and template choices
// with their mouse editing, and what OK and Cancel hand back.
#include "image/bitmap/packed_dib.h"
#include "image/formats/dravon/dravon_preview.h"
#include "image/formats/tests/formats_fixture.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"

namespace formatstest {
namespace {

using Rect = SV::T_RECTANGLE<short>;
using Point = SV::T_POINT<short>;

bool Same(const Rect& a, const Rect& b)
{
    return a.Left() == b.Left() && a.Top() == b.Top() && a.Right() == b.Right() &&
           a.Bottom() == b.Bottom();
}

std::string Text(const Rect& r)
{
    return std::to_string(r.Left()) + "," + std::to_string(r.Top()) + "," +
           std::to_string(r.Right()) + "," + std::to_string(r.Bottom());
}

SV::MouseEvent Left(short x, short y)
{
    return SV::MouseEvent(Point(x, y), 1, 0, SV::MOUSE_LEFT);
}

class DravonPreviewTest : public PluginTest
{
protected:
    DravonPreviewTest() : PluginTest("tif", "vmtif510"), m_preview(0, 0, 576, 576) {}
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        PluginTest::SetUp();
        m_meta.fileName = "scan.daf";
        m_meta.area = Rect(0, 0, 5759, 5759);
        m_preview.At(10, 20) = 1000;
        m_preview.At(11, 20) = 100;
        m_template = Path("dravon_template.ini");
        WriteBytes(m_template, "[Plate]\nLane1=100,200,300,50\nLane2=100,300,300,50\n"
                               "Broken=1,2,3\n[Empty]\n");
    }

    // Runs the dialog; the answerer works on it and ends it.
    bool Run(const std::function<void(Dravon::DravonPreviewDialog&)>& answer)
    {
        m_answers.OnDialog([&](SV::ModalDialog& d) {
            auto* preview = dynamic_cast<Dravon::DravonPreviewDialog*>(&d);
            ASSERT_NE(preview, nullptr);
            answer(*preview);
        });
        return Dravon::RunDravonPreviewDialog(nullptr, m_preview, m_meta, m_options, m_areas,
                                              S(m_template));
    }

    static void Choose(Dravon::DravonPreviewDialog& d, const char* entry)
    {
        d.GetAreaList().SelectEntry(entry);
        d.AreaSelectHdl(&d.GetAreaList());
    }

    Dravon::MetaData m_meta;
    Dravon::PixelArea m_preview;
    Dravon::SaveOptions m_options;
    std::vector<Dravon::AreaData> m_areas;
    std::string m_template;
};

TEST(DravonRescale, RectanglesScaleWithInclusiveEdges)
{
    // (0, 0, 99, 49) at 100/50 is (0, 0, 199, 99), at 100/200 (0, 0, 49, 24).
    struct Case
    {
        int a, b;
        Rect expected;
    };
    for (const Case& c : {Case{100, 50, Rect(0, 0, 199, 99)}, Case{100, 200, Rect(0, 0, 49, 24)},
                          Case{400, 100, Rect(0, 0, 399, 199)}}) {
        Rect r(0, 0, 99, 49);
        Dravon::RescaleRect(r, c.a, c.b);
        EXPECT_TRUE(Same(r, c.expected)) << c.a << "/" << c.b << " gives " << Text(r);
    }
}

TEST_F(DravonPreviewTest, TemplatesAreGroupsOfRectanglesAndBadValuesAreSkipped)
{
    // The groups are the templates; "10,20,30,40" is (10, 20) to (39, 59);
    // a value of three numbers is skipped; a missing file has no templates.
    WriteBytes(Path("t.ini"), "[A]\nx=10,20,30,40\ny=1,2,3\n[B]\n");
    const std::vector<SV::String> names = Dravon::ReadTemplateNames(S(Path("t.ini")));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[1].GetStr(), "B");
    const std::vector<Dravon::AreaData> a = Dravon::ReadTemplate(S(Path("t.ini")), "A");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_STREQ(a[0].name.GetStr(), "x");
    EXPECT_TRUE(Same(a[0].rect, Rect(10, 20, 39, 59))) << Text(a[0].rect);
    EXPECT_TRUE(Dravon::ReadTemplateNames(S(Path("none.ini"))).empty());
}

TEST_F(DravonPreviewTest, DialogOffersItsChoicesAndTheContrastScalesTheCounts)
{
    // The list holds "Full Area", "Manual Selection" and the templates; the
    // selection buttons start disabled; at the slider's end the largest
    // count is black (entry 255, painted grey 0) and one step back every
    // smaller count doubles.
    bool checked = false;
    EXPECT_FALSE(Run([&](Dravon::DravonPreviewDialog& d) {
        checked = true;
        EXPECT_STREQ(d.GetText().GetStr(), "Convert Dravon File scan.daf");
        SV::ListBox& list = d.GetAreaList();
        ASSERT_EQ(list.GetEntryCount(), 4);
        EXPECT_STREQ(list.GetEntry(0).GetStr(), "Full Area");
        EXPECT_STREQ(list.GetEntry(1).GetStr(), "Manual Selection");
        EXPECT_STREQ(list.GetEntry(2).GetStr(), "Plate");
        EXPECT_EQ(list.GetSelectEntryPos(), 0);
        EXPECT_FALSE(d.GetSelectAll().IsEnabled());
        EXPECT_STREQ(d.GetPixelSizeList().GetEntry(0).GetStr(), "20 \xB5m");
        EXPECT_EQ(d.GetBitmap().getLine(20)[10], 255) << "largest count";
        EXPECT_EQ(d.GetBitmap().getLine(20)[11], 26) << "a tenth of it";
        EXPECT_EQ(d.GetBitmap().GetColorTable().GetColor(255).GetRed(), 0);
        d.GetContrast().DoScroll(999);
        EXPECT_EQ(d.GetBitmap().getLine(20)[11], 51) << "doubled";
        d.EndDialog(0);
    })) << "Cancel";
    EXPECT_TRUE(checked);
}

TEST_F(DravonPreviewTest, TemplateAreasAreToggledByClicksAndHandedBackByName)
{
    // Choosing "Plate" selects both lanes and enables the buttons; a click
    // on Lane2 (preview pixels 25..99 x 75..87) deselects it; OK gives Lane1
    // in 100-micrometre units with the chosen pixel size and scaling.
    m_options.pixelSize = 50;
    ASSERT_TRUE(Run([&](Dravon::DravonPreviewDialog& d) {
        Choose(d, "Plate");
        Dravon::DravonPreviewControl& c = d.GetControl();
        ASSERT_EQ(c.GetAreaCount(), 2u);
        EXPECT_TRUE(Same(c.GetAreaRect(1), Rect(25, 75, 99, 86))) << Text(c.GetAreaRect(1));
        EXPECT_TRUE(d.GetSelectNone().IsEnabled());
        EXPECT_TRUE(c.IsAreaSelected(1));
        c.MouseButtonDown(Left(50, 80));
        c.MouseButtonUp(Left(50, 80));
        EXPECT_FALSE(c.IsAreaSelected(1));
        EXPECT_TRUE(c.IsAreaSelected(0));
        d.GetPixelSizeList().SelectEntryPos(2);
        d.GetFixedScaling().Check(false);
        d.EndDialog(1);
    }));
    ASSERT_EQ(m_areas.size(), 1u);
    EXPECT_STREQ(m_areas[0].name.GetStr(), "Lane1");
    EXPECT_TRUE(Same(m_areas[0].rect, Rect(100, 200, 399, 249))) << Text(m_areas[0].rect);
    EXPECT_EQ(m_options.pixelSize, 100);
    EXPECT_TRUE(m_options.rescaleCounts) << "box not ticked";
}

TEST_F(DravonPreviewTest, ManualRectangleIsDraggedWithinItsLimits)
{
    // The manual rectangle starts at (144, 144, 431, 431); its left edge
    // dragged far right stops 10 pixels before the right edge; the whole
    // rectangle dragged past the border touches it with its size kept; OK
    // gives it in 100-micrometre units and the ticked box gives fixed
    // scaling.
    m_options.rescaleCounts = true;
    ASSERT_TRUE(Run([&](Dravon::DravonPreviewDialog& d) {
        Choose(d, "Manual Selection");
        Dravon::DravonPreviewControl& c = d.GetControl();
        ASSERT_EQ(c.GetAreaCount(), 1u);
        EXPECT_TRUE(Same(c.GetAreaRect(0), Rect(144, 144, 431, 431)));
        c.MouseButtonDown(Left(145, 300));
        c.MouseMove(Left(545, 300));
        c.MouseButtonUp(Left(545, 300));
        EXPECT_TRUE(Same(c.GetAreaRect(0), Rect(421, 144, 431, 431))) << Text(c.GetAreaRect(0));
        c.MouseButtonDown(Left(426, 300));
        c.MouseMove(Left(700, 0));
        c.LoseFocus();
        EXPECT_TRUE(Same(c.GetAreaRect(0), Rect(565, 0, 575, 287))) << Text(c.GetAreaRect(0));
        c.MouseMove(Left(0, 0));
        EXPECT_TRUE(Same(c.GetAreaRect(0), Rect(565, 0, 575, 287))) << "no drag after focus loss";
        d.GetFixedScaling().Check(true);
        d.EndDialog(1);
    }));
    ASSERT_EQ(m_areas.size(), 1u);
    EXPECT_TRUE(m_areas[0].name.IsEmpty());
    EXPECT_TRUE(Same(m_areas[0].rect, Rect(2260, 0, 2303, 1151))) << Text(m_areas[0].rect);
    EXPECT_FALSE(m_options.rescaleCounts);
}

TEST_F(DravonPreviewTest, FullAreaIsTheMeasuredAreaAndCancelChangesNothing)
{
    // OK with "Full Area" gives the metadata's area in 100-micrometre units;
    // a stored pixel size of 70 offers the nearest size, 50; Cancel leaves
    // options and areas as they were.
    m_options.pixelSize = 70;
    ASSERT_TRUE(Run([](Dravon::DravonPreviewDialog& d) { d.EndDialog(1); }));
    ASSERT_EQ(m_areas.size(), 1u);
    EXPECT_TRUE(Same(m_areas[0].rect, Rect(0, 0, 575, 575))) << Text(m_areas[0].rect);
    EXPECT_EQ(m_options.pixelSize, 50);
    m_areas.clear();
    m_options.pixelSize = 200;
    EXPECT_FALSE(Run([](Dravon::DravonPreviewDialog& d) {
        d.GetPixelSizeList().SelectEntryPos(0);
        d.EndDialog(0);
    }));
    EXPECT_TRUE(m_areas.empty());
    EXPECT_EQ(m_options.pixelSize, 200);
}

} // namespace
} // namespace formatstest
