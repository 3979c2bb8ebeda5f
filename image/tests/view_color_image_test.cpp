// The colour image: loading through the colour path with its tables (over
// the whole range for RGB, over the automatic range and inverted for a
// grey picture whose smallest value is white), the parameter texts stored
// under a caller's tag, the orientation and data rectangles of its view,
// and copies and creation refused without colour raw data.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "image/display/color_image.h"
#include "image/raw/image_raw_access.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

class ColorHolder : public XLoadData
{
public:
    explicit ColorHolder(std::function<void(XLoadList*, short)> fill) : m_fill(std::move(fill)) {}
    void Registrate(XLoadList* list, short mode, void*) override { m_fill(list, mode); }

private:
    std::function<void(XLoadList*, short)> m_fill;
};

class TestColorImage : public ColorImage
{
public:
    using ColorImage::UpdateChanges;
};

using ColorImageTest = imagetest::RawDataTest;

TEST_F(ColorImageTest, RgbTablesSpanTheWholeRange)
{
    // A 24-bit RGB picture without a special curve gets three linear tables
    // over 0 to 255: v below 255 maps to trunc(v x 255 / 256 + 0.5), 255 to
    // 255; the texts name its files and format.
    std::vector<uint8_t> rgb(8 * 4 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    SmartImageFileAccess a = Image("rgb.raw", Header(8, 4, 24), rgb);
    TestColorImage img;
    ASSERT_EQ(img.LoadImage(a, false), XERR_NONE);
    ASSERT_TRUE(img.isValid());
    ASSERT_TRUE(img.UpdateChanges(1));
    const RGBTransferLookUp& t = img.GetTransferLookUp();
    ASSERT_EQ(t.GetLevels(), 256);
    for (const TransferLookUp* c : {&t.GetRed(), &t.GetGreen(), &t.GetBlue()}) {
        EXPECT_EQ((*c)[int32_t(128)], 128);
        EXPECT_EQ((*c)[int32_t(254)], 253);
        EXPECT_EQ((*c)[int32_t(255)], 255);
        EXPECT_EQ((*c)[int32_t(0)], 0);
    }
    EXPECT_EQ(img.GetImageParameter().m_parameterFile, a->GetFileInfo().GetParameterFileName());
    EXPECT_EQ(img.GetImageParameter().m_imageFile, a->GetFileInfo().GetImageFileName());
    EXPECT_EQ(img.GetImageParameter().m_formatName, a->GetFormatDescription().GetName());
    EXPECT_EQ(img.GetOutput().GetFullDataRect(), LRect(0, 0, 7, 3));
}

TEST_F(ColorImageTest, GreyPictureGetsInvertedAutoRangeTables)
{
    // Photometric 1 (smallest value white): the tables run over the
    // automatic range of the red histogram, inverted.
    std::vector<uint8_t> grey(100 * 10);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(50 + (i % 100));
    ImageFormatInfo f = Header(100, 10, 8);
    f.SetPhotometric(1);
    SmartImageFileAccess a = Image("grey.raw", f, grey);
    TestColorImage img;
    ASSERT_EQ(img.LoadImage(a, false), XERR_NONE);
    ASSERT_TRUE(img.UpdateChanges(1));
    int32_t low = 0, high = 0;
    img.GetImageRawData()->GetHistogram()[0].GetAutoRangeLevels(low, high, 1);
    ASSERT_LT(low, high);
    EXPECT_GE(low, 50);
    EXPECT_LE(high, 149);
    const TransferLookUp& r = img.GetTransferLookUp().GetRed();
    EXPECT_GT(r[int32_t(low)], r[int32_t(high)]) << "inverted: low levels are light";
    EXPECT_EQ(r[int32_t(low)], 255);
    EXPECT_EQ(r[int32_t(high)], 0);
}

TEST_F(ColorImageTest, OrientationAndDataRectangles)
{
    // Without the keep flag the view takes the header's orientation, with
    // it keeps its own; both set the data rectangles.
    SmartImageFileAccess a = Image("o.raw", Header(6, 5, 24), std::vector<uint8_t>(6 * 5 * 3, 1));
    a->GetFormatInfo().SetRotOp(3);
    ColorImage img;
    ASSERT_EQ(img.LoadImage(a, false), XERR_NONE);
    EXPECT_EQ(img.GetRotOp(), 3);
    ColorImage kept;
    kept.ChangeRotOpView(6);
    ASSERT_EQ(kept.LoadImage(a, true), XERR_NONE);
    EXPECT_EQ(kept.GetRotOp(), 6);
    EXPECT_EQ(kept.GetOutput().GetFullDataRect(), LRect(0, 0, 5, 4));
    EXPECT_EQ(kept.GetOutput().GetFullWorkRect(), LRect(0, 0, 5, 4));

    ColorImage none;
    SmartImageFileAccess empty;
    EXPECT_EQ(none.LoadImage(empty, false), XERR_BADFORMAT);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.SaveRawData(empty), XERR_BADFORMAT);
}

