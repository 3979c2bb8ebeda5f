// Grey and colour scans of 8 and 16 bits reach the application by native,
// file and memory transfer with the pixels that SANE's own front end
// scans from the same device; a cancelled scan delivers nothing and leaves
// no file.

#include "platform/twain/image_output.h"
#include "platform/twain/sane_source.h"
#include "platform/twain/source_manager.h"
#include "platform/twain/tests/twain_test_util.h"

#include <tiffio.h>

#include <chrono>
#include <map>
#include <set>

namespace {

using twaintest::Pixels;
using twaintest::TwainSession;

// One row of the test table. The mode steers the reference scan and pixelType the TWAIN scan, so
// both must mean the same kind of image or the comparison is between different scans.
struct Case
{
    const char* mode; // SANE's mode, for the reference scan
    TW_UINT16 pixelType;
    // Bits per sample, not per pixel: 16 with TWPT_RGB gives 48-bit pixels.
    int depth;
    TW_UINT16 mechanism;
    TW_UINT16 fileFormat; // file transfers only
};

// Builds the test's name, which gtest wants unique and made of letters, digits and underscores.
// Colour of 16 bits to a BMP file becomes "Color16_file_bmp"; without the format, the TIFF and BMP
// rows of 8-bit grey would share the name "Gray8_file".
std::string Name(const Case& c)
{
    // Indexed by the mechanism, so the order must stay that of TWSX_NATIVE (0), TWSX_FILE (1) and
    // TWSX_MEMORY (2).
    static const char* const mechs[] = {"native", "file", "memory"};
    std::string name = std::string(c.mode) + std::to_string(c.depth) + "_" + mechs[c.mechanism];
    if (c.mechanism == TWSX_FILE) name += c.fileFormat == TWFF_BMP ? "_bmp" : "_tiff";
    return name;
}

// Reads the file through libtiff, independently of the code that wrote it, and turns its rows into
// the same Pixels form as the other transfers. False means that the file could not be opened.
bool ReadTiff(const std::string& path, Pixels& out, uint16_t& compression, float& xres)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    uint16_t spp = 1, bps = 8;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // The Defaulted calls supply TIFF's standard value when a tag is absent, whereas the plain
    // call leaves the variable as it was.
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Cleared first, so a file without a resolution gives 0 and fails the caller's comparison.
    xres = 0;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    // The scanline size is widened before multiplying, so the product is computed in size_t.
    std::vector<uint8_t> all(size_t(TIFFScanlineSize(tif)) * h);
    for (uint32_t y = 0; y < h; ++y)
        TIFFReadScanline(tif, all.data() + size_t(y) * TIFFScanlineSize(tif), y, 0);
    twaintest::ReadRows(all.data(), int(w), int(h), spp, bps, size_t(TIFFScanlineSize(tif)), out);
    TIFFClose(tif);
    return true;
}

// WithParamInterface adds GetParam to a session that is already a gtest fixture; TestWithParam
// would bring in a second Test base.
class TransferTest : public TwainSession, public ::testing::WithParamInterface<Case>
{
};

