// Windows: drawing outside Paint into the backing image, Invalidate and
// Update, grabbing to PNG, the MDI main window with two document windows.

#include "platform/sv/application.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace SV;

std::string OutPath(const char* pName)
{
    // VEXA_SCREENSHOT_DIR keeps the pictures for a look; otherwise they go
    // to the test's temporary folder.
    const char* pDir = std::getenv("VEXA_SCREENSHOT_DIR");
    return (pDir ? std::string(pDir) : QDir::tempPath().toStdString()) + "/" + pName;
}

QRgb PixelAt(const QImage& rImage, int x, int y)
{
    return rImage.pixel(x, y) & 0xFFFFFF;
}

// Paints a filled rectangle and counts its Paint calls; a left press draws
// an XOR rubber band at once, outside Paint, as the overlay editors' mouse
// handlers do.
class PaintCanvas : public Window
{
public:
    explicit PaintCanvas(Window* pParent) : Window(pParent) {}

    void Paint(const T_RECTANGLE<short>& rRect) override
    {
        ++nPaints;
        aLastPaint = rRect;
        ChangePen(Pen(Color(COL_BLUE)));
        ChangeFillInBrush(Brush(Color(COL_BLUE)));
        DrawRect(T_RECTANGLE<short>(10, 10, 29, 29));
    }
    void MouseButtonDown(const MouseEvent& rMEvt) override
    {
        aLastDown = rMEvt;
        if (!rMEvt.IsLeft()) return;
        XorBand(rMEvt.GetPosPixel());
    }
    void XorBand(const T_POINT<short>& rAt)
    {
        const uint16_t nOldRop = ChangeRasterOp(ROP_XOR);
        ChangePen(Pen(Color(COL_WHITE)));
        ChangeFillInBrush(Brush(BRUSH_NULL));
        DrawRect(T_RECTANGLE<short>(rAt.X(), rAt.Y(), short(rAt.X() + 20), short(rAt.Y() + 10)));
        ChangeRasterOp(nOldRop);
    }

    int nPaints = 0;
    T_RECTANGLE<short> aLastPaint;
    MouseEvent aLastDown;
};

class WindowPaintTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::EnsureApplication(); }
};

TEST_F(WindowPaintTest, DrawingOutsidePaintReachesTheScreenAndXorTwiceRestores)
{
    WorkWindow aFrame(nullptr, WB_MOVEABLE | WB_SIZEABLE | WB_BORDER);
    aFrame.SetOutputSizePixel(T_SIZE<short>(120, 80));
    PaintCanvas aCanvas(&aFrame);
    aCanvas.SetPosSizePixel(T_POINT<short>(0, 0), T_SIZE<short>(120, 80));
    aCanvas.Show();
    aFrame.Show();
    aCanvas.Update();
    ASSERT_GE(aCanvas.nPaints, 1);

    const std::string aBefore = OutPath("window_before_xor.png");
    ASSERT_TRUE(TestSupport::GrabOutputToPng(aCanvas, aBefore.c_str()));
    const int nPaintsBefore = aCanvas.nPaints;

    // A press draws the band at once (no Paint involved).
    TestSupport::MouseDown(aCanvas, T_POINT<short>(50, 40), MOUSE_LEFT);
    EXPECT_EQ(aCanvas.nPaints, nPaintsBefore) << "drawing in a mouse handler needs no Paint";
    const std::string aBand = OutPath("window_xor_band.png");
    ASSERT_TRUE(TestSupport::GrabOutputToPng(aCanvas, aBand.c_str()));
    const QImage aWithBand(QString::fromStdString(aBand));
    ASSERT_FALSE(aWithBand.isNull());
    // White XOR on the white background gives black; inside stays white.
    EXPECT_EQ(PixelAt(aWithBand, 50, 40), 0x000000u);
    EXPECT_EQ(PixelAt(aWithBand, 70, 50), 0x000000u) << "inclusive corner";
    EXPECT_EQ(PixelAt(aWithBand, 60, 45), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(aWithBand, 20, 20), 0x0000FFu) << "the painted content stays";

    // The same band again takes itself away.
    TestSupport::MouseDown(aCanvas, T_POINT<short>(50, 40), MOUSE_LEFT);
    const std::string aAfter = OutPath("window_after_xor.png");
    ASSERT_TRUE(TestSupport::GrabOutputToPng(aCanvas, aAfter.c_str()));
    EXPECT_EQ(QImage(QString::fromStdString(aAfter)), QImage(QString::fromStdString(aBefore)));

    // Reading the window back gives what was drawn.
    const Bitmap aBack = aCanvas.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(120, 80));
    const RGB8 aBlue = aBack.GetPixelColor(15, 15).GetRGB();
    EXPECT_EQ(aBlue.blue, 255);
    EXPECT_EQ(aBlue.red, 0);
}

