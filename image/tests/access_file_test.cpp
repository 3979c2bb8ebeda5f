// The image file access base through the test plug-in: format header
// values, the file pair with its temporary files, backups and discards,
// activity tables, properties, previews and copies.
#include "base/geometry/d_point.h"
#include "base/persist/file_io.h"
#include "base/x_unit.h"
#include "image/access/declared_size.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/activity_look_up.h"
#include "image/tests/access_fixture.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace imagetest;

namespace {

// Walks the format header from its starting values to the sizes it derives from them. The setters
// build on one another, so a changed value early in the test moves the later expectations with it.
TEST(AccessFormatInfo, ValuesOfANewHeaderAndDerivedSizes)
{
    ImageFormatInfo f;
    EXPECT_EQ(f.GetSamplesPerPixel(), 1);
    EXPECT_EQ(f.GetImageCount(), 1);
    EXPECT_EQ(f.GetPhotometric(), -1);
    EXPECT_EQ(f.GetPaletteIndex(), -1);
    EXPECT_NE(f.GetCreationTimeStamp().GetDate(), 0) << "created now";
    EXPECT_EQ(f.GetLevels(), 1) << "bits per sample 0: one level";
    // The level count is two to the power of the bits per sample, here 2^16 = 65536. The line size
    // comes from width and bits per pixel: 7 pixels of 2 bytes are 14 bytes.
    f.SetBitsPerSample(16);
    f.SetBitsPerPixel(16);
    f.SetWidth(7);
    EXPECT_EQ(f.GetLevels(), 65536);
    EXPECT_EQ(f.GetBytesPerPixel(), 2);
    EXPECT_EQ(f.GetLineSize(), 14u);
    // 12 bits do not fill two bytes, yet a sample takes whole bytes, so 1.5 is rounded up to 2.
    f.SetBitsPerSample(12);
    EXPECT_EQ(f.GetBytesPerSample(), 2);

    // Headers are copied on write: a fresh copy points at the same data, and the first setter call
    // on it splits the two.
    ImageFormatInfo copy = f;
    EXPECT_TRUE(copy.Shares(f));
    copy.SetWidth(9);
    EXPECT_FALSE(copy.Shares(f));
    EXPECT_EQ(f.GetWidth(), 7) << "a copy changes only its own data";

    // The resolution fields hold the size of a pixel in the given unit, and GetPixelSize turns
    // that into millimetres. Unit 2 is the inch: 0.01 inch x 25.4 = 0.254 mm.
    f.SetResolutionUnit(2);
    f.SetXResolution(0.01);
    f.SetYResolution(0.02);
    EXPECT_DOUBLE_EQ(f.GetPixelSize().Width(), 0.254);
    EXPECT_DOUBLE_EQ(f.GetPixelSize().Height(), 0.508);
    // Unit 5 scales by a thousandth, so the same 0.01 becomes 0.00001 mm.
    f.SetResolutionUnit(5);
    EXPECT_DOUBLE_EQ(f.GetPixelSize().Width(), 0.00001);
    EXPECT_EQ(f.GetResolution().GetUnit(), 5);
    // An unknown unit is no error. The pixel size becomes 0 and the resolution reports unit 0, so
    // a caller that divides by the pixel size has to expect zero.
    f.SetResolutionUnit(9);
    EXPECT_EQ(f.GetPixelSize().Width(), 0.0);
    EXPECT_EQ(f.GetResolution().GetUnit(), 0);

    ImageFormatInfo p;
    p.SetWidth(100);
    p.SetHeight(100);
    p.SetXResolution(0.1);
    // The proportion is x size over y size. 0.1 / 0.1005 is about 0.995, close enough to count as
    // square, and the answer is then exactly 1.0, hence the plain equality test. 0.1 / 0.2 lies
    // outside the tolerance and stays 0.5.
    p.SetYResolution(0.1005);
    EXPECT_EQ(p.GetPixelProportion(), 1.0) << "less than 1 % apart";
    p.SetYResolution(0.2);
    EXPECT_DOUBLE_EQ(p.GetPixelProportion(), 0.5);
    p.SetIsVerified(true);
    p.SetIsQRL(true);
    // The two marks set above give one bit each, 0x01 and 0x20 together; the marks left unset add
    // nothing.
    EXPECT_EQ(p.GetCheckFlags(), 0x21);
}

class AccessFile : public FormatsTest
{
};

// Test pixels whose pattern does not repeat every 256 bytes. i * 7 alone would, modulo 256; the i
// / 251 term shifts it, so byte 0 is 0 but byte 256 is 1. A line read from the wrong offset
// therefore shows up in the comparison.
std::vector<uint8_t> Ramp(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + i / 251);
    return v;
}

