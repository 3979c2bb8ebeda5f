// The "Array Overlay" page of the image windows and of the compare image:
// the level switches by the grid's levels, the label flags and font saved
// into the grid, the background switches (hidden in the slide study), the
// settings handed to the elemental display, and the compare page without
// an array part. Then the grid painted with its background greys.
#include "array/grid/draw_label_parameter.h"
#include "framework/app/x_tool_box.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/grid_drawing.h"
#include "modules/array-measurement/grid_overlay_setup.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/virtual_device.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// The elemental display's part (72): records the label settings it gets.
class ElementalPart : public XDocData
{
public:
    explicit ElementalPart(XData* data) : XDocData(nullptr, XID_ARRAY_ELEMENTAL, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return nullptr; }
    bool HasData() const override { return false; }
    // Only command 1005 with a non-null param is read as a DrawLabelParameter. Just the mode is
    // copied out, so the recorder never holds on to the sender's object after the call. Every
    // other command is ignored, yet also answered with 1.
    XParam ReceiveCommand(int cmd, XParam param, XData*) override
    {
        if (cmd == 1005 && param)
            modes.push_back(reinterpret_cast<const DrawLabelParameter*>(param)->GetMode());
        return 1;
    }
    // One entry per 1005 command, so the size tells how often the settings were handed on and the
    // entries tell what they were.
    std::vector<short> modes;
};

class OverlaySetup : public ArrayTableTest
{
protected:
    // The panel is created as its base type and then narrowed to Page. If the cast fails, the
    // failure is recorded with the window number, the panel is deleted here and the caller gets
    // null. The check is not fatal, so a test that goes on to use the page relies on getting the
    // expected type. On success the unique_ptr owns the panel.
    template <class Page> std::unique_ptr<Page> Make(short window)
    {
        DlgPanelWindow* page = doc->CreatePanelWindow(app.window, window, 1100);
        auto* typed = dynamic_cast<Page*>(page);
        EXPECT_NE(typed, nullptr) << window;
        if (!typed) delete page;
        return std::unique_ptr<Page>(typed);
    }
    // Must run before the page is saved, as the part records only what reaches it while attached.
    // The returned pointer is for reading the recorded modes.
    ElementalPart* AddElemental(XData* data)
    {
        auto* part = new ElementalPart(data);
        data->AddDocData(part, false);
        return part;
    }
};

TEST_F(OverlaySetup, PagesByWindowAndTheLevelSwitches)
{
    XData* data = SpotData();
    ElementalPart* elemental = AddElemental(data);
    for (short window : {10, 16}) {
        std::unique_ptr<GridImageOverlaySetup> page = Make<GridImageOverlaySetup>(window);
        ASSERT_TRUE(page);
    }
    EXPECT_TRUE(Make<ArrayImageOverlaySetup>(74));
    // Window 50 yields no panel for either page id, in contrast to the windows above, which are
    // asked for page 1100.
    EXPECT_EQ(doc->CreatePanelWindow(app.window, 50, 1000), nullptr);
    EXPECT_EQ(doc->CreatePanelWindow(app.window, 50, 1010), nullptr);

    std::unique_ptr<GridImageOverlaySetup> page = Make<GridImageOverlaySetup>(10);
    page->InitFromXData(*data);
    // Level 3 is pinned to enabled first, so that the comparison with HasLevel below cannot pass
    // with all three switches disabled.
    EXPECT_TRUE(page->GetLevelButton(3)->IsEnabled());
    for (short level = 1; level <= 3; ++level)
        EXPECT_EQ(page->GetLevelButton(level)->IsEnabled(), Table(data).HasLevel(level)) << level;
    EXPECT_EQ(page->GetUnitText()->GetText().StdString(), "Image Pixel") << "no resolution";
    EXPECT_TRUE(page->GetBkgGrey()->IsVisible());
    // Two switches on at once, a font from the list, bold: into the grid.
    page->GetLevelButton(1)->Check(true);
    // Checking level 3 after level 1 must not release level 1, as it would in a radio group.
    page->GetLevelButton(3)->Check(true);
    EXPECT_TRUE(page->GetLevelButton(1)->IsChecked()) << "independent switches";
    EXPECT_TRUE(page->GetLevelButton(3)->IsChecked());
    // Fatal, because the next line reads entry 0. Taking the name from the list keeps the test
    // independent of which fonts are present.
    ASSERT_GT(page->GetFontList()->GetEntryCount(), 0);
    const SV::String font = page->GetFontList()->GetEntry(0);
    page->GetFontList()->SelectEntry(font);
    page->GetFontSize()->SetValue(17);
    page->GetFontTools()->CheckItem(1, true);
    page->GetBkgGrey()->Check(true);
    page->SaveToXData(*data);
    const DrawLabelParameter& label = Table(data).GetArrayData().GetDrawLabelParameter();
    // The sum is 95: the low bits 15 are there whatever is checked, and levels 1 and 3 together
    // add 16 and 64. Level 2 adds 32, as the compare page test shows.
    EXPECT_EQ(label.GetMode(), 15 | 16 | 64);
    EXPECT_EQ(label.GetFont().GetName(), font);
    EXPECT_EQ(label.GetFont().GetSize().Height(), 17);
    EXPECT_EQ(label.GetFont().GetWeight(), SV::WEIGHT_BOLD);
    // The grey background switch is not part of the label mode. It is stored as the draw flag
    // DRAW_MODULE of the table.
    EXPECT_TRUE(Table(data).HasDrawFlags(GridData::DRAW_MODULE));
    // One save sends exactly one command. The check is fatal because entry 0 is read next.
    ASSERT_EQ(elemental->modes.size(), 1u);
    EXPECT_EQ(elemental->modes[0], 15 | 16 | 64) << "the settings reach the elemental display";

    // None checked: the flags 15.
    for (int level = 1; level <= 3; ++level)
        page->GetLevelButton(level)->Check(false);
    // The second save has to replace the mode, not merge into it: 95 must fall back to 15, with
    // the bits 16 and 64 gone.
    page->SaveToXData(*data);
    EXPECT_EQ(Table(data).GetArrayData().GetDrawLabelParameter().GetMode(), 15);
}

