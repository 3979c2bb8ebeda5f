// TWAIN acquisition of the program: the container helpers, the client that
// opens the source manager, negotiates, shows the source's window and takes
// its images (here from SANE's test backend), and the program's hand-over
// of an image to the grey image document, which says plainly that the
// module is missing instead of losing the image silently.

#include "app/tests/toolkit_start.h"
#include "app/tests/twain_looking.h"
#include "app/vexa_app.h"
#include "app/x_twain.h"
#include "framework/data/x_data.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/list_box.h"
#include "platform/sv/resource.h"
#include "platform/sv/svmain.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"
#include "platform/twain/tests/twain_test_util.h"
#include "platform/win/global_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// --- Helpers --------------------------------------------------------------

TEST(TwainHelpers, Fix32ConversionsRoundAsTheProgramExpects)
{
    // The fraction counts in 1/65536 steps: 300.5 gives Whole 300 and Frac 0.5 * 65536 = 32768.
    // Both test values are exact in binary, so the way back has nothing to round.
    const TW_FIX32 f = FloatToFix32(300.5f);
    EXPECT_EQ(f.Whole, 300);
    EXPECT_EQ(f.Frac, 0x8000) << "a half is 32768 / 65536";
    EXPECT_FLOAT_EQ(Fix32ToFloat(f), 300.5f);
    EXPECT_FLOAT_EQ(Fix32ToFloat(TW_FIX32{72, 0}), 72.0f);
    EXPECT_EQ(TwainItemSize(TWTY_UINT8), 1);
    EXPECT_EQ(TwainItemSize(TWTY_INT32), 4);
    EXPECT_EQ(TwainItemSize(TWTY_BOOL), 2);
    // The 7 stands twice, so the search has to return the first match, index 1. With a count of 1
    // it sees just the 5 and gives -1.
    const TW_UINT16 list[] = {5, 7, 7};
    EXPECT_EQ(TWIndexOfUINT16(7, list, 3), 1);
    EXPECT_EQ(TWIndexOfUINT16(9, list, 3), -1);
    EXPECT_EQ(TWIndexOfUINT16(7, list, 1), -1) << "only the first count entries";
}

// The extension is matched without regard to case, and one that isn't known falls back to TIFF.
// The way back is therefore not a plain inverse: "png" becomes TWFF_TIFF, which gives "tif".
TEST(TwainHelpers, FileFormatsByExtension)
{
    struct Row
    {
        const char* ext;
        TW_UINT16 format;
        const char* back;
    };
    const Row rows[] = {{"tif", TWFF_TIFF, "tif"}, {"PCT", TWFF_PICT, "pct"},
                        {"Jpg", TWFF_JFIF, "jpg"}, {"bmp", TWFF_BMP, "bmp"},
                        {"png", TWFF_TIFF, "tif"}, {"", TWFF_TIFF, "tif"}};
    for (const Row& r : rows) {
        EXPECT_EQ(TwainFileFormat(r.ext), r.format) << r.ext;
        EXPECT_STREQ(TwainFileExtension(r.format), r.back);
    }
    EXPECT_STREQ(TwainFileExtension(99), "tif");
}