TEST_F(WindowPaintTest, InvalidateErasesAndSchedulesUpdatePaintsNow)
{
    PaintCanvas aCanvas(nullptr);
    aCanvas.SetSizePixel(T_SIZE<short>(60, 40));
    aCanvas.Show();
    aCanvas.Update();
    const int n0 = aCanvas.nPaints;
    EXPECT_FALSE(aCanvas.HasInvalidArea());

    // A mark outside Paint, then an invalidation over it: the erase takes
    // the mark away before Paint.
    aCanvas.DrawPixel(T_POINT<short>(45, 5), Color(COL_RED));
    aCanvas.Invalidate(T_RECTANGLE<short>(40, 0, 59, 9));
    EXPECT_EQ(aCanvas.nPaints, n0) << "Invalidate only schedules";
    EXPECT_TRUE(aCanvas.HasInvalidArea());
    aCanvas.Update();
    EXPECT_EQ(aCanvas.nPaints, n0 + 1) << "Update paints at once";
    EXPECT_EQ(aCanvas.aLastPaint, T_RECTANGLE<short>(40, 0, 59, 9));
    EXPECT_NE(
        aCanvas.GetBitmap(T_POINT<short>(45, 5), T_SIZE<short>(1, 1)).GetPixelColor(0, 0).GetRGB(),
        (RGB8{255, 0, 0}));

    // The foreground form keeps what is there.
    aCanvas.DrawPixel(T_POINT<short>(45, 5), Color(COL_RED));
    aCanvas.InvalidateForeground(T_RECTANGLE<short>(40, 0, 59, 9));
    aCanvas.Update();
    EXPECT_EQ(aCanvas.nPaints, n0 + 2);
    const RGB8 aRed =
        aCanvas.GetBitmap(T_POINT<short>(45, 5), T_SIZE<short>(1, 1)).GetPixelColor(0, 0).GetRGB();
    EXPECT_EQ(aRed.red, 255);
    EXPECT_EQ(aRed.green, 0);

    // Scheduled painting also happens from the event loop.
    aCanvas.Invalidate();
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return aCanvas.nPaints == n0 + 3; }, 2000));

    // Nothing invalid: Update paints nothing.
    aCanvas.Update();
    EXPECT_EQ(aCanvas.nPaints, n0 + 3);
}

TEST_F(WindowPaintTest, UpdatePaintsNoHiddenChildUntilItIsShown)
{
    // What is invalid in a parent is invalid in its children; a hidden one
    // (as the channel tiles of an image window that shows one picture) is
    // painted when it is shown, not by every Update of its parent.
    PaintCanvas aParent(nullptr);
    aParent.SetSizePixel(T_SIZE<short>(80, 60));
    aParent.Show();
    PaintCanvas aChild(&aParent);
    aChild.SetPosSizePixel(T_POINT<short>(0, 0), T_SIZE<short>(40, 30));
    aChild.Hide();
    aParent.Update();
    const int nParent = aParent.nPaints, nChild = aChild.nPaints;
    aParent.Invalidate();
    EXPECT_TRUE(aChild.HasInvalidArea());
    aParent.Update();
    EXPECT_EQ(aParent.nPaints, nParent + 1);
    EXPECT_EQ(aChild.nPaints, nChild) << "nothing painted for no one";
    EXPECT_TRUE(aChild.HasInvalidArea()) << "kept for its showing";
    aChild.Show();
    aParent.Update();
    EXPECT_EQ(aChild.nPaints, nChild + 1);
    EXPECT_EQ(aChild.aLastPaint, T_RECTANGLE<short>(0, 0, 39, 29));
    EXPECT_FALSE(aChild.HasInvalidArea());
}

