// Cutting image areas into new evaluations (clipped to the image, the
// pixels of the source, a large cut asking for a file first), the status
// text of the cut rectangle in pixels and in the display unit, and the edit
// menu state without an image.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "base/x_unit.h"
#include "image/raw/cached_access.h"
#include "modules/grey-image/cut_image_area_command.h"
#include "platform/sv/application.h"
#include "platform/sv/international.h"
#include "platform/sv/menu.h"

namespace greyimagetest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

class ImageEditTest : public GreyImageTest
{
protected:
    XData* Open(const std::string& file)
    {
        XData* data = NewData();
        if (!doc->LoadDoc(*data, S(file), SV::String())) return nullptr;
        app.InitData(*data, INITDATA_NEW);
        return data;
    }
};

TEST_F(ImageEditTest, CutIsClippedToTheImageAndHoldsTheSourcePixels)
{
    XData* data = Open(WriteTiff("plate.tif", 80, 50));
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    const size_t before = app.GetXDataList().size();
    CutImageAreaCommand cut(*data, doc, part, LRect(60, -10, 100, 19));
    ASSERT_TRUE(cut.Do()) << (messages.empty() ? "" : messages[0]);
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    XData* created = cut.GetCreatedData();
    ASSERT_NE(created, nullptr);
    ImageDocData* copy = Part(created);
    ASSERT_TRUE(copy && copy->HasData());
    auto raw = copy->GetImageRawData();
    EXPECT_EQ(raw->GetDataWidth(), 20) << "60 .. 79";
    EXPECT_EQ(raw->GetDataHeight(), 20) << "0 .. 19";
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(raw->GetPixelLevel(LPoint(x, y)), Level(60 + x, y)) << x << "," << y;
    EXPECT_EQ(created->GetMasterId(), 10);
    EXPECT_STREQ(created->GetRawDataFormat().GetStr(), "TIFF");
    EXPECT_FALSE(copy->GetFileAccess()->GetFormatInfo().GetIsSigned());
    EXPECT_TRUE(created->HasWindow(10));
    // Titled and named as the new, unnamed image it is, never after its
    // source: the closing question and the information name the cut.
    const std::string name = created->GetName().GetStr();
    EXPECT_EQ(name.find("plate"), std::string::npos) << name;
    EXPECT_EQ(name.rfind("noname", 0), 0u) << name;
    EXPECT_TRUE(created->IsNewMaster());
    const std::string title = created->GetDocWindow(10)->GetText().GetStr();
    EXPECT_EQ(title.find("plate"), std::string::npos) << title;
    EXPECT_NE(title.find("noname"), std::string::npos) << title;
    EXPECT_EQ(std::string(created->GetRawDataName().GetStr()).find("plate"), std::string::npos);
    EXPECT_EQ(part->GetImageRawData()->GetDataWidth(), 80) << "the source stays";

    // Wholly outside: nothing.
    CutImageAreaCommand outside(*data, doc, part, LRect(200, 200, 300, 300));
    EXPECT_FALSE(outside.Do());
    EXPECT_EQ(app.GetXDataList().size(), before + 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageEditTest, CutBeyondTheCacheAsksForAFileAndACancelMakesNothing)
{
    XData* data = Open(WriteTiff("plate.tif", 80, 50));
    ASSERT_NE(data, nullptr);
    const uint32_t limit = CachedAccess::GetCacheMaxMemSize();
    CachedAccess::SetCacheMaxMemSize(100);
    const size_t before = app.GetXDataList().size();
    // The application's file name question is refused here.
    CutImageAreaCommand cut(*data, doc, Part(data), LRect(0, 0, 39, 39));
    EXPECT_FALSE(cut.Do());
    CachedAccess::SetCacheMaxMemSize(limit);
    EXPECT_EQ(app.GetXDataList().size(), before);
    EXPECT_TRUE(messages.empty()) << "a cancel shows nothing: " << messages[0];
}

TEST_F(ImageEditTest, StatusTextShowsPixelsUnitLengthsAndSize)
{
    XData* data = Open(WriteQrl("plate.qrl", GreyHeader(400, 300, 8)));
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    // Pixels of 0.1 mm.
    ImageFormatInfo& info = part->GetFileAccess()->GetFormatInfo();
    info.SetResolutionUnit(3);
    info.SetXResolution(0.1);
    info.SetYResolution(0.1);
    EXPECT_EQ(part->CutStatusText(LRect(5, 7, 14, 26)).StdString(),
              "(5, 7) - (10 * 20) pixel, approx. 200 bytes");
    const SV::International& intl = SV::Application::GetAppInternational();
    const std::string mb = intl.GetNum(20, 1).StdString(), kb = intl.GetNum(25, 1).StdString();
    EXPECT_NE(
        part->CutStatusText(LRect(0, 0, 1999, 999)).StdString().find(", approx. " + mb + " MB"),
        std::string::npos);
    EXPECT_NE(part->CutStatusText(LRect(0, 0, 49, 49)).StdString().find(", approx. " + kb + " KB"),
              std::string::npos);
    // In millimetres: the lengths of the pixel size, not millimetres under
    // another unit's name.
    part->SetDistanceUnit(XUNIT_MM);
    const std::string mm = part->CutStatusText(LRect(5, 7, 14, 26)).StdString();
    const std::string want =
        ", (" + intl.GetNum(5, 1).StdString() + ", " + intl.GetNum(7, 1).StdString() + ") - (" +
        intl.GetNum(10, 1).StdString() + " * " + intl.GetNum(20, 1).StdString() + ") mm";
    EXPECT_NE(mm.find(want), std::string::npos) << mm;
    part->SetDistanceUnit(XUNIT_CM);
    const std::string cm = part->CutStatusText(LRect(0, 0, 99, 49)).StdString();
    EXPECT_NE(cm.find("(" + intl.GetNum(10, 1).StdString() + " * " + intl.GetNum(5, 1).StdString() +
                      ") cm"),
              std::string::npos)
        << cm;
    // Turned by 90 degrees: the top is x and the height w.
    part->SetDistanceUnit(XUNIT_PIXEL);
    part->GetOutput().SetRotOp(2);
    EXPECT_EQ(part->CutStatusText(LRect(5, 7, 14, 26)).StdString(),
              "(7, 5) - (20 * 10) pixel, approx. 200 bytes");
}

TEST_F(ImageEditTest, EditMenuWithoutAnImageDisablesTheEdits)
{
    SV::PopupMenu menu;
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208})
        menu.InsertItem(id, SV::String("item"));
    EXPECT_EQ(doc->EditActivateMenu(&menu), 1);
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1208})
        EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
    EXPECT_EQ(doc->EditCut(nullptr), 0);
    EXPECT_EQ(doc->EditPaste(nullptr), 0);
}

} // namespace
} // namespace greyimagetest