// Builds containers in global memory and reads them back. The helpers return 0 on success and 1 on
// failure, and a builder allocates the container that the test then has to free.
TEST(TwainHelpers, ContainersAreBuiltAndReadWithTheirItemWidths)
{
    // An enumeration: current and default index, positions, and an index
    // past the items that reads nothing.
    const TW_UINT16 items[] = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
    TW_ENUMERATION header{};
    header.ItemType = TWTY_UINT16;
    header.NumItems = 3;
    header.CurrentIndex = 2;
    header.DefaultIndex = 0;
    TW_CAPABILITY cap{ICAP_XFERMECH, 0, nullptr};
    ASSERT_EQ(BuildEnumeration(&cap, &header, items), 0);
    EXPECT_EQ(cap.ConType, TWON_ENUMERATION);
    // The packed header takes 14 bytes (one 16-bit and three 32-bit fields) and the three 16-bit
    // items take 6. The check is a lower bound, so a larger block passes too.
    EXPECT_GE(Win::GlobalSize(cap.hContainer), 14u + 6u);
    // Filled with a pattern to show how many bytes the helper writes. The low half is replaced and
    // the upper 0xAAAA must survive; a caller that passes a 32-bit variable for a 16-bit item has
    // to clear it first.
    uint32_t out = 0xAAAAAAAA;
    ASSERT_EQ(ExtractCurrentValue(&cap, &out), 0);
    EXPECT_EQ(out, 0xAAAA0000u | TWSX_MEMORY) << "two bytes written for a 16-bit item";
    TW_UINT16 value = 0;
    // Negative numbers select a role and others a position. DefaultIndex is 0, so -2 yields the
    // first item, TWSX_NATIVE, while 1 yields the second, TWSX_FILE.
    ASSERT_EQ(ExtractEnumerationValue(&cap, &value, -2), 0);
    EXPECT_EQ(value, TWSX_NATIVE) << "-2 is the default index";
    ASSERT_EQ(ExtractEnumerationValue(&cap, &value, 1), 0);
    EXPECT_EQ(value, TWSX_FILE);
    EXPECT_EQ(ExtractEnumerationValue(&cap, &value, 3), 1) << "past the items";
    Win::GlobalFree(cap.hContainer);

    TW_CAPABILITY one{CAP_XFERCOUNT, 0, nullptr};
    // The item type decides how much of the value comes back: of 0x1234 an 8-bit read returns
    // 0x34, and the three upper bytes of the target keep their 0xFF.
    ASSERT_EQ(BuildOneValue(&one, TWTY_UINT8, 0x1234), 0);
    EXPECT_EQ(Win::GlobalSize(one.hContainer), 6u) << "a one-value holds six bytes";
    uint32_t byte = 0xFFFFFFFF;
    ASSERT_EQ(ExtractOneValue(&one, &byte), 0);
    EXPECT_EQ(byte, 0xFFFFFF34u) << "one byte written for an 8-bit item";
    Win::GlobalFree(one.hContainer);

    // Filled in by hand. GHND gives zeroed memory, so the fields not set here are 0.
    TW_CAPABILITY range{ICAP_XRESOLUTION, TWON_RANGE,
                        Win::GlobalAlloc(Win::GHND, sizeof(TW_RANGE))};
    auto* r = static_cast<TW_RANGE*>(Win::GlobalLock(range.hContainer));
    r->ItemType = TWTY_UINT32;
    r->CurrentValue = 600;
    r->DefaultValue = 300;
    Win::GlobalUnlock(range.hContainer);
    uint32_t v = 0;
    // For a range -1 selects the current value and 0 the default. This differs from an
    // enumeration, where 0 and above are positions and -2 is the default.
    ASSERT_EQ(ExtractRangeValue(&range, &v, -1), 0);
    EXPECT_EQ(v, 600u);
    ASSERT_EQ(ExtractRangeValue(&range, &v, 0), 0);
    EXPECT_EQ(v, 300u);
    Win::GlobalFree(range.hContainer);

    // Has neither a readable type nor memory, so both helpers must fail through their return value
    // instead of touching v.
    TW_CAPABILITY none{0, TWON_ARRAY, nullptr};
    EXPECT_EQ(ExtractCurrentValue(&none, &v), 1) << "an array has no current value";
    EXPECT_EQ(ExtractOneValue(&none, &v), 1) << "no memory to lock";
}

// --- The client over the source manager -------------------------------

