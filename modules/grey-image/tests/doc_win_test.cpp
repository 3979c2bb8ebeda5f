// The image window: attached to its image part, the pointer position in
// the view's unit and the grey value under it inside the image, only the
// position outside, the overview map rebuilt on flag 1 only, and the window
// state kept in the evaluation file.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "image/output/map/output_view_map.h"

namespace greyimagetest {
namespace {

using LPoint = SV::T_POINT<int32_t>;
using SPoint = SV::T_POINT<short>;

// Runs the image window against a real document: the fixture writes a TIFF, the document loads it
// into a new evaluation, the application initialises that evaluation, and then the window is made.
// This order holds in every test, whether through Open or written out. Expected positions come
// from sending a point to device pixels and back through the image part, and expected grey values
// from the Level function that filled the file. Evaluations still alive at the end of a test are
// deleted by the fixture's destructor.
class GreyImageWindowTest : public GreyImageTest
{
protected:
    // Gives null when the image does not load or the new window is not an ImageDocWin. The
    // evaluation is stored in the data member before loading, so it is set even then.
    ImageDocWin* Open(const std::string& file)
    {
        data = NewData();
        if (!doc->LoadDoc(*data, S(file), SV::String())) return nullptr;
        app.InitData(*data, INITDATA_NEW);
        auto* window = dynamic_cast<ImageDocWin*>(doc->NewDocWin(data));
        if (window) {
            window->Show();
            window->Update();
        }
        return window;
    }
    // Set by Open and not owned here.
    XData* data = nullptr;
};

TEST_F(GreyImageWindowTest, StatusShowsPositionAndGreyValueInsideTheImage)
{
    ImageDocWin* window = Open(WriteTiff("plate.tif", 200, 100));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->XId(), 10);
    ImageDocData* part = Part(data);
    ASSERT_EQ(window->GetOutputView(), static_cast<OutputView*>(part));

    const LPoint inside(37, 21);
    SV::String position, value;
    ASSERT_TRUE(window->StatusTexts(part->ToDevice(inside), position, value));
    // One device pixel can cover several image pixels, so the expected pixel comes from the same
    // round trip rather than from the starting point. If nothing is rounded, (37, 21) must show as
    // "37, " and "21 pixel".
    const LPoint raw = part->ToRaw(part->ToDevice(inside));
    const std::string p = position.StdString();
    EXPECT_NE(p.find(std::to_string(raw.X()) + ", "), std::string::npos) << p;
    EXPECT_NE(p.find(std::to_string(raw.Y()) + " pixel"), std::string::npos) << p;
    const std::string v = value.StdString();
    // A search backwards from index 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(v.rfind(" QL =", 0), 0u) << v;
    EXPECT_NE(v.find(std::to_string(Level(raw.X(), raw.Y())) + " ("), std::string::npos) << v;
    EXPECT_EQ(v.back(), ')') << v;

    // Left of the image: the position, and no grey value.
    const SPoint left = part->ToDevice(LPoint(0, 10));
    // The strings still hold the texts of the first call, so this also shows that StatusTexts
    // empties the grey value itself. It still returns true outside the image, because there is a
    // position to show.
    ASSERT_TRUE(window->StatusTexts(SPoint(short(left.X() - 5), left.Y()), position, value));
    EXPECT_FALSE(position.IsEmpty());
    EXPECT_TRUE(value.IsEmpty()) << value.StdString();
}

TEST_F(GreyImageWindowTest, SavedEvaluationReopensItsWindowAtItsZoomAndPlace)
{
    const std::string image = WriteTiff("plate.tif", 300, 200);
    const std::string evaluation = dir / "plate.vdx";
    SPoint place;
    SV::T_SIZE<short> size;
    {
        ImageDocWin* window = Open(image);
        ASSERT_NE(window, nullptr);
        ImageDocData* part = Part(data);
        // Half size differs from the zoom of a freshly opened window, which the last check
        // confirms, so finding it again proves that it was restored.
        part->ZoomToScale(SV::Fraction(1, 2));
        window->SetPosSizePixel(SPoint(37, 23), SV::T_SIZE<short>(260, 180));
        // Position and size are read back, so the comparison uses what the window really took, not
        // what was asked for.
        place = window->GetPosPixel();
        size = window->GetSizePixel();
        ASSERT_EQ(Save(*data, *study, evaluation), XERR_NONE);
        // The first evaluation and its window state are gone before the file is read, so the copy
        // can get them only from the file.
        delete data;
    }
    XData* copy = NewData();
    ASSERT_EQ(Read(*copy, *study, evaluation), XERR_NONE);
    ASSERT_NE(copy->GetDocData(710), nullptr) << "the window state is a part of the file";
    // A read evaluation is initialised with INITDATA_LOADED, after its image has been loaded
    // again; the fresh one below uses INITDATA_NEW.
    copy->ClearNew();
    ASSERT_TRUE(doc->LoadDoc(*copy, S(image), SV::String()));
    app.InitData(*copy, INITDATA_LOADED);
    auto* window = dynamic_cast<ImageDocWin*>(doc->NewDocWin(copy));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Part(copy)->GetZoomScale(), SV::Fraction(1, 2));
    EXPECT_EQ(window->GetPosPixel(), place);
    EXPECT_EQ(window->GetSizePixel(), size);