// The cases sit on both sides of each new separator (999 and 1000, 999999 and 1000000), where a
// leading or missing comma would appear. The largest 64-bit value has 20 digits and so begins with
// a group of two.
TEST(AccessDeclaredSize, NumbersAreGroupedByThreesFromTheRight)
{
    const struct
    {
        uint64_t n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {65535, "65,535"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {2147483647, "2,147,483,647"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(DeclaredSize::Grouped(c.n).GetStr(), c.text) << c.n;
}

TEST_F(AccessFile, WrittenImageReadsBackLineForLine)
{
    // Every layout written through the plug-in reads back with its header
    // and the same lines; the write went through a temporary file.
    for (int bits : {8, 16, 24, 48}) {
        const std::string file = Path("ramp" + std::to_string(bits) + ".raw");
        const ImageFormatInfo f = Header(13, 5, bits);
        const std::vector<uint8_t> data = Ramp(size_t(f.GetLineSize()) * 5);
        ASSERT_EQ(WriteImage(file, "", f, data), XERR_NONE) << bits;
        // The directory holds the ini file and one image for each round so far, since earlier
        // images stay: 2 files after the 8 bit round, then 3, 4 and 5. A leftover temporary file
        // would raise the count.
        EXPECT_EQ(m_dir.Files().size(), size_t(2 + (bits == 8 ? 0
                                                              : (bits == 16   ? 1
                                                                 : bits == 24 ? 2
                                                                              : 3))))
            << "no temporary file is left";
        // Starts as a failure so that the check below proves that opening really stored a success.
        XERROR e = XERR_FAILED;
        SmartImageFileAccess access = OpenImage(file, &e);
        ASSERT_EQ(e, XERR_NONE) << bits;
        EXPECT_EQ(access->GetFormatInfo().GetWidth(), 13);
        EXPECT_EQ(access->GetFormatInfo().GetBitsPerPixel(), bits);
        EXPECT_STREQ(access->GetFormatInfo().GetFormatName().GetStr(), "Test Raw");
        EXPECT_TRUE(access->IsValid());
        std::vector<uint8_t> line(f.GetLineSize());
        for (int32_t y = 0; y < 5; ++y) {
            ASSERT_EQ(access->ReadLine(y, line.data()), XERR_NONE);
            EXPECT_EQ(std::memcmp(line.data(), data.data() + y * line.size(), line.size()), 0)
                << bits << " bits, line " << y;
        }
        // The index counts from 0, so 5 is the first one past a 5-line image. This answers
        // XERR_READ, unlike a line that the header promises but the file lacks, which answers
        // XERR_EOF.
        EXPECT_EQ(access->ReadLine(5, line.data()), XERR_READ) << "beyond the last line";
    }
}

TEST_F(AccessFile, OverwriteKeepsABackupAndDiscardLeavesTheOldFile)
{
    const std::string file = Path("plate.raw");
    const ImageFormatInfo f = Header(4, 2, 8);
    ASSERT_EQ(WriteImage(file, "", f, std::vector<uint8_t>(8, 1)), XERR_NONE);
    const std::string first = ReadBytes(file);
    ASSERT_EQ(WriteImage(file, "", f, std::vector<uint8_t>(8, 2)), XERR_NONE);
    // The backup's name is the image's with the last letter of the extension replaced by a tilde.
    EXPECT_EQ(ReadBytes(Path("plate.ra~")), first) << "the old file is the backup";
    EXPECT_EQ(ReadBytes(file).back(), 2);

    // A refused write sets the last error: closing without discard still
    // discards, answers that error, and the target stays as it was.
    ::setenv("VEXA_RAW_FAULTS", "write=1", 1);
    // The fault setting names the line that fails, counted from 0: with write=1 the first line is
    // accepted and the second refused, as the two WriteLine calls below show.
    const std::string second = ReadBytes(file);
    EXPECT_EQ(WriteImage(file, "", f, std::vector<uint8_t>(8, 3)), XERR_WRITE);
    XERROR error = XERR_NONE;
    {
        // The inner scope destroys the access before the directory is examined, so the checks
        // after it see the final state on disk.
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), "", &error, true));
        access->SetFormatInfo(f);
        ASSERT_EQ(access->Open(SV::DirEntry(S(file)), XFILE_WRITE, false), XERR_NONE);
        EXPECT_EQ(access->WriteLine(std::vector<uint8_t>(4, 3).data()), XERR_NONE);
        EXPECT_EQ(access->WriteLine(std::vector<uint8_t>(4, 3).data()), XERR_WRITE);
        EXPECT_EQ(access->GetLastError(), XERR_WRITE);
        // Regression: the close answered 0, and a save whose parameter file
        // failed was reported as done.
        EXPECT_EQ(access->Close(false), XERR_WRITE) << "the failed write's error";
    }
    EXPECT_EQ(ReadBytes(file), second) << "the target is untouched";
    EXPECT_EQ(m_dir.Files().size(), 3u) << "ini, image, backup: the temporary files are gone";

    // Discarding a good write leaves the old file too.
    ::unsetenv("VEXA_RAW_FAULTS");
    {
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), "", &error, true));
        access->SetFormatInfo(f);
        ASSERT_EQ(access->Open(SV::DirEntry(S(file)), XFILE_WRITE, false), XERR_NONE);
        (void)access->WriteLine(std::vector<uint8_t>(4, 9).data());
        // Just one of the two lines has been written. As the discard is requested and no write
        // failed, Close answers success although the new data is dropped.
        EXPECT_EQ(access->Close(true), XERR_NONE);
    }
    EXPECT_EQ(ReadBytes(file), second);
    EXPECT_EQ(m_dir.Files().size(), 3u);
}

