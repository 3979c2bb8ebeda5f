// The stored window state of the image windows: what equality compares,
// the tags and types of the stored form read back by a reader that knows
// only the format, a state without the saved flag, the window put back
// exactly where it was, and the part that takes the window's state when
// the evaluation is written.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "image/output/tests/output_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace outtest;

namespace {

class WinDataHolder : public XLoadData
{
public:
    explicit WinDataHolder(std::function<void(XLoadList*, short)> fill) : m_fill(std::move(fill)) {}
    void Registrate(XLoadList* list, short mode, void*) override { m_fill(list, mode); }

private:
    std::function<void(XLoadList*, short)> m_fill;
};

std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

XERROR WriteFile(const std::string& path, XLoadData& out)
{
    XLoader w(path.c_str(), XLOAD_SAVE);
    return w.Write(&out);
}

XERROR ReadFile(const std::string& path, XLoadData& in)
{
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&in);
}

// A geometry with every stored field set to its own value.
XOutput0 SampleGeometry()
{
    XOutput0 g;
    g.SetRotOp(5);
    g.SetFullAreas(LRect(0, 0, 999, 799), LRect(-100, -100, 1099, 899));
    g.SetupWorkArea(LRect(100, 50, 499, 349), SRect(3, 4, 402, 303), 1, 0);
    g.SetPixelSize(0.0125);
    return g;
}

} // namespace

TEST(OutputWinData, EqualityComparesSizeZoomOrientationAndPlaceOnly)
{
    OutputWinData a, b;
    a.SetSize(SSize(300, 200));
    b.SetSize(SSize(300, 200));
    b.SetOpen(true);
    b.SetSaved(true);
    b.SetOutputGeometry(SampleGeometry());
    EXPECT_TRUE(a == b) << "flags and geometry do not count";
    const std::function<void(OutputWinData&)> changes[] = {
        [](OutputWinData& d) { d.SetPos(SPoint(1, 0)); },
        [](OutputWinData& d) { d.SetSize(SSize(300, 201)); },
        [](OutputWinData& d) { d.SetZoomScale(2.0); },
        [](OutputWinData& d) { d.SetRotOp(3); },
    };
    for (const auto& change : changes) {
        OutputWinData c = a;
        EXPECT_TRUE(c == a) << "a copy is equal";
        change(c);
        EXPECT_FALSE(c == a);
    }
}

TEST(OutputWinData, StoredFormUsesTagsOneToSixAndTheGeometryBlock)
{
    // Written by the state, read by a reader that registers the format's
    // tags and types itself: 1 size, 2 place, 3 saved, 4 zoom, 5 open,
    // 6 orientation, 101 to 112 the geometry.
    OutputWinData state;
    state.SetSize(SSize(640, 480));
    state.SetPos(SPoint(-4, 31));
    state.SetZoomScale(0.25);
    state.SetOpen(true);
    state.SetRotOp(5);
    state.SetOutputGeometry(SampleGeometry());
    const std::string path = TempFile("state.bin");
    WinDataHolder out([&](XLoadList* l, short) { state.RegistrateWithoutXId(l, 1); });
    ASSERT_EQ(WriteFile(path, out), XERR_NONE);
    EXPECT_TRUE(state.IsSaved()) << "writing marks the state saved";

    SV::T_PAIR<short> size, pos;
    double zoom = 0, pixel = 0;
    bool saved = false, open = false;
    short rotOp = -1, devW = 0, devH = 0;
    SRect devWork, devData;
    LRect rawWork, fullData, bound, fullWork, rawData;
    int32_t rawW = 0, rawH = 0;
    WinDataHolder in([&](XLoadList* l, short) {
        l->Registrate(1, &size);
        l->Registrate(2, &pos);
        l->Registrate(3, &saved);
        l->Registrate(4, &zoom);
        l->Registrate(5, &open);
        l->Registrate(6, &rotOp);
        l->Registrate(101, &devWork);
        l->Registrate(102, &rawWork);
        l->Registrate(103, &fullData);
        l->Registrate(104, &bound);
        l->Registrate(105, &devW);
        l->Registrate(106, &devH);
        l->Registrate(107, &rawW);
        l->Registrate(108, &rawH);
        l->Registrate(109, &pixel);
        l->Registrate(110, &fullWork);
        l->Registrate(111, &devData);
        l->Registrate(112, &rawData);
    });
    ASSERT_EQ(ReadFile(path, in), XERR_NONE);
    const XOutput0 g = SampleGeometry();
    EXPECT_EQ(size, SV::T_PAIR<short>(640, 480));
    EXPECT_EQ(pos, SV::T_PAIR<short>(-4, 31));
    EXPECT_TRUE(saved);
    EXPECT_DOUBLE_EQ(zoom, 0.25);
    EXPECT_TRUE(open);
    EXPECT_EQ(rotOp, 5);
    EXPECT_EQ(devWork, g.GetDeviceWorkRect());
    EXPECT_EQ(rawWork, g.GetRawWorkRect());
    EXPECT_EQ(fullData, g.GetFullDataRect());
    EXPECT_EQ(bound, g.GetBoundRect());
    EXPECT_EQ(devW, 400);
    EXPECT_EQ(devH, 300);
    EXPECT_EQ(rawW, 400);
    EXPECT_EQ(rawH, 300);
    EXPECT_DOUBLE_EQ(pixel, 0.0125);
    EXPECT_EQ(fullWork, g.GetFullWorkRect());
    EXPECT_EQ(devData, g.GetDeviceDataRect());
    EXPECT_EQ(rawData, g.GetRawDataRect());

    // And read back by the state itself.
    OutputWinData back;
    WinDataHolder again([&](XLoadList* l, short) { back.RegistrateWithoutXId(l, 0); });
    ASSERT_EQ(ReadFile(path, again), XERR_NONE);
    EXPECT_TRUE(back == state);
    EXPECT_TRUE(back.IsSaved());
    EXPECT_TRUE(back.IsOpen());
    EXPECT_EQ(back.GetOutputGeometry().GetRawWorkRect(), g.GetRawWorkRect());
    EXPECT_EQ(back.GetOutputGeometry().GetFullWorkRect(), g.GetFullWorkRect());
    EXPECT_DOUBLE_EQ(back.GetOutputGeometry().GetPixelSize(), 0.0125);
    EXPECT_EQ(back.GetOutputGeometry().GetRotOp(), 0) << "the orientation travels in tag 6";
}