    // An evaluation opened from the image alone has no saved state: the
    // window opens at the whole-image zoom.
    XData* fresh = NewData();
    ASSERT_TRUE(doc->LoadDoc(*fresh, S(image), SV::String()));
    app.InitData(*fresh, INITDATA_NEW);
    ASSERT_NE(doc->NewDocWin(fresh), nullptr);
    EXPECT_NE(Part(fresh)->GetZoomScale(), SV::Fraction(1, 2));
}

// Another module's coordinate transformation: message 4001 from the image
// document with the point as two doubles, turned in place.
class TransformPart : public XDocData
{
public:
    explicit TransformPart(XData* d) : XDocData(nullptr, 90, d) {}
    // The parameter is taken as a pointer to two doubles whatever the message number, so a sender
    // must pass such a point. The two axes change differently, which exposes a swap: (37, 21)
    // becomes (1074, -21).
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
    // Filled in step with messages: the same index describes the same call.
    std::vector<short> senders;
    std::vector<int> messages;
};

TEST_F(GreyImageWindowTest, AnotherModulesTransformationTurnsTheShownPositionOnly)
{
    ImageDocWin* window = Open(WriteTiff("plate.tif", 200, 100));
    ASSERT_NE(window, nullptr);
    ImageDocData* part = Part(data);
    // Added after the window is open, so messages sent during opening are not recorded.
    auto* transform = new TransformPart(data);
    data->AddDocData(transform);

    const LPoint at(37, 21);
    SV::String position, value;
    ASSERT_TRUE(window->StatusTexts(part->ToDevice(at), position, value));
    const LPoint raw = part->ToRaw(part->ToDevice(at));
    // A list of exactly one entry means that one status request asks for one transformation, sent
    // under the image document's number 10.
    EXPECT_EQ(transform->senders, std::vector<short>{10});
    EXPECT_EQ(transform->messages, std::vector<int>{4001});
    const std::string p = position.StdString();
    EXPECT_NE(p.find(std::to_string(raw.X() * 2 + 1000) + ", "), std::string::npos) << p;
    EXPECT_NE(p.find("-" + std::to_string(raw.Y())), std::string::npos) << p;
    // The level is looked up at the untransformed pixel, although the position shown is the
    // transformed one.
    EXPECT_NE(value.StdString().find(std::to_string(Level(raw.X(), raw.Y())) + " ("),
              std::string::npos)
        << "the grey value is the pixel's own: " << value.StdString();
}

TEST_F(GreyImageWindowTest, WithoutImageDataTheWindowsOwnStatusRuns)
{
    ImageDocWin* window = Open(WriteTiff("plate.tif", 20, 10));
    ASSERT_NE(window, nullptr);
    // The window lets go of its view before the image part is deleted, so it keeps no pointer to
    // it.
    window->SetImage(nullptr);
    EXPECT_EQ(window->GetOutputView(), nullptr);
    data->DeleteData(10);
    SV::String position, value;
    EXPECT_FALSE(window->StatusTexts(SPoint(3, 3), position, value));
}

TEST_F(GreyImageWindowTest, TheMapHasItsThumbnailFromTheStart)
{
    // Shown by the user right after opening, before the image changes.
    data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(WriteTiff("map.tif", 300, 200)), SV::String()));
    app.InitData(*data, INITDATA_NEW);
    auto* window = dynamic_cast<ImageDocWin*>(doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    window->Show();
    window->Update();
    OutputViewMap* map = window->GetOutputViewMap();
    ASSERT_NE(map, nullptr);
    // No change flag has been sent by the test, so the thumbnail must come from opening the
    // window.
    EXPECT_GT(map->GetThumbnail().GetSizePixel().Width(), 0);
}

TEST_F(GreyImageWindowTest, OverviewMapFollowsFlagOneOnly)
{
    ImageDocWin* window = Open(WriteTiff("map.tif", 64, 64));
    ASSERT_NE(window, nullptr);
    // The map has to exist before the flags are sent, since flag 1 works on its thumbnail.
    ASSERT_NE(window->GetOutputViewMap(), nullptr);
    // Flag 1 rebuilds the thumbnail; the others leave the window alone.
    window->UpdateChanges(4);
    window->UpdateChanges(1);
    EXPECT_EQ(Part(data)->ReceiveCommand(20, 0x1000, data), 1);
    EXPECT_EQ(Part(data)->ReceiveCommand(21, 0, data), 0);
}

} // namespace
} // namespace greyimagetest
