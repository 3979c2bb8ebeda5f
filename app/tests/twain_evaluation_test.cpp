// Acquisition into evaluations: the program's application object with the
// grey image module in a study of the test's own takes the images of
// SANE's test backend by memory transfer (through the source's window), by
// native transfer (a packed bitmap) and by file transfer (a TIFF file made
// by SANE's own front end), each into a new evaluation whose pixels are the
// backend's pattern; a cancelled scan leaves no evaluation and no file.

#include "app/tests/toolkit_start.h"
#include "app/tests/twain_looking.h"
#include "app/vexa_app.h"
#include "app/x_twain.h"
#include "base/geometry/d_point.h"
#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_module.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/files_test_util.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/image_raw_access.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"
#include "platform/twain/tests/twain_test_util.h"
#include "platform/win/global_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace filestest;

// The fixture's study has a single document, and it is found under this id. The same id leads to
// the image data and to the window of an evaluation.
constexpr short kImageXId = 10;
// Serves as study id, family id and load tag. It differs from the ids of the program's own
// studies, so the lookup can't hit one of them, and it fits into a short, which the load tag
// needs.
constexpr uint16_t kGreyStudy = 7101;

// The program's object with the protected TWAIN state at hand, so that a
// test can hand it an image of a given mechanism as a source would.
class AcquiringApp : public VexaApp
{
public:
    using VexaApp::ImageInit;
    // Tells ImageInit where the image is: in the native handle or in the file at the path. Set it
    // together with the matching source before calling ImageInit.
    void Deliver(TW_UINT16 mechanism) { m_xferMech = mechanism; }
    // By TWAIN's rule the application frees the memory of a native transfer, so the tests hand the
    // handle over and don't free it themselves.
    void SetNativeImage(TW_HANDLE handle) { m_nativeImage = handle; }
    void SetUnit(TW_UINT16 unit) { m_unit = unit; }
    void SetFilePath(const std::string& path)
    {
        // Copies at most size - 1 characters and fills the rest with zeros, so nothing of a longer
        // earlier path remains. The last byte is left alone and has to be zero already.
        std::strncpy(m_filePath, path.c_str(), sizeof(m_filePath) - 1);
    }
};