TEST_F(WindowPaintTest, PartsApartArePaintedApartWhereTheWindowTakesThem)
{
    // Two small parts far apart: a window that paints nothing outside its
    // clip gets one Paint for each (so the space between is not painted);
    // one that does not, or parts close together, one Paint round both.
    class PartsCanvas : public PaintCanvas
    {
    public:
        PartsCanvas(bool apart) : PaintCanvas(nullptr), bApart(apart) {}
        bool PaintsPartsApart() const override { return bApart; }
        void Paint(const T_RECTANGLE<short>& rRect) override
        {
            aPaints.push_back(rRect);
            EXPECT_EQ(GetClipRegion().GetBoundRect(), rRect) << "alone in the clip";
            PaintCanvas::Paint(rRect);
        }
        bool bApart;
        std::vector<T_RECTANGLE<short>> aPaints;
    };
    const T_RECTANGLE<short> a(5, 5, 14, 14), b(150, 100, 159, 109), c(18, 5, 27, 14);
    for (const bool bApart : {true, false}) {
        SCOPED_TRACE(bApart);
        PartsCanvas aCanvas(bApart);
        aCanvas.SetSizePixel(T_SIZE<short>(200, 150));
        aCanvas.Show();
        aCanvas.Update();
        aCanvas.aPaints.clear();
        aCanvas.Invalidate(a);
        aCanvas.Invalidate(b);
        aCanvas.Update();
        if (bApart)
            EXPECT_EQ(aCanvas.aPaints, (std::vector<T_RECTANGLE<short>>{a, b}));
        else
            EXPECT_EQ(aCanvas.aPaints,
                      (std::vector<T_RECTANGLE<short>>{T_RECTANGLE<short>(5, 5, 159, 109)}));
        aCanvas.aPaints.clear();
        aCanvas.Invalidate(a);
        aCanvas.Invalidate(c);
        aCanvas.Update();
        EXPECT_EQ(aCanvas.aPaints,
                  (std::vector<T_RECTANGLE<short>>{T_RECTANGLE<short>(5, 5, 27, 14)}))
            << "close parts are one";
    }
}

TEST_F(WindowPaintTest, ResizeKeepsContentAndRepaints)
{
    PaintCanvas aCanvas(nullptr);
    aCanvas.SetSizePixel(T_SIZE<short>(40, 40));
    aCanvas.Update();
    const int n0 = aCanvas.nPaints;
    aCanvas.SetSizePixel(T_SIZE<short>(300, 200));
    EXPECT_EQ(aCanvas.GetOutputSizePixel(), T_SIZE<short>(300, 200));
    aCanvas.Update();
    EXPECT_EQ(aCanvas.nPaints, n0 + 1);
    EXPECT_EQ(aCanvas.aLastPaint, T_RECTANGLE<short>(0, 0, 299, 199));
    // Drawing reaches the new area.
    aCanvas.DrawPixel(T_POINT<short>(250, 150), Color(COL_GREEN));
    EXPECT_EQ(aCanvas.GetBitmap(T_POINT<short>(250, 150), T_SIZE<short>(1, 1))
                  .GetPixelColor(0, 0)
                  .GetRGB()
                  .green,
              Color(COL_GREEN).GetRGB().green);
}

TEST_F(WindowPaintTest, ScrollMovesContentAndInvalidatesWhatComesIn)
{
    PaintCanvas aCanvas(nullptr);
    aCanvas.SetSizePixel(T_SIZE<short>(60, 40));
    aCanvas.Update();
    const int n0 = aCanvas.nPaints;
    aCanvas.DrawPixel(T_POINT<short>(5, 5), Color(COL_RED));
    aCanvas.Scroll(10, 3);
    auto PixelAt = [&](short x, short y) {
        return aCanvas.GetBitmap(T_POINT<short>(x, y), T_SIZE<short>(1, 1))
            .GetPixelColor(0, 0)
            .GetRGB();
    };
    EXPECT_EQ(PixelAt(15, 8).red, 255) << "the content moved with the scroll";
    EXPECT_TRUE(aCanvas.HasInvalidArea());
    aCanvas.Update();
    EXPECT_EQ(aCanvas.nPaints, n0 + 1);
    EXPECT_EQ(aCanvas.aLastPaint, T_RECTANGLE<short>(0, 0, 59, 39)) << "the two incoming strips";

    // Down by three rows: only the top strip comes in.
    aCanvas.Scroll(0, 3);
    aCanvas.Update();
    EXPECT_EQ(aCanvas.aLastPaint, T_RECTANGLE<short>(0, 0, 59, 2));
    EXPECT_EQ(PixelAt(15, 11).red, 255) << "Paint draws only into the invalid part";
    EXPECT_FALSE(aCanvas.IsClipRegion()) << "the clip of Paint is gone afterwards";
}

