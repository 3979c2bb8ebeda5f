// The colour picture window and its handlers: channel windows following
// the picture and the view mode, the status texts (also in another
// module's coordinates), the cut rectangle's status text, the tools'
// handlers and the edit menu without an evaluation.
#include "modules/colour-picture/tests/colour_picture_fixture.h"

#include "framework/window/x_doc_win.h"
#include "platform/sv/application.h"
#include "platform/sv/international.h"
#include "platform/sv/menu.h"

namespace colourpicturetest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;
using SPoint = SV::T_POINT<short>;
using STile = SV::T_SIZE<short>;

class ColourPictureWindowTest : public ColourPictureTest
{
protected:
    // Returns null if the document made no window of this type, which the tests check. The
    // evaluation goes into the data member, so that is valid after this call. Show and Update run
    // here because the tests look at visible windows.
    DualImageDocWin* Open(const std::string& file)
    {
        data = OpenImage(file);
        auto* window = dynamic_cast<DualImageDocWin*>(doc->NewDocWin(data));
        if (window) {
            window->Show();
            window->Update();
        }
        return window;
    }
    static size_t Shown(DualImageDocWin* window)
    {
        size_t n = 0;
        for (const auto& w : window->GetChannelWindows())
            if (w && w->IsVisible()) ++n;
        return n;
    }
    XData* data = nullptr;
};

TEST_F(ColourPictureWindowTest, ChannelWindowsFollowPictureAndViewMode)
{
    DualImageDocWin* window = Open(WriteTiff("plate.tif", 120, 80));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->XId(), 10);
    DualImageDocData* part = Part(data);
    EXPECT_EQ(window->GetDualImageDocData(), part);
    EXPECT_EQ(window->GetChannelWindows().size(), 1u);
    EXPECT_EQ(Shown(window), 0u);

    // The window is already open and no call to it follows: it has to take up the new picture by
    // itself.
    ASSERT_EQ(LoadPicture(data, WritePicture("photo.tif", 60, 40)), XERR_NONE);
    EXPECT_EQ(window->GetChannelWindows().size(), 2u) << "one for the picture";
    EXPECT_EQ(Shown(window), 0u) << "overlaid: one view";
    EXPECT_FALSE(window->IsTiled());

    struct Step
    {
        short mode;
        STile tiles;
        size_t shown;
    };
    // A tile size is columns by lines: mode 2 puts the two views side by side, mode 1 one above
    // the other, and mode 0 goes back to one view with both channel windows hidden.
    for (const Step& s :
         {Step{2, STile(2, 1), 2}, Step{1, STile(1, 2), 2}, Step{0, STile(1, 1), 0}}) {
        SCOPED_TRACE(s.mode);
        DualViewParameter p = part->GetDualViewParameter();
        p.SetViewMode(s.mode);
        part->SetDualViewParameter(p);
        window->UpdateChanges(DualImageDocWin::UPDATE_SHOW | DualImageDocWin::UPDATE_ARRANGE, -1);
        EXPECT_EQ(window->GetTiles(), s.tiles);
        EXPECT_EQ(window->GetTileGap(), STile(10, 10));
        EXPECT_EQ(Shown(window), s.shown);
        window->UpdateChanges(DualImageDocWin::UPDATE_REPAINT, 1);
        window->Update();
    }
    // Tiled, then the picture removed: its channel window goes and the
    // grey one is hidden again.
    DualViewParameter p = part->GetDualViewParameter();
    p.SetViewMode(2);
    part->SetDualViewParameter(p);
    window->UpdateChanges(DualImageDocWin::UPDATE_SHOW | DualImageDocWin::UPDATE_ARRANGE, -1);
    // Both windows must be visible first, otherwise the hiding after the removal would prove
    // nothing.
    ASSERT_EQ(Shown(window), 2u);
    part->SetColorImageData(ColorImageData());
    EXPECT_EQ(window->GetChannelWindows().size(), 1u);
    EXPECT_EQ(Shown(window), 0u);
    EXPECT_EQ(window->GetTiles(), STile(1, 1));

    // Unbound, the window has no channel windows and no view.
    window->SetDualImageDocData(nullptr);
    EXPECT_EQ(window->GetOutputView(), nullptr);
    EXPECT_TRUE(window->GetChannelWindows().empty());
}