// Writes the test backend's configuration into the folder that
// SANE_CONFIG_DIR names for this test run, and removes it afterwards.
class TestBackend
{
public:
    // Without the variable nothing is written and Dir() stays empty, which the fixture's SetUp
    // turns into a failure. Two devices are configured because the selection test needs a second
    // one, "test:1". The small area keeps scans short: 20 mm at 50 dpi is about 39 pixels.
    TestBackend()
    {
        const char* dir = std::getenv("SANE_CONFIG_DIR");
        m_dir = dir ? dir : "";
        if (m_dir.empty()) return;
        twaintest::WriteFile(m_dir + "/dll.conf", "test\n");
        twaintest::WriteFile(m_dir + "/test.conf", "number_of_devices 2\n"
                                                   "test-picture \"Color pattern\"\n"
                                                   "resolution 50.0\n"
                                                   "br_x 20.0\n"
                                                   "br_y 15.0\n");
    }
    ~TestBackend()
    {
        if (m_dir.empty()) return;
        unlink((m_dir + "/dll.conf").c_str());
        unlink((m_dir + "/test.conf").c_str());
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

// A client that keeps what arrives.
class RecordingTwain : public XTwain
{
public:
    // The identity is complete before a test opens the manager with this object.
    RecordingTwain()
    {
        m_appIdentity.ProtocolMajor = 1;
        m_appIdentity.ProtocolMinor = 8;
        m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
        std::strcpy(m_appIdentity.ProductName, "twain client test");
    }
    // Counts and copies before calling the base, so an image is recorded even if the base rejects
    // it. The info is copied by value because the tests read it after this call has returned.
    int ImageInit(TW_IDENTITY* source, TW_IMAGEINFO* info) override
    {
        ++images;
        sourceName = source->ProductName;
        lastInfo = *info;
        return XTwain::ImageInit(source, info);
    }
    // Puts a strip at its row in one buffer for the whole image: with 40 bytes per row, a strip
    // with YOffset 10 goes to byte 400. This assumes strips of full width with the same
    // BytesPerRow, as XOffset isn't looked at. A null strip is refused.
    bool SetMemXFerData(TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip) override
    {
        if (!strip) return false;
        const size_t rowBytes = strip->BytesPerRow;
        // Sized on the first strip and kept afterwards, so one recorder holds images of one size;
        // a second, larger image would not fit.
        if (pixels.empty()) pixels.resize(rowBytes * size_t(info->ImageLength));
        std::memcpy(pixels.data() + size_t(strip->YOffset) * rowBytes, strip->Memory.TheMem,
                    size_t(strip->BytesWritten));
        ++strips;
        return true;
    }
    int images = 0;
    int strips = 0;
    std::string sourceName;
    TW_IMAGEINFO lastInfo{};
    std::vector<uint8_t> pixels;
};

// Gives a test the configured backend, a parent window and a message box handler that answers OK
// and keeps the text. The backend is declared first, so its configuration exists before the other
// members and is removed after they are gone.
class TwainClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the window below needs a running toolkit.
        VexaTest::StartProgramToolkit();
        ASSERT_FALSE(backend.Dir().empty()) << "the test run gives SANE_CONFIG_DIR";
        window = std::make_unique<SV::WorkWindow>(nullptr, SV::WB_MOVEABLE);
        window->Show();
        // An unanswered box would wait for a user. The texts are kept so that tests can require a
        // certain message or none.
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.GetStr());
            return SV::RET_OK;
        });
    }
    // Hooks are global to the process, so one that a test installed must not reach the next test.
    void TearDown() override { SV::Sysdepen::ChangeHook(nullptr); }

    // The source's own window, once the client enabled it.
    SV::Dialog* SourceWindow(const XTwain& twain)
    {
        // Waits because the source is enabled through events after Acquire has returned. The
        // result is null when no dialog appears in time, so callers check it before use.
        SV::TestSupport::ProcessEventsUntil([&] { return twain.GetSourceWindow() != 0; }, 500);
        return dynamic_cast<SV::Dialog*>(SV::Sysdepen::GetSVWindow(twain.GetSourceWindow()));
    }

    TestBackend backend;
    std::unique_ptr<SV::WorkWindow> window;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
};