// Sets up an application with one study holding one image document. The virtual methods let a
// derived fixture swap the document, its module or the backend's configuration; SetUp may call
// them because the object is complete by then. Members are destroyed in reverse order, so the
// parent window goes before the application, and the application before the resources it uses.
class AcquireEvaluation : public ::testing::Test
{
protected:
    // The image document of the study and its module file.
    virtual const char* ImageDocument() const { return "Single Grayscale Image"; }
    virtual const char* ImageModule() const { return "vximg510.dll"; }
    virtual std::string BackendConfig() const
    {
        // The tests rely on these values: 50 dpi comes back as a resolution of 1/50, and the
        // single device is "test:0".
        return "number_of_devices 1\n"
               "test-picture \"Color pattern\"\n"
               "resolution 50.0\n"
               "br_x 20.0\n"
               "br_y 15.0\n";
    }

    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        m_saneDir = twaintest::SaneConfigDir();
        ASSERT_FALSE(m_saneDir.empty());
        twaintest::WriteFile(m_saneDir + "/dll.conf", "test\n");
        // Written before a test looks for sources, since the backend takes its devices from here.
        twaintest::WriteFile(m_saneDir + "/test.conf", BackendConfig());
        InstallKeys(keys.Path(), TestKeys(0));
        // The former manager is kept because this one is a member of the fixture and ends with it.
        previous = SV::Resource::SetResManager(&resources);
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        app.InitVersion();
        app.InitAppEnvironment(false);
        app.InitXApp(nullptr);
        auto* study = new Study;
        study->SetName(SV::String("Grey Study"));
        study->SetUniqueId(kGreyStudy);
        study->SetFamilyId(kGreyStudy);
        study->SetMenuId(3101);
        study->SetVersionLong(1);
        study->SetMenuText(SV::String("Grey Study"));
        study->SetLoadTag(short(kGreyStudy));
        // The single entry in the document list, so it decides which module takes the acquired
        // images. The fixture doesn't delete the module or the study after handing them over.
        study->GetDocList().push_back(
            new XModule(SV::String(ImageDocument()), SV::String(ImageModule())));
        app.GetStudyList()->AddEntry(study);
        // Makes the study the active one; the check below shows that its document can really be
        // reached, without which no later test could get an evaluation.
        app.ChangeStudyByStudyId(kGreyStudy, kGreyStudy);
        ASSERT_NE(app.XDocAtXId(kImageXId), nullptr) << (messages.empty() ? "" : messages[0]);
        // Drops what start-up may have reported, so a test sees just the messages of its own
        // acquisition.
        messages.clear();
    }

    void TearDown() override
    {
        // The order matters: the source's window has the parent window as its parent, so TWAIN
        // ends first. The evaluations go before ShutDown while the application still works, and
        // the shared pointers, pens and palettes after it.
        app.TerminateTwain();
        parent.reset();
        // Ends only because deleting an evaluation takes it out of the application's list; a
        // change to that would make this loop run forever.
        while (!app.GetXDataList().empty())
            delete app.GetXDataList().back();
        app.ShutDown();
        XPointer::Terminate();
        XPen::Terminate();
        XPalette::Terminate();
        DefaultParameter::Terminate();
        // Has to happen before the fixture's own manager is destroyed, or the process would keep a
        // pointer to it.
        SV::Resource::SetResManager(previous);
        SV::Sysdepen::ChangeHook(nullptr);
        unlink((m_saneDir + "/dll.conf").c_str());
        unlink((m_saneDir + "/test.conf").c_str());
    }

    // The parent of the source's window (the program's main window is
    // made by its start-up, which the test does not run).
    uint32_t MainWindow()
    {
        // Made on the first call and reused, so repeated calls within a test return the same
        // handle.
        if (!parent) {
            parent = std::make_unique<SV::WorkWindow>(nullptr, SV::WB_MOVEABLE);
            parent->Show();
        }
        return parent->GethWnd();
    }

    // The source's own window after Acquire.
    SV::Dialog* SourceWindow()
    {
        SV::TestSupport::ProcessEventsUntil([&] { return app.GetSourceWindow() != 0; }, 2000);
        return dynamic_cast<SV::Dialog*>(SV::Sysdepen::GetSVWindow(app.GetSourceWindow()));
    }

    // The test backend's picture as SANE's front end scans it.
    twaintest::Pixels Reference(const char* mode, int depth, const char* format = "pnm",
                                const std::string& out = std::string())
    {
        // Works in two ways. Without a path the scan goes to a scratch file that is read back as
        // pixels. With a path the file itself is the result and the returned pixels stay empty.
        twaintest::Pixels pixels;
        const std::string file = out.empty() ? dir.Path() + "/reference.pnm" : out;
        // For "Gray" and 16 the options become "--mode Gray --depth 16 --format=pnm". The same
        // configuration folder is used, so the front end and the program scan the same picture.
        const std::string problem =
            twaintest::Scanimage(m_saneDir,
                                 std::string("--mode ") + mode + " --depth " +
                                     std::to_string(depth) + " --format=" + format,
                                 file);
        EXPECT_TRUE(problem.empty()) << problem;
        if (out.empty()) {
            EXPECT_TRUE(twaintest::ReadPnm(file, pixels));
        }
        return pixels;
    }

    // Every level of the evaluation's grey image against the reference.
    static void ExpectLevels(XData* data, const twaintest::Pixels& reference)
    {
        // A fatal check leaves only this function, not the calling test, so a caller goes on after
        // a failure here.
        ASSERT_NE(data, nullptr);
        auto* image = static_cast<GrayScaleImage*>(data->GetData(kImageXId));
        ASSERT_NE(image, nullptr);
        auto raw = image->GetImageRawData();
        ASSERT_TRUE(raw);
        // The sizes are compared first because the loops run over the reference and read the image
        // at the same positions.
        ASSERT_EQ(raw->GetDataWidth(), reference.width);
        ASSERT_EQ(raw->GetDataHeight(), reference.height);
        int wrong = 0;
        for (int y = 0; y < reference.height; ++y) {
            for (int x = 0; x < reference.width; ++x) {
                const auto level = uint32_t(raw->GetPixelLevel(SV::T_POINT<int32_t>(x, y)));
                // The counter rises on a mismatch only, as && skips it otherwise. With five wrong
                // pixels the first three are listed and the final check reports 5, which keeps the
                // output short for a wholly wrong image.
                if (level != reference.At(x, y, 0) && wrong++ < 3)
                    ADD_FAILURE() << "level at " << x << "," << y << ": " << level;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // Scans in 16-bit grey through the source window and returns the new
    // evaluation after the checks every such scan passes: memory transfer,
    // no message, the backend's levels, the image document as master with
    // its window shown. Null (with a failure) when no evaluation arrived.
    XData* ScanSixteenBitGrey(const char* window)
    {
        // Failures are added by hand because the fatal checks of the test library can't be used in
        // a function that returns a value.
        if (!apptest::InitTwainOnceLooked(app, MainWindow())) {
            ADD_FAILURE() << "the test backend is a default source";
            return nullptr;
        }
        if (!app.Acquire(MainWindow(), nullptr)) {
            ADD_FAILURE() << "Acquire";
            return nullptr;
        }
        SV::Dialog* source = SourceWindow();
        if (!source) {
            ADD_FAILURE() << "no source window";
            return nullptr;
        }
        auto* bits8 = source->GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 3);
        auto* bits16 = source->GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 4);
        if (!bits8 || !bits16) {
            ADD_FAILURE() << "no bit depth buttons";
            return nullptr;
        }
        // Both buttons of the pair are set, so the selection is right whether or not checking one
        // clears the other.
        bits8->Check(false);
        bits16->Check(true);
        if (!source->PressButton(SV::RSC_PUSHBUTTON, 1)) {
            ADD_FAILURE() << "Scan";
            return nullptr;
        }
        // Waits for the list to become non-empty, so it must be empty at the start; an older
        // evaluation would end the wait at once and be returned as the new one.
        if (!SV::TestSupport::ProcessEventsUntil([&] { return !app.GetXDataList().empty(); },
                                                 20000)) {
            ADD_FAILURE() << (messages.empty() ? "no evaluation" : messages[0]);
            return nullptr;
        }
        EXPECT_EQ(app.GetXFerMech(), TWSX_MEMORY);
        // The streamed text is evaluated only on failure, when there is a first message, so
        // front() isn't called on an empty list.
        EXPECT_TRUE(messages.empty()) << messages.front();
        XData* data = app.GetXDataList().front();
        ExpectLevels(data, Reference("Gray", 16));
        EXPECT_EQ(data->GetMasterId(), kImageXId);
        EXPECT_NE(data->GetDocWindow(kImageXId), nullptr) << "the " << window << " is shown";
        return data;
    }

    // The signing folder below takes its path from keys, so keys has to be declared before it.
    Folder dir, keys;
    SigningFolder signing{keys.Path()};
    SV::ResMgr resources{"vexa510"};
    SV::ResMgr* previous = nullptr;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    AcquiringApp app;
    std::unique_ptr<SV::WorkWindow> parent;
    std::string m_saneDir;
};

