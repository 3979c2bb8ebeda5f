// Images that arrive from an acquisition: a memory transfer driven through
// the document's commands 15 to 19 and a native transfer's packed bitmap
// made into a new evaluation, for grey and colour images of both sample
// sizes; the depths that cannot be held refused; an image too large for
// memory asks for its file, and a discarded one leaves no file behind.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "framework/files/signing_keys.h"
#include "image/raw/cached_access.h"
#include "modules/grey-image/twain_transfer.h"

#include <cstring>

namespace greyimagetest {
namespace {

using LPoint = SV::T_POINT<int32_t>;

// The sample of the test pattern at pixel x, y and channel c.
uint32_t Sample(int x, int y, int c, int bits)
{
    // The steps 37, 1021 and 5003 are 37, 253 and 139 modulo 256, so neighbouring pixels, rows and
    // channels differ even in 8 bits and a swap shows up. For x 1, y 2, c 1 the sum is 37 + 2042 +
    // 5003 = 7082: 170 as an 8-bit sample, and 7082 * 13 = 92066, cut to 26530, as a 16-bit one.
    const uint32_t v = uint32_t(x * 37 + y * 1021 + c * 5003);
    return bits == 16 ? (v * 13) & 0xFFFF : v & 0xFF;
}

// One pixel format under test. The bits count the whole pixel, so the helpers get the sample size
// as bits / samples: RGB 48 has 48 / 3 = 16 bits per sample.
struct Kind
{
    const char* what;
    short pixelType;
    short samples;
    short bits; // per pixel
};

// Some tests pick entries by position, [0] as 8-bit grey and [1] as 16-bit grey, so new formats
// belong at the end.
const Kind kKinds[] = {
    {"grey 8", TWPT_GRAY, 1, 8},
    {"grey 16", TWPT_GRAY, 1, 16},
    {"RGB 24", TWPT_RGB, 3, 24},
    {"RGB 48", TWPT_RGB, 3, 48},
};

// Builds the description that opens a memory transfer. Only BitsPerSample[0] is filled; the other
// entries stay zero, for colour as well.
TW_IMAGEINFO Info(const Kind& k, int32_t width, int32_t height)
{
    TW_IMAGEINFO info{};
    // TW_FIX32 holds a whole part and a fraction, so this is exactly 300.
    info.XResolution = TW_FIX32{300, 0};
    info.YResolution = TW_FIX32{300, 0};
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = k.samples;
    info.BitsPerSample[0] = short(k.bits / k.samples);
    info.BitsPerPixel = k.bits;
    info.PixelType = k.pixelType;
    return info;
}

// Rows top-down, samples red, green, blue, 16-bit samples little-endian:
// the memory transfer's layout, rowBytes apart.
std::vector<uint8_t> Rows(const Kind& k, int32_t width, int32_t y0, int32_t rows, size_t rowBytes)
{
    // The filler 0xEE stays in the padding behind each row. A reader that takes rows as tightly
    // packed runs into it and fails the pattern check.
    std::vector<uint8_t> out(rowBytes * size_t(rows), 0xEE);
    const int sampleBits = k.bits / k.samples;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < k.samples; ++c) {
                // y counts within the strip and y0 is the strip's first image row; their sum keeps
                // the pattern continuous across strips.
                const uint32_t v = Sample(x, y0 + y, c, sampleBits);
                // Samples are interleaved. In RGB 48, pixel 2, channel 1 starts (2 * 3 + 1) * 2 =
                // 14 bytes into its row.
                uint8_t* p = out.data() + size_t(y) * rowBytes +
                             (size_t(x) * k.samples + size_t(c)) * size_t(sampleBits / 8);
                p[0] = uint8_t(v);
                if (sampleBits == 16) p[1] = uint8_t(v >> 8);
            }
    return out;
}

// Every sample of the image against the pattern (raw lines are in the
// image's order: red, green, blue).
void ExpectPattern(const ImageDocData* part, const Kind& k, int32_t width, int32_t height)
{
    auto raw = part->GetImageRawData();
    // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
    // with its next check.
    ASSERT_TRUE(raw) << k.what;
    ASSERT_EQ(raw->GetDataWidth(), width) << k.what;
    ASSERT_EQ(raw->GetDataHeight(), height) << k.what;
    const int sampleBits = k.bits / k.samples;
    int wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
        const auto* line = static_cast<const uint8_t*>(raw->getRawLine(y));
        ASSERT_NE(line, nullptr);
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < k.samples; ++c) {
                const uint8_t* p =
                    line + (size_t(x) * k.samples + size_t(c)) * size_t(sampleBits / 8);
                // The two bytes are put together by hand, low byte first, so the comparison
                // depends neither on the machine's byte order nor on alignment.
                const uint32_t got =
                    sampleBits == 16 ? uint32_t(p[0]) | (uint32_t(p[1]) << 8) : p[0];
                // wrong goes up for each mismatch but only the first three are reported singly, so
                // a wholly wrong image doesn't flood the log. The final check on zero catches the
                // rest.
                if (got != Sample(x, y, c, sampleBits) && wrong++ < 3)
                    ADD_FAILURE() << k.what << " at " << x << "," << y << "," << c << ": " << got;
            }
    }
    EXPECT_EQ(wrong, 0) << k.what;
}