// Walks through a whole session: look for a source, acquire, press Scan in the source's window,
// compare the pixels with an independent scan, then close. The push buttons of that window are 1
// for Scan, 2 for Cancel Scan and 3 for Close.
TEST_F(TwainClientTest, AcquireNegotiatesMemoryTransferAndDeliversTheScannedImage)
{
    RecordingTwain twain;
    ASSERT_TRUE(apptest::InitTwainOnceLooked(twain, window->GethWnd()))
        << "a default source exists";
    EXPECT_FALSE(twain.IsManagerOpen()) << "InitTwain closes the manager again";

    ASSERT_TRUE(twain.Acquire(window->GethWnd(), nullptr));
    EXPECT_TRUE(twain.IsSourceOpen());
    EXPECT_STREQ(twain.GetSourceIdentity().ProductName, "test:0");
    SV::Dialog* source = SourceWindow(twain);
    ASSERT_NE(source, nullptr) << "the source's window is the active window after enabling";
    // The return value tells a new session from one already open, so false is no error here.
    EXPECT_FALSE(twain.Acquire(window->GethWnd(), nullptr)) << "a second Acquire only shows it";

    ASSERT_TRUE(source->PressButton(SV::RSC_PUSHBUTTON, 1)) << "Scan";
    // The checks below read strips and pixels straight away, so the whole image has to be in by
    // the time ImageInit is counted.
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return twain.images > 0; }, 20000))
        << "the image arrives through the message hook";
    EXPECT_EQ(twain.GetXFerMech(), TWSX_MEMORY) << "memory transfer when the source takes it";
    EXPECT_EQ(twain.sourceName, "test:0");
    EXPECT_GT(twain.strips, 0);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);

    twaintest::Pixels reference;
    const std::string file = backend.Dir() + "/../tmp/acquire.pnm";
    const std::string problem =
        twaintest::Scanimage(std::string(), "--mode Gray --depth 8 --format=pnm", file);
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_TRUE(twaintest::ReadPnm(file, reference));
    // The sizes must agree before ReadRows, which takes width times height samples from the
    // recorded buffer on the strength of the reference alone.
    ASSERT_EQ(twain.lastInfo.ImageWidth, reference.width);
    ASSERT_EQ(twain.lastInfo.ImageLength, reference.height);
    twaintest::Pixels got;
    // One channel of 8 bits with a row step equal to the width: the comparison holds for rows that
    // carry no padding.
    twaintest::ReadRows(twain.pixels.data(), reference.width, reference.height, 1, 8,
                        size_t(reference.width), got);
    EXPECT_TRUE(got.samples == reference.samples) << "the grey pattern of the backend";

    // The user closes the source's window: the client closes the source and
    // the manager and gives the message hook back.
    ASSERT_TRUE(source->PressButton(SV::RSC_PUSHBUTTON, 3)) << "Close";
    // Closing is finished through events, so the state is polled before the checks.
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return !twain.IsManagerOpen(); }, 5000));
    EXPECT_FALSE(twain.IsSourceOpen());
    // This test installed no hook of its own, so the one to come back is null.
    EXPECT_EQ(SV::Sysdepen::GetHook(), nullptr) << "the hook before the manager is back";
    EXPECT_TRUE(window->IsEnabled());
}

