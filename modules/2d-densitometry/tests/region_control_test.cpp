// The region control: its factory names, settings, mouse modes bound on the
// image window (also against the lane control of the lane module, which
// shares the tool ids), the snap of point regions checked against numpy,
// and the renumbering with its command.
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_mouse_commands.h"
#include "modules/2d-densitometry/region_renumber.h"
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "base/persist/tests/persist_test_util.h"
#include "data2d/region/local_bkg_region.h"
#include "framework/app/x_app_win.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

// An evaluation part that records the audit-trail records it is handed;
// refuse makes it cancel them as a user would.
class TrailPart : public XDocData
{
public:
    explicit TrailPart(XData* data) : XDocData(nullptr, 51, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    bool TrailChanges(AuditTrailInfo& info, SV::Window*) override
    {
        texts.clear();
        for (const TrailChange& c : info)
            texts.push_back(c.text.StdString());
        return refuse;
    }
    std::vector<std::string> texts;
    bool refuse = false;
};

// A grey image of background 100 with Gaussian spots (amplitude, sigma) at
// the centres given.
struct Spot
{
    double x, y, amplitude, sigma;
};
GreyValues SpotImage(int32_t w, int32_t h, const std::vector<Spot>& spots)
{
    GreyValues g{w, h, std::vector<uint16_t>(size_t(w) * size_t(h), 100)};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            double v = 100;
            for (const Spot& s : spots)
                v += s.amplitude * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) /
                                            (2 * s.sigma * s.sigma));
            g.at(x, y) = uint16_t(std::lround(v));
        }
    return g;
}

class RegionControlTest : public RegionTableTest
{
protected:
    RegionControlTest()
    {
        control = new RegionControl2D(DynamicLibrary(), "vxd2_510test", "2D Region Control");
        app.GetXCtlList()->Append(control);
    }
    ~RegionControlTest() override
    {
        for (ImagePart* image : shown)
            image->GetOutput().SetOutputDevice(nullptr);
    }
    // The evaluation's image window (not shown; the evaluation owns it),
    // the image drawn on it, the evaluation active and the region control
    // the control of the mouse tools.
    XDocWin& Window(XData* data)
    {
        XDocWin& w = *new XDocWin(nullptr, *data);
        w.SetXId(XID_IMAGE);
        w.SetOutputSizePixel(SV::T_SIZE<short>(200, 160));
        (void)data->SetWindow(XID_IMAGE, &w, true);
        if (ImagePart* image = ImageOf(data)) {
            image->GetOutput().SetOutputDevice(&w);
            shown.push_back(image);
        }
        app.ActivateData(data);
        if (app.ActiveMouseCtl() != control) (void)app.ActivateMouseCtl(control);
        return w;
    }
    // A left press at the window point, as the window hands it to its mouse.
    static void Press(XDocWin& w, short x, short y, uint16_t clicks = 1)
    {
        const SV::MouseEvent event(SV::T_POINT<short>(x, y), clicks, 0, 1);
        (void)w.GetMouse().Down(&w, event, nullptr);
    }
    // The regions' numbers in list order.
    static std::vector<int> Numbers(RegionDocData& table)
    {
        std::vector<int> n;
        const RegionList& list = table.GetRegionList();
        for (size_t i = 0; i < list.size(); ++i)
            if (const RegionOverlay* r = list.GetRegionAt(i)) n.push_back(r->GetRegionNumber());
        return n;
    }
    // Regions of the numbers at x = 4, 14, 24, ... on the image.
    void AddRegions(RegionDocData& table, const std::vector<int>& numbers)
    {
        int32_t x = 4;
        for (int n : numbers) {
            auto box = Box(LRect(x, 4, x + 5, 9), int16_t(n));
            Accept(table, box);
            box->SetRegionNumber(int16_t(n));
            x += 10;
        }
    }

    RegionControl2D* control = nullptr;
    std::vector<ImagePart*> shown;
};