// Describes one strip for command 16. The record only points into bytes, so the vector must
// outlive the command and must not be resized before it.
TW_IMAGEMEMXFER Strip(std::vector<uint8_t>& bytes, size_t rowBytes, int32_t width, int32_t rows,
                      int32_t y)
{
    TW_IMAGEMEMXFER s{};
    s.BytesPerRow = uint32_t(rowBytes);
    s.Columns = uint32_t(width);
    s.Rows = uint32_t(rows);
    s.YOffset = uint32_t(y);
    s.BytesWritten = uint32_t(rowBytes * size_t(rows));
    // The flags say that the application owns the memory and that TheMem is a plain pointer, not a
    // handle to be locked first.
    s.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    s.Memory.Length = uint32_t(bytes.size());
    s.Memory.TheMem = bytes.data();
    return s;
}

// The commands take their record as an integer parameter. Only the address travels, so the record
// has to live until ReceiveCommand returns.
XParam Address(const void* p)
{
    return reinterpret_cast<XParam>(p);
}

// Drives the document through whole transfers. The cache limit is static and outlives a test, so
// the fixture saves it on construction and puts it back on destruction, even when an ASSERT ends
// the test early.
class GreyImageAcquireTest : public GreyImageTest
{
protected:
    GreyImageAcquireTest()
    {
        m_cache = CachedAccess::GetCacheMaxMemSize();
        // Path kind 4 is also the kind that the too-large test expects in the question for a file
        // name, and the suggested name must lie in this folder.
        doc->ChangeCurrentPath(S(dir / "plates"), 4);
    }
    ~GreyImageAcquireTest() override { CachedAccess::SetCacheMaxMemSize(m_cache); }

    // Commands 15, 16 (strips of up to stripRows rows, padded rows), 18 and
    // 17 as the program sends them; true when 17 took the image.
    bool Transfer(XData* data, const Kind& k, int32_t width, int32_t height, int32_t stripRows,
                  size_t padding)
    {
        TW_IMAGEINFO info = Info(k, width, height);
        // A refused description returns false without adding a failure of its own; the calling
        // test reports it.
        if (!doc->ReceiveCommand(15, Address(&info), data)) return false;
        // Thirteen RGB 48 pixels with 3 bytes of padding give 13 * 6 + 3 = 81 bytes, an odd row
        // length that no alignment rule would produce.
        const size_t rowBytes = size_t(width) * size_t(k.bits / 8) + padding;
        for (int32_t y = 0; y < height; y += stripRows) {
            // The last strip may be shorter: 10 rows in strips of 3 arrive as 3, 3, 3 and 1.
            const int32_t rows = std::min(stripRows, height - y);
            // The buffer lives for one pass of the loop, so the document must have taken the bytes
            // by the time command 16 returns.
            std::vector<uint8_t> bytes = Rows(k, width, y, rows, rowBytes);
            TW_IMAGEMEMXFER strip = Strip(bytes, rowBytes, width, rows, y);
            if (!doc->ReceiveCommand(16, Address(&strip), data)) {
                ADD_FAILURE() << "strip at " << y;
                return false;
            }
        }
        // The summary goes in before command 17 ends the transfer. Its manufacturer, product name
        // and resolution are what the first test finds again in the format information.
        TwainImageInfo summary;
        summary.manufacturer = SV::String("SANE");
        summary.productName = SV::String("test:0");
        summary.units = TWUN_INCHES;
        summary.pixelType = TW_UINT16(k.pixelType);
        summary.xResolution = summary.yResolution = 300;
        doc->ReceiveCommand(18, Address(&summary), data);
        TW_IDENTITY source{};
        std::strcpy(source.Manufacturer, "SANE");
        std::strcpy(source.ProductName, "test:0");
        return doc->ReceiveCommand(17, Address(&source), data) != 0;
    }