TEST(OutputWinData, StateWithoutTagThreeIsNotSaved)
{
    // A stored state that lacks the saved flag reads as not saved.
    SV::T_PAIR<short> size(500, 400), pos(20, 30);
    double zoom = 1.0;
    bool open = true;
    WinDataHolder out([&](XLoadList* l, short) {
        l->Registrate(1, &size);
        l->Registrate(2, &pos);
        l->Registrate(4, &zoom);
        l->Registrate(5, &open);
    });
    const std::string path = TempFile("nosaved.bin");
    ASSERT_EQ(WriteFile(path, out), XERR_NONE);
    OutputWinData state;
    WinDataHolder in([&](XLoadList* l, short) { state.RegistrateWithoutXId(l, 0); });
    ASSERT_EQ(ReadFile(path, in), XERR_NONE);
    EXPECT_FALSE(state.IsSaved());
    EXPECT_TRUE(state.IsOpen());
    EXPECT_EQ(state.GetSize(), SSize(500, 400));
}

TEST(OutputWinData, BadStoredZoomLeavesTheViewsZoom)
{
    // A zoom of 0 (or below) is no scale: the view keeps its own.
    TestView view(100, 100);
    view.SetZoomScale(SV::Fraction(2, 1));
    OutputWinData state;
    for (double zoom : {0.0, -1.0, 1e300}) {
        state.SetZoomScale(zoom);
        state.Restore(nullptr, nullptr, nullptr, &view);
        EXPECT_EQ(view.GetZoomScale(), SV::Fraction(2, 1)) << zoom;
    }
}

class WinDataWindowTest : public ::testing::Test
{
protected:
    TestView view{3000, 2000};
    OutputApp app;
};

TEST_F(WinDataWindowTest, SaveRestoreSaveGivesTheSamePlace)
{
    // Putting the window back where it was taken from and taking it again
    // gives the same values (the window used to move up 31 pixels each
    // time).
    XData* data = app.NewImage();
    TestImageWindow* window = OutputApp::Window(data);
    ASSERT_NE(window, nullptr);
    OutputApp::Attach(window, view);
    window->SetPosSizePixel(SPoint(40, 100), SSize(500, 400));
    SV::TestSupport::ProcessEvents();
    OutputDocWinData state(app.doc, kWinDataXId, data);
    window->SetToDocWinData(&state);
    ASSERT_TRUE(state.GetWinData());
    const OutputWinData first = *state.GetWinData();
    EXPECT_EQ(first.GetPos(), SPoint(40, 100));
    EXPECT_EQ(first.GetSize(), SSize(500, 400));

    window->SetFromDocWinData(&state);
    EXPECT_EQ(window->GetPosPixel(), SPoint(40, 100)) << "not saved: nothing restored";
    state.GetWinData()->SetSaved(true);
    window->SetPosSizePixel(SPoint(0, 0), SSize(300, 300));
    SV::TestSupport::ProcessEvents();
    for (int round = 0; round < 3; ++round) {
        window->SetFromDocWinData(&state);
        SV::TestSupport::ProcessEvents();
        EXPECT_EQ(window->GetPosPixel(), SPoint(40, 100)) << round;
        EXPECT_EQ(window->GetSizePixel(), SSize(500, 400)) << round;
        window->SetToDocWinData(&state);
        EXPECT_TRUE(*state.GetWinData() == first) << round;
    }
}