TEST_F(WindowPaintTest, ScrollInARectangleLeavesTheRestAlone)
{
    // Only the content inside the rectangle moves; what comes in is
    // invalidated inside it, and the outside keeps its pixels.
    PaintCanvas aCanvas(nullptr);
    aCanvas.SetSizePixel(T_SIZE<short>(60, 40));
    aCanvas.Update();
    aCanvas.DrawPixel(T_POINT<short>(5, 2), Color(COL_BLUE));   // above the rectangle
    aCanvas.DrawPixel(T_POINT<short>(5, 20), Color(COL_RED));   // inside it
    aCanvas.DrawPixel(T_POINT<short>(5, 11), Color(COL_GREEN)); // leaves it upwards
    aCanvas.Scroll(0, -4, T_RECTANGLE<short>(0, 10, 59, 39));
    auto PixelAt = [&](short x, short y) {
        return aCanvas.GetBitmap(T_POINT<short>(x, y), T_SIZE<short>(1, 1))
            .GetPixelColor(0, 0)
            .GetRGB();
    };
    EXPECT_EQ(PixelAt(5, 2).blue, 255) << "content outside the rectangle stays";
    EXPECT_EQ(PixelAt(5, 16).red, 255) << "content inside moved with the scroll";
    EXPECT_EQ(PixelAt(5, 7).green, PixelAt(30, 7).green) << "content never leaves the rectangle";
    EXPECT_EQ(PixelAt(5, 7).red, PixelAt(30, 7).red) << "content never leaves the rectangle";
    aCanvas.Update();
    EXPECT_EQ(aCanvas.aLastPaint, T_RECTANGLE<short>(0, 36, 59, 39))
        << "only the strip that came in at the bottom is painted";
}

// A document window that draws its number and can refuse to close.
class DocWin : public MDIWindow
{
public:
    DocWin(WorkWindow* pParent, const Color& rColor) : MDIWindow(pParent), maColor(rColor) {}
    void Paint(const T_RECTANGLE<short>&) override
    {
        const T_SIZE<short> aSize = GetOutputSizePixel();
        ChangePen(Pen(Color(COL_BLACK)));
        ChangeFillInBrush(Brush(maColor));
        DrawRect(T_RECTANGLE<short>(10, 10, short(aSize.Width() - 11), short(aSize.Height() - 11)));
        DrawLine(T_POINT<short>(0, 0),
                 T_POINT<short>(short(aSize.Width() - 1), short(aSize.Height() - 1)));
        DrawText(T_POINT<short>(20, 20), GetText());
    }
    bool Close() override
    {
        ++nCloseCalls;
        return bRefuse ? false : MDIWindow::Close();
    }
    void Activate() override { aLog += IsMDIActivate() ? "A" : "a"; }
    void Deactivate() override { aLog += IsMDIActivate() ? "D" : "d"; }

    Color maColor;
    bool bRefuse = false;
    int nCloseCalls = 0;
    std::string aLog;
};