    // The cache limit found at the start, restored by the destructor.
    uint32_t m_cache = 0;
};

TEST_F(GreyImageAcquireTest, MemoryTransferBuildsTheImageOfEveryDepth)
{
    for (const Kind& k : kKinds) {
        // A fresh evaluation for each format, so no image or format information carries over from
        // the one before.
        XData* data = NewData();
        // Strips of three rows, each row padded as a source may pad it.
        ASSERT_TRUE(Transfer(data, k, 13, 10, 3, 3)) << k.what;
        // The text behind << is evaluated only when the check fails, that is when messages has an
        // entry, so front() never meets an empty list here.
        EXPECT_TRUE(messages.empty()) << k.what << ": " << messages.front();
        ImageDocData* part = Part(data);
        ASSERT_NE(part, nullptr);
        ExpectPattern(part, k, 13, 10);
        const ImageFormatInfo& f = part->GetFileAccess()->GetFormatInfo();
        EXPECT_EQ(f.GetBitsPerPixel(), k.bits) << k.what;
        EXPECT_EQ(f.GetSamplesPerPixel(), k.samples) << k.what;
        EXPECT_EQ(f.GetBitsPerSample(), k.bits / k.samples) << k.what;
        // These are TIFF's photometric codes: 2 is RGB, 0 is grey with zero as white.
        EXPECT_EQ(f.GetPhotometric(), k.samples == 3 ? 2 : 0) << k.what;
        EXPECT_EQ(f.GetResolutionUnit(), 2) << k.what;
        // The resolution is kept as its inverse: 300 dots per inch become 1 / 300, about 0.00333
        // inches per pixel.
        EXPECT_DOUBLE_EQ(f.GetXResolution(), 1.0 / 300.0) << "inches per pixel";
        EXPECT_EQ(f.GetFlags(), 50);
        EXPECT_STREQ(f.GetUnit().GetStr(), "QL");
        EXPECT_STREQ(f.GetManufactor().GetStr(), "SANE");
        EXPECT_STREQ(f.GetDevice().GetStr(), "test:0");
        EXPECT_EQ(data->GetMasterId(), 10);
        const std::string name = data->GetRawDataName().StdString();
        // substr throws if the name has fewer than four characters, because the subtraction then
        // wraps to a huge start position.
        EXPECT_EQ(name.substr(name.size() - 4), ".tif") << name;
        EXPECT_EQ(data->GetRawDataFormat().StdString(), "TIFF");
        EXPECT_TRUE(part->GetImageRawData()->IsInMemory()) << "a small image stays in memory";
    }
}