// Another module's coordinate transformation: message 4001 from the
// document with the point as two doubles, turned in place.
class TransformPart : public XDocData
{
public:
    explicit TransformPart(XData* d) : XDocData(nullptr, 90, d) {}
    // The parameter is an address and must point to two doubles, which are overwritten: (37, 21)
    // becomes (1074, -21). Sender and message number are kept for the test to compare.
    XParam ReceiveMessage(short from, int msg, XParam param, XData*) override
    {
        senders.push_back(from);
        messages.push_back(msg);
        auto* point = reinterpret_cast<double*>(param);
        point[0] = point[0] * 2 + 1000;
        point[1] = -point[1];
        return 1;
    }
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    std::vector<short> senders;
    std::vector<int> messages;
};

TEST_F(ColourPictureWindowTest, StatusShowsPositionAndGreyValue)
{
    DualImageDocWin* window = Open(WriteTiff("plate.tif", 200, 100));
    ASSERT_NE(window, nullptr);
    DualImageDocData* part = Part(data);
    const LPoint inside(37, 21);
    SV::String position, value;
    ASSERT_TRUE(window->StatusTexts(part->ToDevice(inside), position, value));
    // The expected position is what the device point maps back to, not (37, 21) itself, since the
    // way to device pixels and back may round.
    LPoint raw = part->ToRaw(part->ToDevice(inside));
    EXPECT_NE(position.StdString().find(std::to_string(raw.X()) + ", "), std::string::npos);
    EXPECT_NE(position.StdString().find(std::to_string(raw.Y()) + " pixel"), std::string::npos);
    EXPECT_EQ(value.StdString().rfind(" QL =", 0), 0u) << value.StdString();
    EXPECT_NE(value.StdString().find(std::to_string(Level(raw.X(), raw.Y())) + " ("),
              std::string::npos)
        << value.StdString();

    // Outside the image: the position only.
    const SPoint left = part->ToDevice(LPoint(0, 10));
    // Five device pixels left of column 0. The call still succeeds there and must clear the value
    // left from the call before.
    ASSERT_TRUE(window->StatusTexts(SPoint(short(left.X() - 5), left.Y()), position, value));
    EXPECT_FALSE(position.IsEmpty());
    EXPECT_TRUE(value.IsEmpty());

    // With a coordinate transformation the position is in its coordinates.
    auto* transform = new TransformPart(data);
    data->AddDocData(transform);
    ASSERT_TRUE(window->StatusTexts(part->ToDevice(inside), position, value));
    // One call sends exactly one message, and the sender is the window's own id, 10.
    EXPECT_EQ(transform->senders, std::vector<short>{10});
    EXPECT_EQ(transform->messages, std::vector<int>{4001});
    EXPECT_NE(position.StdString().find(std::to_string(raw.X() * 2 + 1000) + ", "),
              std::string::npos)
        << position.StdString();
    EXPECT_NE(value.StdString().find(std::to_string(Level(raw.X(), raw.Y())) + " ("),
              std::string::npos)
        << "the grey value is the pixel's own";
}

