// Toolkit input translated into the codes the layer's handlers test:
// buttons 1/2/4, modifiers 0x1000/0x2000/0x4000, key codes by group, key
// functions, pointers.

#include "platform/sv/events.h"
#include "platform/sv/pointer.h"
#include "platform/sv/svmain.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace {

using namespace SV;

// Feeds hand-made toolkit events to ImplMakeKeyEvent and ImplMakeMouseEvent and compares the
// results with literal codes, so that a changed constant shows up as well as a changed mapping.
// Other tests check KeyCode, MouseEvent, DropEvent and Pointer directly, without an event. Tests
// that build toolkit events or cursors call EnsureToolkitApp first. The last test runs the key
// mapping in both directions and needs no events.
void EnsureToolkitApp()
{
    static int nArgc = 1;
    static char aName[] = "svkit_tests";
    static char* aArgv[] = {aName, nullptr};
    ImplCreateToolkitApplication(nArgc, aArgv);
}

// The high byte of a code is the group and the low byte the place in it: digits start at 0x100,
// letters at 0x200, function keys at 0x300, cursor keys at 0x400 (1024) and editing keys at 0x500
// (1280). F12 is thus 0x300 + 11 = 0x30B. Return and Enter share one code, and a key without a
// code, such as Shift alone, gives 0.
TEST(InputCodes, KeysMapToTheirGroupCodes)
{
    EnsureToolkitApp();
    struct Case
    {
        int nQtKey;
        uint16_t nCode;
    } aCases[] = {
        {Qt::Key_Down, 1024},      {Qt::Key_Up, 1025},       {Qt::Key_Left, 1026},
        {Qt::Key_Right, 1027},     {Qt::Key_Home, 1028},     {Qt::Key_End, 1029},
        {Qt::Key_PageUp, 1030},    {Qt::Key_PageDown, 1031}, {Qt::Key_Return, 1280},
        {Qt::Key_Enter, 1280},     {Qt::Key_Escape, 1281},   {Qt::Key_Tab, 1282},
        {Qt::Key_Backspace, 1283}, {Qt::Key_Space, 1284},    {Qt::Key_Insert, 0x505},
        {Qt::Key_Delete, 0x506},   {Qt::Key_A, 0x200},       {Qt::Key_Z, 0x200 + 25},
        {Qt::Key_0, 0x100},        {Qt::Key_9, 0x109},       {Qt::Key_F1, 0x300},
        {Qt::Key_F12, 0x30B},      {Qt::Key_Shift, 0},       {Qt::Key_unknown, 0},
    };
    for (const Case& c : aCases) {
        // No text is passed, so the code has to come from the toolkit key alone.
        QKeyEvent aEvent(QEvent::KeyPress, c.nQtKey, Qt::NoModifier);
        EXPECT_EQ(ImplMakeKeyEvent(aEvent).GetKeyCode().GetCode(), c.nCode)
            << "Qt key " << c.nQtKey;
    }
}

TEST(InputCodes, ModifiersAndCharacters)
{
    EnsureToolkitApp();
    QKeyEvent aCtrlShiftA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier,
                          "A");
    const KeyEvent a = ImplMakeKeyEvent(aCtrlShiftA);
    // Control becomes Mod1 (0x2000) and Shift 0x1000, so the full code is 0x3200; GetCode in the
    // test above leaves the modifiers out.
    EXPECT_EQ(a.GetKeyCode().GetFullCode(), 0x200 | 0x1000 | 0x2000);
    EXPECT_TRUE(a.GetKeyCode().IsShift());
    EXPECT_TRUE(a.GetKeyCode().IsMod1());
    EXPECT_FALSE(a.GetKeyCode().IsMod2());
    EXPECT_EQ(a.GetCharCode(), 'A');

    QKeyEvent aAltX(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, "x");
    EXPECT_EQ(ImplMakeKeyEvent(aAltX).GetKeyCode().GetModifier(), 0x4000);

    // Characters arrive in the layer's 8-bit set.
    QKeyEvent aUmlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, QString(QChar(0xE4)));
    // Where char is signed, 0xE4 would read as -28 and never equal 228, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(ImplMakeKeyEvent(aUmlaut).GetCharCode()), 0xE4);
    // Control characters are keys, not characters.
    QKeyEvent aReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(ImplMakeKeyEvent(aReturn).GetCharCode(), 0);
    QKeyEvent aBacktab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    // The toolkit reports Shift+Tab as a key of its own. It has to fold back into KEY_TAB and keep
    // the shift bit, or handlers that test for Tab would miss it.
    EXPECT_EQ(ImplMakeKeyEvent(aBacktab).GetKeyCode().GetFullCode(), KEY_TAB | KEY_SHIFT);
}