// Nobody calls Close here, so the destructor has to clean up by itself. The very first line fails
// and the target did not exist before; neither it nor a temporary file may remain.
TEST_F(AccessFile, AnAccessDestroyedWithItsLastErrorSetDiscards)
{
    const std::string file = Path("lost.raw");
    ::setenv("VEXA_RAW_FAULTS", "write=0", 1);
    XERROR error = XERR_NONE;
    {
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), "", &error, true));
        access->SetFormatInfo(Header(4, 2, 8));
        ASSERT_EQ(access->Open(SV::DirEntry(S(file)), XFILE_WRITE, false), XERR_NONE);
        EXPECT_EQ(access->WriteLine(std::vector<uint8_t>(4, 3).data()), XERR_WRITE);
    }
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(m_dir.Files().size(), 1u) << "only the ini file";
}

TEST_F(AccessFile, OpenReportsTheReasonAFileCannotBeHad)
{
    XERROR e = XERR_NONE;
    SmartImageFileAccess access = OpenImage(Path("missing.raw"), &e);
    EXPECT_EQ(e, XERR_NOTFOUND);
    WriteBytes(Path("junk.raw"), "this is not a raw file at all, not even close to one......\n");
    access = OpenImage(Path("junk.raw"), &e);
    EXPECT_EQ(e, XERR_BADFORMAT);
    WriteBytes(Path("short.raw"), "VXRAW");
    access = OpenImage(Path("short.raw"), &e);
    EXPECT_EQ(e, XERR_BADFORMAT) << "a header cut short";

    const ImageFormatInfo f = Header(4, 3, 8);
    ASSERT_EQ(WriteImage(Path("cut.raw"), "", f, std::vector<uint8_t>(12, 5)), XERR_NONE);
    std::string bytes = ReadBytes(Path("cut.raw"));
    WriteBytes(Path("cut.raw"), bytes.substr(0, bytes.size() - 2));
    access = OpenImage(Path("cut.raw"), &e);
    ASSERT_EQ(e, XERR_NONE);
    std::vector<uint8_t> line(4);
    EXPECT_EQ(access->ReadLine(1, line.data()), XERR_NONE);
    EXPECT_EQ(access->ReadLine(2, line.data()), XERR_EOF) << "the last line is cut short";
}