// Scans the same device twice, once through TWAIN and once with scanimage, and compares sample by
// sample. Each mechanism's branch only has to fill got; the checks before and after the branches
// are shared.
TEST_P(TransferTest, PixelsMatchTheBackendsPattern)
{
    const Case c = GetParam();
    OpenSource();
    // The capabilities are set before the source is enabled, since enabling it without a window
    // starts the scan with the settings in force.
    ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, c.mechanism), TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, TW_UINT32(c.depth)), TWRC_SUCCESS);
    const std::string file = m_dir + (c.fileFormat == TWFF_BMP ? "/scan.bmp" : "/scan.tif");
    if (c.mechanism == TWSX_FILE) {
        TW_SETUPFILEXFER setup{};
        std::strcpy(setup.FileName, file.c_str());
        setup.Format = c.fileFormat;
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    }
    ASSERT_TRUE(ScanWithoutWindow()) << "the source tells when the image is ready";
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 1);

    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    const int channels = c.pixelType == TWPT_RGB ? 3 : 1;
    EXPECT_EQ(info.PixelType, c.pixelType);
    EXPECT_EQ(info.SamplesPerPixel, channels);
    EXPECT_EQ(info.BitsPerSample[0], c.depth);
    EXPECT_EQ(info.BitsPerPixel, channels * c.depth);
    EXPECT_EQ(info.XResolution.Whole, 50) << "50 dots per inch";
    EXPECT_EQ(info.XResolution.Frac, 0);

    Pixels reference;
    ASSERT_TRUE(Reference(c.mode, c.depth, reference)) << "scanimage scans the same device";
    // The sizes must agree before any pixels are fetched: the memory branch sizes its image from
    // info, and the samples are later compared index by index.
    ASSERT_EQ(info.ImageWidth, reference.width);
    ASSERT_EQ(info.ImageLength, reference.height);
    std::set<uint32_t> distinct(reference.samples.begin(), reference.samples.end());
    // A plain colour can already hold three different sample values, one each for red, green and
    // blue, so only more than three prove a pattern.
    ASSERT_GT(distinct.size(), 3u) << "the pattern is no plain colour, so the comparison tells";

    Pixels got;
    if (c.mechanism == TWSX_NATIVE) {
        TW_HANDLE bitmap = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
        ASSERT_TRUE(Win::IsGlobalHandle(bitmap)) << "the bitmap is a global memory handle";
        auto* block = static_cast<uint8_t*>(Win::GlobalLock(bitmap));
        int32_t pelsPerMeter = 0;
        ASSERT_TRUE(
            twaintest::ReadPackedBitmap(block, Win::GlobalSize(bitmap), got, &pelsPerMeter));
        uint16_t bitCount;
        // The bit count lies 14 bytes into the bitmap header, after three 4-byte fields (header
        // size, width, height) and the 2-byte plane count.
        std::memcpy(&bitCount, block + 14, 2);
        EXPECT_EQ(bitCount, channels * c.depth) << "16 bits is grey, 48 RGB";
        // 50 dots per inch / 0.0254 m is 1968.5 pixels per metre, rounded up to 1969.
        EXPECT_EQ(pelsPerMeter, 1969) << "the pixel size travels with the bitmap (50 dpi)";
        Win::GlobalUnlock(bitmap);
        Win::GlobalFree(bitmap);
    } else if (c.mechanism == TWSX_FILE) {
        // No data goes with this call; the name and format come from the DAT_SETUPFILEXFER set
        // before the scan.
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        if (c.fileFormat == TWFF_BMP) {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            // 54 is the 14-byte file header plus the 40-byte bitmap header, so a longer file holds
            // more than headers, and skipping 14 bytes below stays inside it.
            ASSERT_GT(bytes.size(), 54u);
            EXPECT_EQ(bytes.substr(0, 2), "BM");
            // After its file header, a BMP file is laid out like the native transfer's packed
            // bitmap, so the same reader serves both.
            ASSERT_TRUE(twaintest::ReadPackedBitmap(
                reinterpret_cast<const uint8_t*>(bytes.data()) + 14, bytes.size() - 14, got));
        } else {
            uint16_t compression = 0;
            float xres = 0;
            ASSERT_TRUE(ReadTiff(file, got, compression, xres));
            EXPECT_EQ(compression, COMPRESSION_NONE);
            EXPECT_FLOAT_EQ(xres, 50.0f);
        }
        EXPECT_EQ(twaintest::ImageFiles(m_dir).size(), 1u)
            << "the image file and no temporary file";
    } else {
        TW_SETUPMEMXFER setup{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
        // Rows are expected without padding: 100 pixels of 16-bit colour would take 100 * 3 * 2 =
        // 600 bytes.
        const size_t rowBytes = size_t(info.ImageWidth) * channels * (c.depth / 8);
        // The unary plus turns the packed field into a plain value, because gtest takes its
        // arguments by reference and a packed field cannot be bound to one.
        EXPECT_EQ(+setup.MinBufSize, rowBytes) << "one row at least";
        // A buffer of three rows and a few bytes: strips of three rows.
        const size_t length = 3 * rowBytes + 5;
        // The 5 spare bytes hold no whole row, so the source has to round down to three rows and
        // must not send part of a fourth.
        std::vector<uint8_t> buffer(length);
        // Filled with 0xEE, so a row that never arrives does not pass for black.
        std::vector<uint8_t> image(rowBytes * size_t(info.ImageLength), 0xEE);
        TW_UINT16 rc = TWRC_SUCCESS;
        uint32_t expectRow = 0;
        int strips = 0;
        // TWRC_XFERDONE arrives together with the last strip, not after it, so the body stores the
        // strip before the loop looks at rc. Any other code leaves the test through the ASSERT.
        while (rc == TWRC_SUCCESS) {
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            strip.Memory.Length = TW_UINT32(length);
            strip.Memory.TheMem = buffer.data();
            rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
            EXPECT_EQ(+strip.BytesPerRow, rowBytes);
            EXPECT_EQ(+strip.Columns, TW_UINT32(info.ImageWidth));
            EXPECT_EQ(+strip.YOffset, expectRow) << "strips follow each other";
            EXPECT_EQ(+strip.XOffset, 0u);
            EXPECT_LE(+strip.Rows, 3u);
            EXPECT_EQ(+strip.BytesWritten, strip.Rows * rowBytes);
            // Placed by the strip's own YOffset and not simply appended, so a wrong offset also
            // shows up in the pixels.
            std::memcpy(image.data() + size_t(strip.YOffset) * rowBytes, buffer.data(),
                        strip.BytesWritten);
            expectRow += strip.Rows;
            ++strips;
        }
        EXPECT_EQ(expectRow, TW_UINT32(info.ImageLength)) << "every row came";
        // Rounds up to whole strips: 40 rows would need (40 + 2) / 3 = 14, thirteen of three rows
        // and one of a single row.
        EXPECT_EQ(strips, (info.ImageLength + 2) / 3);
        twaintest::ReadRows(image.data(), info.ImageWidth, info.ImageLength, channels, c.depth,
                            rowBytes, got);
        TW_IMAGEMEMXFER after{};
        after.Memory.Length = TW_UINT32(length);
        after.Memory.TheMem = buffer.data();
        // Asked before EndTransfer: even while the transfer has not been ended, the image is not
        // handed out again.
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &after), TWRC_FAILURE)
            << "nothing more after the last strip";
    }
    EXPECT_EQ(EndTransfer(), 0) << "no further image pending";

    // These sizes come from the delivered image itself, while those checked earlier came from
    // DAT_IMAGEINFO. The loop below indexes both sample lists with one counter and needs them
    // equal.
    ASSERT_EQ(got.width, reference.width);
    ASSERT_EQ(got.height, reference.height);
    ASSERT_EQ(got.channels, reference.channels);
    // Counting first gives one failure with the extent of the damage instead of one message per
    // sample.
    size_t differing = 0;
    for (size_t i = 0; i < got.samples.size(); ++i)
        if (got.samples[i] != reference.samples[i]) ++differing;
    EXPECT_EQ(differing, 0u) << "every sample as the backend scans it";
}