TEST_F(RegionControlTest, TheFactoryMakesBothControlsInAnyCaseAndNothingElse)
{
    const SV::String file = ResolveModuleFile("vxd2_510.dll", SV::String(TestXApp::BinFolder()));
    struct Case
    {
        const char* name;
        const char* made; // null: no extension
    };
    const Case cases[] = {{"2D Region Control", RegionControl2D::NAME},
                          {"2d region CONTROL", RegionControl2D::NAME},
                          {"ni region control", RegionControlWBA::NAME},
                          {"NI Region Control", RegionControlWBA::NAME},
                          {"Region", nullptr},
                          {"", nullptr},
                          {"2D Region Controls", nullptr}};
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        const unsigned short result = LinkExtensionModule(file.GetStr(), c.name, nullptr, ext);
        if (!c.made) {
            EXPECT_EQ(result, XLINK_NOEXTENSION) << c.name;
            EXPECT_EQ(ext, nullptr) << c.name;
            continue;
        }
        ASSERT_EQ(result, XLINK_OK) << c.name;
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(ext->XId(), 140) << c.name;
        EXPECT_EQ(ext->GetName(), "Region Determination") << c.name;
        auto* ctl = dynamic_cast<XControl*>(ext);
        ASSERT_NE(ctl, nullptr);
        EXPECT_EQ(ctl->CreatePanelWindow(nullptr, 20, 1100), nullptr) << "only the image's panel";
        DeleteExtension(ext);
    }
}

TEST_F(RegionControlTest, TheReadOutColumnsComeFromTheKeyAndOnlyForItsOwnIds)
{
    XData* data = NewData();
    control->LoadConfig(*data, -1);
    EXPECT_EQ(control->GetInfoColumns(), (std::vector<uint16_t>{7, 8, 22, 23, 12}))
        << "without a stored key";
    control->GetInfoColumns() = {3, 5};
    control->SaveConfig(*data, 140);
    control->GetInfoColumns() = {9};
    control->LoadConfig(*data, 150);
    EXPECT_EQ(control->GetInfoColumns(), (std::vector<uint16_t>{9})) << "another id reads nothing";
    control->SaveConfig(*data, 150);
    control->LoadConfig(*data, 140);
    EXPECT_EQ(control->GetInfoColumns(), (std::vector<uint16_t>{3, 5}))
        << "another id wrote nothing either";
}

TEST(RegionMouseModes, PointToolsTakeTheirPointersAndSearchWindows)
{
    struct Case
    {
        unsigned short mode;
        int pointer;
        short side;
    };
    const Case cases[] = {{1911, 2, 0},   {1912, 24, 32}, {1913, 25, 16},
                          {1914, 26, 23}, {1915, 27, 11}, {2011, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RegionMouse::PointPointerId(c.mode), c.pointer) << c.mode;
        EXPECT_EQ(SnapRegionMouseCommand::SnapSide(c.mode), c.side) << c.mode;
    }
    for (unsigned short m : {2011, 2012, 2013, 2014, 2015, 2017, 2018})
        EXPECT_TRUE(RegionMouse::IsNewRegionMode(m)) << m;
    EXPECT_FALSE(RegionMouse::IsNewRegionMode(2016));
    EXPECT_EQ(NewRegionMouseCommand::OverlayType(2017), 3006);
    EXPECT_EQ(NewRegionMouseCommand::OverlayType(2018), 3007);
    EXPECT_EQ(NewRegionMouseCommand::OverlayType(2016), 0);
}

TEST(RegionMouseModes, TheSnapWindowLiesAroundTheClickAndRoundsHalvesAway)
{
    using LPoint = SV::T_POINT<int32_t>;
    using LSize = SV::T_SIZE<int32_t>;
    const LPoint p(50, 40);
    // 16 by 16: the left edge 7 pixels left of the click.
    EXPECT_EQ(SnapRegionMouseCommand::SearchRect(p, LSize(16, 16)), LRect(43, 33, 58, 48));
    // 23 by 23: centred on the click.
    EXPECT_EQ(SnapRegionMouseCommand::SearchRect(p, LSize(23, 23)), LRect(39, 29, 61, 51));
    const LRect none = SnapRegionMouseCommand::SearchRect(p, LSize(0, 0));
    EXPECT_EQ(none.Left(), 50);
    EXPECT_EQ(none.Top(), 40);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(SnapRegionMouseCommand::RoundPixel(10.5), 11);
    EXPECT_EQ(SnapRegionMouseCommand::RoundPixel(-10.5), -11);
    EXPECT_EQ(SnapRegionMouseCommand::RoundPixel(10.49), 10);
}