TEST_F(GreyImageAcquireTest, DepthsThatNoImageHoldsAreRefusedWithError18)
{
    struct Case
    {
        const char* what;
        short pixelType, samples, bitsPerSample, bits;
    };
    // Some rows contradict themselves rather than just being unusual: "RGB with alpha" states
    // three samples of 8 bits, which make 24, but 32 bits per pixel.
    const Case cases[] = {
        {"black and white", TWPT_GRAY, 1, 1, 1},        {"4-bit grey", TWPT_GRAY, 1, 4, 4},
        {"12-bit grey", TWPT_GRAY, 1, 12, 12},          {"32-bit grey", TWPT_GRAY, 1, 32, 32},
        {"RGB of one sample", TWPT_RGB, 1, 8, 8},       {"RGB of 4 bits", TWPT_RGB, 3, 4, 12},
        {"RGB with alpha", TWPT_RGB, 3, 8, 32},         {"palette", TWPT_PALETTE, 1, 8, 8},
        {"grey of three samples", TWPT_GRAY, 3, 8, 24},
    };
    for (const Case& c : cases) {
        XData* data = NewData();
        TW_IMAGEINFO info{};
        // The size is as large as in the next test, yet exactly one message about the format is
        // expected and no image part, so the depth has to be turned down before room for the
        // pixels is sought.
        info.ImageWidth = 100000;
        info.ImageLength = 100000;
        info.PixelType = c.pixelType;
        info.SamplesPerPixel = c.samples;
        info.BitsPerSample[0] = c.bitsPerSample;
        info.BitsPerPixel = c.bits;
        // Cleared for each case, so that the count of one below belongs to this case alone.
        messages.clear();
        EXPECT_EQ(doc->ReceiveCommand(15, Address(&info), data), 0) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find("Bad format"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("TWAIN Transfer"), std::string::npos) << messages[0];
        EXPECT_EQ(Part(data), nullptr) << c.what << ": nothing made";
    }
}

TEST_F(GreyImageAcquireTest, AnImageTooLargeForMemoryAsksForItsFileInTheAcquisitionFolder)
{
    // 100,000 x 100,000 pixels of 16 bits are 20,000,000,000 bytes: more
    // than 32 bits hold, and far over the memory limit.
    std::vector<std::string> asked;
    // Stands in for the file dialog. Returning false is the user's cancel, which must end command
    // 15 with 0 and without a message.
    app.saveName = [&](SV::String& name, XDocument* d, XData*, int kind) {
        asked.push_back(name.StdString());
        EXPECT_EQ(d, doc);
        EXPECT_EQ(kind, 4);
        return false;
    };
    XData* data = NewData();
    // Cut to 32 bits, the 20,000,000,000 bytes would read as 2,820,130,816, so a size computed in
    // 32 bits would be wrong here without any sign of it.
    TW_IMAGEINFO info = Info(kKinds[1], 100000, 100000);
    EXPECT_EQ(doc->ReceiveCommand(15, Address(&info), data), 0);
    ASSERT_EQ(asked.size(), 1u);
    // rfind with start 0 can match only at the beginning, so a result of 0 means that the name
    // starts with the folder.
    EXPECT_EQ(asked[0].rfind(dir / "plates" + "/", 0), 0u) << asked[0];
    EXPECT_TRUE(messages.empty()) << "a cancelled name ends the transfer silently";
    EXPECT_EQ(Part(data), nullptr);
}

TEST_F(GreyImageAcquireTest, ADiscardedImageLeavesNoFile)
{
    // The memory limit below the image: the image is written to the file
    // the user chose while the strips arrive; discarding it removes that.
    CachedAccess::SetCacheMaxMemSize(64);
    const std::string target = dir / "big.tif";
    app.saveName = [&](SV::String& name, XDocument*, XData*, int) {
        name = S(target);
        return true;
    };
    XData* data = NewData();
    const Kind& k = kKinds[1];
    TW_IMAGEINFO info = Info(k, 40, 30);
    ASSERT_EQ(doc->ReceiveCommand(15, Address(&info), data), 1);
    // Rows of 40 * 2 = 80 bytes without padding. Only 10 of the 30 rows are sent, so the file is
    // incomplete when command 19 discards the image.
    std::vector<uint8_t> bytes = Rows(k, 40, 0, 10, 80);
    TW_IMAGEMEMXFER strip = Strip(bytes, 80, 40, 10, 0);
    ASSERT_EQ(doc->ReceiveCommand(16, Address(&strip), data), 1);
    EXPECT_FALSE(Part(data)->GetImageRawData()->IsInMemory());
    EXPECT_EQ(doc->ReceiveCommand(19, 0, data), 1);
    EXPECT_FALSE(SV::DirEntry(S(target)).Exists()) << "the partly written file is gone";
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The same image taken whole is in its file, signed with the
    // installation's key as a verified acquisition, and reads back.
    ASSERT_EQ(SigningKeys().EnsureKeyPair(), XERR_NONE);
    const std::string second = dir / "big2.tif";
    // Replaces the first answer, so the second image goes to a file name of its own and the
    // removal checked above can't affect it.
    app.saveName = [&](SV::String& name, XDocument*, XData*, int) {
        name = S(second);
        return true;
    };
    XData* whole = NewData();
    // Thirty rows in strips of 7 end with one of 2. The transfer can fail without leaving a
    // message, hence the test for an empty list before the first one is read.
    ASSERT_TRUE(Transfer(whole, k, 40, 30, 7, 0)) << (messages.empty() ? "" : messages[0]);
    EXPECT_FALSE(Part(whole)->GetImageRawData()->IsInMemory());
    ExpectPattern(Part(whole), k, 40, 30);
    EXPECT_TRUE(SV::DirEntry(S(second)).Exists());
}

