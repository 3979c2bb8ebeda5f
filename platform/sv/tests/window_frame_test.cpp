// Window frames and control colours as a user sees them: a document window
// in the MDI area has a title bar with its caption and a border around its
// output area; disabled texts stay readable on the dialog grey.

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace SV;

constexpr QRgb kYellow = 0xFFFF00;

QRgb At(const QImage& rImage, int x, int y)
{
    return rImage.pixel(x, y) & 0xFFFFFF;
}

// A document window whose output area is all yellow.
class YellowDoc : public MDIWindow
{
public:
    explicit YellowDoc(WorkWindow* pParent) : MDIWindow(pParent, 498) {}
    void Paint(const T_RECTANGLE<short>&) override
    {
        const T_SIZE<short> aSize = GetOutputSizePixel();
        ChangePen(Pen(Color(COL_YELLOW)));
        ChangeFillInBrush(Brush(Color(COL_YELLOW)));
        DrawRect(T_RECTANGLE<short>(0, 0, short(aSize.Width() - 1), short(aSize.Height() - 1)));
    }
};

class WindowFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::EnsureApplication(); }
};

// The MDI area as it is on the screen.
QImage GrabArea(WorkWindow& rMain, Window& rDoc)
{
    rDoc.Update();
    TestSupport::ProcessEvents();
    return rMain.ImplGetMdiArea()->grab().toImage();
}

TEST_F(WindowFrameTest, DocumentWindowShowsTitleBarWithCaptionAndBorder)
{
    // Placed while hidden (a restored position) and while shown (the user's
    // or the program's later move).
    struct Case
    {
        const char* pName;
        bool bShowFirst;
    };
    const Case aCases[] = {{"placed, then shown", false}, {"shown, then placed", true}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        WorkWindow aMain(nullptr, WB_STDWORK);
        aMain.SetSizePixel(T_SIZE<short>(640, 480));
        aMain.SetMDIBorderPixel(0, 30, 0, 0);
        aMain.Show();
        YellowDoc aDoc(&aMain);
        aDoc.SetText(String("gel-01.tif"));
        const T_POINT<short> aPos(20, 15);
        const T_SIZE<short> aSize(300, 200);
        if (c.bShowFirst) aDoc.Show();
        aDoc.SetPosSizePixel(aPos, aSize);
        if (!c.bShowFirst) aDoc.Show();
        TestSupport::ProcessEvents();

        QWidget* pFrame = aDoc.ImplGetFrame();
        QWidget* pOutput = aDoc.ImplGetWidget();
        ASSERT_TRUE(pFrame && pOutput && pFrame != pOutput);
        EXPECT_EQ(pFrame->windowTitle().toStdString(), "gel-01.tif");
        EXPECT_EQ(aDoc.GetPosPixel(), aPos);
        EXPECT_EQ(aDoc.GetSizePixel(), aSize);
        // The output area lies inside the frame, below a title bar that is
        // higher than the border at the sides.
        const QRect aClient = pOutput->geometry();
        EXPECT_EQ(aDoc.GetOutputSizePixel(),
                  T_SIZE<short>(short(aClient.width()), short(aClient.height())));
        EXPECT_GT(aClient.left(), 0);
        EXPECT_LT(aClient.right(), aSize.Width() - 1);
        EXPECT_LT(aClient.bottom(), aSize.Height() - 1);
        ASSERT_GE(aClient.top(), aClient.left() + 10) << "a title bar above the output area";

        QImage aShot = GrabArea(aMain, aDoc);
        const QPoint aOrigin = pFrame->mapTo(aMain.ImplGetMdiArea(), QPoint(0, 0));
        auto Strip = [&](const QImage& rImage) {
            return rImage.copy(aOrigin.x() + aClient.left(), aOrigin.y(), aClient.width(),
                               aClient.top());
        };
        EXPECT_EQ(At(aShot, aOrigin.x() + aClient.center().x(), aOrigin.y() + aClient.center().y()),
                  kYellow)
            << "the output area is painted";
        // The frame's own pixels above the output area: neither the
        // document's paint nor the empty MDI background.
        const QImage aTitle = Strip(aShot);
        const QRgb nBack = At(aShot, aShot.width() - 2, aShot.height() - 2);
        int nFrame = 0;
        for (int y = 0; y < aTitle.height(); ++y)
            for (int x = 0; x < aTitle.width(); ++x) {
                const QRgb n = At(aTitle, x, y);
                nFrame += n != kYellow && n != nBack;
            }
        EXPECT_GT(nFrame, aTitle.width() * aTitle.height() * 3 / 4);
        // The caption is drawn in the title bar.
        aDoc.SetText(String("control-lane.tif"));
        EXPECT_NE(Strip(GrabArea(aMain, aDoc)), aTitle) << "the caption's pixels";
    }
}