TEST_F(AcquireEvaluation, A16BitGreyScanArrivesByMemoryAsANewEvaluation)
{
    ASSERT_NE(MainWindow(), 0u);
    ASSERT_TRUE(SV::Sysdepen::IsWindow(MainWindow()));
    XData* data = ScanSixteenBitGrey("image window");
    ASSERT_NE(data, nullptr);
    // The new evaluation enters the list before it becomes the active one, so the test lets events
    // run until then. The result of the wait is ignored because the next line checks the same
    // thing.
    SV::TestSupport::ProcessEventsUntil([&] { return app.GetActiveData() == data; }, 2000);
    EXPECT_EQ(app.GetActiveData(), data) << "the acquired image is the active evaluation";
    // The pointer to the evaluation being acquired must be cleared once the image has been handed
    // over.
    EXPECT_EQ(app.GetAcquisitionData(), nullptr);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(kImageXId));
    const ImageFormatInfo& f = image->GetFileAccess()->GetFormatInfo();
    EXPECT_EQ(f.GetBitsPerPixel(), 16);
    EXPECT_STREQ(f.GetDevice().GetStr(), "test:0") << "the source's product name";
    EXPECT_EQ(f.GetResolutionUnit(), 2);
    // The stored value is the size of a pixel in the unit, not dots per unit: 50 dpi gives 1/50 =
    // 0.02 inch.
    EXPECT_NEAR(f.GetXResolution(), 1.0 / 50.0, 1e-9) << "50 dots per inch";
}