// A null parameter is answered in two ways: commands 15 and 18 return 0 silently, while 16 and 17
// return 0 and report one message each, which makes the two counted below.
TEST_F(GreyImageAcquireTest, MemoryStepsWithoutTheirRecordAreOperationErrors)
{
    XData* data = NewData();
    EXPECT_EQ(doc->ReceiveCommand(15, 0, data), 0) << "no description";
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(doc->ReceiveCommand(16, 0, data), 0);
    EXPECT_EQ(doc->ReceiveCommand(17, 0, data), 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("Operation error during TWAIN Transfer"), std::string::npos)
        << messages[0];
    EXPECT_EQ(doc->ReceiveCommand(18, 0, data), 0) << "silently";
    EXPECT_EQ(messages.size(), 2u);
}

// ---------------------------------------------------------------- native transfer

// A packed bitmap of the pattern: 40-byte header, a grey table for 8 bits,
// lines bottom-up padded to 4 bytes, colour pixels blue, green, red.
std::vector<uint8_t> Bitmap(const Kind& k, int32_t width, int32_t height, int32_t pelsPerMetre,
                            bool greyTable = true, short bitCount = 0)
{
    // A non-zero bitCount overrides the depth of k in the header, the line length and the choice
    // of a table, for bitmaps that are meant to be refused.
    const short bits = bitCount ? bitCount : k.bits;
    // Rounds the line up to a multiple of 4: thirteen RGB 24 pixels take 39 bytes, (39 + 3) & ~3 =
    // 40, while thirteen 8-bit pixels take 16.
    const size_t stride = (size_t(width) * size_t(bits) / 8 + 3) & ~size_t(3);
    // 256 entries of 4 bytes; only 8-bit bitmaps carry a table, so for the others the lines follow
    // the header directly.
    const size_t table = bits == 8 ? 1024 : 0;
    std::vector<uint8_t> block(40 + table + stride * size_t(height), 0);
    // memcpy avoids a misaligned write into the byte block; the values land in the machine's own
    // byte order.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(block.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(block.data() + at, &v, 2); };
    put32(0, 40);
    put32(4, uint32_t(width));
    // A positive height marks the lines as bottom-up, matching the way the pixel loop places them.
    put32(8, uint32_t(height));
    put16(12, 1);
    put16(14, uint16_t(bits));
    put32(24, uint32_t(pelsPerMetre));
    put32(28, uint32_t(pelsPerMetre));
    for (size_t i = 0; i < table / 4; ++i) {
        // Without greyTable entry i becomes 255 - i, i, 255 - i. No whole number equals 255 minus
        // itself, so not one entry is grey.
        const uint8_t g = greyTable ? uint8_t(i) : uint8_t(255 - i);
        block[40 + 4 * i] = g;
        block[40 + 4 * i + 1] = greyTable ? g : uint8_t(i);
        block[40 + 4 * i + 2] = g;
    }
    // With an overridden depth the samples stay zero, since k no longer describes the line layout
    // and the header alone should lead to the refusal.
    if (bitCount) return block;
    const int sampleBits = k.bits / k.samples;
    for (int32_t y = 0; y < height; ++y) {
        // Image row 0 goes to the last line of the block: with height 10 it starts 9 strides
        // behind the table.
        uint8_t* line = block.data() + 40 + table + stride * size_t(height - 1 - y);
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < k.samples; ++c) {
                // Turns the pattern's red, green, blue into the bitmap's blue, green, red: channel
                // 0 is written at place 2, channel 2 at place 0.
                const int at = k.samples == 3 ? 2 - c : 0;
                const uint32_t v = Sample(x, y, c, sampleBits);
                uint8_t* p = line + (size_t(x) * k.samples + size_t(at)) * size_t(sampleBits / 8);
                p[0] = uint8_t(v);
                if (sampleBits == 16) p[1] = uint8_t(v >> 8);
            }
    }
    return block;
}