// A table request answers its own type when the header flags permit it and -1 otherwise. In the
// cases below, types 0, 2 and 3 work with flags 0 and are refused with flag 1, type 1 needs flag 2
// and type 5 needs flag 4; types 4 and 9 get no table.
TEST_F(AccessFile, ActivityTablesAndUnits)
{
    struct Case
    {
        short flags;
        short type;
        short result;
    } cases[] = {{0, 0, 0}, {0, 1, -1}, {2, 1, 1},  {0, 2, 2},  {0, 3, 3},  {0, 5, -1},
                 {4, 5, 5}, {0, 4, -1}, {1, 0, -1}, {1, 2, -1}, {1, 3, -1}, {0, 9, -1}};
    for (const Case& c : cases) {
        XERROR e = XERR_NONE;
        SmartImageFileAccess access(ImageFileAccess::Make(S(Path("t.raw")), "", &e, true));
        access->SetFormatInfo(Header(2, 2, 8));
        access->GetFormatInfo().SetFlags(c.flags);
        SmartActivityLookUp t;
        EXPECT_EQ(access->BuildActivityTable(t, c.type), c.result)
            << "flags " << c.flags << " type " << c.type;
        EXPECT_EQ(t.GetCount(), 256) << "resized whatever the result";
        if (c.result == 0) {
            // Type 0 rises with the grey level: 128 / 256 = 0.5.
            EXPECT_EQ(t[int32_t(128)], 0.5);
        }
        if (c.result == 1) {
            // Type 1 runs the other way, so level 0 gets the top value 255 / 256. The cast through
            // float gives the expected value the same rounding as the table entry.
            EXPECT_EQ(t[int32_t(0)], double(float(255 / 256.0)));
        }
        if (c.result == 3) {
            // Type 3 is the reversed level itself, 255 - 0.
            EXPECT_EQ(t[int32_t(0)], 255.0);
        }
        if (c.result == 5) {
            EXPECT_EQ(t[int32_t(0)], 9.0) << "10^1 - 1";
            // The exponent falls from 1 at level 0 to 1 - 128 / 256 = 0.5 here, which gives about
            // 2.16.
            EXPECT_EQ(t[int32_t(128)], double(float(std::pow(10.0, 0.5) - 1)));
        }
    }
    XERROR e = XERR_NONE;
    SmartImageFileAccess a(ImageFileAccess::Make(S(Path("t.raw")), "", &e, true));
    // The header's unit is used for types 2 and 4 alone. Type 4 has a unit even though no table
    // can be built for it.
    a->GetFormatInfo().SetUnit("Bq");
    EXPECT_STREQ(a->GetActivityUnit(0).GetStr(), "a.u.");
    EXPECT_STREQ(a->GetActivityUnit(1).GetStr(), "");
    EXPECT_STREQ(a->GetActivityUnit(2).GetStr(), "Bq");
    EXPECT_STREQ(a->GetActivityUnit(4).GetStr(), "Bq");
    EXPECT_STREQ(a->GetActivityUnit(5).GetStr(), "");
    // The flags also steer the unit texts: type 0 loses its unit once bit 1 is set, while type 4
    // keeps the header's.
    a->GetFormatInfo().SetFlags(7);
    EXPECT_STREQ(a->GetActivityUnit(0).GetStr(), "");
    EXPECT_STREQ(a->GetActivityUnit(4).GetStr(), "Bq");
    // With bit 4 set, type 5 has the unit OD; without flags it had none above. An unknown type
    // such as 6 yields an empty text.
    a->GetFormatInfo().SetFlags(6);
    EXPECT_STREQ(a->GetActivityUnit(5).GetStr(), "OD");
    EXPECT_STREQ(a->GetActivityUnit(6).GetStr(), "");
    EXPECT_FALSE(a->GetSpecialCurve(0));
    EXPECT_EQ(a->WriteDIB(S(Path("x.bmp")), PackedDIB()), XERR_FAILED);
}

TEST_F(AccessFile, VerificationByParameterFileAndSignature)
{
    XERROR e = XERR_NONE;
    SmartImageFileAccess a(ImageFileAccess::Make(S(Path("t.raw")), "", &e, true));
    // A reference to the access's own header, not a copy, so the setters below change what
    // IsVerified looks at.
    ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_TRUE(a->IsVerified()) << "an unsigned image without QRL file";
    f.SetIsQRL(true);
    EXPECT_FALSE(a->IsVerified()) << "a QRL file without check sum or signature";
    // Having a check sum is not enough; it must also have been proofed.
    f.SetHasCRC(true);
    EXPECT_FALSE(a->IsVerified());
    f.SetProofedCRC(true);
    EXPECT_TRUE(a->IsVerified());
    f.SetIsSigned(true);
    EXPECT_FALSE(a->IsVerified()) << "signed: the signature decides";
    f.SetIsVerified(true);
    EXPECT_TRUE(a->IsVerified());
    // The image is still signed and its check sum still proofed. Neither the missing QRL mark nor
    // the check sum makes up for a signature that is not verified.
    f.SetIsQRL(false);
    f.SetIsVerified(false);
    EXPECT_FALSE(a->IsVerified());
}

