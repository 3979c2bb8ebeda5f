// The layout of an image print item on a 600-dpi printer: fitted and fixed
// sizes, the grey-scale bar's width, the bitmap bands and what happens when
// the page area or the printed rectangle holds nothing.

#include "base/x_unit.h"
#include "gui/x_printer.h"
#include "image/output/print/image_print_item.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

// Records the bitmaps asked for; draws nothing of its own.
class FakeItem : public ImagePrintItem
{
public:
    using ImagePrintItem::ImagePrintItem;
    using ImagePrintItem::PrintBitmap;

    void PrintItemOverlays(XPrinter*, bool) override {}
    void PrintColorBars(XPrinter*) override {}
    void PreparePrint() override {}
    void FinishPrint() override {}
    // Notes the arguments of a call at the same index in the three vectors, so raws[i], devices[i]
    // and scales[i] describe one band. The bitmap returned is empty, as the tests look at the
    // geometry and not at pixels.
    SV::Bitmap BuildBitmap(const LRect& raw, const SRect& device, short,
                           const SV::Fraction& scale) override
    {
        raws.push_back(raw);
        devices.push_back(device);
        scales.push_back(scale);
        return SV::Bitmap();
    }

    // The item laid out for a w x h image in the page area.
    void Image(int32_t w, int32_t h, const SRect& page)
    {
        // Rectangles include their right and bottom edges, hence w - 1 and h - 1. Full data, print
        // area and data rectangle are made equal, so the whole image is printed; a test that wants
        // another part changes it after this call.
        SetFullDataRect(LRect(0, 0, w - 1, h - 1));
        PrintArea() = LRect(0, 0, w - 1, h - 1);
        DataRect() = PrintArea();
        PageArea() = page;
    }

    std::vector<LRect> raws;
    std::vector<SRect> devices;
    std::vector<SV::Fraction> scales;
};

// Bars, scale bars and binning are off, so the sizes follow from image, page and resolution alone.
// A magnification of 100 leaves a fixed size at the physical size.
ImagePrintParameter Settings(bool autoSize)
{
    ImagePrintParameter p;
    p.SetLandscape(false);
    p.SetDoAutoSize(autoSize);
    p.SetMagnification(100.0);
    p.SetPrintGradBars(false);
    p.SetPrintScaleBars(false);
    p.SetDoBinning(false);
    return p;
}

class PrintItemTest : public ::testing::Test
{
protected:
    PrintItemTest()
    {
        SV::TestSupport::EnsureApplication();
        device = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        device->SetPrinterResolution(600);
        // The printer gets a bare pointer, while the fixture keeps ownership of the device.
        printer.SetPrinterA(device.get());
    }
    // Declared before printer and so destroyed after it, which keeps the pointer held there valid.
    std::unique_ptr<SV::Printer> device;
    XPrinter printer;
};

} // namespace

