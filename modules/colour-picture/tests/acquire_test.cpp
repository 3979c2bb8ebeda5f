// Images acquired into colour picture evaluations: a memory transfer
// through the document's commands 15 to 19 (rows shorter and longer than
// the image line, depths that no image holds refused with error 18, a
// discarded image leaving no file), a native transfer's packed bitmap, and
// the acquisition details' units.
#include "modules/colour-picture/tests/picture_command_fixture.h"

#include "framework/files/signing_keys.h"
#include "image/raw/cached_access.h"
#include "platform/twain/twain.h"
#include "platform/twain/twain_image.h"

#include <cstring>

namespace picturetest {
namespace {

// The document's commands take their argument as an integer parameter, so structures travel as
// addresses. The object must stay alive until ReceiveCommand returns.
XParam Address(const void* p)
{
    return reinterpret_cast<XParam>(p);
}

// Describes an image the way a TWAIN source would before a transfer. A TW_FIX32 holds a whole part
// and a fraction in units of 1/65536, so the default is exactly 300.
TW_IMAGEINFO Info(short pixelType, short samples, short bits, int32_t width, int32_t height,
                  TW_FIX32 resolution = TW_FIX32{300, 0})
{
    TW_IMAGEINFO info{};
    info.XResolution = resolution;
    info.YResolution = resolution;
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = samples;
    // Bits per pixel shared among the samples: 24 bits in 3 samples give 8 each, 48 give 16. The
    // lower bound of 1 prevents a division by zero. Only the first entry is filled.
    info.BitsPerSample[0] = short(bits / std::max<short>(samples, 1));
    info.BitsPerPixel = bits;
    info.PixelType = pixelType;
    return info;
}

class DualAcquireTest : public PictureCommandTest
{
protected:
    // The rows of a 16-bit grey image, rowBytes apart (the bytes beyond
    // the image line set to 0xEE).
    static std::vector<uint8_t> Rows(int32_t width, int32_t y0, int32_t rows, size_t rowBytes)
    {
        std::vector<uint8_t> out(rowBytes * size_t(rows), 0xEE);
        // The column condition stops at the last pixel that fits completely: with 24 bytes per
        // row, pixels 0 to 11 are written even if the image is 20 wide.
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < width && size_t(x) * 2 + 1 < rowBytes; ++x) {
                // The row number is counted from the top of the image, not of the block, so that a
                // later block continues the pattern.
                const uint16_t v = Level(x, y0 + y);
                // Low byte first, then high byte.
                out[size_t(y) * rowBytes + size_t(x) * 2] = uint8_t(v);
                out[size_t(y) * rowBytes + size_t(x) * 2 + 1] = uint8_t(v >> 8);
            }
        return out;
    }
    // The block points into the caller's vector without copying it, so the vector must outlive the
    // command and must not be resized meanwhile. Fields that are not set here, such as the column
    // offset, are 0.
    static TW_IMAGEMEMXFER Block(std::vector<uint8_t>& bytes, size_t rowBytes, int32_t rows,
                                 int32_t y)
    {
        TW_IMAGEMEMXFER s{};
        s.BytesPerRow = uint32_t(rowBytes);
        s.Rows = uint32_t(rows);
        s.YOffset = uint32_t(y);
        s.BytesWritten = uint32_t(rowBytes * size_t(rows));
        s.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        s.Memory.Length = uint32_t(bytes.size());
        s.Memory.TheMem = bytes.data();
        return s;
    }
};

TEST_F(DualAcquireTest, MemoryTransferRowsOfAnyLengthBuildTheImage)
{
    // Rows shorter than the image line leave the rest 0; longer ones are cut.
    for (const size_t rowBytes : {size_t(2 * 20), size_t(2 * 20 + 6), size_t(2 * 12)}) {
        SCOPED_TRACE(rowBytes);
        XData* data = NewData();
        TW_IMAGEINFO info = Info(TWPT_GRAY, 1, 16, 20, 6);
        ASSERT_TRUE(doc->ReceiveCommand(15, Address(&info), data));
        // Six rows arrive in two blocks, rows 0 to 3 and then rows 4 and 5, so the last block is
        // shorter and its row offset matters.
        for (int32_t y = 0; y < 6; y += 4) {
            const int32_t rows = std::min(4, 6 - y);
            std::vector<uint8_t> bytes = Rows(20, y, rows, rowBytes);
            TW_IMAGEMEMXFER block = Block(bytes, rowBytes, rows, y);
            ASSERT_TRUE(doc->ReceiveCommand(16, Address(&block), data)) << y;
        }
        TwainImageInfo details;
        details.manufacturer = SV::String("SANE");
        details.productName = SV::String("test:0");
        details.units = TWUN_INCHES;
        details.pixelType = TWPT_GRAY;
        EXPECT_TRUE(doc->ReceiveCommand(18, Address(&details), data));
        TW_IDENTITY source{};
        std::strcpy(source.Manufacturer, "SANE");
        std::strcpy(source.ProductName, "test:0");
        // The image is read back only after this command; the details of command 18 have to be
        // delivered before it.
        ASSERT_TRUE(doc->ReceiveCommand(17, Address(&source), data));
        auto raw = Part(data)->GetImageRawData();
        ASSERT_TRUE(raw);
        // Pixels per line that the source really delivered: 20 for rows of 40 and 46 bytes, 12 for
        // rows of 24 bytes.
        const int32_t held = int32_t(std::min<size_t>(rowBytes, 40) / 2);
        int wrong = 0;
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const int32_t level = raw->GetPixelLevel(SV::T_POINT<int32_t>(x, y));
                // Beyond the delivered pixels the level must be 0, not the 0xEE filler. The
                // counter rises only on a mismatch and limits the output to three failures per row
                // length.
                if (level != (x < held ? Level(x, y) : 0) && wrong++ < 3)
                    ADD_FAILURE() << x << "," << y << ": " << level;
            }
        const ImageFormatInfo& f = Part(data)->GetFileAccess()->GetFormatInfo();
        EXPECT_STREQ(f.GetDevice().GetStr(), "test:0");
        // The format holds the size of a pixel, not dots per unit, so 300 dots per inch become
        // 1/300.
        EXPECT_NEAR(f.GetXResolution(), 1.0 / 300, 1e-12);
        EXPECT_EQ(data->GetMasterId(), 10);
        delete data;
    }
}