TEST_F(WindowPaintTest, MdiMainWindowWithTwoDocumentWindows)
{
    auto* pApp = static_cast<MDIApplication*>(GetpApp());
    WorkWindow aMain(nullptr, WB_STDWORK);
    if (!Application::GetAppWindow()) pApp->SetAppWindow(&aMain);
    aMain.SetText(String("Vexa"));
    aMain.SetSizePixel(T_SIZE<short>(640, 480));
    aMain.SetMDIBorderPixel(0, 30, 0, 0); // a tool box strip at the top
    PaintCanvas aStrip(&aMain);
    aStrip.SetPosSizePixel(T_POINT<short>(0, 0), T_SIZE<short>(640, 30));
    aStrip.Show();
    aMain.Show();

    DocWin aFirst(&aMain, Color(COL_YELLOW));
    aFirst.SetText(String("first.tif"));
    aFirst.SetPosSizePixel(T_POINT<short>(10, 10), T_SIZE<short>(300, 220));
    aFirst.Show();
    DocWin aSecond(&aMain, Color(COL_CYAN));
    aSecond.SetText(String("second.tif"));
    aSecond.SetPosSizePixel(T_POINT<short>(200, 120), T_SIZE<short>(300, 220));
    aSecond.Show();
    TestSupport::ProcessEvents();

    EXPECT_EQ(pApp->GetVisibleWindowCount(), 2);
    EXPECT_EQ(pApp->GetVisibleWindow(0), &aFirst);
    EXPECT_EQ(pApp->GetActiveWindow(), &aSecond) << "the last shown is active";
    EXPECT_NE(aFirst.aLog.find('D'), std::string::npos)
        << "first lost the MDI activation: " << aFirst.aLog;
    EXPECT_NE(aSecond.aLog.find('A'), std::string::npos);
    EXPECT_EQ(aMain.GetMDIClientRectPixel().Top(), 30);

    aFirst.ToTop();
    EXPECT_EQ(pApp->GetActiveWindow(), &aFirst);

    const std::string aShot = OutPath("mdi_main_window.png");
    ASSERT_TRUE(TestSupport::GrabToPng(aMain, aShot.c_str()));
    const QImage aImage(QString::fromStdString(aShot));
    ASSERT_GE(aImage.width(), 640);
    // Both documents' fills are on the screen shot.
    auto Rgb = [](ColorName e) {
        const RGB8 c = Color(e).GetRGB();
        return QRgb(c.red) << 16 | QRgb(c.green) << 8 | QRgb(c.blue);
    };
    bool bYellow = false, bCyan = false;
    for (int y = 0; y < aImage.height(); y += 2)
        for (int x = 0; x < aImage.width(); x += 2) {
            bYellow |= PixelAt(aImage, x, y) == Rgb(COL_YELLOW);
            bCyan |= PixelAt(aImage, x, y) == Rgb(COL_CYAN);
        }
    EXPECT_TRUE(bYellow);
    EXPECT_TRUE(bCyan);

    // Arrangements keep the windows inside the client area.
    pApp->Tile();
    pApp->Horizontal();
    EXPECT_EQ(aFirst.GetPosPixel(), T_POINT<short>(0, 0));
    EXPECT_GT(aSecond.GetPosPixel().Y(), 0);
    EXPECT_EQ(aSecond.GetPosPixel().X(), 0);
    pApp->Vertical();
    EXPECT_EQ(aSecond.GetPosPixel().Y(), 0);
    EXPECT_GT(aSecond.GetPosPixel().X(), 0);
    pApp->Cascade();
    EXPECT_GE(aFirst.GetOutputSizePixel().Width(), 100) << "cascading keeps usable sizes";
    EXPECT_GE(aSecond.GetOutputSizePixel().Height(), 100);
    EXPECT_NE(aFirst.GetPosPixel(), aSecond.GetPosPixel());
    const std::string aTiled = OutPath("mdi_cascaded.png");
    EXPECT_TRUE(TestSupport::GrabToPng(aMain, aTiled.c_str()));

    // Maximise and restore a document window.
    aSecond.Maximize();
    EXPECT_TRUE(aSecond.IsMaximized());
    aSecond.Restore();
    EXPECT_FALSE(aSecond.IsMaximized());

    // Closing all stops at the window that refuses.
    aFirst.bRefuse = true;
    EXPECT_FALSE(pApp->CloseAll());
    EXPECT_TRUE(aFirst.IsVisible());
    aFirst.bRefuse = false;
    EXPECT_TRUE(pApp->CloseAll());
    EXPECT_EQ(pApp->GetVisibleWindowCount(), 0);
    if (Application::GetAppWindow() == &aMain) pApp->SetAppWindow(nullptr);
}

// A document window whose Close deletes it, as a document deletes the
// window it closes.
class OwnedDocWin : public MDIWindow
{
public:
    OwnedDocWin(WorkWindow* pParent, std::unique_ptr<OwnedDocWin>& rOwner)
        : MDIWindow(pParent), mrOwner(rOwner)
    {
    }
    bool Close() override
    {
        mrOwner.reset();
        return true;
    }

private:
    std::unique_ptr<OwnedDocWin>& mrOwner;
};

TEST_F(WindowPaintTest, ClickOnTheTitleBarCloseButtonMayDeleteTheWindow)
{
    // The click on the close button reaches the window's Close, which
    // deletes the window and its frame; the frame's handling of the click
    // must not go on with the deleted frame (the program crashed so).
    WorkWindow aMain(nullptr, WB_STDWORK);
    aMain.SetSizePixel(T_SIZE<short>(640, 480));
    aMain.Show();
    std::unique_ptr<OwnedDocWin> pKept;
    pKept = std::make_unique<OwnedDocWin>(&aMain, pKept);
    pKept->SetPosSizePixel(T_POINT<short>(300, 150), T_SIZE<short>(250, 180));
    pKept->Show();
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<OwnedDocWin> pDoc;
        pDoc = std::make_unique<OwnedDocWin>(&aMain, pDoc);
        pDoc->SetText(String("blot.tif"));
        pDoc->SetPosSizePixel(T_POINT<short>(short(10 + 20 * i), 10), T_SIZE<short>(300, 220));
        pDoc->Show();
        pDoc->ToTop();
        TestSupport::ProcessEvents();
        ASSERT_TRUE(TestSupport::ClickCloseButton(*pDoc)) << "the frame shows its close button";
        TestSupport::ProcessEventsUntil([&] { return !pDoc; }, 2000);
        EXPECT_FALSE(pDoc) << "the click closed the window " << i;
        EXPECT_TRUE(pKept) << "the other window stays";
    }
}

} // namespace
