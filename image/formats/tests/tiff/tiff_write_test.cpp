// The TIFF plug-in writing images that tiffinfo, tiffdump and tifffile read
// back with the same pixels and tags; failed or abandoned writes leave no
// file; signed lists verify until a value changes.
#include "image/bitmap/packed_dib.h"
#include "image/formats/tests/formats_fixture.h"
#include "platform/sv/color.h"

#include <sys/stat.h>

#include <cstring>

namespace formatstest {
namespace {

class TiffWriteTest : public PluginTest
{
protected:
    TiffWriteTest() : PluginTest("tif", "vmtif510") {}
};

bool Exists(const std::string& file)
{
    struct stat st;
    return ::stat(file.c_str(), &st) == 0;
}

TEST_F(TiffWriteTest, TwelveBitGreyRoundTripsAndTifffileAgrees)
{
    // A 12-bit grey image is written as 16 bits with MaxSampleValue 4095,
    // reads back with the same values, and tifffile sees the same pixels.
    ImageFormatInfo f = Header(5, 3, 12, 0);
    f.SetResolutionUnit(3);
    f.SetXResolution(0.05);
    f.SetYResolution(0.05);
    std::vector<uint8_t> data(size_t(f.GetLineSize()) * 3);
    auto* v = reinterpret_cast<uint16_t*>(data.data());
    for (int i = 0; i < 15; ++i)
        v[i] = uint16_t(i * 250);
    const std::string file = Path("grey.tif");
    ASSERT_EQ(Write(file, f, data), XERR_NONE);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetBitsPerSample(), 12);
    EXPECT_EQ(ReadAll(*a), data) << "same pixels";
    const std::string out = Python(R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    p = t.pages[0]
    a = p.asarray()
    print(a.dtype, a.shape, int(a[2, 4]), p.tags['MaxSampleValue'].value, p.tags['ResolutionUnit'].value, p.tags['XResolution'].value)
)",
                                   file);
    EXPECT_NE(out.find("uint16 (3, 5) 3500 4095 3 (200, 1)"), std::string::npos) << out;
    const std::string info = imagetest::RunCommand("tiffinfo " + file);
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    EXPECT_NE(info.find("Software:"), std::string::npos) << info;
}

TEST_F(TiffWriteTest, RgbAndFloatRoundTrip)
{
    // RGB lines and 32-bit floating-point lines read back unchanged; the
    // float image is no longer refused by its own reader.
    ImageFormatInfo rgb = Header(4, 2, 8, 2);
    std::vector<uint8_t> pixels = imagetest::Noise(size_t(rgb.GetLineSize()) * 2);
    ASSERT_EQ(Write(Path("rgb.tif"), rgb, pixels), XERR_NONE);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("rgb.tif"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetPhotometric(), 2);
    EXPECT_EQ(ReadAll(*a), pixels);

    ImageFormatInfo fl = Header(3, 2, 32, 8);
    std::vector<uint8_t> floats(size_t(fl.GetLineSize()) * 2);
    const float values[6] = {0.5f, -1.25f, 3e5f, 0, 1, 2};
    std::memcpy(floats.data(), values, sizeof values);
    ASSERT_EQ(Write(Path("float.tif"), fl, floats), XERR_NONE);
    SmartImageFileAccess b = OpenRead(Path("float.tif"), e);
    ASSERT_TRUE(b) << "float image opens, error " << e;
    EXPECT_EQ(b->GetFormatInfo().GetPhotometric(), 8);
    EXPECT_EQ(ReadAll(*b), floats);
    const std::string out = Python(R"(
import sys, tifffile
a = tifffile.imread(sys.argv[1])
print(a.dtype, a[0, 1])
)",
                                   Path("float.tif"));
    EXPECT_NE(out.find("float32 -1.25"), std::string::npos) << out;
}