TEST_F(RegionControlTest, SnappedPointRegionsLandOnTheSpotsNumpyFinds)
{
    const std::vector<Spot> spots = {{30, 20, 5000, 2.0}, {61, 42, 3000, 1.5}};
    const GreyValues g = SpotImage(90, 64, spots);
    XData* data = NewData(g);
    RegionDocData& table = *Table(data);
    XDocWin& w = Window(data);
    control->ActivateData(data);
    struct Case
    {
        unsigned short mode;
        short x, y;
        int spot; // -1: the point stays at the click
    };
    const Case cases[] = {{1914, 34, 24, 0}, {1912, 50, 30, 1},  {1913, 28, 17, 0},
                          {1915, 64, 44, 1}, {1911, 33, 22, -1}, {1915, 10, 50, -1}};
    std::ostringstream found;
    for (const Case& c : cases) {
        app.ChangeMouse(c.mode);
        EXPECT_EQ(w.GetMouseId(), c.mode);
        const size_t before = table.GetRegionList().GetRegionCount();
        Press(w, c.x, c.y);
        ASSERT_EQ(table.GetRegionList().GetRegionCount(), before + 1) << c.mode;
        const RegionOverlay* r = table.GetRegionList().GetRegionAt(before);
        ASSERT_TRUE(r->IsA(OVRTYPE_REG_POINT));
        EXPECT_TRUE(r->IsSelected()) << "the new region alone is selected";
        const SV::T_RECTANGLE<int32_t> at = r->GetBounds(false);
        if (c.spot < 0) {
            EXPECT_EQ(at.Left(), c.x) << c.mode;
            EXPECT_EQ(at.Top(), c.y) << c.mode;
        } else {
            found << c.spot << ' ' << at.Left() << ' ' << at.Top() << '\n';
        }
        // The point integrates its own pixel.
        EXPECT_DOUBLE_EQ(r->GetIntegral(), double(GreyValues(g).at(at.Left(), at.Top())));
    }
    EXPECT_EQ(Numbers(table), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // A double click makes nothing.
    app.ChangeMouse(1911);
    Press(w, 40, 40, 2);
    EXPECT_EQ(table.GetRegionList().GetRegionCount(), 6u);

    // numpy's centre of mass of each spot above the background, on the
    // same pixels.
    (void)VexaTest::WriteFile(
        m_dir / "spots.raw",
        std::string(reinterpret_cast<const char*>(g.v.data()), g.v.size() * 2));
    (void)VexaTest::WriteFile(m_dir / "found.txt", found.str());
    const std::string out = Python(R"(
import sys, numpy as np
img = np.fromfile(sys.argv[1], dtype='<u2').reshape(64, 90).astype(float) - 100
windows = [(30, 20), (61, 42)]
bad = 0
for line in open(sys.argv[2]):
    s, x, y = map(int, line.split())
    cx, cy = windows[s]
    part = img[cy - 8:cy + 9, cx - 8:cx + 9]
    ys, xs = np.mgrid[cy - 8:cy + 9, cx - 8:cx + 9]
    mx, my = (part * xs).sum() / part.sum(), (part * ys).sum() / part.sum()
    if abs(mx - x) > 0.5 or abs(my - y) > 0.5:
        print('spot', s, 'at', x, y, 'numpy', mx, my); bad += 1
print('ok' if bad == 0 else 'bad')
)",
                                   m_dir / "spots.raw" + " " + m_dir / "found.txt");
    EXPECT_EQ(out, "ok\n");
}