// Looks a property up by name. A missing one yields a marker text, so that it can be told from a
// property with an empty value.
std::string Property(const PropertyList& list, const char* name)
{
    const int i = list.FindProperty(name);
    return i == PropertyList::npos ? std::string("<none>") : list[i].GetValue().StdString();
}

TEST_F(AccessFile, PropertiesOfImageFileAndRecord)
{
    const std::string file = Path("props.raw");
    ImageFormatInfo f = Header(200, 100, 16);
    f.SetBitsPerSample(12);
    ASSERT_EQ(WriteImage(file, "", f, std::vector<uint8_t>(200 * 100 * 2, 0)), XERR_NONE);
    XERROR e = XERR_NONE;
    SmartImageFileAccess a = OpenImage(file, &e);
    ASSERT_EQ(e, XERR_NONE);
    a->GetFormatInfo().SetBitsPerSample(12);
    a->GetFormatInfo().SetResolutionUnit(3);
    a->GetFormatInfo().SetXResolution(0.05);
    a->GetFormatInfo().SetYResolution(0.05);
    PropertyList list;
    a->AddProperties(list, ImageFileAccess::PROPERTY_IMAGE);
    // The levels come from the 12 bits per sample (2^12 = 4096), the second number from the 16
    // bits that a pixel occupies.
    EXPECT_EQ(Property(list, "Digital resolution"), "4096, 16 bit per pixel");
    // Unit 3 is the millimetre: 200 x 0.05 = 10 mm and 100 x 0.05 = 5 mm.
    EXPECT_EQ(Property(list, "Image size"), "200*100, 10.00mm*5.00mm");
    // The micro sign is the single byte B5, as in Latin-1. The m after it is no hexadecimal digit
    // and so ends the escape.
    EXPECT_EQ(Property(list, "Pixel size"), "50\xB5m*50\xB5m");
    // 64 bytes precede the pixels, which take 200 x 100 x 2 = 40000 bytes.
    EXPECT_EQ(Property(list, "Image file size"), std::to_string(64 + 40000) + " byte");
    EXPECT_NE(Property(list, "Image file date"), "<none>");

    PropertyList inches;
    a->GetFormatInfo().SetResolutionUnit(2);
    // With inches the text shows the reciprocal of the pixel size, 300 and 150 dots per inch. Both
    // sides measure 0.67 inch, since 200 / 300 equals 100 / 150.
    a->GetFormatInfo().SetXResolution(1 / 300.0);
    a->GetFormatInfo().SetYResolution(1 / 150.0);
    a->AddProperties(inches, ImageFileAccess::PROPERTY_SUMMARY);
    EXPECT_EQ(Property(inches, "Image resolution"), "300dpi*150dpi");
    EXPECT_EQ(Property(inches, "Image size"), "200*100, 0.67\"*0.67\"");
    EXPECT_EQ(Property(inches, "Image file size"), "<none>") << "only for kind 1";

    PropertyList record;
    a->AddProperties(record, ImageFileAccess::PROPERTY_RECORD);
    EXPECT_EQ(Property(record, "Signature"), "not present");
    EXPECT_EQ(Property(record, "Digest"), "not present");
    // The digest now belongs to the file while the header holds none to compare it with, so it is
    // reported as generated.
    a->SetImageFileDigest(S(std::string(64, 'a')));
    PropertyList generated;
    a->AddProperties(generated, ImageFileAccess::PROPERTY_RECORD);
    EXPECT_NE(Property(generated, "Digest").find("generated"), std::string::npos);
    // The header's digest now differs from the file's, and the image is marked signed but not
    // verified, so both entries turn to violated.
    a->GetFormatInfo().SetImageDigest(S(std::string(64, 'b')));
    a->GetFormatInfo().SetIsSigned(true);
    PropertyList violated;
    a->AddProperties(violated, ImageFileAccess::PROPERTY_RECORD);
    EXPECT_EQ(Property(violated, "Signature"), "violated");
    EXPECT_NE(Property(violated, "Digest").find("violated"), std::string::npos);
    EXPECT_EQ(violated[violated.FindProperty("Digest")].GetType(), 4) << "digest with flags 4";
    PropertyList nothing;
    // A kind that matches no property group adds nothing to the list.
    a->AddProperties(nothing, ImageFileAccess::PROPERTY(2));
    EXPECT_EQ(nothing.GetCount(), 0);
}