TEST_F(DualAcquireTest, DepthsThatNoImageHoldsAreRefusedWithError18)
{
    struct Case
    {
        short pixelType, samples, bits;
        bool taken;
    };
    // The refused rows each break one rule: colour in a single sample, grey in three samples, or a
    // sample depth other than 8 or 16 bits, such as 30 bits in 3 samples, which is 10 each.
    const Case cases[] = {
        {TWPT_GRAY, 1, 8, true},   {TWPT_GRAY, 1, 16, true}, {TWPT_RGB, 3, 24, true},
        {TWPT_RGB, 3, 48, true},   {TWPT_RGB, 1, 24, false}, {TWPT_GRAY, 3, 24, false},
        {TWPT_GRAY, 1, 12, false}, {TWPT_RGB, 3, 30, false}, {TWPT_GRAY, 1, 1, false},
    };
    for (const Case& c : cases) {
        XData* data = NewData();
        // Cleared for each case, so that the count below belongs to this refusal alone.
        messages.clear();
        TW_IMAGEINFO info = Info(c.pixelType, c.samples, c.bits, 8, 4);
        EXPECT_EQ(doc->ReceiveCommand(15, Address(&info), data) != 0, c.taken) << c.bits;
        if (!c.taken) {
            ASSERT_EQ(messages.size(), 1u) << c.bits;
            EXPECT_NE(messages[0].find("TWAIN Transfer"), std::string::npos) << messages[0];
        } else {
            // An accepted image has been begun and must be discarded before its evaluation is
            // deleted.
            EXPECT_TRUE(doc->ReceiveCommand(19, 0, data)) << "discarded";
        }
        delete data;
    }
}