TEST_F(WindowFrameTest, DocumentWindowPlaceReadBackAndSetAgainDoesNotMove)
{
    // What the program stores (position and size of the frame) and gives
    // back later must put the window where it was, however often.
    WorkWindow aMain(nullptr, WB_STDWORK);
    aMain.SetSizePixel(T_SIZE<short>(640, 480));
    aMain.Show();
    YellowDoc aDoc(&aMain);
    aDoc.SetText(String("gel-02.tif"));
    aDoc.Show();
    const T_POINT<short> aPos(33, 21);
    const T_SIZE<short> aSize(280, 190);
    aDoc.SetPosSizePixel(aPos, aSize);
    for (int i = 0; i < 3; ++i) {
        TestSupport::ProcessEvents();
        aDoc.SetPosSizePixel(aDoc.GetPosPixel(), aDoc.GetSizePixel());
    }
    TestSupport::ProcessEvents();
    EXPECT_EQ(aDoc.GetPosPixel(), aPos);
    EXPECT_EQ(aDoc.GetSizePixel(), aSize);
    // An output size asked for is the output size got, the frame around it.
    aDoc.SetOutputSizePixel(T_SIZE<short>(250, 150));
    TestSupport::ProcessEvents();
    EXPECT_EQ(aDoc.GetOutputSizePixel(), T_SIZE<short>(250, 150));
    EXPECT_GT(aDoc.GetSizePixel().Width(), 250);
    EXPECT_GT(aDoc.GetSizePixel().Height(), 150);
}

TEST_F(WindowFrameTest, DisabledTextsAreAReadableGreyOnTheDialogFace)
{
    struct Case
    {
        const char* pName;
        std::function<Window*(Dialog&)> fMake;
    };
    const Case aCases[] = {
        {"fixed text",
         [](Dialog& rDlg) -> Window* {
             auto* p = new FixedText(&rDlg);
             p->SetText(String("User Name:"));
             return p;
         }},
        {"edit",
         [](Dialog& rDlg) -> Window* {
             auto* p = new Edit(&rDlg);
             p->SetText(String("alice"));
             return p;
         }},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        Dialog aDlg(nullptr);
        aDlg.SetOutputSizePixel(T_SIZE<short>(200, 60));
        Window* pControl = c.fMake(aDlg);
        pControl->SetPosSizePixel(T_POINT<short>(10, 10), T_SIZE<short>(120, 24));
        pControl->Show();
        aDlg.Show();
        // The darkest pixel of the control's text: near black when enabled,
        // a mid grey when disabled (not the near-face grey that cannot be
        // read).
        auto Darkest = [&]() {
            aDlg.Update();
            TestSupport::ProcessEvents();
            const QImage aImage = aDlg.ImplGetWidget()->grab().toImage();
            const QRect aRect = pControl->ImplGetFrame()->geometry().adjusted(3, 3, -3, -3);
            int nDark = 255;
            for (int y = aRect.top(); y <= aRect.bottom(); ++y)
                for (int x = aRect.left(); x <= aRect.right(); ++x)
                    nDark = std::min(nDark, qGray(aImage.pixel(x, y)));
            return nDark;
        };
        EXPECT_LT(Darkest(), 0x40) << "enabled";
        pControl->Disable();
        const int nDisabled = Darkest();
        EXPECT_GE(nDisabled, 0x60) << "disabled text is grey, not black";
        EXPECT_LE(nDisabled, 0x90) << "and stands out from the 192 grey face";
        delete pControl;
    }
}

} // namespace

namespace {

// The main window's icon becomes the program's: a document window without
// an icon of its own shows it instead of the toolkit's.
TEST_F(WindowFrameTest, DocumentWindowWithoutIconShowsTheMainWindowsIcon)
{
    WorkWindow aMain(nullptr, WB_STDWORK);
    QImage aPicture(16, 16, QImage::Format_RGB32);
    aPicture.fill(QColor(0, 0, 160));
    aMain.SetIcon(Bitmap(aPicture));
    YellowDoc aDoc(&aMain);
    aMain.Show();
    aDoc.Show();
    TestSupport::ProcessEvents();
    const QImage aShown = QGuiApplication::windowIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(aShown.isNull());
    EXPECT_EQ(aShown.pixel(8, 8) & 0xFFFFFF, QRgb(0x0000A0));
    EXPECT_TRUE(TestSupport::ShowsIcon(aDoc, Bitmap(aPicture))) << "the frame draws it";

    // A second top-level window's icon leaves the program's alone.
    WorkWindow aOther(nullptr, WB_STDWORK);
    QImage aRed(16, 16, QImage::Format_RGB32);
    aRed.fill(QColor(200, 0, 0));
    aOther.SetIcon(Bitmap(aRed));
    EXPECT_EQ(QGuiApplication::windowIcon().pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF,
              QRgb(0x0000A0));
}

} // namespace