// Both modes in both depths go through native, memory and TIFF transfer. BMP is tried with the
// smallest and the largest pixel only, 8-bit grey and 48-bit colour.
INSTANTIATE_TEST_SUITE_P(ModesDepthsMechanisms, TransferTest,
                         ::testing::Values(Case{"Gray", TWPT_GRAY, 8, TWSX_NATIVE, 0},
                                           Case{"Gray", TWPT_GRAY, 16, TWSX_NATIVE, 0},
                                           Case{"Color", TWPT_RGB, 8, TWSX_NATIVE, 0},
                                           Case{"Color", TWPT_RGB, 16, TWSX_NATIVE, 0},
                                           Case{"Gray", TWPT_GRAY, 8, TWSX_MEMORY, 0},
                                           Case{"Gray", TWPT_GRAY, 16, TWSX_MEMORY, 0},
                                           Case{"Color", TWPT_RGB, 8, TWSX_MEMORY, 0},
                                           Case{"Color", TWPT_RGB, 16, TWSX_MEMORY, 0},
                                           Case{"Gray", TWPT_GRAY, 8, TWSX_FILE, TWFF_TIFF},
                                           Case{"Gray", TWPT_GRAY, 16, TWSX_FILE, TWFF_TIFF},
                                           Case{"Color", TWPT_RGB, 8, TWSX_FILE, TWFF_TIFF},
                                           Case{"Color", TWPT_RGB, 16, TWSX_FILE, TWFF_TIFF},
                                           Case{"Gray", TWPT_GRAY, 8, TWSX_FILE, TWFF_BMP},
                                           Case{"Color", TWPT_RGB, 16, TWSX_FILE, TWFF_BMP}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return Name(info.param);
                         });

// A colour scanner that sends its three colours one after the other gives
// the same interleaved image.
class ThreePassTest : public TwainSession
{
protected:
    // Extends the session's configuration. The order GBR differs from the RGB of the result, so
    // storing frames in order of arrival would show: the first frame is green and belongs in the
    // second sample of each pixel.
    std::string TestBackendConfig() const override
    {
        return TwainSession::TestBackendConfig() + "three-pass true\nthree-pass-order GBR\n";
    }
};

TEST_F(ThreePassTest, FramesOfOneColourEachAreInterleaved)
{
    OpenSource();
    // Only the pixel type is set. The native transfer and the 8 bits asked of the reference below
    // rely on the source's starting values.
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_TRUE(ScanWithoutWindow());
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    Pixels got;
    ASSERT_TRUE(twaintest::ReadPackedBitmap(static_cast<uint8_t*>(Win::GlobalLock(bitmap)),
                                            Win::GlobalSize(bitmap), got));
    Win::GlobalFree(bitmap);
    EndTransfer();
    Pixels reference;
    ASSERT_TRUE(Reference("Color", 8, reference));
    ASSERT_EQ(got.samples.size(), reference.samples.size());
    EXPECT_TRUE(got.samples == reference.samples) << "the three frames are put together";
}