TEST_F(DualAcquireTest, ABlockWithAColumnOffsetIsRefusedAndADiscardedImageLeavesNoFile)
{
    // Below the memory limit the image is written to the file the user
    // chose while the blocks arrive; discarding it removes that file.
    const uint32_t cache = CachedAccess::GetCacheMaxMemSize();
    // The limit is shared by the whole process. It is lowered only around command 15, where the
    // image's storage is set up, and put back directly afterwards so that other tests keep their
    // setting.
    CachedAccess::SetCacheMaxMemSize(16);
    const std::string file = dir / "big.tif";
    app.saveName = [&](SV::String& name, XDocument*, XData*, int kind) {
        EXPECT_EQ(kind, 4);
        name = S(file);
        return true;
    };
    XData* data = NewData();
    TW_IMAGEINFO info = Info(TWPT_GRAY, 1, 16, 8, 4);
    ASSERT_TRUE(doc->ReceiveCommand(15, Address(&info), data));
    CachedAccess::SetCacheMaxMemSize(cache);
    // Two full lines of 8 pixels at 2 bytes each; apart from the column offset set below, the
    // block is valid, so the refusal can only come from that offset.
    std::vector<uint8_t> bytes = Rows(8, 0, 2, 16);
    TW_IMAGEMEMXFER block = Block(bytes, 16, 2, 0);
    block.XOffset = 3;
    messages.clear();
    EXPECT_FALSE(doc->ReceiveCommand(16, Address(&block), data));
    ASSERT_EQ(messages.size(), 1u);
    // The same block without the offset but with no rows: it is accepted, which also shows that
    // the refusal did not end the transfer.
    block.XOffset = 0;
    block.Rows = 0;
    EXPECT_TRUE(doc->ReceiveCommand(16, Address(&block), data)) << "no rows: nothing to write";
    EXPECT_TRUE(doc->ReceiveCommand(19, 0, data));
    EXPECT_FALSE(SV::DirEntry(S(file)).Exists()) << file;
    delete data;
    // A call without an evaluation must fail rather than reach for an image.
    EXPECT_FALSE(doc->ReceiveCommand(16, Address(&block), nullptr));
}

TEST_F(DualAcquireTest, DetailsTurnThePixelSizeIntoTheImagesUnit)
{
    struct Case
    {
        uint16_t units;
        TW_FIX32 resolution;
        double size;
        short unit;
    };
    // Whole part 0 gives no size; 299.5 dots per unit; points and others.
    const Case cases[] = {
        {TWUN_INCHES, TW_FIX32{300, 0}, 1.0 / 300, 2},
        {TWUN_INCHES, TW_FIX32{299, 32768}, 1.0 / 299.5, 2},
        {TWUN_CENTIMETERS, TW_FIX32{100, 0}, 0.01, 4},
        {3 /* points */, TW_FIX32{1, 25000}, (1 / (1 + 25000 / 65536.0)) / 72, 2},
        {5, TW_FIX32{100, 0}, 0.5, 0},
        {TWUN_INCHES, TW_FIX32{0, 5000}, 0.0, 2},
    };
    for (const Case& c : cases) {
        XData* data = NewData();
        TW_IMAGEINFO info = Info(TWPT_GRAY, 1, 8, 4, 2, c.resolution);
        ASSERT_TRUE(doc->ReceiveCommand(15, Address(&info), data));
        TwainImageInfo details;
        details.units = c.units;
        details.pixelType = TWPT_GRAY;
        details.pixelFlavour = 1;
        ASSERT_TRUE(doc->ReceiveCommand(18, Address(&details), data));
        const ImageFormatInfo& f = Part(data)->GetFileAccess()->GetFormatInfo();
        EXPECT_NEAR(f.GetXResolution(), c.size, 1e-12) << c.units;
        // The row with whole part 0 has no size, so the unit in its table entry is not compared.
        if (c.resolution.Whole != 0) {
            EXPECT_EQ(f.GetResolutionUnit(), c.unit) << c.units;
        }
        EXPECT_EQ(f.GetPhotometric(), 1) << "flavour 1: zero is white";
        EXPECT_TRUE(doc->ReceiveCommand(19, 0, data));
        delete data;
    }
}