// The choice has to outlast the manager: SelectSource closes it, and the later Acquire opens it
// again and must find the same default.
TEST_F(TwainClientTest, SelectSourceRemembersTheChoiceAndClosesTheManager)
{
    RecordingTwain twain;
    answers.OnDialog([](SV::ModalDialog& d) {
        // Positions count from 0, so entry 1 is the second configured device, "test:1".
        d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1)->SelectEntryPos(1);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_TRUE(twain.SelectSource(window->GethWnd()));
    EXPECT_FALSE(twain.IsManagerOpen());
    ASSERT_TRUE(twain.Acquire(window->GethWnd(), nullptr));
    EXPECT_STREQ(twain.GetSourceIdentity().ProductName, "test:1") << "the chosen default";
    // Ends the session from the program's side while the source is still open, without its Close
    // button.
    twain.TerminateTwain();
    EXPECT_FALSE(twain.IsManagerOpen());

    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    EXPECT_FALSE(twain.SelectSource(window->GethWnd())) << "a cancelled choice";
    EXPECT_FALSE(twain.SelectSource(0)) << "no window, no dialog";
}

// Global because the hook is a plain function and can't capture state. It has to be reset before a
// message is sent, or an earlier hit would count.
bool g_previousSaw = false;
// Returning true marks the message as handled and makes 7 the result of SendMessage; with false it
// goes on its normal way.
bool RecordingHook(uint32_t, uint32_t message, uintptr_t, intptr_t, int32_t& result)
{
    if (message != 0x500) return false;
    g_previousSaw = true;
    result = 7;
    return true;
}

TEST_F(TwainClientTest, MessagesOfOtherHooksPassWhileTheManagerIsOpen)
{
    // While the source list is shown (manager open, no source) and while a
    // source is open, the program's own messages (autosave 0x500) still
    // reach the hook installed before.
    SV::Sysdepen::ChangeHook(&RecordingHook);
    // Created after the recording hook was installed, so that hook is the one the client finds and
    // must pass messages on to.
    RecordingTwain twain;
    // Runs inside SelectSource while its dialog is open, the one moment when the manager is open
    // without a source.
    answers.OnDialog([&](SV::ModalDialog& d) {
        g_previousSaw = false;
        EXPECT_EQ(SV::Sysdepen::SendMessage(window->GethWnd(), 0x500, 0, 0), 7);
        EXPECT_TRUE(g_previousSaw) << "during the source selection";
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    twain.SelectSource(window->GethWnd());
    ASSERT_TRUE(twain.Acquire(window->GethWnd(), nullptr));
    g_previousSaw = false;
    EXPECT_EQ(SV::Sysdepen::SendMessage(window->GethWnd(), 0x500, 0, 0), 7);
    EXPECT_TRUE(g_previousSaw) << "with a source open";
    twain.TerminateTwain();
    // The exact hook from before must be back, not merely none; TearDown then clears it.
    EXPECT_EQ(SV::Sysdepen::GetHook(), &RecordingHook);
}

// Both calls fail, yet between them they show a single message, so a missing manager is reported
// once.
TEST_F(TwainClientTest, WithoutASourceManagerNothingIsOffered)
{
    RecordingTwain twain;
    twain.SetManagerLibrary("no_such_twain_manager");
    EXPECT_FALSE(twain.InitTwain(window->GethWnd()));
    EXPECT_FALSE(twain.Acquire(window->GethWnd(), nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Open TWAIN Manager failed.");
}

// --- The program's hand-over ---------------------------------------------

class VexaTwainTest : public TwainClientTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the application object needs the toolkit that it starts.
        TwainClientTest::SetUp();
        app = std::make_unique<VexaApp>();
        app->InitVersion();
    }
    void TearDown() override
    {
        // The session has to end before the application object goes, and that object before the
        // base clears the hook and the window is destroyed.
        app->TerminateTwain();
        app.reset();
        TwainClientTest::TearDown();
    }
    std::unique_ptr<VexaApp> app;
};

TEST_F(VexaTwainTest, IdentityIsTheProgramsAndASourceMakesAcquisitionAvailable)
{
    ASSERT_TRUE(apptest::InitTwainOnceLooked(*app, window->GethWnd()));
    const TW_IDENTITY& id = app->GetAppIdentity();
    EXPECT_STREQ(id.ProductName, "Vexa");
    EXPECT_STREQ(id.ProductFamily, "VEXA Image Analyzer");
    EXPECT_STREQ(id.Manufacturer, "Kolvane");
    EXPECT_STREQ(id.Version.Info, "Version 5.1 SP 6");
    EXPECT_EQ(id.Version.MajorNum, 5);
    EXPECT_EQ(id.Version.MinorNum, 1);
    EXPECT_EQ(id.Version.Language, TWLG_USA);
    EXPECT_EQ(id.ProtocolMinor, 8);
    // 3 is DG_CONTROL | DG_IMAGE. The unary plus hands the macro a copy: it takes its arguments by
    // reference, which a field of a packed struct can't be bound to.
    EXPECT_EQ(+id.SupportedGroups, 3u);
    EXPECT_EQ(+id.Id, 0u) << "the manager's Id is given back on closing";
}

TEST_F(VexaTwainTest, ImageWithoutTheGreyImageModuleIsReportedAndLeavesNothing)
{
    // The source delivers, but no grey image document is linked: the user
    // is told why the image does not open, and no evaluation stays.
    ASSERT_TRUE(apptest::InitTwainOnceLooked(*app, window->GethWnd()));
    // From here the path is the one of a real scan; it ends in a message because no study with an
    // image document is active.
    ASSERT_TRUE(app->Acquire(window->GethWnd(), nullptr));
    SV::Dialog* source = SourceWindow(*app);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->PressButton(SV::RSC_PUSHBUTTON, 1));
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return !messages.empty(); }, 20000));
    // Gives a second message up to half a second to arrive before the state is checked. It isn't
    // required, so the result is ignored.
    SV::TestSupport::ProcessEventsUntil([&] { return messages.size() >= 2; }, 500);
    EXPECT_NE(messages[0].find("grey image module"), std::string::npos) << messages[0];
    EXPECT_EQ(app->GetAcquisitionData(), nullptr);
    EXPECT_TRUE(app->GetXDataList().empty()) << "no evaluation is left behind";

    messages.clear();
    // The hand-over called directly, without a scan: it returns 0 and shows exactly one message.
    EXPECT_EQ(app->HandToImageDoc(VexaApp::HANDOVER_BITMAP, nullptr, nullptr), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not available"), std::string::npos);
}

} // namespace VEXA_UNITY_ID
} // namespace