// Colour scans of 24 and 48 bits by memory through the source's window:
// every sample of the new evaluation's image equals the one SANE's own
// front end scans.
TEST_F(AcquireEvaluation, RgbScansArriveByMemoryWithTheBackendsSamples)
{
    ASSERT_TRUE(apptest::InitTwainOnceLooked(app, MainWindow()));
    // Both passes share one application, so the second starts with the first evaluation still in
    // the list.
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        // The wait compares with this count; a test for a non-empty list would succeed at once in
        // the second pass.
        const size_t before = app.GetXDataList().size();
        ASSERT_TRUE(app.Acquire(MainWindow(), nullptr));
        SV::Dialog* source = SourceWindow();
        ASSERT_NE(source, nullptr);
        // Buttons 1 and 2 choose grey or colour, 3 and 4 choose 8 or 16 bits. For depth 8 button 4
        // is cleared and 3 set, for 16 the other way round.
        source->GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 1)->Check(false);
        source->GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 2)->Check(true);
        source->GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, depth == 8 ? 4 : 3)->Check(false);
        source->GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, depth == 8 ? 3 : 4)->Check(true);
        ASSERT_TRUE(source->PressButton(SV::RSC_PUSHBUTTON, 1)) << "Scan";
        ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil(
            [&] { return app.GetXDataList().size() > before; }, 20000))
            << (messages.empty() ? "" : messages[0]);
        EXPECT_TRUE(messages.empty()) << messages.front();
        // New evaluations are added at the end, so the last one belongs to this pass.
        XData* data = app.GetXDataList().back();
        auto* image = static_cast<GrayScaleImage*>(data->GetData(kImageXId));
        ASSERT_NE(image, nullptr);
        const auto& access = image->GetFileAccess();
        ASSERT_TRUE(access);
        const ImageFormatInfo& f = access->GetFormatInfo();
        // Counts the bits of the three samples together: 24 for depth 8 and 48 for depth 16.
        EXPECT_EQ(f.GetBitsPerPixel(), 3 * depth);
        EXPECT_EQ(f.GetSamplesPerPixel(), 3);
        EXPECT_EQ(f.GetPhotometric(), 2) << "RGB";
        const twaintest::Pixels reference = Reference("Color", depth);
        ASSERT_EQ(reference.channels, 3);
        ASSERT_EQ(f.GetWidth(), reference.width);
        ASSERT_EQ(f.GetHeight(), reference.height);
        const size_t bytes = size_t(depth / 8);
        auto raw = image->GetImageRawData();
        ASSERT_TRUE(raw && raw->GetRawAccess());
        const ImageRawAccess& lines = *raw->GetRawAccess();
        // Lines must be packed without padding, since the offsets below assume it. A line of 39
        // pixels with 16-bit samples takes 39 * 3 * 2 = 234 bytes.
        ASSERT_EQ(lines.getLineSize(), size_t(reference.width) * 3 * bytes);
        int wrong = 0;
        for (int y = 0; y < reference.height; ++y) {
            const auto* line = static_cast<const uint8_t*>(lines.getLine(y));
            ASSERT_NE(line, nullptr) << y;
            for (int x = 0; x < reference.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Samples are interleaved as red, green, blue. For x = 5, c = 2 and two bytes
                    // per sample the offset is (15 + 2) * 2 = 34.
                    const size_t at = (size_t(x) * 3 + size_t(c)) * bytes;
                    uint32_t v = line[at];
                    if (bytes == 2) {
                        uint16_t w;
                        // Copied instead of cast, which avoids an unaligned read. The two bytes
                        // are taken in the machine's own order, the order the image has to keep
                        // them in.
                        std::memcpy(&w, &line[at], 2);
                        v = w;
                    }
                    if (v != reference.At(x, y, c) && wrong++ < 3)
                        ADD_FAILURE() << "sample " << c << " at " << x << "," << y << ": " << v
                                      << " instead of " << reference.At(x, y, c);
                }
        }
        EXPECT_EQ(wrong, 0);
        // The backend's colour pattern is not grey: the test sees colour.
        bool coloured = false;
        // Looks along the middle row for a pixel whose red and green differ and stops at the
        // first. With a grey picture the comparison above would pass even if the channels were
        // swapped.
        for (int x = 0; x < reference.width && !coloured; ++x)
            coloured = reference.At(x, reference.height / 2, 0) !=
                       reference.At(x, reference.height / 2, 1);
        EXPECT_TRUE(coloured);
        // The source's window closed: the next scan opens it again.
        SV::Dialog* window = SourceWindow();
        ASSERT_NE(window, nullptr);
        // While a source is open Acquire returns false, and the next pass requires true, so the
        // session has to be closed and its end awaited.
        ASSERT_TRUE(window->PressButton(SV::RSC_PUSHBUTTON, 3)) << "Close";
        SV::TestSupport::ProcessEventsUntil([&] { return app.GetSourceWindow() == 0; }, 5000);
    }
}