TEST_F(GreyImageAcquireTest, NativeBitmapBecomesANewEvaluationOfEveryDepth)
{
    for (const Kind& k : kKinds) {
        XData* data = NewData();
        // 11811 pixels per metre: 300 dots per inch.
        std::vector<uint8_t> block = Bitmap(k, 13, 10, 11811);
        // One call replaces the whole series of commands; the block's header is the only
        // description of the image that the document gets.
        ASSERT_TRUE(doc->NewDoc(data, block.data(), nullptr)) << k.what;
        EXPECT_TRUE(messages.empty()) << k.what << ": " << messages.front();
        ImageDocData* part = Part(data);
        ASSERT_NE(part, nullptr);
        ExpectPattern(part, k, 13, 10);
        const ImageFormatInfo& f = part->GetFileAccess()->GetFormatInfo();
        EXPECT_EQ(f.GetBitsPerPixel(), k.bits) << k.what;
        EXPECT_EQ(f.GetPhotometric(), k.samples == 3 ? 2 : 0) << k.what;
        EXPECT_EQ(f.GetResolutionUnit(), 2);
        // The header holds whole pixels per metre, and 11811 * 0.0254 is 299.9994 dots per inch,
        // so the value is compared with a tolerance instead of exactly.
        EXPECT_NEAR(f.GetXResolution(), 1.0 / 300.0, 1e-6) << "inches per pixel";
        EXPECT_EQ(data->GetMasterId(), 10);
        XDocWin* window = data->GetDocWindow(10);
        ASSERT_NE(window, nullptr) << k.what << ": the image window is shown";
        EXPECT_TRUE(window->IsVisible());
    }
}

TEST_F(GreyImageAcquireTest, NativeBitmapsOfOtherFormatsAreRefusedWithError33)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> block;
    };
    // The 32-bit and 4-bit blocks fail by their header's depth. The palette block has the accepted
    // depth of 8 and full pixel data, so only its coloured table can give it away.
    const Case cases[] = {
        {"32-bit", Bitmap(kKinds[0], 4, 4, 0, true, 32)},
        {"palette", Bitmap(kKinds[0], 4, 4, 0, false)},
        {"4-bit", Bitmap(kKinds[0], 4, 4, 0, true, 4)},
    };
    for (const Case& c : cases) {
        XData* data = NewData();
        // The cases are const and NewDoc is given a pointer to writable bytes, so each run works
        // on a copy.
        std::vector<uint8_t> block = c.block;
        messages.clear();
        EXPECT_FALSE(doc->NewDoc(data, block.data(), nullptr)) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find("color format"), std::string::npos) << messages[0];
        EXPECT_EQ(data->GetDocWindow(10), nullptr);
    }
    // 16-bit grey is a format the test above accepts, so the refusal here is due to the missing
    // evaluation alone.
    std::vector<uint8_t> block = Bitmap(kKinds[1], 4, 4, 0);
    EXPECT_FALSE(doc->NewDoc(nullptr, block.data(), nullptr)) << "no evaluation";
}

} // namespace
} // namespace greyimagetest