TEST_F(RegionControlTest, TheSharedToolIdsAreBoundAgainWhenTheLaneControlTakesOver)
{
    // The lane control of the lane module, loaded from its file as the
    // framework loads it, shares the tool ids 2011 to 2018.
    const SV::String file = ResolveModuleFile("vxd1c510.dll", SV::String(TestXApp::BinFolder()));
    XAppExtension* ext = nullptr;
    ASSERT_EQ(LinkExtensionModule(file.GetStr(), "1D Lane Control", nullptr, ext), XLINK_OK);
    auto* lanes = dynamic_cast<XControl*>(ext);
    ASSERT_NE(lanes, nullptr);
    app.GetXCtlList()->Append(lanes);

    XData* data = NewData(SpotImage(64, 48, {{20, 20, 3000, 2}}));
    RegionDocData& table = *Table(data);
    XDocWin& w = Window(data);
    control->ActivateData(data);
    // The region control active: the point tool adds a region at the press.
    app.ChangeMouse(1911);
    Press(w, 10, 10);
    EXPECT_EQ(table.GetRegionList().GetRegionCount(), 1u);
    // The lane control binds the window for the same mode, as it does when
    // it is the active control: the id is no region tool there.
    lanes->ActivateControl(&w, true);
    lanes->ChangeMouse(1911, &w);
    Press(w, 30, 30);
    EXPECT_EQ(table.GetRegionList().GetRegionCount(), 1u) << "the lane control's meaning";
    // The region control becomes active on the window with the mode
    // unchanged: bound again at once.
    lanes->ActivateControl(&w, false);
    control->ActivateControl(&w, true);
    EXPECT_EQ(app.GetMouseMode(), 1911);
    Press(w, 40, 30);
    EXPECT_EQ(table.GetRegionList().GetRegionCount(), 2u);
    // 2011: a new lane for the lane control, a new rectangle for the
    // region control, whose creation editor starts on the window.
    (void)app.ActivateMouseCtl(lanes);
    app.ChangeMouse(2011);
    Press(w, 12, 12);
    EXPECT_EQ(w.GetXEditor(), nullptr) << "no region is drawn under the lane control";
    (void)app.ActivateMouseCtl(control);
    app.SetMouseMode(2011);
    lanes->ChangeMouse(2011, &w);
    control->ActivateControl(&w, true);
    EXPECT_EQ(w.GetMouseId(), 2011);
    Press(w, 12, 12);
    EXPECT_NE(w.GetXEditor(), nullptr) << "a new region being drawn";
    w.EndOverlayEdit(false);
    (void)app.ActivateMouseCtl(nullptr);
    // The application's control list unlinks the lane control at the end.
}

TEST_F(RegionControlTest, ChangeMouseServesOnlyImageWindows)
{
    XData* data = NewData();
    XDocWin other(nullptr, *data);
    other.SetXId(40);
    other.SetMouseId(1901);
    control->ChangeMouse(2011, &other);
    EXPECT_EQ(other.GetMouseId(), 1901) << "a table window keeps its mouse id";
    XDocWin& w = Window(data);
    control->ChangeMouse(2012, &w);
    EXPECT_EQ(w.GetMouseId(), 2012);
}

TEST(RegionRenumbering, RegionsAreNumberedWithoutGapsByTheirNumbers)
{
    // Numbers that repeat or are below 1 follow in list order, after the
    // others: the numbering ends whatever the numbers are.
    struct Case
    {
        std::vector<int> before, after;
    };
    const Case cases[] = {{{2, 5, 9}, {1, 2, 3}},  {{9, 5, 2}, {3, 2, 1}}, {{1, 1, 2}, {1, 3, 2}},
                          {{0, -3, 4}, {2, 3, 1}}, {{3, 3, 3}, {1, 2, 3}}, {{32767, 1}, {2, 1}}};
    for (const Case& c : cases) {
        RegionList list;
        for (int n : c.before) {
            auto box = std::make_shared<RectangleOverlay>(false);
            box->SetRegionNumber(int16_t(n));
            ASSERT_TRUE(list.AppendRegion(box));
        }
        RenumberEditor::NumberWithoutGaps(list);
        std::vector<int> got;
        for (size_t i = 0; i < list.size(); ++i)
            got.push_back(list.GetRegionAt(i)->GetRegionNumber());
        EXPECT_EQ(got, c.after) << ::testing::PrintToString(c.before);
    }
}