// The whole code decides, modifiers included: Delete alone deletes, with Shift it cuts, and with
// Mod1 it has no function. An extra Shift on Mod1+X also gives KEYFUNC_DONTKNOW, so modifiers must
// match exactly.
TEST(InputCodes, KeyFunctions)
{
    struct Case
    {
        uint16_t nCode;
        KeyFuncType eFunc;
    } aCases[] = {
        {(KEY_A + ('X' - 'A')) | KEY_MOD1, KEYFUNC_CUT},
        {KEY_DELETE | KEY_SHIFT, KEYFUNC_CUT},
        {(KEY_A + ('C' - 'A')) | KEY_MOD1, KEYFUNC_COPY},
        {KEY_INSERT | KEY_MOD1, KEYFUNC_COPY},
        {(KEY_A + ('V' - 'A')) | KEY_MOD1, KEYFUNC_PASTE},
        {KEY_INSERT | KEY_SHIFT, KEYFUNC_PASTE},
        {(KEY_A + ('Z' - 'A')) | KEY_MOD1, KEYFUNC_UNDO},
        {KEY_BACKSPACE | KEY_MOD2, KEYFUNC_UNDO},
        {KEY_DELETE, KEYFUNC_DELETE},
        {KEY_DELETE | KEY_MOD1, KEYFUNC_DONTKNOW},
        {KEY_A + ('X' - 'A'), KEYFUNC_DONTKNOW},
        {(KEY_A + ('X' - 'A')) | KEY_MOD1 | KEY_SHIFT, KEYFUNC_DONTKNOW},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(KeyCode(c.nCode).GetFunction(), c.eFunc) << std::hex << c.nCode;
    EXPECT_EQ(KEYFUNC_CUT, 8);
    EXPECT_EQ(KEYFUNC_COPY, 9);
    EXPECT_EQ(KEYFUNC_PASTE, 10);
    EXPECT_EQ(KEYFUNC_UNDO, 11);
    EXPECT_EQ(KEYFUNC_DELETE, 13);
    // Cut, copy, paste and undo can each be reached by two keys in the table above. Whichever key
    // the constructor picks for a function, GetFunction has to lead back to it.
    for (KeyFuncType e : {KEYFUNC_CUT, KEYFUNC_COPY, KEYFUNC_PASTE, KEYFUNC_UNDO, KEYFUNC_DELETE})
        EXPECT_EQ(KeyCode(e).GetFunction(), e) << "the key of a function has that function";
}

// Buttons fill the low bits and modifiers the high ones: left and right held with Control give 1 +
// 4 = 5, or'ed with 0x2000. Clicks are 1 for a press or release, 2 for a double click and 0 for a
// move.
TEST(InputCodes, MouseButtonsModifiersAndClicks)
{
    EnsureToolkitApp();
    struct Case
    {
        QEvent::Type eType;
        Qt::MouseButton eButton;
        // The buttons held once the event has happened: a press includes its own button, a release
        // does not. The code for a release must therefore come from eButton.
        Qt::MouseButtons nHeld;
        Qt::KeyboardModifiers nMods;
        uint16_t nCode;
        uint16_t nClicks;
    } aCases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 1, 1},
        {QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier, 2, 1},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier, 4 | 0x1000,
         1},
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton | Qt::RightButton,
         Qt::ControlModifier, 5 | 0x2000, 1},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier, 1 | 0x4000,
         2},
        // A release names the button it releases, which is no longer held.
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, 4, 1},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, 1, 0},
        {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier,
         0x3000, 0},
    };
    for (const Case& c : aCases) {
        // Fractions are cut off, since rounding 12.6 would give 13. The second point is the global
        // position, chosen far from the local one so that mixing them up would fail the position
        // check.
        QMouseEvent aEvent(c.eType, QPointF(12.6, 7.2), QPointF(112, 107), c.eButton, c.nHeld,
                           c.nMods);
        const MouseEvent m = ImplMakeMouseEvent(aEvent, 0);
        EXPECT_EQ(m.GetCode(), c.nCode) << "event type " << c.eType;
        EXPECT_EQ(m.GetClicks(), c.nClicks) << "event type " << c.eType;
        EXPECT_EQ(m.GetPosPixel(), T_POINT<short>(12, 7));
    }
    QMouseEvent aDrag(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The held button alone separates a drag from a simple move; the mode is tested as a bit mask.
    EXPECT_TRUE(ImplMakeMouseEvent(aDrag, 0).GetMode() & MOUSE_DRAGMOVE);
    QMouseEvent aHover(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
    EXPECT_TRUE(ImplMakeMouseEvent(aHover, 0).GetMode() & MOUSE_SIMPLEMOVE);

    // 0x6000 is Mod1 (0x2000) plus Mod2 (0x4000), and 5 is left plus right. GetButtons and
    // GetModifier must split the combined code cleanly.
    const MouseEvent e(T_POINT<short>(0, 0), 1, 0, 5 | 0x6000);
    EXPECT_EQ(e.GetButtons(), 5);
    EXPECT_EQ(e.GetModifier(), 0x6000);
    EXPECT_TRUE(e.IsLeft() && e.IsRight() && !e.IsMiddle() && !e.IsShift() && e.IsMod1() &&
                e.IsMod2());
}

TEST(InputCodes, MousePositionsFarOutsideAreClampedNotWrapped)
{
    EnsureToolkitApp();
    QMouseEvent aEvent(QEvent::MouseMove, QPointF(70000, -70000), QPointF(0, 0), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
    // Plain truncation to 16 bits would turn 70000 into 70000 - 65536 = 4464, a believable
    // position inside a window. Clamping keeps the point on the side where the mouse really is.
    EXPECT_EQ(ImplMakeMouseEvent(aEvent, 0).GetPosPixel(), T_POINT<short>(32767, -32768));
}

TEST(InputCodes, DropEventItems)
{
    DropEvent aDrop(T_POINT<short>(3, 4), DROP_COPY);
    EXPECT_EQ(aDrop.GetItemCount(), 0);
    EXPECT_FALSE(aDrop.HasFormat(FORMAT_FILE));
    aDrop.AddFile(String("/data/a.vdx"));
    aDrop.AddFile(String("/data/b.tif"));
    EXPECT_EQ(aDrop.GetItemCount(), 2);
    // Asked by plain number instead of by the constant, so dropped files have to answer to the
    // value 5 itself.
    EXPECT_TRUE(aDrop.HasFormat(5));
    EXPECT_TRUE(aDrop.HasItemFormat(1, FORMAT_FILE));
    EXPECT_FALSE(aDrop.HasItemFormat(2, FORMAT_FILE)) << "past the last item";
    EXPECT_STREQ(aDrop.GetFile(1).GetStr(), "/data/b.tif");
    // Items count from 0, so index 1 above was the second file; an index past the end gives an
    // empty name.
    EXPECT_TRUE(aDrop.GetFile(7).StdString().empty());
}

TEST(InputCodes, PointersFromKindsAndPictures)
{
    EnsureToolkitApp();
    struct Case
    {
        PointerStyle eStyle;
        Qt::CursorShape eShape;
    } aCases[] = {
        {POINTER_ARROW, Qt::ArrowCursor},   {POINTER_WAIT, Qt::WaitCursor},
        {POINTER_CROSS, Qt::CrossCursor},   {POINTER_HSPLIT, Qt::SplitHCursor},
        {POINTER_VSPLIT, Qt::SplitVCursor}, {POINTER_REFHAND, Qt::PointingHandCursor},
        {POINTER_NULL, Qt::BlankCursor},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(Pointer(c.eStyle).ImplGetCursor().shape(), c.eShape) << c.eStyle;
    EXPECT_EQ(Pointer().GetStyle(), POINTER_ARROW);

    // A 32 x 32 picture: a black cross with a white rim, hot spot in it.
    std::vector<std::string> aRows(32, std::string(32, ' '));
    // Row 16 and column 16 form the cross, and row 15 is the rim above its horizontal bar. Where
    // the rim meets the upright bar, 'o' is written one round later than '#' and wins. The pixels
    // tested below lie in column 10, away from that crossing.
    for (int i = 4; i < 28; ++i) {
        aRows[16][i] = '#';
        aRows[i][16] = '#';
        aRows[15][i] = 'o';
    }
    // The pointers refer to the strings in aRows, which must stay alive and unchanged while
    // pointers are built from them.
    std::vector<const char*> aPtrs;
    for (const auto& r : aRows)
        aPtrs.push_back(r.c_str());
    const Pointer aCross(aPtrs.data(), 32, T_POINT<short>(16, 16));
    EXPECT_TRUE(aCross.IsUserDefined());
    EXPECT_EQ(aCross.GetHotSpot(), T_POINT<short>(16, 16));
    const QCursor& rCursor = aCross.ImplGetCursor();
    EXPECT_EQ(rCursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(rCursor.hotSpot(), QPoint(16, 16));
    const QImage aBits = rCursor.bitmap().toImage();
    const QImage aMask = rCursor.mask().toImage();
    ASSERT_EQ(aBits.size(), QSize(32, 32));
    // pixelIndex takes the column first while aRows is indexed by row first, so (10, 16) is
    // aRows[16][10]. The bitmap tells black from white, and the mask tells shown from transparent.
    EXPECT_EQ(aBits.pixelIndex(10, 16), 1) << "black pixel set";
    EXPECT_EQ(aMask.pixelIndex(10, 16), 1);
    EXPECT_EQ(aBits.pixelIndex(10, 15), 0) << "white pixel: shown, not set";
    EXPECT_EQ(aMask.pixelIndex(10, 15), 1);
    EXPECT_EQ(aMask.pixelIndex(1, 1), 0) << "transparent pixel";

    // Copies share the picture and compare equal; another picture does not.
    const Pointer aCopy = aCross;
    EXPECT_TRUE(aCopy == aCross);
    // Built from the same rows and hot spot as aCross and still unequal: comparison asks for the
    // same shared picture, not for equal content.
    const Pointer aOther(aPtrs.data(), 32, T_POINT<short>(16, 16));
    EXPECT_FALSE(aOther == aCross);
    EXPECT_FALSE(Pointer(POINTER_WAIT) == Pointer(POINTER_ARROW));
    // Short or missing rows are transparent, not read past.
    const char* aShort[] = {"#", nullptr};
    // For size 2, row 0 lacks its second column and row 1 is a null pointer, so reading by size
    // alone would run past the data.
    const Pointer aTiny(aShort, 2, T_POINT<short>(0, 0));
    EXPECT_EQ(aTiny.ImplGetCursor().mask().toImage().pixelIndex(0, 0), 1);
}

} // namespace

// Menus (accelerators) and the test input go from key codes to toolkit keys;
// the window events come back. Both directions must agree for every key.
TEST(AppInputCodes, KeyCodesAndToolkitKeysRoundTrip)
{
    int mapped = 0;
    // Code 0 means no key, and the modifier bits begin at 0x1000, so this range holds the bare key
    // codes.
    for (uint32_t c = 1; c < 0x1000; ++c) {
        const int q = SV::ImplQtKey(uint16_t(c));
        if (q == 0) continue;
        ++mapped;
        // The trip starts from key codes because the other way is not one to one: Return and Enter
        // both give 1280, and only one of them can come back.
        EXPECT_EQ(SV::ImplKeyCode(q), c) << "key code " << c;
    }
    // Without this count the test would pass even if ImplQtKey returned 0 for every code. The sum
    // of letters, digits and function keys is 60.
    EXPECT_GT(mapped, 26 + 10 + 24) << "letters, digits and function keys at least";
}
