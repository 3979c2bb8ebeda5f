// Display settings kept from an evaluation file whose active curve index
// names none of the four curves (an empty slot, a negative or too large
// index): the view's stored form refuses them when it is read, and an image
// loaded keeping such settings refuses them rather than asking the missing
// curve for its gamma (it crashed).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/x_unit.h"
#include "image/display/gray_scale_image.h"
#include "image/display/image_view_storage.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

namespace {

class KeptDisplayTest : public imagetest::RawDataTest
{
protected:
    // The view's stored form with the active curve index `index` (tag 4)
    // and a gamma (tag 12), read into the image.
    XERROR ReadView(GrayScaleImage& image, int index)
    {
        ByteBuilder b;
        b.Header();
        b.Entry(4, XLT_SHORT, ByteBuilder().U16(unsigned(index) & 0xFFFF));
        b.Entry(12, XLT_DOUBLE, ByteBuilder().F64(1.8));
        b.End();
        const std::string file = Path("view.vdx");
        WriteBytes(file, b.Bytes());
        short orientation = 0, interpretation = -1;
        ResUnit resolution;
        XLoader r(file.c_str(), XLOAD_LOAD);
        return r.Read(XLoadList::RegisterLink([&](XLoadList* l, short a, void*) {
                          ImageViewStorage::Registrate(*l, a, image, orientation, resolution,
                                                       interpretation);
                      }),
                      nullptr);
    }
};

TEST_F(KeptDisplayTest, AnActiveCurveThatIsNoneIsBadData)
{
    struct Case
    {
        int index;
        bool curve;
    } cases[] = {{0, true},   {1, true},  {2, true},       {3, false},
                 {-1, false}, {4, false}, {0x7FFF, false}, {-32768, false}};
    std::vector<uint16_t> levels(40 * 30);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = uint16_t(i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        GrayScaleImage image;
        EXPECT_EQ(ReadView(image, c.index), c.curve ? XERR_NONE : XERR_BADDATA);
        EXPECT_EQ(image.GetDisplayData().HasActiveTransferFunction(), c.curve);
        SmartImageFileAccess access =
            Image("kept.raw", Header(40, 30, 16), imagetest::Words(levels));
        ASSERT_TRUE(access);
        EXPECT_EQ(image.LoadImage(access, true), c.curve ? XERR_NONE : XERR_BADDATA);
    }
}

} // namespace