TEST_F(AccessFile, CopyReferencesNoFileAndOffersPlainGreyLevels)
{
    const std::string file = Path("source.raw");
    ASSERT_EQ(WriteImage(file, "", Header(3, 3, 8), std::vector<uint8_t>(9, 4)), XERR_NONE);
    XERROR e = XERR_NONE;
    SmartImageFileAccess source = OpenImage(file, &e);
    source->GetFormatInfo().SetFlags(ImageFormatInfo::FORMAT_CALIBRATED);
    source->GetPropertyList().AddProperty("Lab", "B12");
    SmartImageFileAccess copy(ImageFileAccess::Clone(source.get(), &e));
    ASSERT_TRUE(copy);
    EXPECT_EQ(e, XERR_NONE);
    EXPECT_TRUE(copy->GetFormatInfo().Shares(source->GetFormatInfo()) ||
                copy->GetFormatInfo().GetWidth() == 3);
    // The source's calibrated flag must not pass to the copy, whose format cannot carry the
    // look-up that belongs to it.
    EXPECT_EQ(copy->GetFormatInfo().GetFlags(), ImageFormatInfo::FORMAT_INVERTED)
        << "the raw format has no look-up of its own";
    EXPECT_EQ(Property(copy->GetPropertyList(), "Lab"), "B12");
    EXPECT_EQ(SV::DirEntry(copy->GetFileInfo().GetImageFileName()).GetName().StdString(), "dummy")
        << "a fresh access had no names: dummy without extension";
    // The copy has no open file, so closing or destroying it cannot take the handle from the
    // source.
    EXPECT_EQ(copy->GetFileInfo().GetImageFileHandle(), -1);
    EXPECT_NE(source->GetFileInfo().GetImageFileHandle(), -1) << "the source keeps its file";
    // Without a source the result is empty and the reason comes back through the error argument.
    EXPECT_FALSE(ImageFileAccess::Clone(nullptr, &e));
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
}

TEST_F(AccessFile, PreviewPicksLinesAndPixelsOfTheImage)
{
    // A 6 x 4 grey image previewed at 3 x 2: lines 0 and 2, pixels 1, 3, 5.
    const std::string file = Path("preview.raw");
    std::vector<uint8_t> data(24);
    for (int i = 0; i < 24; ++i)
        data[size_t(i)] = uint8_t(i * 10);
    ASSERT_EQ(WriteImage(file, "", Header(6, 4, 8), data), XERR_NONE);
    XERROR e = XERR_NONE;
    SmartImageFileAccess a = OpenImage(file, &e);
    std::unique_ptr<PackedDIB> dib(a->CreatePreviewDIB(SV::T_PAIR<short>(3, 2)));
    ASSERT_TRUE(dib && dib->isValid());
    EXPECT_EQ(dib->GetDIBType(), PackedDIB::DIB_RGB24);
    EXPECT_EQ(dib->getLine(0)[0], 10);
    // The preview has three bytes per pixel even for a grey image, so its pixels begin at bytes 0,
    // 3 and 6.
    EXPECT_EQ(dib->getLine(0)[3], 30);
    EXPECT_EQ(dib->getLine(0)[6], 50);
    EXPECT_EQ(dib->getLine(1)[0], 130) << "image line 2, pixel 1";
    std::unique_ptr<PackedDIB> big(a->CreatePreviewDIB(SV::T_PAIR<short>(60, 40)));
    EXPECT_EQ(big->getSize(), SV::T_SIZE<int32_t>(6, 4)) << "never larger than the image";
    a->GetFormatInfo().SetPhotometric(1);
    std::unique_ptr<PackedDIB> white(a->CreatePreviewDIB(SV::T_PAIR<short>(6, 4)));
    // Photometric 1 reverses the grey levels. At full size, byte 3 is image pixel 1 with the value
    // 10, so the preview shows 255 - 10 = 245.
    EXPECT_EQ(white->getLine(0)[3], 245);

    ::setenv("VEXA_RAW_FAULTS", "read=2", 1);
    XERROR e2 = XERR_NONE;
    // Opened afresh, so the photometric value set on the other access does not apply and the
    // levels are as stored.
    SmartImageFileAccess failing = OpenImage(file, &e2);
    std::unique_ptr<PackedDIB> partial(failing->CreatePreviewDIB(SV::T_PAIR<short>(6, 4)));
    EXPECT_EQ(partial->getLine(1)[0], 60);
    EXPECT_EQ(partial->getLine(2)[0], 0) << "stops at the first failing read";
    EXPECT_EQ(partial->getLine(3)[0], 0);
}

} // namespace