TEST_F(ColorImageTest, CopiesNeedColourRawData)
{
    // A copy of an area takes the source view's orientation and the area's
    // pixels; an access of a layout without colour raw data gives 18.
    std::vector<uint8_t> rgb(6 * 5 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i);
    SmartImageFileAccess a = Image("src.raw", Header(6, 5, 24), rgb);
    ColorImage src;
    ASSERT_EQ(src.LoadImage(a, false), XERR_NONE);
    src.ChangeRotOpView(2);

    XERROR e = XERR_NONE;
    SmartImageFileAccess target(ImageFileAccess::Clone(a.get(), &e));
    ASSERT_TRUE(target);
    target->SetFileName(imagetest::S(Path("copy.raw")));
    ImageFormatInfo f = a->GetFormatInfo();
    f.SetWidth(3);
    f.SetHeight(2);
    target->SetFormatInfo(f);
    ColorImage copy;
    ASSERT_EQ(copy.CopyImage(target, src, LRect(2, 1, 4, 2)), XERR_NONE);
    EXPECT_EQ(copy.GetRotOp(), 2);
    ASSERT_EQ(copy.GetImageRawData()->GetDataSize(), (SV::T_SIZE<int32_t>(3, 2)));
    const auto* line = static_cast<const uint8_t*>(copy.GetImageRawData()->getRawLine(1));
    EXPECT_EQ(line[0], rgb[(2 * 6 + 2) * 3]) << "first pixel of the area's second line";

    SmartImageFileAccess odd(ImageFileAccess::Clone(a.get(), &e));
    ASSERT_TRUE(odd);
    ImageFormatInfo g = a->GetFormatInfo();
    g.SetBitsPerPixel(12);
    g.SetBitsPerSample(12);
    g.SetSamplesPerPixel(1);
    odd->SetFormatInfo(g);
    ColorImage bad;
    EXPECT_EQ(bad.CopyImage(odd, *src.GetImageRawData()->GetRawAccess()), XERR_BADFORMAT);
    EXPECT_EQ(bad.CreateImage(odd), XERR_BADFORMAT);
}

TEST_F(ColorImageTest, ParameterRoundTripsUnderTheCallersTag)
{
    // Stored under tag 7 and read back, all four texts return.
    ColorImageData out;
    ColorImageData::Parameter p;
    p.m_parameterFile = imagetest::S("a.qrl");
    p.m_imageFile = imagetest::S("a.img");
    p.m_formatName = imagetest::S("Test Raw");
    p.m_text = imagetest::S("fourth");
    out.SetImageParameter(p);
    ColorImageData in;
    ColorHolder w([&](XLoadList* l, short mode) { out.Registrate(7, l, mode); });
    ColorHolder r([&](XLoadList* l, short mode) { in.Registrate(7, l, mode); });
    const std::string path = m_dir / "param.vd";
    {
        XLoader save(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(save.Write(&w), XERR_NONE);
    }
    XLoader load(path.c_str(), XLOAD_LOAD);
    ASSERT_EQ(load.Read(&r), XERR_NONE);
    EXPECT_EQ(in.GetImageParameter().m_parameterFile, p.m_parameterFile);
    EXPECT_EQ(in.GetImageParameter().m_imageFile, p.m_imageFile);
    EXPECT_EQ(in.GetImageParameter().m_formatName, p.m_formatName);
    EXPECT_EQ(in.GetImageParameter().m_text, p.m_text);
}

} // namespace
