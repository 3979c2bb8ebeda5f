// The raw save and export of the grey image: the level converters on their
// own (shifts, range reduction with and without dither, activity tables,
// the degenerate ranges that used to divide by zero), and whole exports of
// images written by tifffile, read back by tifffile and compared with what
// numpy computes from the source for every conversion; the export dialog's
// choices; Save As taking the new file; a cancelled or failed export
// leaving the old file and no partial one.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "image/access/image_format_description.h"
#include "image/output/export/dlg_raw_export.h"
#include "image/output/export/raw_export_converter.h"
#include "image/raw/image_raw_access.h"
#include "modules/grey-image/image_doc_export.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"
#include "platform/win/crt_rand.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace greyimagetest {
namespace {

// Bits per pixel is derived as samples times bits, so three samples of 8 bits give 24. The width
// of 4 does not limit the converter tests below, which pass their own pixel count to ConvertLine.
ImageFormatInfo Grey(int bits, int samples = 1, short photometric = 1)
{
    ImageFormatInfo f;
    f.SetWidth(4);
    f.SetHeight(1);
    f.SetSamplesPerPixel(short(samples));
    f.SetBitsPerSample(short(bits));
    f.SetBitsPerPixel(short(bits * samples));
    f.SetPhotometric(photometric);
    return f;
}

// The output gets one 16-bit element per input level, so the target codec has to write one 16-bit
// sample per pixel.
std::vector<uint16_t> Convert16(const ImageDataConverter& c, const std::vector<uint16_t>& in)
{
    std::vector<uint16_t> out(in.size());
    c.ConvertLine(out.data(), in.data(), int32_t(in.size()));
    return out;
}

// The input is still 16-bit here and just the target is bytes. A source codec of 8 bits would read
// the wrong elements, so such a test calls ConvertLine on its own byte vectors.
std::vector<uint8_t> Convert8(const ImageDataConverter& c, const std::vector<uint16_t>& in)
{
    std::vector<uint8_t> out(in.size());
    c.ConvertLine(out.data(), in.data(), int32_t(in.size()));
    return out;
}

TEST(RawExportConverter, ShiftsAndInversionMapLevelsAsTheTableSays)
{
    const PixelCodec g16(Grey(16), false), g8(Grey(8), false), g8inv(Grey(8), true);
    const PixelCodec g12(Grey(12), false), g16out(Grey(16), false);
    const std::vector<uint16_t> in = {0, 255, 256, 65535};
    // The low byte is dropped without rounding: 255 >> 8 is 0, 256 >> 8 is 1 and 65535 >> 8 is
    // 255.
    EXPECT_EQ(Convert8(ShiftRightConverter(g16, g8, 8), in), (std::vector<uint8_t>{0, 0, 1, 255}));
    // The inversion acts on the converted value, 255 minus the result: level 256 becomes 1 and
    // then 254.
    EXPECT_EQ(Convert8(ShiftRightConverter(g16, g8inv, 8), in),
              (std::vector<uint8_t>{255, 255, 254, 0}));
    // Levels are multiplied by 16, so 4094 gives 65504. The top level is the exception: 4095 x 16
    // would be 65520, but it has to reach 65535 so that full scale stays full scale.
    EXPECT_EQ(Convert16(ShiftLeftConverter(g12, g16out, 4), {0, 1, 4094, 4095}),
              (std::vector<uint16_t>{0, 16, 65504, 65535}));
    const PixelCodec g16inv(Grey(16), true);
    EXPECT_EQ(Convert16(CopyConverter(g16, g16inv), {0, 1, 65535}),
              (std::vector<uint16_t>{65535, 65534, 0}));
}

TEST(RawExportConverter, CodecsReadRgbAsLuminanceAndWriteEverySample)
{
    const PixelCodec rgb8(Grey(8, 3, 2), false), g8(Grey(8), false);
    const uint8_t pixel[3] = {200, 100, 50};
    // The weighted sum is 59800 + 58700 + 5700 = 124200, and the integer division by 1000 leaves
    // 124.
    EXPECT_EQ(rgb8.Read(pixel), uint32_t((200 * 299 + 100 * 587 + 50 * 114) / 1000));
    EXPECT_EQ(rgb8.GetStep(), 3);
    uint8_t out[3] = {};
    rgb8.Write(out, 77);
    EXPECT_EQ(out[0], 77);
    EXPECT_EQ(out[2], 77);
    // Photometric value 5 yields a codec with step 0 and no levels, which tells a caller that it
    // cannot be used to walk over pixels.
    const PixelCodec odd(Grey(8, 1, 5), false);
    EXPECT_EQ(odd.GetStep(), 0);
    EXPECT_EQ(odd.GetLevels(), 0);
    EXPECT_EQ(g8.GetLevels(), 256);
}

TEST(RawExportConverter, RangeThatFitsIsShiftedAndClippedWithoutDither)
{
    const PixelCodec g16(Grey(16), false), g8(Grey(8), false);
    // The range 1000 to 1255 holds 256 levels, as many as the target, so each gets its own value:
    // 1100 gives 100. Levels below the range become 0 and levels above it 255.
    LevelRangeReducer r(g16, g8, 1000, 1255);
    // (L - d) x lo / (N - d) = 0 for d = 256.
    EXPECT_EQ(Convert8(r, {0, 999, 1000, 1100, 1255, 1256, 65535}),
              (std::vector<uint8_t>{0, 0, 0, 100, 255, 255, 255}));
    // A range of all source levels (N - d = 0) no longer divides by zero.
    const PixelCodec g8in(Grey(8), false);
    LevelRangeReducer all(g8in, g8, 0, 255);
    // Both vectors hold bytes because this source codec is 8-bit. With 256 levels going to 256 the
    // result must equal the input.
    std::vector<uint8_t> in = {0, 1, 128, 255}, out(4);
    all.ConvertLine(out.data(), in.data(), 4);
    EXPECT_EQ(out, in);
}

TEST(RawExportConverter, WideRangeIsDitheredBetweenItsTwoNeighbours)
{
    const PixelCodec g16(Grey(16), false), g8(Grey(8), false);
    const int32_t lo = 0, hi = 65535;
    LevelRangeReducer r(g16, g8, lo, hi);
    // A fixed seed makes the random numbers, and with them the mean error below, the same on each
    // run.
    Win::SRand(7);
    double error = 0;
    int n = 0;
    for (uint32_t v = 0; v < 65536; v += 3) {
        const uint32_t f = r.Map(v);
        // This is the undithered value: level 300 gives 76800 / 65536, truncated to 1, so 1 or 2
        // is accepted. The product stays below 2^24 and cannot overflow 32 bits.
        const uint32_t o = uint32_t(256u * v / 65536u);
        ASSERT_TRUE(f == o || f == o + 1) << v << " -> " << f;
        // The neighbour test alone would let 256 through, because levels from 65280 on have o =
        // 255. That value does not fit in a byte.
        ASSERT_LE(f, 255u);
        error += double(f) - double(v) * 256.0 / 65536.0;
        ++n;
    }
    // The dither keeps the mean within a fraction of one output level.
    EXPECT_LT(std::fabs(error / n), 0.6);
}

TEST(RawExportConverter, ActivityTablesMapLinearlyAndEqualLimitsGiveAStep)
{
    // Level i has the activity i / 2, so the table rises steadily and its levels can be worked out
    // by hand. The limits passed to FillFromActivities are level indices, not activities.
    SmartActivityLookUp table;
    table.Resize(256);
    for (int i = 0; i < 256; ++i)
        table.data()[i] = i * 0.5;
    const PixelCodec g8(Grey(8), false), g16(Grey(16), false);
    LookUpTableConverter full(g8, g8);
    full.FillFromActivities(table, 0, 254);
    // The lower limit maps to 0, since the scale is measured from the activity at that index.
    EXPECT_EQ(full.Table()[0], 0u);
    // m = 255 over the 254 steps from level 0 to level 254.
    EXPECT_EQ(full.Table()[127], 128u);
    // 100 / 254 x 255 is 100.39, which rounds to 100, while level 127 above lies at 127.5 and
    // rounds up to 128.
    EXPECT_EQ(full.Table()[100], 100u);
    EXPECT_EQ(full.Table()[254], 255u);
    EXPECT_EQ(full.Table()[255], 255u) << "the top level keeps the top value";
    LookUpTableConverter wide(g8, g16);
    wide.FillFromActivities(table, 0, 254);
    // For 16 bits the scale ends at 65534, one below the maximum, so the upper limit and the top
    // level stay distinct. For 8 bits it ends at 255 and the two coincide.
    EXPECT_EQ(wide.Table()[254], 65534u);
    EXPECT_EQ(wide.Table()[255], 65535u);
    // Both limits at one activity: a step there instead of a NaN.
    LookUpTableConverter step(g8, g8);
    step.FillFromActivities(table, 100, 100);
    EXPECT_EQ(step.Table()[99], 0u);
    // The limit itself still belongs to the lower side, and the first level with a higher
    // activity, 101, jumps to 255.
    EXPECT_EQ(step.Table()[100], 0u);
    EXPECT_EQ(step.Table()[101], 255u);
    // The lower search gives the first level at or above the activity, 21 with 10.5, and the upper
    // search the last one at or below it, 20 with 10.0.
    EXPECT_EQ(RawExportUtil::LowerActivityIndex(table, 10.2), 21);
    EXPECT_EQ(RawExportUtil::UpperActivityIndex(table, 10.2), 20);
    // An activity above the whole table gives the table's size and one below it gives -1. Neither
    // is a valid index, so a caller must check the result before using it on the table.
    EXPECT_EQ(RawExportUtil::LowerActivityIndex(table, 1000.0), 256);
    EXPECT_EQ(RawExportUtil::UpperActivityIndex(table, -1.0), -1);
}

TEST(RawExportConverter, TurnedSixteenBitLinesAreConvertedToEightBits)
{
    // 3 x 2 source of 16-bit levels, turned by 90 degrees: 2 x 3 of bytes.
    const uint16_t levels[2][3] = {{0x100, 0x200, 0x300}, {0x400, 0x500, 0x600}};
    MemoryAccess source(2, 3, 2, nullptr);
    for (int y = 0; y < 2; ++y)
        source.setLine(y, levels[y]);
    const PixelCodec g16(Grey(16), false), g8(Grey(8), false);
    // Turn code 2 is the quarter turn that the whole export below sets with SetRotOp. The shift by
    // 8 then leaves the high byte, so 0x400 becomes 4.
    ConverterAccess access(source, 1, 2, new ShiftRightConverter(g16, g8, 8));
    ASSERT_TRUE(access.valid());
    // Width and height are those after the turn, so a caller must size its line buffer by them and
    // not by the source.
    ASSERT_EQ(access.getWidth(), 2);
    ASSERT_EQ(access.getHeight(), 3);
    std::vector<uint8_t> got;
    for (int y = 0; y < 3; ++y) {
        uint8_t line[2];
        ASSERT_TRUE(access.copyLine(y, line));
        got.insert(got.end(), line, line + 2);
    }
    // A clockwise turn: the bottom row becomes the first column.
    EXPECT_EQ(got, (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
}

// ---------------------------------------------------------------- whole exports

class RawExportTest : public GreyImageTest
{
protected:
    // A 16-bit TIFF of random levels made by tifffile.
    std::string SourceTiff(const std::string& name, int w, int h, int high = 65536)
    {
        // The seed is fixed, so the same arguments give the same image. The parameter high is
        // exclusive, as numpy takes it, and its default of 65536 covers all 16-bit levels.
        const std::string file = dir / name;
        const std::string out = imagetest::Python(
            dir,
            "import sys, numpy, tifffile\n"
            "rng = numpy.random.default_rng(11)\n"
            "a = rng.integers(0, int(sys.argv[4]), (int(sys.argv[3]), int(sys.argv[2])))"
            ".astype('u2')\n"
            "tifffile.imwrite(sys.argv[1], a, photometric='minisblack', metadata=None)\n"
            "print('ok')\n",
            file + " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(high));
        // The script prints ok as its last step, so an error before that shows up as the missing
        // word, with the output as the message. An ASSERT is not possible in a function that
        // returns a value.
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return file;
    }
    // A GEL file of square-root encoded values.
    std::string SourceGel(const std::string& name, int w, int h)
    {
        // The pixels are stored as a plain 16-bit TIFF, as in SourceTiff. The caller passes a name
        // ending in .gel, and the test takes the activity table from the opened image instead of
        // computing it here.
        const std::string file = dir / name;
        const std::string out = imagetest::Python(
            dir,
            "import sys, numpy, tifffile\n"
            "rng = numpy.random.default_rng(5)\n"
            "a = rng.integers(0, 65536, (int(sys.argv[3]), int(sys.argv[2]))).astype('u2')\n"
            "tifffile.imwrite(sys.argv[1], a, photometric='minisblack', metadata=None)\n"
            "print('ok')\n",
            file + " " + std::to_string(w) + " " + std::to_string(h));
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return file;
    }
    XData* Open(const std::string& file)
    {
        // A failed load gives a null pointer, so each test asserts on the result before it uses
        // the document. InitData follows the load because it works on the data the load has
        // filled.
        XData* data = NewData();
        if (!doc->LoadDoc(*data, S(file), SV::String())) return nullptr;
        app.InitData(*data, INITDATA_NEW);
        return data;
    }
    // Dumps a table of doubles (activities) for the reference.
    std::string Doubles(const std::string& name, const double* v, size_t n)
    {
        // The values are written as raw 8-byte doubles, which Check reads back as little-endian
        // '<f8'. The temporary stream closes at the end of its statement, so the file is complete
        // before its path goes to Python.
        const std::string file = dir / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(v), std::streamsize(n * sizeof(double)));
        return file;
    }
    // Runs an export with the settings, the dialog answered with OK as it
    // opens (so its filling and reading back carry them through).
    bool Export(XData* data, const std::string& file, short signal, short bits, short conversion,
                int32_t lower = 0, int32_t upper = 0, double lowerActivity = 0,
                double upperActivity = 0, std::function<void(DlgRawExport&)> adjust = nullptr)
    {
        // The settings go into the document's own default parameter, which fills the dialog and
        // takes its answers back. After an export the tests can therefore read there what the
        // dialog made of them.
        ImageExportParameter& p = doc->GetDefaultExportParameter();
        p.SetSignal(signal);
        p.SetBitsPerPixel(bits);
        p.SetConversion(conversion);
        p.SetLowerLevel(lower);
        p.SetUpperLevel(upper);
        p.SetLowerActivity(lowerActivity);
        p.SetUpperActivity(upperActivity);
        // Starting from zero lets a test see how many dialogs this one export opened.
        dialogs = 0;
        // The handler stays registered after this function returns, so it holds its own copy of
        // adjust and not a reference to the parameter.
        answers.OnDialog([this, adjust](SV::ModalDialog& d) {
            ++dialogs;
            // The adjustment runs on the filled dialog, before OK reads it back. The cast to a
            // reference throws if some other dialog opens, so a wrong dialog cannot pass
            // unnoticed.
            if (adjust) adjust(dynamic_cast<DlgRawExport&>(d));
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
        // The last argument false asks for an export, which leaves the document on its old file.
        // With true, as in the Save As test, the document moves to the new one.
        return doc->SaveDoc(*data, S(file), SV::String("TIFF"), false);
    }
    // Compares the export with the numpy reference of the mode.
    void Check(const std::string& source, const std::string& exported, const std::string& mode,
               const std::string& extra = "")
    {
        // Each mode computes the expected pixels from the source, then shape and every pixel must
        // agree. The words in extra become the list a, whose meaning depends on the mode: limits
        // for dither, a table file and indices for the activity modes. Dithered pixels are random,
        // so that mode tests the two neighbours and the mean error and then sets ref to the output
        // itself, which makes the final comparison pass.
        const std::string out = imagetest::Python(
            dir,
            "import sys, numpy, tifffile\n"
            "src = tifffile.imread(sys.argv[1]).astype('i8')\n"
            "out = tifffile.imread(sys.argv[2])\n"
            "mode = sys.argv[3]\n"
            "a = sys.argv[4:]\n"
            "def act():\n"
            "    return numpy.fromfile(a[0], dtype='<f8')\n"
            "def lut(t, lo, hi, L):\n"
            "    m = L - 2 if L > 256 else L - 1\n"
            "    x = (t - t[lo]) / (t[hi] - t[lo]) * m\n"
            "    c = numpy.trunc(numpy.where(x < 0, x - 0.5, x + 0.5))\n"
            "    c = numpy.where(c >= L - 1, L - 1, numpy.where(c < 1, 0, c))\n"
            "    c[-1] = L - 1\n"
            "    return c.astype('i8')\n"
            "if mode == 'shift8':\n"
            "    ref = src >> 8\n"
            "elif mode == 'shift8inv':\n"
            "    ref = 255 - (src >> 8)\n"
            "elif mode == 'expand12':\n"
            "    ref = numpy.where(src < 4095, src << 4, 65535)\n"
            "elif mode == 'copy':\n"
            "    ref = src\n"
            "elif mode == 'rot90':\n"
            "    ref = numpy.rot90(src >> 8, -1)\n"
            "elif mode == 'dither':\n"
            "    lo, hi = int(a[0]), int(a[1]); d = hi - lo + 1\n"
            "    c = numpy.clip(src, lo, hi) - lo\n"
            "    o = 256 * c // d\n"
            "    got = out.astype('i8')\n"
            "    assert out.dtype == numpy.uint8, out.dtype\n"
            "    assert numpy.all((got == o) | (got == o + 1)), 'outside the two neighbours'\n"
            "    p = numpy.clip(((c + 1) * 256 - (o + 1) * d) / 256.0, 0, 1)\n"
            "    err = abs((got - (o + p)).mean())\n"
            "    assert err < 0.05, err\n"
            "    ref = got\n"
            "elif mode == 'lut':\n"
            "    t = numpy.fromfile(a[0], dtype='<f8')\n"
            "    ref = t.astype('i8')[src]\n"
            "elif mode == 'act16':\n"
            "    t = act()\n"
            "    ref = lut(t, 0, len(t) - 2, 65536)[src]\n"
            "elif mode == 'act8range':\n"
            "    t = act()\n"
            "    ref = lut(t, int(a[1]), int(a[2]), 256)[src]\n"
            "elif mode == 'step':\n"
            "    t = act(); lo = int(a[1])\n"
            "    c = numpy.where(t > t[lo], 255, 0); c[-1] = 255\n"
            "    ref = c[src]\n"
            "elif mode == 'float':\n"
            "    t = act().astype('f4')\n"
            "    assert out.dtype == numpy.float32, out.dtype\n"
            "    ref = t[src]\n"
            "assert out.shape == ref.shape, (out.shape, ref.shape)\n"
            "bad = numpy.argwhere(out != ref)\n"
            "assert len(bad) == 0, (len(bad), bad[:3].tolist(), out[tuple(bad[0])], "
            "ref[tuple(bad[0])])\n"
            "print('ok', out.dtype)\n",
            source + " " + exported + " " + mode + " " + extra);
        EXPECT_NE(out.find("ok"), std::string::npos) << mode << ": " << out;
    }
    // Reset by Export and raised by its handler, so a test that installs its own handler must not
    // rely on it.
    int dialogs = 0;
};

TEST_F(RawExportTest, EveryConversionOfSixteenBitsMatchesNumpy)
{
    // The sides differ, so a mix-up of width and height fails the shape test.
    const std::string source = SourceTiff("plate.tif", 97, 61);
    XData* data = Open(source);
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);

    const std::string shifted = dir / "shift.tif";
    ASSERT_TRUE(Export(data, shifted, 0, 8, 1));
    EXPECT_EQ(dialogs, 1);
    Check(source, shifted, "shift8");
    const std::string inverted = dir / "inverted.tif";
    ASSERT_TRUE(Export(data, inverted, 1, 8, 1));
    Check(source, inverted, "shift8inv");
    const std::string copy = dir / "copy.tif";
    ASSERT_TRUE(Export(data, copy, 0, 16, 0));
    Check(source, copy, "copy");

    Win::SRand(3);
    const std::string dithered = dir / "dither.tif";
    // The range has 49001 levels. Level 10187 lies 9187 above its start, and 9187 x 256 / 49001 is
    // 47 after truncation. Its span crosses into 48 by 80 / 256, so the reference expects 48 in
    // about 31 percent of such pixels.
    ASSERT_TRUE(Export(data, dithered, 0, 8, 3, 1000, 50000));
    EXPECT_EQ(doc->GetDefaultExportParameter().GetConversion(), 3);
    Check(source, dithered, "dither", "1000 50000");

    // The display table: the displayed 8-bit value of each level.
    const TransferLookUp& display = part->GetTransferLookUp();
    // The values are widened to double because Check reads tables in that form. The reference
    // indexes the table by source level, so it needs an entry for each level in the image.
    std::vector<double> table(size_t(display.GetSize()));
    for (int32_t i = 0; i < display.GetSize(); ++i)
        table[size_t(i)] = display[i];
    const std::string lut = dir / "lut.tif";
    ASSERT_TRUE(Export(data, lut, 0, 8, 4));
    Check(source, lut, "lut", Doubles("lut.bin", table.data(), table.size()));

    // Turned by 90 degrees in the view: a turned copy, the evaluation kept.
    part->GetOutput().SetRotOp(2);
    const std::string turned = dir / "turned.tif";
    ASSERT_TRUE(Export(data, turned, 0, 8, 1));
    // The reference turns by -1 in numpy's counting, which is clockwise, after the same shift by
    // 8.
    Check(source, turned, "rot90");
    EXPECT_EQ(part->GetRotOp(), 2) << "the export leaves the view";
    // An export must not become the document's image, so the raw data name is still the source.
    EXPECT_STREQ(data->GetRawDataName().GetStr(), SV::DirEntry(S(source)).GetFull().GetStr());
    const std::string info =
        imagetest::Python(dir,
                          "import sys, tifffile\nt = tifffile.TiffFile(sys.argv[1]).pages[0]\n"
                          "print(t.imagewidth, t.imagelength)\n",
                          turned);
    // These are the stored sizes of the TIFF page: 97 x 61 has become 61 x 97, so the pixels
    // themselves were turned and not just a tag set.
    EXPECT_NE(info.find("61 97"), std::string::npos) << info;
}

TEST_F(RawExportTest, TwelveBitImageExpandsToSixteenOrStaysAsItIs)
{
    // A 12-bit image of the test raw format, levels below 4096.
    const std::string source = dir / "twelve.qrl";
    {
        // The inner block ends the life of the file access before Open reads the same file.
        XERROR error = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(S(source), "Test Raw+QRL", &error, true));
        ASSERT_TRUE(access);
        access->SetFormatInfo(GreyHeader(40, 30, 12));
        ASSERT_EQ(access->Open(SV::DirEntry(S(source)), XFILE_WRITE, false), XERR_NONE);
        std::vector<uint16_t> line(40);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x)
                line[size_t(x)] = uint16_t((x * 97 + y * 131) % 4096);
            // Every row starts with the top level, the one value that expansion treats
            // differently, so the test does not depend on the formula reaching 4095.
            line[0] = 4095;
            ASSERT_EQ(access->WriteLine(line.data()), XERR_NONE);
        }
        ASSERT_EQ(access->Close(false), XERR_NONE);
    }
    XData* data = Open(source);
    ASSERT_NE(data, nullptr);
    // The reference reads the source as the TIFF that a plain copy gives.
    const std::string copy = dir / "copy12.tif";
    ASSERT_TRUE(Export(data, copy, 0, 16, 0));
    const std::string bits =
        imagetest::Python(dir,
                          "import sys, tifffile\nt = tifffile.TiffFile(sys.argv[1]).pages[0]\n"
                          "print(t.tags['MaxSampleValue'].value)\n",
                          copy);
    // The maximum sample value shows that the copy was not expanded. The comparison below needs
    // this, since it uses the copy as the 12-bit source.
    EXPECT_NE(bits.find("4095"), std::string::npos) << "the copy keeps 12 bits: " << bits;
    const std::string expanded = dir / "expanded.tif";
    // From 12 to 16 bits conversion 1 shifts left by 4: level 1000 becomes 16000.
    ASSERT_TRUE(Export(data, expanded, 0, 16, 1));
    Check(copy, expanded, "expand12");
}

TEST_F(RawExportTest, FormatSpecificValuesGoAsTablesOrFloatingPoint)
{
    const std::string source = SourceGel("blot.gel", 50, 40);
    XData* data = Open(source);
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    const SmartActivityLookUp& table = part->GetImageRawData()->GetActivityLookUp();
    const std::string act = Doubles("act.bin", table.data(), size_t(table.GetCount()));
    // The GEL file itself is the reference's source of levels.
    const std::string floats = dir / "floats.tif";
    // The reference rounds the doubles to 32-bit floats before comparing, so the equality is exact
    // at the precision of the file.
    ASSERT_TRUE(Export(data, floats, 2, 32, 9));
    Check(source, floats, "float", act);
    const std::string wide = dir / "act16.tif";
    // No limits are given here. The reference scales from the first entry to the last but one and
    // gives the last level 65535.
    ASSERT_TRUE(Export(data, wide, 2, 16, 5));
    Check(source, wide, "act16", act);
    // A range in activities: the indices of its limits.
    const double lo = table[2000], hi = table[40000];
    const std::string range = dir / "act8.tif";
    ASSERT_TRUE(Export(data, range, 2, 8, 7, 0, 0, lo, hi));
    // The limits have passed through the dialog's fields, which may have rounded them. The indices
    // are therefore looked up from the values read back and not assumed to be 2000 and 40000.
    const int32_t l = RawExportUtil::LowerActivityIndex(
        table, doc->GetDefaultExportParameter().GetLowerActivity());
    const int32_t h = RawExportUtil::UpperActivityIndex(
        table, doc->GetDefaultExportParameter().GetUpperActivity());
    Check(source, range, "act8range", act + " " + std::to_string(l) + " " + std::to_string(h));
    // Equal limits no longer divide by zero: a step at that activity.
    const std::string equal = dir / "equal.tif";
    ASSERT_TRUE(Export(data, equal, 2, 8, 7, 0, 0, lo, hi, [](DlgRawExport& d) {
        // The value is copied from the other field and not from hi, so both limits went through
        // the same field handling and come back exactly equal.
        d.Activity().lower->SetValue(d.Activity().upper->GetValue());
    }));
    EXPECT_EQ(doc->GetDefaultExportParameter().GetLowerActivity(),
              doc->GetDefaultExportParameter().GetUpperActivity());
    // With equal limits, entries above the activity at this index must export as 255 and the
    // others as 0, apart from the last level, which is 255 in any case.
    const int32_t step = RawExportUtil::LowerActivityIndex(
        table, doc->GetDefaultExportParameter().GetLowerActivity());
    Check(source, equal, "step", act + " " + std::to_string(step));
}

TEST_F(RawExportTest, DialogOffersWhatTheTargetHoldsAndReadsTheChoiceBack)
{
    const std::string source = SourceTiff("plate.tif", 20, 10);
    XData* data = Open(source);
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    const ImageFormatDescription* tiff = ImageFormatList::FindFormatForName(SV::String("TIFF"));
    ASSERT_NE(tiff, nullptr);

    struct Case
    {
        short signal, bits, conversion;
        int32_t lower, upper;
        int pixelEntries; // of the quantum-level kinds
        short wantBits, wantConversion;
    };
    const Case cases[] = {
        {0, 8, 1, 0, 0, 2, 8, 1},    // full range: the shift
        {0, 8, 2, 0, 0, 2, 8, 2},    // automatic range
        {0, 8, 3, 10, 900, 2, 8, 3}, // from .. to
        {0, 8, 4, 0, 0, 2, 8, 4},    // display table
        {0, 32, 0, 0, 0, 2, 16, 0},  // 32 becomes 16 for quantum levels
        {1, 16, 0, 0, 0, 2, 16, 0},  // inverted copy
    };
    for (const Case& c : cases) {
        // A fresh parameter for each case keeps one case's choices out of the next.
        ImageExportParameter p;
        p.SetSignal(c.signal);
        p.SetBitsPerPixel(c.bits);
        p.SetConversion(c.conversion);
        p.SetLowerLevel(c.lower);
        p.SetUpperLevel(c.upper);
        // The call installs the document's resources and returns the manager used before. That one
        // has to be put back as soon as the dialog is built.
        SV::ResMgr* previous = doc->SetResManager();
        DlgRawExport dialog(nullptr);
        SV::Resource::SetResManager(previous);
        dialog.SetData(p, *part, *tiff);
        // A plain TIFF brings no format-specific values, so the third kind, which the GEL test
        // uses as signal 2, is not offered.
        EXPECT_EQ(dialog.DataKinds().GetEntryCount(), 2);
        EXPECT_EQ(dialog.DataKinds().GetEntry(1).StdString(), "Inverted Quantum Level");
        EXPECT_EQ(dialog.PixelTypes().GetEntryCount(), c.pixelEntries);
        EXPECT_EQ(dialog.Expand().shift->IsEnabled(), false) << "16 source bits";
        ImageExportParameter back;
        dialog.GetData(back, *part, *tiff);
        EXPECT_EQ(back.GetBitsPerPixel(), c.wantBits) << c.conversion;
        EXPECT_EQ(back.GetConversion(), c.wantConversion) << c.conversion;
        EXPECT_EQ(back.GetSignal(), c.signal);
        // The level limits are compared for conversion 3, the one that takes them from its fields.
        if (c.wantConversion == 3) {
            EXPECT_EQ(back.GetLowerLevel(), c.lower);
            EXPECT_EQ(back.GetUpperLevel(), c.upper);
        }
    }
    // Upper below lower: the message and the dialog stays open.
    ImageExportParameter p;
    p.SetBitsPerPixel(8);
    p.SetConversion(3);
    p.SetLowerLevel(10);
    p.SetUpperLevel(900);
    // Exactly one message is expected below, so older ones must go first.
    messages.clear();
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& raw = dynamic_cast<DlgRawExport&>(d);
        raw.Reduce().lower->SetValue(800);
        raw.Reduce().upper->SetValue(700);
        d.PressButton(SV::RSC_OKBUTTON, 1);
        // The first OK, with 800 to 700, must leave the dialog running. The second, with 800 to
        // 800, ends it, and Execute then returns 1.
        EXPECT_TRUE(d.IsInExecute()) << "refused";
        raw.Reduce().upper->SetValue(800);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    SV::ResMgr* previous = doc->SetResManager();
    DlgRawExport dialog(nullptr);
    SV::Resource::SetResManager(previous);
    dialog.SetData(p, *part, *tiff);
    EXPECT_EQ(dialog.Execute(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Upper limit is below lower limit.");
    ImageExportParameter back;
    dialog.GetData(back, *part, *tiff);
    EXPECT_EQ(back.GetConversion(), 3);
    EXPECT_EQ(back.GetLowerLevel(), 800);
    EXPECT_EQ(back.GetUpperLevel(), 800) << "equal limits are accepted";
}

TEST_F(RawExportTest, CancelledOrFailedExportLeavesTheOldFileAndNothingElse)
{
    const std::string source = SourceTiff("plate.tif", 20, 10);
    XData* data = Open(source);
    ASSERT_NE(data, nullptr);
    const std::string target = dir / "old.tif";
    // The content is plain text, so even a complete and correct export over it would be noticed.
    WriteBytes(target, "the previous export");
    // The list is taken after source and target exist, so a temporary file left behind shows as a
    // difference.
    const std::vector<std::string> before = dir.Files();
    answers.OnDialog([](SV::ModalDialog& d) { d.EndDialog(0); });
    messages.clear();
    EXPECT_FALSE(doc->SaveDoc(*data, S(target), SV::String("TIFF"), false));
    EXPECT_TRUE(messages.empty()) << "a cancel shows nothing";
    EXPECT_EQ(ReadBytes(target), "the previous export");
    EXPECT_EQ(dir.Files(), before);
    EXPECT_TRUE(doc->GetDefaultExportParameter().GetRespectOrientation());

    // A folder that does not exist: the error with the file's name.
    const std::string missing = dir / "none/x.tif";
    // This time the dialog is accepted, so the failure comes from writing the file and not from a
    // cancel.
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    EXPECT_FALSE(doc->SaveDoc(*data, S(missing), SV::String("TIFF"), false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("x.tif"), std::string::npos) << messages[0];
    EXPECT_EQ(dir.Files(), before);
}

TEST_F(RawExportTest, SaveAsTakesTheNewFileWithOrientationAndRange)
{
    const std::string source = SourceTiff("plate.tif", 30, 20);
    XData* data = Open(source);
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    // Turn code 5 stands for a half turn with a flip, as the rotation of 180 and the flipped flag
    // read back below show.
    part->GetOutput().SetRotOp(5);
    // The extension is matched whatever its case: the TIFF access is cloned.
    const std::string target = dir / "saved.TIF";
    // The format name is empty, so the extension decides.
    ASSERT_TRUE(doc->SaveDoc(*data, S(target), SV::String(), true))
        << (messages.empty() ? "" : messages[0]);
    EXPECT_FALSE(data->IsNewMaster());
    EXPECT_STREQ(data->GetRawDataName().GetStr(), SV::DirEntry(S(target)).GetFull().GetStr());
    EXPECT_STREQ(data->GetRawDataFormat().GetStr(), "TIFF");
    EXPECT_EQ(part->GetFileAccess()->GetFormatInfo().GetRotation(), 180);
    EXPECT_TRUE(part->GetFileAccess()->GetFormatInfo().GetFlipped());
    const std::string out =
        imagetest::Python(dir,
                          "import sys, numpy, tifffile\n"
                          "a = tifffile.imread(sys.argv[1]); b = tifffile.imread(sys.argv[2])\n"
                          "print('same' if a.shape == b.shape and (a == b).all() else 'differs')\n",
                          source + " " + target);
    // Unlike an export, Save As stores the pixels as they were and carries the orientation in the
    // file's description.
    EXPECT_NE(out.find("same"), std::string::npos) << "saved unchanged: " << out;
    // The image now reads from the new file.
    EXPECT_NE(part->GetFileAccess()->GetFileName().StdString().find("saved.TIF"), std::string::npos)
        << part->GetFileAccess()->GetFileName().StdString();
}

TEST_F(RawExportTest, NoImageOrNoFormatIsRefused)
{
    XData* empty = NewData();
    // A document without an image is refused silently, whereas an unknown format below gives a
    // message.
    EXPECT_FALSE(doc->SaveDoc(*empty, S(dir / "x.tif"), SV::String(), true));
    EXPECT_TRUE(messages.empty());
    const std::string source = SourceTiff("plate.tif", 8, 8);
    XData* data = Open(source);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(doc->SaveDoc(*data, S(dir / "x.unknown"), SV::String("No Such Format"), true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Out of memory"), std::string::npos) << messages[0];
    // An unknown format name falls back to the extension tif.
    EXPECT_STREQ(doc->GetFileExtension(SV::String("no such")).GetStr(), "tif");
}

} // namespace
} // namespace greyimagetest