// No source takes part here: the test puts the image into the application's TWAIN state and calls
// ImageInit itself, once for a bitmap in memory and once for a file.
TEST_F(AcquireEvaluation, ANativeBitmapAndATransferredFileBecomeEvaluations)
{
    // The native transfer: a packed 8-bit grey bitmap of the reference.
    const twaintest::Pixels grey = Reference("Gray", 8);
    // Bitmap rows are padded to a multiple of four bytes: a width of 39 gives (39 + 3) & ~3 = 40.
    const size_t stride = (size_t(grey.width) + 3) & ~size_t(3);
    // Room for the 40-byte header, a palette of 256 entries of 4 bytes and the rows. GHND zeroes
    // the block, so header fields that aren't written below are 0, as is the padding.
    TW_HANDLE handle = Win::GlobalAlloc(Win::GHND, 40 + 1024 + stride * size_t(grey.height));
    auto* block = static_cast<uint8_t*>(Win::GlobalLock(handle));
    // The header's own size, then width and height. A positive height means that the bottom row is
    // stored first.
    const uint32_t header[] = {40, uint32_t(grey.width), uint32_t(grey.height)};
    std::memcpy(block, header, sizeof header);
    const uint16_t planes = 1, bitCount = 8;
    std::memcpy(block + 12, &planes, 2);
    std::memcpy(block + 14, &bitCount, 2);
    // Palette entry i is grey level i, so a pixel's index and its level are the same number and
    // can be compared with the reference directly. The fourth byte of an entry stays 0.
    for (int i = 0; i < 256; ++i)
        block[40 + 4 * i] = block[40 + 4 * i + 1] = block[40 + 4 * i + 2] = uint8_t(i);
    // Writes the rows upside down to match the positive height: with 30 rows, y = 0 goes to stored
    // row 29. Without this the image would arrive mirrored.
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
            block[40 + 1024 + stride * size_t(grey.height - 1 - y) + size_t(x)] =
                uint8_t(grey.At(x, y, 0));
    Win::GlobalUnlock(handle);
    TW_IDENTITY source{};
    std::strcpy(source.Manufacturer, "SANE");
    std::strcpy(source.ProductName, "test:0");
    TW_IMAGEINFO info{};
    info.PixelType = TWPT_GRAY;
    app.Deliver(TWSX_NATIVE);
    app.SetNativeImage(handle);
    // Works without an event loop: the evaluation is in the list when the call returns, so nothing
    // has to be awaited.
    EXPECT_EQ(app.ImageInit(&source, &info), 0);
    ASSERT_EQ(app.GetXDataList().size(), 1u) << (messages.empty() ? "" : messages[0]);
    ExpectLevels(app.GetXDataList().front(), grey);
    EXPECT_NE(app.GetXDataList().front()->GetDocWindow(kImageXId), nullptr);
    EXPECT_EQ(app.GetActiveData(), app.GetXDataList().front()) << "the new image is active";

    // The file transfer: a 16-bit TIFF file that SANE's front end wrote.
    const std::string file = dir.Path() + "/scan.tif";
    // Called for the file it writes; the pixels it returns are empty in this form and are ignored.
    Reference("Gray", 16, "tiff", file);
    app.Deliver(TWSX_FILE);
    app.SetFilePath(file);
    EXPECT_EQ(app.ImageInit(&source, &info), 0) << (messages.empty() ? "" : messages[0]);
    ASSERT_EQ(app.GetXDataList().size(), 2u);
    // Scans the picture once more as PNM, so the TIFF file as the program reads it is compared
    // with pixels that came by another route.
    ExpectLevels(app.GetXDataList().back(), Reference("Gray", 16));
    // The evaluation names the transferred file itself as its raw data, under the full path that
    // was handed in.
    EXPECT_EQ(app.GetXDataList().back()->GetRawDataName().StdString(), file);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The colour picture document of the same study takes the scan as its grey
// image, in a new evaluation of its own with its window.
class AcquireColourPicture : public AcquireEvaluation
{
protected:
    // Just the document and its module differ; SetUp picks them up and the scan helper runs
    // unchanged.
    const char* ImageDocument() const override { return "Color Image"; }
    const char* ImageModule() const override { return "vxrgb510.dll"; }
};

TEST_F(AcquireColourPicture, AScanArrivesByMemoryAsANewColourPictureEvaluation)
{
    XData* data = ScanSixteenBitGrey("colour picture window");
    ASSERT_NE(data, nullptr);
    // The colour document keeps the scan as a GrayScaleImage under the same id, so the checks for
    // the grey document apply here as well.
    auto* image = static_cast<GrayScaleImage*>(data->GetData(kImageXId));
    const ImageFormatInfo& f = image->GetFileAccess()->GetFormatInfo();
    EXPECT_STREQ(f.GetDevice().GetStr(), "test:0");
    EXPECT_NEAR(f.GetXResolution(), 1.0 / 50.0, 1e-9) << "50 dots per inch";
}

// A native bitmap carries its pixel size (pixels per metre): whatever unit
// was negotiated with the source, the evaluation's image has that pixel
// size; the unit only says how the source counted its resolution.
TEST_F(AcquireEvaluation, ANativeBitmapKeepsItsPixelSizeInEveryUnit)
{
    struct Case
    {
        TW_UINT16 unit;
        // One resolution in four units: 254 dots per inch are 100 per centimetre, 254 / 6 = 42.33
        // per pica and 254 / 72 = 3.53 per point.
        double dotsPerUnit; // what the source reports for 254 dpi
    } cases[] = {{TWUN_INCHES, 254.0},
                 {TWUN_CENTIMETERS, 100.0},
                 {TWUN_PICAS, 254.0 / 6.0},
                 {TWUN_POINTS, 254.0 / 72.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // 4 by 2 grey pixels at 10,000 pixels per metre: 0.1 mm each.
        const size_t stride = 4;
        // The pixels stay zero from the allocation, as this test looks at sizes and not at levels.
        // A width of 4 needs no padding.
        TW_HANDLE handle = Win::GlobalAlloc(Win::GHND, 40 + 1024 + stride * 2);
        auto* block = static_cast<uint8_t*>(Win::GlobalLock(handle));
        const uint32_t header[] = {40, 4, 2};
        std::memcpy(block, header, sizeof header);
        const uint16_t planes = 1, bitCount = 8;
        std::memcpy(block + 12, &planes, 2);
        std::memcpy(block + 14, &bitCount, 2);
        const uint32_t perMetre = 10000;
        // Offsets 24 and 28 hold the horizontal and vertical pixels per metre: 1000 mm / 10000 =
        // 0.1 mm per pixel.
        std::memcpy(block + 24, &perMetre, 4);
        std::memcpy(block + 28, &perMetre, 4);
        for (int i = 0; i < 256; ++i)
            block[40 + 4 * i] = block[40 + 4 * i + 1] = block[40 + 4 * i + 2] = uint8_t(i);
        Win::GlobalUnlock(handle);
        TW_IDENTITY source{};
        TW_IMAGEINFO info{};
        info.PixelType = TWPT_GRAY;
        // Agrees with the bitmap if the unit is respected. If the unit were ignored the size would
        // come out wrong: 100 per centimetre read as 100 per inch would give 0.254 mm instead of
        // 0.1 mm.
        info.XResolution = FloatToFix32(float(c.dotsPerUnit));
        info.YResolution = FloatToFix32(float(c.dotsPerUnit));
        const size_t before = app.GetXDataList().size();
        app.SetUnit(c.unit);
        app.Deliver(TWSX_NATIVE);
        app.SetNativeImage(handle);
        EXPECT_EQ(app.ImageInit(&source, &info), 0);
        // Fatal, because without a new entry back() below would show the evaluation of the
        // previous unit, or nothing at all in the first pass.
        ASSERT_EQ(app.GetXDataList().size(), before + 1);
        auto* image = static_cast<GrayScaleImage*>(app.GetXDataList().back()->GetData(kImageXId));
        ASSERT_NE(image, nullptr);
        const ImageFormatInfo& f = image->GetFileAccess()->GetFormatInfo();
        EXPECT_NEAR(f.GetPixelSize().Width(), 0.1, 1e-6) << "unit " << f.GetResolutionUnit();
        EXPECT_NEAR(f.GetPixelSize().Height(), 0.1, 1e-6);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A slow scan (the backend waits between blocks) cancelled in the source's
// window.
class AcquireCancelled : public AcquireEvaluation
{
protected:
    // Makes the scan last long enough to be cancelled. 150 mm at 100 dpi are about 590 pixels each
    // way, so an 8-bit grey scan takes some 170 reads of 2048 bytes; at 20 ms each that is over 3
    // seconds.
    std::string BackendConfig() const override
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

TEST_F(AcquireCancelled, ACancelledScanLeavesNoEvaluationAndNoFile)
{
    const std::string temp = SV::System::GetTempFolder().StdString();
    // The temporary folder is shared with other programs, so the test compares its image files
    // before and after instead of expecting none.
    const std::vector<std::string> before = twaintest::ImageFiles(temp);
    ASSERT_TRUE(apptest::InitTwainOnceLooked(app, MainWindow()));
    ASSERT_TRUE(app.Acquire(MainWindow(), nullptr));
    SV::Dialog* source = SourceWindow();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->PressButton(SV::RSC_PUSHBUTTON, 1)) << "Scan";
    // The program's window keeps working while the scan runs.
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 300);
    // Checked after 300 ms of running events, when the scan is still under way. A button that
    // became live only after the scan would fail here.
    EXPECT_TRUE(source->GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 2)->IsEnabled())
        << "Cancel Scan is live during the scan";
    ASSERT_TRUE(source->PressButton(SV::RSC_PUSHBUTTON, 2)) << "Cancel Scan";
    // The condition is never true, so this waits the full time. That something does not arrive can
    // be seen only after a late image has had its chance.
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 1500);
    EXPECT_TRUE(app.GetXDataList().empty()) << "no evaluation";
    // The evaluation begun for the scan must not stay behind as a half-finished one either.
    EXPECT_EQ(app.GetAcquisitionData(), nullptr);
    EXPECT_TRUE(messages.empty()) << "a cancel shows no message: " << messages.front();
    EXPECT_EQ(twaintest::ImageFiles(temp), before) << "no temporary file";
    EXPECT_TRUE(twaintest::ImageFiles(dir.Path()).empty());
}

} // namespace VEXA_UNITY_ID
} // namespace