TEST_F(TiffWriteTest, AbandonedOrFailedWritesLeaveNoFile)
{
    // A write closed before its last line, or closed as discarded, leaves
    // no file; an existing target stays as it was.
    ImageFormatInfo f = Header(4, 4, 8, 0);
    std::vector<uint8_t> data(16, 7);
    const std::string file = Path("partial.tif");
    EXPECT_EQ(Write(
                  file, f, data, [](ImageFileAccess&) {}, 2),
              XERR_WRITE)
        << "close of an incomplete write reports 10";
    EXPECT_FALSE(Exists(file));
    WriteBytes(file, "old");
    EXPECT_EQ(Write(
                  file, f, data, [](ImageFileAccess&) {}, 3),
              XERR_WRITE);
    EXPECT_EQ(ReadBytes(file), "old") << "existing file kept";
    ASSERT_EQ(Write(file, f, data), XERR_NONE);
    EXPECT_NE(imagetest::RunCommand("tiffdump " + file).find("ImageWidth (256) SHORT (3) 1<4>"),
              std::string::npos);
}

TEST_F(TiffWriteTest, SignedListVerifiesUntilAValueChanges)
{
    // With a verified digest the description holds the six standard
    // properties and a signature: read back it is signed and verified;
    // one changed character leaves it signed but not verified.
    ASSERT_EQ(SigningKeys().EnsureKeyPair(), XERR_NONE);
    ImageFormatInfo f = Header(4, 2, 8, 0);
    f.SetDevice("Reader 7");
    f.SetManufactor("Maker");
    std::vector<uint8_t> data(8, 9);
    const std::string file = Path("signed.tif");
    ASSERT_EQ(Write(file, f, data,
                    [](ImageFileAccess& a) {
                        a.GetFormatInfo().SetIsVerified(true);
                        a.SetImageFileDigest("0123456789abcdef0123456789abcdef");
                        a.GetPropertyList().AddProperty("Exposure", "12 s");
                    }),
              XERR_NONE);
    XERROR e;
    {
        SmartImageFileAccess a = OpenRead(file, e);
        ASSERT_TRUE(a) << e;
        EXPECT_TRUE(a->GetFormatInfo().GetIsSigned());
        EXPECT_TRUE(a->GetFormatInfo().GetIsVerified());
        EXPECT_STREQ(a->GetFormatInfo().GetImageDigest().GetStr(),
                     "0123456789abcdef0123456789abcdef");
        EXPECT_STREQ(a->GetFormatInfo().GetDevice().GetStr(), "Reader 7");
        EXPECT_STREQ(a->GetPropertyList().GetProperty("Exposure").GetStr(), "12 s");
        EXPECT_EQ(a->GetPropertyList().FindProperty("Image Digest"), PropertyList::npos)
            << "moved into the header";
    }
    const std::string out = Python(R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    print(t.pages[0].tags['ImageDescription'].value)
)",
                                   file);
    EXPECT_NE(out.find("Image Digest: 0123456789abcdef"), std::string::npos) << out;
    EXPECT_LT(out.find("Image Digest"), out.find("Signature:")) << out;
    std::string bytes = ReadBytes(file);
    const size_t at = bytes.find("12 s");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = '2';
    WriteBytes(file, bytes);
    SmartImageFileAccess b = OpenRead(file, e);
    ASSERT_TRUE(b) << e;
    EXPECT_TRUE(b->GetFormatInfo().GetIsSigned());
    EXPECT_FALSE(b->GetFormatInfo().GetIsVerified()) << "changed value violates the signature";
}