// A slow scan (the backend waits between blocks) that is cancelled.
class SlowScanTest : public TwainSession
{
protected:
    // 150 mm at 100 dpi is about 590 pixels a side, so even one byte per pixel makes some 348,000
    // bytes, or 170 blocks of 2048. With 20,000 microseconds between blocks the scan lasts over
    // three seconds, ample time to cancel it.
    std::string TestBackendConfig() const override
    {
        return "number_of_devices 1\n"
               "test-picture \"Color pattern\"\n"
               "resolution 100.0\n"
               "br_x 150.0\n"
               "br_y 150.0\n"
               "read-limit true\n"
               "read-limit-size 2048\n"
               "read-delay true\n"
               "read-delay-duration 20000\n";
    }
};

TEST_F(SlowScanTest, CancelledScanDeliversNothingAndLeavesNoFile)
{
    OpenSource();
    // File transfer is chosen because it is the mechanism that could leave something on disk.
    ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, (m_dir + "/never.tif").c_str());
    setup.Format = TWFF_TIFF;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    TW_USERINTERFACE ui{0, 0, reinterpret_cast<TW_HANDLE>(uintptr_t(m_window->GethWnd()))};
    // Enabled directly and not through ScanWithoutWindow, which waits for the finished image; here
    // the scan has to be caught while it runs.
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    SaneSource* source = SourceManager::Get().FindSource(m_source.Id);
    ASSERT_NE(source, nullptr);
    // The window keeps working while the scan runs: events are handled.
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 200);
    // The wait above has a condition that is never met, so it handles events for its full 200 ms.
    // A scan already finished by then would make the cancel prove nothing.
    ASSERT_TRUE(source->IsScanning()) << "the scan is still under way";
    source->CancelScan();
    ASSERT_TRUE(WaitForEvent(MSG_CLOSEDSREQ, 10000)) << "a source without window asks to close";
    for (TW_UINT16 m : m_events)
        EXPECT_NE(m, MSG_XFERREADY) << "no image after a cancel";
    // The close request changes no state by itself; the source stays enabled until the application
    // disables it.
    EXPECT_EQ(source->GetState(), 5);
    TW_IMAGEINFO info{};
    // Without an image ready there is nothing to describe, so the call is refused in state 5.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_TRUE(twaintest::ImageFiles(m_dir).empty()) << "no file, no temporary file";
}

class FileTransferTest : public TwainSession
{
};

// A file transfer to a folder that cannot be written fails and leaves
// neither the file nor a temporary one; a relative name is refused.
TEST_F(FileTransferTest, FailedFileTransferLeavesNoFile)
{
    OpenSource();
    ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, "relative.tif");
    // A relative name is accepted here and refused only when the transfer is asked for.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    ASSERT_TRUE(ScanWithoutWindow());
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE) << "only full paths";
    // Looks in the working directory, where a relative name would have ended up; the check of
    // m_dir below would not see it.
    EXPECT_NE(access("relative.tif", F_OK), 0);

    // A full path whose folder does not exist gets past the name check and fails on writing, hence
    // the different condition code.
    std::strcpy(setup.FileName, (m_dir + "/missing/scan.tif").c_str());
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    EXPECT_TRUE(twaintest::ImageFiles(m_dir).empty()) << "nothing left behind";

    // The image is still there for a transfer that can be written.
    std::strcpy(setup.FileName, (m_dir + "/scan.bmp").c_str());
    setup.Format = TWFF_BMP;
    // The setup may be changed while the image waits, and the same scan then serves the next
    // attempt without a new one.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    // Success here shows that the two failures did not use up the image.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(EndTransfer(), 0);
}

// The reference scan is bounded: a front end that does not answer is ended
// (and tried once more), and the test asking for it learns why, instead of
// the run waiting for it.
TEST(ReferenceScan, AFrontEndThatDoesNotAnswerIsEndedWithTheReason)
{
    const std::string dir = twaintest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    twaintest::WriteFile(dir + "/scanimage", "#!/bin/sh\nexec sleep 600\n");
    // Without the execute permission it could not be run as a program.
    ASSERT_EQ(chmod((dir + "/scanimage").c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    const std::string oldPath = path ? path : "/usr/bin:/bin";
    // The folder goes in front so that this scanimage is found first; the old path stays behind it
    // because the script still needs sleep.
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    const std::string problem = twaintest::Scanimage(dir, "--format=pnm", dir + "/out.pnm", 1);
    const auto took = std::chrono::steady_clock::now() - start;
    // Put back right after the call, so that later reference scans find the real scanimage again.
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_NE(problem.find("did not answer within 1 s, twice"), std::string::npos) << problem;
    // Two tries of 1 s need little more than 2 s. The limit leaves room for a busy machine, yet is
    // far below the 600 s of the sleep.
    EXPECT_LT(took, std::chrono::seconds(20)) << "two bounded tries";
    twaintest::RemoveTree(dir);
}

} // namespace