TEST_F(WinDataWindowTest, WritingThePartTakesTheWindowsStateAndRoundTrips)
{
    // Registered for writing, the part takes the open window's state and
    // marks it open and saved; read back, an equal part restores the zoom.
    XData* data = app.NewImage();
    TestImageWindow* window = OutputApp::Window(data);
    ASSERT_NE(window, nullptr);
    OutputApp::Attach(window, view);
    window->GetScroller().ScaleTo(LPoint(500, 500), SV::Fraction(1, 2), true);
    ASSERT_EQ(view.GetZoomScale(), SV::Fraction(1, 2));
    auto* part = dynamic_cast<OutputDocWinData*>(data->GetDocData(kWinDataXId));
    ASSERT_NE(part, nullptr) << "the document's window part";
    const std::string path = TempFile("part.bin");
    ASSERT_EQ(WriteFile(path, *part), XERR_NONE);
    EXPECT_TRUE(part->IsOpen());
    EXPECT_TRUE(part->IsSaved());
    EXPECT_DOUBLE_EQ(part->GetWinData()->GetZoomScale(), 0.5);
    EXPECT_EQ(part->GetWinData()->GetPos(), window->GetPosPixel());

    OutputDocWinData read(app.doc, kWinDataXId, data);
    EXPECT_FALSE(read.IsSaved());
    ASSERT_EQ(ReadFile(path, read), XERR_NONE);
    EXPECT_TRUE(read == *part);
    EXPECT_TRUE(read.IsSaved());
    window->GetScroller().ScaleTo(LPoint(500, 500), SV::Fraction(2, 1), true);
    window->SetFromDocWinData(&read);
    EXPECT_EQ(view.GetZoomScale(), SV::Fraction(1, 2));

    // Without its window the part records it closed.
    OutputDocWinData other(app.doc, kWinDataXId, nullptr);
    other.Refresh();
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(WinDataWindowTest, AStoredStateNoViewCanHaveIsNotPutBack)
{
    // Regression: a damaged file's work rectangle (its top at -2^31) was put
    // into the view, and the zoom that followed took its centre with a
    // signed overflow. A state no view can have is read as not saved: the
    // window keeps the view it has.
    XData* data = app.NewImage();
    TestImageWindow* window = OutputApp::Window(data);
    ASSERT_NE(window, nullptr);
    OutputApp::Attach(window, view);
    struct Case
    {
        const char* what;
        LRect raw;
        SRect device;
        short rotOp;
        bool sound;
    } cases[] = {
        {"a view's state", LRect(100, 50, 599, 449), SRect(0, 0, 499, 399), 0, true},
        {"no work area yet", LRect(), SRect(), 3, true},
        {"top at -2^31", LRect(100, INT32_MIN, 599, 449), SRect(0, 0, 499, 399), 0, false},
        {"right left of left", LRect(600, 50, 99, 449), SRect(0, 0, 499, 399), 0, false},
        {"beyond 2^28", LRect(100, 50, (1 << 28) + 1, 449), SRect(0, 0, 499, 399), 0, false},
        {"device left of 0", LRect(100, 50, 599, 449), SRect(-32768, 0, 499, 399), 0, false},
        {"orientation 8", LRect(100, 50, 599, 449), SRect(0, 0, 499, 399), 8, false},
        {"orientation -1", LRect(100, 50, 599, 449), SRect(0, 0, 499, 399), -1, false},
    };
    const std::string path = TempFile("damaged-state.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SV::T_PAIR<short> size(500, 400), pos(10, 20);
        double zoom = 2.0;
        bool saved = true;
        short rotOp = c.rotOp;
        LRect raw = c.raw;
        SRect device = c.device;
        WinDataHolder out([&](XLoadList* l, short) {
            l->Registrate(1, &size);
            l->Registrate(2, &pos);
            l->Registrate(4, &zoom);
            l->Registrate(3, &saved);
            l->Registrate(6, &rotOp);
            l->Registrate(101, &device);
            l->Registrate(102, &raw);
        });
        ASSERT_EQ(WriteFile(path, out), XERR_NONE);
        OutputDocWinData read(app.doc, kWinDataXId, data);
        ASSERT_EQ(ReadFile(path, read), XERR_NONE);
        EXPECT_EQ(read.IsSaved(), c.sound);
        EXPECT_EQ(read.GetWinData()->IsSound(), c.sound);
        window->GetScroller().ScaleTo(LPoint(500, 500), SV::Fraction(1, 2), true);
        window->SetFromDocWinData(&read);
        SV::TestSupport::ProcessEvents();
        EXPECT_EQ(view.GetZoomScale(), c.sound ? SV::Fraction(2, 1) : SV::Fraction(1, 2));
    }
}