TEST_F(OverlaySetup, AFrameOnlyGridDisablesBlocksAndSpots)
{
    XData* data = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    std::unique_ptr<GridData> frame =
        gridtest::Frame<GridData>(gridtest::Fields(1, 2), gridtest::LRect(10, 10, 90, 90));
    Table(data).GetArrayData() = *frame;
    std::unique_ptr<GridImageOverlaySetup> page = Make<GridImageOverlaySetup>(10);
    page->InitFromXData(*data);
    EXPECT_EQ(page->GetLevelButton(1)->IsEnabled(), Table(data).HasLevel(1));
    EXPECT_FALSE(page->GetLevelButton(2)->IsEnabled());
    EXPECT_FALSE(page->GetLevelButton(3)->IsEnabled());
    // Handing the frame to the fixture's list keeps it alive after the test body ends. It comes
    // last, since the local pointer is empty from here on.
    grids.push_back(std::move(frame));
}

TEST_F(OverlaySetup, TheSlideStudyHidesTheGreyBackground)
{
    XData* data = SpotData();
    // Set beforehand so that the save has something to clear; otherwise the last expectation could
    // hold without the page doing anything.
    Table(data).SetDrawFlags(GridData::DRAW_MODULE, true);
    // The study is switched before the page is created and initialised, so that both steps run
    // under it.
    UseStudy(STUDY_MICROARRAY);
    std::unique_ptr<GridImageOverlaySetup> page = Make<GridImageOverlaySetup>(16);
    page->InitFromXData(*data);
    EXPECT_FALSE(page->GetBkgGrey()->IsVisible());
    EXPECT_FALSE(page->GetBkgGrey()->IsChecked());
    page->SaveToXData(*data);
    EXPECT_FALSE(Table(data).HasDrawFlags(GridData::DRAW_MODULE)) << "saving clears the grey";
}

TEST_F(OverlaySetup, TheComparePageWithoutAnArrayPartHandsItsSettingsOn)
{
    // An evaluation without the array part: the compare page saves without
    // touching a missing part, the elemental display still hears.
    auto* data = new XData(&app, 1, false);
    data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    ElementalPart* elemental = AddElemental(data);
    std::unique_ptr<ArrayImageOverlaySetup> page = Make<ArrayImageOverlaySetup>(74);
    page->InitFromXData(*data);
    page->GetLevelButton(2)->Check(true);
    page->SaveToXData(*data);
    ASSERT_EQ(elemental->modes.size(), 1u);
    // 15 | 32 is 47: the constant low bits plus the one switch checked, level 2.
    EXPECT_EQ(elemental->modes[0], 15 | 32);

    // With the part: the background switches are hidden.
    XData* spots = SpotData();
    // The same page is initialised a second time, now from data with an array part, so
    // InitFromXData has to work on a page already used.
    page->InitFromXData(*spots);
    EXPECT_FALSE(page->GetBkgRegions()->IsVisible());
    EXPECT_FALSE(page->GetBkgGrey()->IsVisible());
    EXPECT_FALSE(page->GetSecondSeparator()->IsVisible());
}