TEST_F(ColourPictureTest, CutStatusTextGivesPixelsLengthsAndSize)
{
    XData* data = OpenImage(WriteTiff("plate.tif", 400, 300, 16));
    DualImageDocData* part = Part(data);
    const SV::International& intl = SV::Application::GetAppInternational();
    // Takes tenths and formats them with the program's own number settings, so the expected texts
    // do not depend on the decimal sign: 100 stands for 10.0.
    auto num = [&](int32_t tenths) { return intl.GetNum(tenths, 1).StdString(); };
    // Edges are inclusive: 10 to 109 is 100 columns and 20 to 69 is 50 lines. With 2 bytes per
    // pixel that makes 10000 bytes, shown as 10.0 KB, so a KB is 1000 bytes here.
    EXPECT_EQ(part->CutStatusText(LRect(10, 20, 109, 69)).StdString(),
              "(10, 20) - (100 * 50) pixel, approx. " + num(100) + " KB");
    // Orientation 2 swaps the axes, so the two numbers of corner and size change places while the
    // byte count stays.
    part->GetOutput().SetRotOp(2);
    EXPECT_EQ(part->CutStatusText(LRect(10, 20, 109, 69)).StdString(),
              "(20, 10) - (50 * 100) pixel, approx. " + num(100) + " KB");
    // Back to 0, because the millimetre check at the end uses this part again and expects
    // unswapped values.
    part->GetOutput().SetRotOp(0);

    XData* bytes = OpenImage(WriteTiff("bytes.tif", 400, 300, 8));
    DualImageDocData* one = Part(bytes);
    struct Case
    {
        LRect rect;
        std::string size;
    };
    // At 8 bits a pixel is a byte, so the areas test the limits of the units: 1000 is still given
    // in bytes, 1001 as 1.0 KB, 1000001 as 1.0 MB. 400 x 300 gives 120.0 KB.
    const Case cases[] = {
        {LRect(0, 0, 9, 99), "1000 bytes"},
        {LRect(0, 0, 6, 142), num(10) + " KB"},    // 7 x 143 = 1001
        {LRect(0, 0, 100, 9900), num(10) + " MB"}, // 101 x 9901 = 1000001
        {LRect(0, 0, 399, 299), num(1200) + " KB"},
        {LRect(5, 5, LRect::EMPTY, LRect::EMPTY), "0 bytes"},
    };
    for (const Case& c : cases) {
        const std::string text = one->CutStatusText(c.rect).StdString();
        EXPECT_NE(text.find(", approx. " + c.size), std::string::npos) << text;
        // The size must be the last thing in the text; this fails if anything follows it.
        EXPECT_EQ(text.size(), text.find(c.size) + c.size.size()) << text;
    }
    // A backwards rectangle counts its pixels away from zero.
    EXPECT_EQ(one->CutStatusText(LRect(9, 9, 0, 0)).StdString(),
              "(9, 9) - (-10 * -10) pixel, approx. 100 bytes");

    // In millimetres with pixels of 0.1 mm.
    ImageFormatInfo& info = part->GetFileAccess()->GetFormatInfo();
    info.SetResolutionUnit(3);
    info.SetXResolution(0.1);
    info.SetYResolution(0.1);
    part->SetDistanceUnit(XUNIT_MM);
    // Lengths are pixels times 0.1: the corner 10, 20 gives 1.0 and 2.0, the size 100 x 50 gives
    // 10.0 and 5.0.
    EXPECT_EQ(part->CutStatusText(LRect(10, 20, 109, 69)).StdString(),
              "(10, 20) - (100 * 50) pixel, (" + num(10) + ", " + num(20) + ") - (" + num(100) +
                  " * " + num(50) + ") mm, approx. " + num(100) + " KB");
    EXPECT_EQ(app.Status().StdString().find("(10, 20) - (100 * 50) pixel"), 0u)
        << "the text goes to the status line";
}

TEST_F(ColourPictureWindowTest, ToolsInstallTheirHandlers)
{
    DualImageDocWin* window = Open(WriteTiff("plate.tif", 50, 40));
    ASSERT_NE(window, nullptr);
    for (unsigned short tool : {1901, 1902, 1903, 1904, 1905, 1906}) {
        // The six tools are chosen in turn on one window, so a new one also has to replace the one
        // before.
        doc->ChangeMouse(tool, window);
        EXPECT_EQ(window->GetMouseId(), tool);
    }
    SV::PopupMenu menu;
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208, 1211})
        menu.InsertItem(id, SV::String("item"));
    // With an evaluation and no overlays: nothing to select, copy or cut.
    doc->ActivateData(data);
    EXPECT_EQ(doc->EditActivateMenu(&menu), 1);
    // 1205 and 1207 are left out: the test makes no claim about them once there is an evaluation.
    for (uint16_t id : {1203, 1204, 1206, 1208, 1211})
        EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
}

TEST_F(ColourPictureTest, EditsWithoutAnEvaluation)
{
    SV::PopupMenu menu;
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208, 1211})
        menu.InsertItem(id, SV::String("item"));
    EXPECT_EQ(doc->EditActivateMenu(&menu), 1);
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208})
        EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
    EXPECT_TRUE(menu.IsItemEnabled(1211)) << "left as it is";
    // Without an evaluation the document's edit handlers return 0, while the part's own handlers
    // below return 1.
    EXPECT_EQ(doc->EditCut(nullptr), 0);
    EXPECT_EQ(doc->EditCopy(nullptr), 0);
    EXPECT_EQ(doc->EditPaste(nullptr), 0);
    // Built on the stack with no evaluation behind it, so the handlers have to cope with null for
    // both the evaluation and their argument.
    DualImageDocData alone(doc, DualImageDoc::XID, nullptr);
    EXPECT_EQ(alone.EditDelete(nullptr), 1);
    EXPECT_EQ(alone.EditSelect(nullptr), 1);
    EXPECT_EQ(alone.EditUnselect(nullptr), 1);
    EXPECT_EQ(alone.KeyCommand(nullptr), 1);
}

} // namespace
} // namespace colourpicturetest