TEST(ImagePrintMulDiv, RoundsHalfAwayFromZeroWithoutWrapping)
{
    // 3000 / 2000 = 1.5 gives 2 and -5 / 2 = -2.5 gives -3, so halves move away from zero. 40000
    // and 100000 do not fit into 16 signed bits, and 40000 * 40000 / 7 = 228571428.57 rounds up. A
    // divisor of 0 yields 0.
    struct Case
    {
        int64_t a, b, c, expected;
    } cases[] = {
        {1, 1000, 2362, 0},     {1, 3000, 2000, 2},           {1, 5, 2, 3},
        {-1, 5, 2, -3},         {2, 10000, 4000, 5},          {1, 40000, 3, 13333},
        {1, 100000, 1, 100000}, {40000, 40000, 7, 228571429}, {3, 4, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagePrintMulDivRounded(c.a, c.b, c.c), c.expected)
            << c.a << " * " << c.b << " / " << c.c;
}

TEST_F(PrintItemTest, FittedImageFillsTheLimitingSide)
{
    FakeItem item(Settings(true));
    // The page is 2000 x 2000 pixels: the width allows a factor of 2, the height one of 4. The
    // smaller wins, giving 2000 x 1000, and half of the 1000 rows left over lies above the image.
    item.Image(1000, 500, SRect(0, 0, 1999, 1999));
    ASSERT_TRUE(item.CalcPageArea(printer));
    EXPECT_EQ(item.GetDeviceResolution().Width(), 600);
    EXPECT_EQ(item.ImageDeviceRect().GetWidth(), 2000);
    EXPECT_EQ(item.ImageDeviceRect().GetHeight(), 1000);
    EXPECT_EQ(item.ImageDeviceRect().Top(), 500) << "centred vertically";
}

TEST_F(PrintItemTest, FixedSizeIsThePhysicalSizeInPrinterPixels)
{
    FakeItem item(Settings(false));
    // 1000 pixels of 0.1 mm are 100 mm, and 100 / 25.4 * 600 = 2362.2 printer pixels; the 500 rows
    // give 1181.1. The page is larger than both, so it does not limit the result.
    item.SetResUnit(ResUnit(XUNIT_MM, 0.1, 0.1));
    item.Image(1000, 500, SRect(0, 0, 4000, 4000));
    ASSERT_TRUE(item.CalcPageArea(printer));
    EXPECT_EQ(item.ImageDeviceRect().GetWidth(), 2362);
    EXPECT_EQ(item.ImageDeviceRect().GetHeight(), 1181);
    // Turned by 90 degrees width and height change places on paper.
    FakeItem turned(Settings(false));
    turned.SetResUnit(ResUnit(XUNIT_MM, 0.1, 0.1));
    turned.SetRotOp(2);
    turned.Image(1000, 500, SRect(0, 0, 4000, 4000));
    ASSERT_TRUE(turned.CalcPageArea(printer));
    EXPECT_EQ(turned.ImageDeviceRect().GetWidth(), 1181);
    EXPECT_EQ(turned.ImageDeviceRect().GetHeight(), 2362);
}

TEST_F(PrintItemTest, AnUnknownPixelSizeIsAlwaysFitted)
{
    FakeItem item(Settings(false));
    // No unit is set, so there is no physical size to print at. Although automatic sizing is off,
    // the width comes out as in the fitted case.
    item.Image(1000, 500, SRect(0, 0, 1999, 1999));
    EXPECT_FALSE(item.IsPixelSizeKnown());
    ASSERT_TRUE(item.CalcPageArea(printer));
    EXPECT_EQ(item.ImageDeviceRect().GetWidth(), 2000);
}

TEST_F(PrintItemTest, GreyScaleBarsTakeTheirWidthBesideTheImage)
{
    ImagePrintParameter p = Settings(true);
    p.SetPrintGradBars(true);
    FakeItem item(p);
    // A square image on a page twice as high as wide is limited by the width, so room taken by the
    // bar shows directly in the image's width.
    item.Image(1000, 1000, SRect(0, 0, 1999, 3999));
    ASSERT_TRUE(item.CalcPageArea(printer));
    const int32_t ch = item.GetCharSize().Height();
    // A character height of 0 would make the bar 0 wide, and the comparison below would prove
    // nothing.
    ASSERT_GT(ch, 0);
    // For a character height of 40 this is 80 - 10 = 70 pixels, leaving 1930 for the image. The
    // left edge stays at 0, so the room is taken on the right.
    const int32_t bar = 2 * ch - ch / 4;
    EXPECT_EQ(item.ImageDeviceRect().GetWidth(), 2000 - bar);
    EXPECT_EQ(item.ImageDeviceRect().Left(), 0);
}

TEST_F(PrintItemTest, NoRoomOrNoPixelsFailsWithoutDividingByZero)
{
    struct Case
    {
        const char* what;
        SRect page;
        int32_t w, h;
        ImagePrintItem::LayoutError error;
    } cases[] = {
        {"page area without width", SRect(0, 0, SRect::EMPTY, 999), 100, 100,
         ImagePrintItem::LAYOUT_NO_ROOM},
        {"page area without height", SRect(0, 0, 999, SRect::EMPTY), 100, 100,
         ImagePrintItem::LAYOUT_NO_ROOM},
        {"bars wider than the page", SRect(0, 0, 10, 999), 100, 100,
         ImagePrintItem::LAYOUT_NO_ROOM},
    };
    for (const Case& c : cases) {
        ImagePrintParameter p = Settings(true);
        p.SetPrintGradBars(true);
        FakeItem item(p);
        item.Image(c.w, c.h, c.page);
        EXPECT_FALSE(item.CalcPageArea(printer)) << c.what;
        EXPECT_EQ(item.GetLayoutError(), c.error) << c.what;
    }
    FakeItem empty(Settings(true));
    empty.Image(100, 100, SRect(0, 0, 999, 999));
    // Has to follow Image, which sets this rectangle too. The page has room here, so the error
    // must name the missing image and not the page.
    empty.DataRect() = LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
    EXPECT_FALSE(empty.CalcPageArea(printer));
    EXPECT_EQ(empty.GetLayoutError(), ImagePrintItem::LAYOUT_NO_IMAGE);
}

TEST_F(PrintItemTest, BandsStayBoundedAndCoverTheImage)
{
    FakeItem item(Settings(true));
    // Image and page have the same size, so the scale is 1 and raw and device rows can be compared
    // directly.
    item.Image(3000, 2000, SRect(0, 0, 2999, 1999));
    ASSERT_TRUE(item.CalcPageArea(printer));
    ASSERT_EQ(item.ImageDeviceRect().GetWidth(), 3000);
    ASSERT_TRUE(item.PrintBitmap(printer, nullptr));
    // Stops the test if too few bands were recorded, and so also guards the front() further down
    // against an empty vector.
    ASSERT_GT(item.devices.size(), 20u);
    int32_t covered = 0;
    for (size_t i = 0; i < item.devices.size(); ++i) {
        const int64_t pixels =
            int64_t(item.devices[i].GetWidth()) * int64_t(item.devices[i].GetHeight());
        // The bound is 23 rows at the full width of 3000, or 69000 pixels.
        EXPECT_LE(pixels, 3000 * 23) << "band " << i << " of a bounded size";
        EXPECT_EQ(item.scales[i].GetNumerator(), item.scales[i].GetDenominator());
        if (i > 0) {
            // Bands may overlap, but a top more than one row below the previous bottom would leave
            // a gap. Together with the first top at 0 and the last bottom at 1999 this shows that
            // the 2000 rows are covered.
            EXPECT_LE(item.raws[i].Top(), item.raws[i - 1].Bottom() + 1) << i;
        }
        covered = item.raws[i].Bottom();
    }
    EXPECT_EQ(item.raws.front().Top(), 0);
    EXPECT_EQ(covered, 1999);
}
