// The source's own window: it shows the device's settings, scans with them
// without blocking the application's windows, shows progress, lets the
// user cancel, and asks the application to close the source when the user
// closes it. While it is shown modally the application's window is
// disabled.

#include "platform/sv/test_support.h"
#include "platform/twain/sane_source.h"
#include "platform/twain/source_dialog.h"
#include "platform/twain/source_manager.h"
#include "platform/twain/tests/twain_test_util.h"

namespace {

using twaintest::Pixels;
using twaintest::TwainSession;

// Adds the step of showing the source's window to the session. The source must be open first,
// because Enable finds it by the Id in m_source.
class SourceWindowTest : public TwainSession
{
protected:
    // Gives null when no source has that Id or it has no window, so callers check the result. The
    // check inside is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    DlgScanSource* Enable(bool modal)
    {
        TW_USERINTERFACE ui{1, TW_BOOL(modal ? 1 : 0),
                            reinterpret_cast<TW_HANDLE>(uintptr_t(m_window->GethWnd()))};
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        SaneSource* source = SourceManager::Get().FindSource(m_source.Id);
        return source ? source->GetDialog() : nullptr;
    }
};

TEST_F(SourceWindowTest, ScanWithTheWindowsSettingsAndCloseByTheUser)
{
    OpenSource();
    // Setting the depth before the window opens means the 8-bit button checked below shows a value
    // this test chose.
    ASSERT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 8), TWRC_SUCCESS);
    DlgScanSource* dialog = Enable(true);
    ASSERT_NE(dialog, nullptr) << "the source shows its window";
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_FALSE(m_window->IsEnabled()) << "a modal source window disables the application's";
    EXPECT_TRUE(dialog->GetGreyButton().IsChecked()) << "the device's mode is shown";
    EXPECT_TRUE(dialog->GetBits8Button().IsChecked());
    EXPECT_EQ(dialog->GetResolutionField().GetValue(), 50);
    // The field counts tenths of a millimetre.
    EXPECT_EQ(dialog->GetWidthField().GetValue(), 200) << "20.0 mm wide";
    EXPECT_FALSE(dialog->GetCancelButton().IsEnabled()) << "nothing to cancel yet";
    EXPECT_TRUE(SV::TestSupport::GrabToPng(*dialog, (m_dir + "/../source_window.png").c_str()));

    // The user scans in colour with 16 bits at 100 dpi.
    dialog->GetColourButton().Check();
    // The old choice is cleared explicitly, so the test does not rely on one button unchecking its
    // neighbour.
    dialog->GetGreyButton().Check(false);
    dialog->GetBits16Button().Check();
    dialog->GetBits8Button().Check(false);
    dialog->GetResolutionField().SetValue(100);
    ASSERT_TRUE(dialog->PressButton(SV::RSC_PUSHBUTTON, 1)) << "Scan";
    // The scan runs while events are handled, so image calls have to wait for this message.
    ASSERT_TRUE(WaitForEvent(MSG_XFERREADY)) << "the image is ready";
    EXPECT_FALSE(dialog->GetScanButton().IsEnabled()) << "no second scan before the transfer";

    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.BitsPerPixel, 48);
    EXPECT_EQ(info.XResolution.Whole, 100);
    // 20 / 25.4 * 100 is 78.74, and only whole pixels count.
    EXPECT_EQ(info.ImageWidth, 78) << "20 mm at 100 dpi";
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    Win::GlobalFree(bitmap);
    EXPECT_EQ(EndTransfer(), 0);
    EXPECT_TRUE(dialog->GetScanButton().IsEnabled()) << "ready for the next scan";
    EXPECT_EQ(dialog->GetStatus(), "Image transferred.");

    // The user closes the window: the source asks the application to close
    // it, and disabling takes the window away.
    m_events.clear();
    // The recorded events were emptied just before, so a close request recorded from here on
    // belongs to this press.
    ASSERT_TRUE(dialog->PressButton(SV::RSC_PUSHBUTTON, 3)) << "Close";
    ASSERT_TRUE(WaitForEvent(MSG_CLOSEDSREQ, 5000));
    TW_USERINTERFACE ui{0, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    // Disabling removes only the window. The source itself stays open, which is why it is still
    // found by its Id.
    EXPECT_EQ(SourceManager::Get().FindSource(m_source.Id)->GetDialog(), nullptr);
    EXPECT_TRUE(m_window->IsEnabled()) << "the application's window is enabled again";
}

class SlowWindowTest : public SourceWindowTest
{
protected:
    // Replaces the session's configuration with one slow device. Small blocks with a pause between
    // them keep the scan running long enough to be watched and cancelled.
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

TEST_F(SlowWindowTest, ProgressShowsAndCancelStopsTheScan)
{
    OpenSource();
    DlgScanSource* dialog = Enable(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(m_window->IsEnabled()) << "a modeless window leaves the application's enabled";
    ASSERT_TRUE(dialog->PressButton(SV::RSC_PUSHBUTTON, 1));
    // Progress above 0 proves that data has arrived, so the cancel below meets a scan in full run
    // and not one about to start.
    EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(
        [&] { return dialog->GetProgressBar().GetValue() > 0; }, 10000))
        << "the progress grows while the window stays responsive";
    EXPECT_TRUE(dialog->GetCancelButton().IsEnabled());
    EXPECT_FALSE(dialog->GetScanButton().IsEnabled());
    ASSERT_TRUE(dialog->PressButton(SV::RSC_PUSHBUTTON, 2)) << "Cancel Scan";
    // Needs no null check: Enable got the dialog from this same source.
    SaneSource* source = SourceManager::Get().FindSource(m_source.Id);
    // Pressing Cancel only asks for the end; the scan stops while events are handled.
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return !source->IsScanning(); }, 10000));
    // The status text may follow the end of the scan. The result of this wait is not checked,
    // because the comparison below fails with the actual text.
    SV::TestSupport::ProcessEventsUntil([&] { return dialog->GetStatus() == "Scan cancelled."; },
                                        2000);
    EXPECT_EQ(dialog->GetStatus(), "Scan cancelled.");
    EXPECT_TRUE(dialog->GetScanButton().IsEnabled()) << "the user may scan again";
    for (TW_UINT16 m : m_events)
        EXPECT_NE(m, MSG_XFERREADY) << "a cancelled scan brings no image";
    // State 5 is enabled without an image: the cancel neither disables the source (4) nor
    // announces a transfer (6).
    EXPECT_EQ(source->GetState(), 5);
}

} // namespace