TEST_F(TiffWriteTest, DateTimeIsTheTwentyByteFormAndTheOldFormStillReads)
{
    // Regression: DateTime was written "2024:01:31 14:05:09+01:00" (or with
    // "Z"), longer than the 20 bytes TIFF readers expect. It is written in
    // the standard form; files of the longer forms still read their time.
    ImageFormatInfo f = Header(4, 2, 8, 0);
    f.SetCreationTimeStamp(
        TimeStamp(SV::Date(20240131), SV::Time(14050900), TimeZone(TimeZone::MakeValue(529, 60))));
    std::vector<uint8_t> data(8, 3);
    const std::string file = Path("dated.tif");
    ASSERT_EQ(Write(file, f, data), XERR_NONE);
    const std::string out = Python(R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    tag = t.pages[0].tags['DateTime']
    print(tag.count, repr(tag.value))
)",
                                   file);
    EXPECT_EQ(out, "20 '2024:01:31 14:05:09'\n");
    XERROR e;
    {
        SmartImageFileAccess a = OpenRead(file, e);
        ASSERT_TRUE(a) << e;
        EXPECT_EQ(a->GetFormatInfo().GetCreationTimeStamp().GetDate(), 20240131);
        EXPECT_EQ(a->GetFormatInfo().GetCreationTimeStamp().GetTime(), 14050900);
    }
    for (const char* old : {"2023:07:15 09:05:00Z", "2023:07:15 09:05:00+02:00"}) {
        const std::string oldFile = Path("old.tif");
        Python(R"(
import sys, numpy, tifffile
tifffile.imwrite(sys.argv[1], numpy.zeros((2, 4), numpy.uint8),
                 extratags=[(306, 's', 0, sys.argv[2], True)])
)",
               oldFile + " '" + old + "'");
        SmartImageFileAccess a = OpenRead(oldFile, e);
        ASSERT_TRUE(a) << e;
        EXPECT_EQ(a->GetFormatInfo().GetCreationTimeStamp().GetDate(), 20230715) << old;
        EXPECT_EQ(a->GetFormatInfo().GetCreationTimeStamp().GetTime(), 9050000) << old;
    }
}

TEST_F(TiffWriteTest, PixelScalingIsWrittenBackForTz4q)
{
    // "Pixel Scaling" as the only property with Make "Tz4q" writes tag
    // 33446, which tifffile reads as the same rational value.
    ImageFormatInfo f = Header(2, 2, 16, 0);
    f.SetManufactor("Tz4q");
    std::vector<uint8_t> data(8, 1);
    const std::string file = Path("scaled.tif");
    ASSERT_EQ(
        Write(file, f, data,
              [](ImageFileAccess& a) { a.GetPropertyList().AddProperty("Pixel Scaling", "0.25"); }),
        XERR_NONE);
    const std::string out = Python(R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    v = t.pages[0].tags[33446].value
    print('scale', v[0] / v[1], t.pages[0].tags['Make'].value)
)",
                                   file);
    EXPECT_NE(out.find("scale 0.25 Tz4q"), std::string::npos) << out;
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    EXPECT_STREQ(a->GetFormatInfo().GetUnit().GetStr(), "cnts");
}

TEST_F(TiffWriteTest, BitmapOf24BitsReadsBackWithTheSameColours)
{
    // WriteDIB turns blue-green-red rows into RGB: the file reads back with
    // identical red, green and blue values.
    PackedDIB dib(SV::T_SIZE<int32_t>(3, 2), PackedDIB::DIB_RGB24);
    ASSERT_TRUE(dib.isValid());
    for (int32_t y = 0; y < 2; ++y) {
        unsigned char* row = dib.getLine(y);
        for (int x = 0; x < 3; ++x) {
            row[3 * x] = uint8_t(10 + x);      // blue
            row[3 * x + 1] = uint8_t(100 + y); // green
            row[3 * x + 2] = uint8_t(200);     // red
        }
    }
    XERROR e = XERR_NONE;
    const std::string file = Path("dib.tif");
    SmartImageFileAccess w(ImageFileAccess::Make(S(file), "", &e, true));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->WriteDIB(S(file), dib), XERR_NONE);
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    std::vector<uint8_t> all = ReadAll(*a);
    EXPECT_EQ(all[0], 200) << "red first";
    EXPECT_EQ(all[1], 100);
    EXPECT_EQ(all[2], 10);
    EXPECT_EQ(all[3 * 3 + 3 * 2 + 2], 12) << "blue of the last pixel, second row";
}

} // namespace
} // namespace formatstest