TEST_F(OverlaySetup, SpotsAreFilledWithTheirBackgroundGrey)
{
    // Painted at 1:1 with "overlay dots with bkg level": inside each spot
    // the display colour of its background level, not the image's peak.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    // The calculation comes first because the expected colour is taken from the dot's background
    // value further down.
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    table.SetDrawFlags(GridData::DRAW_MODULE, true);
    XPen::Init();
    SV::VirtualDevice device;
    XOutput output(&device);
    device.SetOutputSizePixel(SV::T_SIZE<short>(W, H));
    device.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
    device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    device.DrawRect(SV::T_RECTANGLE<short>(0, 0, W - 1, H - 1));
    const gridtest::LRect raw(0, 0, W - 1, H - 1);
    // Full area, work area and device rectangle all have the same size, so one image pixel is one
    // device pixel and a dot's position can index the device's pixels directly.
    output.SetFullAreas(raw, raw);
    output.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, W - 1, H - 1), 0, 0);
    table.PaintOverlays(output, 0);
    const GridDot* dot = table.GetRowDot(0);
    const SV::Color grey = ImageOf(data)->GetActivityColor(dot->GetValues(0).GetBackground());
    // The high byte of each channel is kept and packed as 0xRRGGBB. A channel of 0x8040 gives
    // 0x80, so a grey of that value becomes 0x808080.
    const uint32_t expected = (uint32_t(grey.GetRed() >> 8) << 16) |
                              (uint32_t(grey.GetGreen() >> 8) << 8) | uint32_t(grey.GetBlue() >> 8);
    // The row is picked by Y, then the pixel by X. The mask drops the top byte, leaving the same
    // 0xRRGGBB layout as the expected value.
    const uint32_t inside =
        device.GetRowPixels(short(dot->GetPosition().Y()))[dot->GetPosition().X()] & 0xFFFFFF;
    EXPECT_EQ(inside, expected);
}

// The table's grid painted at 1:1 into a white device of the image's size.
struct Painting
{
    // Declared before output, which is built with this device's address; members are initialised
    // in declaration order and destroyed in reverse.
    SV::VirtualDevice device;
    XOutput output{&device};
    // All painting happens here, so an object is a snapshot of the table at construction. Later
    // changes to the table need a new Painting.
    Painting(GridDocData& table, int32_t w, int32_t h)
    {
        XPen::Init();
        device.SetOutputSizePixel(SV::T_SIZE<short>(short(w), short(h)));
        device.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        device.DrawRect(SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)));
        const gridtest::LRect raw(0, 0, w - 1, h - 1);
        output.SetFullAreas(raw, raw);
        output.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)), 0, 0);
        output.SetPixelSize(0.2);
        table.PaintOverlays(output, 0);
    }
    // No range check: x and y must lie within the width and height given to the constructor.
    uint32_t At(int x, int y) const { return device.GetRowPixels(short(y))[x] & 0xFFFFFF; }
};

TEST_F(OverlaySetup, LabelsFollowTheFontOfThePage)
{
    // The spot labels switched on in the page are drawn outside the grid
    // where the label placement puts them, and grow with the page's font.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    std::unique_ptr<GridImageOverlaySetup> page = Make<GridImageOverlaySetup>(10);
    page->InitFromXData(*data);
    for (int level = 1; level <= 3; ++level)
        page->GetLevelButton(level)->Check(false);
    page->SaveToXData(*data);
    // The baseline without labels. It has to be painted before inkOf switches level 3 on, because
    // ink is counted as the difference from it.
    const Painting plain(table, W, H);

    // The grid's spots lie within (10, 10)-(W - 11, H - 11).
    const SV::T_RECTANGLE<int32_t> grid(10, 10, W - 11, H - 11);
    struct Ink
    {
        // The start values are an impossible range, top far below bottom. The first inked row
        // replaces both; if none is found, bottom stays -1 and the later check bottom >= top
        // fails.
        int count = 0, top = 1 << 20, bottom = -1, inside = 0;
    };
    // Saves the font height through the page, repaints the table and compares each pixel with the
    // plain painting. The page and table keep the change, so the calls differ only in the height
    // passed.
    auto inkOf = [&](short height) {
        page->GetLevelButton(3)->Check(true);
        page->GetFontSize()->SetValue(height);
        page->SaveToXData(*data);
        EXPECT_EQ(table.GetArrayData().GetDrawLabelParameter().GetFont().GetSize().Height(),
                  height);
        const Painting labelled(table, W, H);
        Ink ink;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (labelled.At(x, y) == plain.At(x, y)) continue;
                ++ink.count;
                // Strict comparisons leave out the border itself: a changed pixel at x = 10 counts
                // as ink, but not as inside.
                if (x > grid.Left() && x < grid.Right() && y > grid.Top() && y < grid.Bottom())
                    ++ink.inside;
                // Only rows 0 to 9 feed top and bottom, so labels beside or below the grid add to
                // count without distorting the measured height.
                if (y < grid.Top()) {
                    // The column labels above the grid.
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
            }
        return ink;
    };
    const Ink small = inkOf(40);
    const Ink large = inkOf(80);
    EXPECT_GT(small.count, 0) << "labels drawn";
    EXPECT_EQ(small.inside, 0) << "labels stand at the block's edges, outside it";
    EXPECT_EQ(large.inside, 0);
    EXPECT_GT(large.count, small.count) << "the larger font inks more";
    EXPECT_GE(small.bottom, small.top) << "column labels above the grid";
    // The spans are differences of row numbers: ink in rows 2 to 5 gives 3. Both sides are
    // measured alike, so the comparison holds.
    EXPECT_GT(large.bottom - large.top, small.bottom - small.top) << "taller labels";
}

} // namespace VEXA_UNITY_ID
} // namespace