TEST_F(DualAcquireTest, NativeBitmapsBecomeEvaluationsAndOtherDepthsAreRefused)
{
    // A 24-bit bitmap of 4 x 2 pixels (rows bottom-up, blue green red).
    const int w = 4, h = 2;
    // Bitmap lines are padded to multiples of 4 bytes. Four pixels need 12 bytes and no padding;
    // five would need 15 and take 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> block(40 + stride * h, 0);
    // The header's size, width and height fill bytes 0 to 11; planes and bit count follow at 12
    // and 14. The rest stays 0, which means uncompressed and without a resolution. The positive
    // height marks the rows as stored bottom-up.
    const uint32_t header[] = {40, uint32_t(w), uint32_t(h)};
    std::memcpy(block.data(), header, sizeof header);
    const uint16_t planes = 1, bits = 24;
    std::memcpy(block.data() + 12, &planes, 2);
    std::memcpy(block.data() + 14, &bits, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row 0 of the image is the last one stored: with h = 2 it begins at byte 40 + 12 =
            // 52.
            uint8_t* p = block.data() + 40 + size_t(h - 1 - y) * stride + size_t(x) * 3;
            p[0] = uint8_t(10 * x + y); // blue
            p[1] = 100;
            p[2] = uint8_t(200 + x); // red
        }
    XData* data = NewData();
    ASSERT_TRUE(doc->NewDoc(data, block.data(), nullptr)) << (messages.empty() ? "" : messages[0]);
    ASSERT_NE(Part(data), nullptr);
    EXPECT_EQ(data->GetMasterId(), 10);
    EXPECT_NE(data->GetDocWindow(10), nullptr);
    const ImageFormatInfo& f = Part(data)->GetFileAccess()->GetFormatInfo();
    EXPECT_EQ(f.GetBitsPerPixel(), 24);
    EXPECT_EQ(f.GetPhotometric(), 2);
    EXPECT_EQ(f.GetResolutionUnit(), 0) << "a bitmap without resolution";

    // Only the bit count changes. The buffer still has 24 bytes of pixels where 32 bits would need
    // 32, so the refusal has to come from the header, before the pixels are read.
    const uint16_t bits32 = 32;
    std::memcpy(block.data() + 14, &bits32, 2);
    messages.clear();
    XData* other = NewData();
    EXPECT_FALSE(doc->NewDoc(other, block.data(), nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("color format"), std::string::npos) << messages[0];
}

// Regression: an 8-bit bitmap was taken as grey whatever its colour table,
// so that a bitmap of palette colours became an image of palette indexes.
// Only the grey ramp makes a grey image, as in the grey image document.
TEST_F(DualAcquireTest, EightBitBitmapIsGreyOnlyWithTheGreyRamp)
{
    const int w = 4, h = 2;
    const size_t stride = 4;
    auto bitmap = [&](bool greyRamp) {
        // Header, 256 colour entries of 4 bytes and the pixels: 40 + 1024 + 8 = 1072 bytes.
        std::vector<uint8_t> block(40 + 1024 + stride * h, 0);
        const uint32_t header[] = {40, uint32_t(w), uint32_t(h)};
        std::memcpy(block.data(), header, sizeof header);
        const uint16_t planes = 1, bits = 8;
        std::memcpy(block.data() + 12, &planes, 2);
        std::memcpy(block.data() + 14, &bits, 2);
        // The number of colours in the table, stored at byte 32 of the header.
        const uint32_t used = 256;
        std::memcpy(block.data() + 32, &used, 4);
        // In the grey ramp entry i has the value i in all three colours. Otherwise green is 0 and
        // red runs backwards: entry 10 is blue 10, green 0, red 245.
        for (int i = 0; i < 256; ++i) {
            uint8_t* e = block.data() + 40 + 4 * i; // blue green red
            e[0] = uint8_t(i);
            e[1] = greyRamp ? uint8_t(i) : 0;
            e[2] = greyRamp ? uint8_t(i) : uint8_t(255 - i);
        }
        // The eight pixels take the values 0, 30 and so on up to 210, which all fit in a byte.
        for (size_t i = 0; i < stride * h; ++i)
            block[40 + 1024 + i] = uint8_t(30 * i);
        return block;
    };
    std::vector<uint8_t> grey = bitmap(true);
    XData* data = NewData();
    ASSERT_TRUE(doc->NewDoc(data, grey.data(), nullptr)) << (messages.empty() ? "" : messages[0]);
    const ImageFormatInfo& f = Part(data)->GetFileAccess()->GetFormatInfo();
    EXPECT_EQ(f.GetBitsPerPixel(), 8);
    EXPECT_EQ(f.GetPhotometric(), 0);

    // Header and pixels equal those of the grey bitmap, so the colour table alone decides the
    // different outcome.
    std::vector<uint8_t> colours = bitmap(false);
    messages.clear();
    XData* other = NewData();
    EXPECT_FALSE(doc->NewDoc(other, colours.data(), nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("color format"), std::string::npos) << messages[0];
    EXPECT_EQ(Part(other), nullptr) << "no image part is made";
}

} // namespace
} // namespace picturetest