TEST_F(RegionControlTest, RenumberingByClicksEndsItselfAndIsOneUndoStep)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    AddRegions(table, {2, 5, 9});
    table.GetRegionList().SetRegionLabelMode(2);
    XDocWin& w = Window(data);
    TrailPart* trail = new TrailPart(data);
    data->AddDocData(trail);
    data->GetStudyInfo().GetActiveStudy()->AddFlags(0x7);

    app.ChangeMouse(RegionMouse::RENUMBER);
    RenumberEditor* editor = control->GetRenumberEditor();
    ASSERT_NE(editor, nullptr) << "the tool starts the editor on the active evaluation";
    EXPECT_EQ(Numbers(table), (std::vector<int>{1, 2, 3})) << "numbered without gaps at once";
    EXPECT_EQ(table.GetRegionList().GetRegionLabelMode(), 1) << "labels show the numbers";
    ASSERT_NE(editor->GetDialog(), nullptr);
    EXPECT_EQ(editor->GetDialog()->GetMaxNumber(), 3);
    // The third region takes 1 and the first its 3; the second already has
    // 2: only the next number moves; a click beside every region nothing.
    Press(w, 26, 6);
    EXPECT_EQ(Numbers(table), (std::vector<int>{3, 2, 1}));
    Press(w, 60, 40);
    EXPECT_EQ(editor->GetDialog()->GetNextNumber(), 2);
    Press(w, 16, 6);
    EXPECT_EQ(Numbers(table), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(editor->GetDialog()->GetNextNumber(), 3);
    Press(w, 6, 6);
    EXPECT_EQ(control->GetRenumberEditor(), nullptr) << "the last number ends the mode";
    EXPECT_EQ(app.GetMouseMode(), RegionMouse::SELECT);
    EXPECT_EQ(table.GetRegionList().GetRegionLabelMode(), 2) << "the label mode comes back";
    EXPECT_EQ(trail->texts,
              (std::vector<std::string>{"Region 'R2' became 'R3'", "Region 'R5' became 'R2'",
                                        "Region 'R9' became 'R1'"}));
    UndoBuffer& buffer = data->GetUndoBuffer();
    EXPECT_EQ(buffer.GetUndoGUIName(), "Renumber Regions");
    buffer.Undo();
    EXPECT_EQ(Numbers(table), (std::vector<int>{2, 5, 9}));
    buffer.Redo();
    EXPECT_EQ(Numbers(table), (std::vector<int>{3, 2, 1}));
}

TEST_F(RegionControlTest, UndoAfterADeleteGivesEachRemainingRegionItsOwnNumber)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    AddRegions(table, {1, 2, 3, 4});
    RegionList& list = table.GetRegionList();
    std::vector<RegionNumberChange> old;
    for (size_t i = 0; i < list.size(); ++i)
        old.push_back({list.GetRegionAt(i)->GetId(), list.GetRegionAt(i)->GetRegionNumber(), 0});
    for (size_t i = 0; i < list.size(); ++i)
        list.GetRegionAt(i)->SetRegionNumber(int16_t(4 - i));
    ChangeRegionNumbersCommand command(*data, &table, old);
    ASSERT_TRUE(command.Do());
    EXPECT_EQ(Numbers(table), (std::vector<int>{4, 3, 2, 1}));
    // The second region goes: the others move up one list position.
    (void)list.UnselectAll();
    list.GetRegionAt(1)->Select(true);
    EXPECT_EQ(list.DeleteSelected(), 1);
    std::unique_ptr<XCommand> undo(command.clone());
    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(Numbers(table), (std::vector<int>{1, 3, 4})) << "each region its own number";
    ASSERT_TRUE(undo->Redo());
    EXPECT_EQ(Numbers(table), (std::vector<int>{4, 2, 1}));
}

TEST_F(RegionControlTest, ACancelledReasonTakesTheNumbersBackAndFewRegionsStartNothing)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    AddRegions(table, {2, 5, 9});
    XDocWin& w = Window(data);
    TrailPart* trail = new TrailPart(data);
    data->AddDocData(trail);
    data->GetStudyInfo().GetActiveStudy()->AddFlags(0x7);
    trail->refuse = true;
    app.ChangeMouse(RegionMouse::RENUMBER);
    RenumberEditor* editor = control->GetRenumberEditor();
    ASSERT_NE(editor, nullptr);
    Press(w, 26, 6);
    EXPECT_EQ(Numbers(table), (std::vector<int>{3, 2, 1}));
    (void)editor->End(true);
    EXPECT_EQ(Numbers(table), (std::vector<int>{2, 5, 9})) << "as before the mode";
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());

    // One region is nothing to renumber.
    XData* one = NewData();
    AddRegions(*Table(one), {4});
    (void)Window(one);
    app.ChangeMouse(RegionMouse::RENUMBER);
    EXPECT_EQ(control->GetRenumberEditor(), nullptr);
    EXPECT_EQ(Numbers(*Table(one)), (std::vector<int>{4}));
}

TEST_F(RegionControlTest, SwitchingEvaluationsLeavesTheRenumberMode)
{
    XData* a = NewData();
    XData* b = NewData();
    (void)Window(a);
    control->ActivateData(a);
    app.SetMouseMode(RegionMouse::RENUMBER);
    control->ActivateData(b);
    EXPECT_EQ(app.GetMouseMode(), RegionMouse::SELECT);
}

} // namespace VEXA_UNITY_ID
} // namespace
