#pragma once
// Input events of the SV layer: mouse, keys, drag and drop, help requests.
// Windows hand them to their virtual handlers (platform/sv/window.h).

#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <string>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

#include "platform/sv/exchange_format.h"

namespace SV {

// Mouse buttons and modifier keys in the code word of MouseEvent and
// KeyCode.
constexpr uint16_t MOUSE_LEFT = 0x0001;
constexpr uint16_t MOUSE_MIDDLE = 0x0002;
constexpr uint16_t MOUSE_RIGHT = 0x0004;
constexpr uint16_t KEY_SHIFT = 0x1000;
constexpr uint16_t KEY_MOD1 = 0x2000; // Ctrl
constexpr uint16_t KEY_MOD2 = 0x4000; // Alt
constexpr uint16_t KEY_MODTYPE = 0x7000;
constexpr uint16_t KEY_CODE = 0x0FFF;

// Mouse modes.
constexpr uint16_t MOUSE_SIMPLEMOVE = 0x0001;  // a move without a button
constexpr uint16_t MOUSE_DRAGMOVE = 0x0002;    // a move with a button held
constexpr uint16_t MOUSE_SIMPLECLICK = 0x0004; // a press or release
constexpr uint16_t MOUSE_ENTERWINDOW = 0x0010;
constexpr uint16_t MOUSE_LEAVEWINDOW = 0x0020;

class MouseEvent
{
public:
    MouseEvent() = default;
    MouseEvent(const T_POINT<short>& rPos, uint16_t nClicks = 1, uint16_t nMode = 0,
               uint16_t nCode = 0)
        : maPos(rPos), mnMode(nMode), mnClicks(nClicks), mnCode(nCode)
    {
    }

    const T_POINT<short>& GetPosPixel() const { return maPos; }
    uint16_t GetMode() const { return mnMode; }
    uint16_t GetClicks() const { return mnClicks; }
    uint16_t GetCode() const { return mnCode; }
    uint16_t GetButtons() const { return mnCode & 0x0007; }
    uint16_t GetModifier() const { return mnCode & KEY_MODTYPE; }
    bool IsLeft() const { return mnCode & MOUSE_LEFT; }
    bool IsMiddle() const { return mnCode & MOUSE_MIDDLE; }
    bool IsRight() const { return mnCode & MOUSE_RIGHT; }
    bool IsShift() const { return mnCode & KEY_SHIFT; }
    bool IsMod1() const { return mnCode & KEY_MOD1; }
    bool IsMod2() const { return mnCode & KEY_MOD2; }
    bool IsEnterWindow() const { return mnMode & MOUSE_ENTERWINDOW; }
    bool IsLeaveWindow() const { return mnMode & MOUSE_LEAVEWINDOW; }

    bool operator==(const MouseEvent&) const = default;

private:
    T_POINT<short> maPos;
    uint16_t mnMode = 0;
    uint16_t mnClicks = 0;
    uint16_t mnCode = 0;
};

// A turn of the mouse wheel: the delta is 120 per notch, positive when the
// wheel turns away from the user (or to the right for a sideways wheel).
class WheelEvent
{
public:
    WheelEvent() = default;
    WheelEvent(const T_POINT<short>& rPos, short nDelta, uint16_t nCode, bool bHorz = false)
        : maPos(rPos), mnDelta(nDelta), mnCode(nCode), mbHorz(bHorz)
    {
    }
    const T_POINT<short>& GetPosPixel() const { return maPos; }
    short GetDelta() const { return mnDelta; }
    // Buttons and modifiers as in MouseEvent.
    uint16_t GetCode() const { return mnCode; }
    uint16_t GetModifier() const { return mnCode & KEY_MODTYPE; }
    bool IsHorz() const { return mbHorz; }

private:
    T_POINT<short> maPos;
    short mnDelta = 0;
    uint16_t mnCode = 0;
    bool mbHorz = false;
};

// Key codes (KeyCode::GetCode), by group.
constexpr uint16_t KEYGROUP_NUM = 0x0100;    // KEY_0 .. KEY_9
constexpr uint16_t KEYGROUP_ALPHA = 0x0200;  // KEY_A .. KEY_Z
constexpr uint16_t KEYGROUP_FKEYS = 0x0300;  // KEY_F1 .. KEY_F24
constexpr uint16_t KEYGROUP_CURSOR = 0x0400; // cursor keys
constexpr uint16_t KEYGROUP_MISC = 0x0500;   // return, escape, ...
constexpr uint16_t KEYGROUP_TYPE = 0x0F00;

constexpr uint16_t KEY_0 = KEYGROUP_NUM + 0;
constexpr uint16_t KEY_9 = KEYGROUP_NUM + 9;
constexpr uint16_t KEY_A = KEYGROUP_ALPHA + 0;
constexpr uint16_t KEY_Z = KEYGROUP_ALPHA + 25;
constexpr uint16_t KEY_F1 = KEYGROUP_FKEYS + 0;
constexpr uint16_t KEY_F24 = KEYGROUP_FKEYS + 23;
constexpr uint16_t KEY_DOWN = KEYGROUP_CURSOR + 0;
constexpr uint16_t KEY_UP = KEYGROUP_CURSOR + 1;
constexpr uint16_t KEY_LEFT = KEYGROUP_CURSOR + 2;
constexpr uint16_t KEY_RIGHT = KEYGROUP_CURSOR + 3;
constexpr uint16_t KEY_HOME = KEYGROUP_CURSOR + 4;
constexpr uint16_t KEY_END = KEYGROUP_CURSOR + 5;
constexpr uint16_t KEY_PAGEUP = KEYGROUP_CURSOR + 6;
constexpr uint16_t KEY_PAGEDOWN = KEYGROUP_CURSOR + 7;
constexpr uint16_t KEY_RETURN = KEYGROUP_MISC + 0;
constexpr uint16_t KEY_ESCAPE = KEYGROUP_MISC + 1;
constexpr uint16_t KEY_TAB = KEYGROUP_MISC + 2;
constexpr uint16_t KEY_BACKSPACE = KEYGROUP_MISC + 3;
constexpr uint16_t KEY_SPACE = KEYGROUP_MISC + 4;
constexpr uint16_t KEY_INSERT = KEYGROUP_MISC + 5;
constexpr uint16_t KEY_DELETE = KEYGROUP_MISC + 6;
constexpr uint16_t KEY_ADD = KEYGROUP_MISC + 7;
constexpr uint16_t KEY_SUBTRACT = KEYGROUP_MISC + 8;
constexpr uint16_t KEY_MULTIPLY = KEYGROUP_MISC + 9;
constexpr uint16_t KEY_DIVIDE = KEYGROUP_MISC + 10;
constexpr uint16_t KEY_POINT = KEYGROUP_MISC + 11;
constexpr uint16_t KEY_COMMA = KEYGROUP_MISC + 12;
constexpr uint16_t KEY_LESS = KEYGROUP_MISC + 13;
constexpr uint16_t KEY_GREATER = KEYGROUP_MISC + 14;
constexpr uint16_t KEY_EQUAL = KEYGROUP_MISC + 15;

// Key functions: what a key combination means by the platform's usual
// shortcuts (Ctrl+X and Shift+Delete cut, ...).
enum KeyFuncType : uint16_t
{
    KEYFUNC_DONTKNOW = 0,
    KEYFUNC_NEW = 1,
    KEYFUNC_OPEN = 2,
    KEYFUNC_SAVE = 3,
    KEYFUNC_SAVEAS = 4,
    KEYFUNC_PRINT = 5,
    KEYFUNC_CLOSE = 6,
    KEYFUNC_QUIT = 7,
    KEYFUNC_CUT = 8,
    KEYFUNC_COPY = 9,
    KEYFUNC_PASTE = 10,
    KEYFUNC_UNDO = 11,
    KEYFUNC_REDO = 12,
    KEYFUNC_DELETE = 13,
    KEYFUNC_REPEAT = 14,
    KEYFUNC_FIND = 15,
    KEYFUNC_PROPERTIES = 16,
    KEYFUNC_FRONT = 17,
};

class KeyCode
{
public:
    KeyCode() = default;
    // A key code with modifiers in one word or as two.
    explicit KeyCode(uint16_t nKey, uint16_t nModifier = 0) : mnCode(nKey | nModifier) {}
    // The usual key of a function (Ctrl+X for cut, ...).
    explicit KeyCode(KeyFuncType eFunction);

    uint16_t GetFullCode() const { return mnCode; }
    uint16_t GetCode() const { return mnCode & KEY_CODE; }
    uint16_t GetGroup() const { return mnCode & KEYGROUP_TYPE; }
    uint16_t GetModifier() const { return mnCode & KEY_MODTYPE; }
    bool IsShift() const { return mnCode & KEY_SHIFT; }
    bool IsMod1() const { return mnCode & KEY_MOD1; }
    bool IsMod2() const { return mnCode & KEY_MOD2; }
    KeyFuncType GetFunction() const;

    bool operator==(const KeyCode&) const = default;

private:
    uint16_t mnCode = 0;
};

class KeyEvent
{
public:
    KeyEvent() = default;
    KeyEvent(char cChar, const KeyCode& rKeyCode, uint16_t nRepeat = 0)
        : maKeyCode(rKeyCode), mnRepeat(nRepeat), mcChar(cChar)
    {
    }

    // The character typed (Windows-1252), 0 for keys without one.
    char GetCharCode() const { return mcChar; }
    const KeyCode& GetKeyCode() const { return maKeyCode; }
    uint16_t GetRepeat() const { return mnRepeat; }

private:
    KeyCode maKeyCode;
    uint16_t mnRepeat = 0;
    char mcChar = 0;
};

// Drop actions.
constexpr uint16_t DROP_NONE = 0;
constexpr uint16_t DROP_COPY = 1;
constexpr uint16_t DROP_MOVE = 2;
constexpr uint16_t DROP_LINK = 4;

// A drag over a window (QueryDrop) or a drop on it (Drop). Dragged files
// are items of format 5 (FORMAT_FILE); a dragged text is one item of
// format 1.
class DropEvent
{
public:
    DropEvent() = default;
    DropEvent(const T_POINT<short>& rPos, uint16_t nAction, bool bLeaveWindow = false)
        : maPos(rPos), mnAction(nAction), mbLeave(bLeaveWindow)
    {
    }

    const T_POINT<short>& GetPosPixel() const { return maPos; }
    uint16_t GetAction() const { return mnAction; }
    bool IsLeaveWindow() const { return mbLeave; }

    // Dragged items: the files first, then the text if there is one.
    uint16_t GetItemCount() const;
    bool HasItemFormat(uint16_t nItem, uint32_t nFormat) const;
    bool HasFormat(uint32_t nFormat) const; // any item
    // The file name of item nItem (empty when it is not a file).
    String GetFile(uint16_t nItem) const;
    String GetText() const;

    // Filled by the window that receives the drag.
    void AddFile(const String& rFile);
    void SetText(const String& rText);

private:
    T_POINT<short> maPos;
    uint16_t mnAction = DROP_NONE;
    bool mbLeave = false;
    bool mbHasText = false;
    std::vector<std::string> maFiles;
    std::string maText;
};

// A help request (F1 or a tip) at a position in screen pixels.
constexpr uint16_t HELPMODE_CONTEXT = 0x0001;
constexpr uint16_t HELPMODE_EXTENDED = 0x0002;
constexpr uint16_t HELPMODE_BALLOON = 0x0004;

class HelpEvent
{
public:
    HelpEvent() = default;
    HelpEvent(const T_POINT<short>& rScreenPos, uint16_t nMode) : maPos(rScreenPos), mnMode(nMode)
    {
    }
    const T_POINT<short>& GetMousePosPixel() const { return maPos; }
    uint16_t GetMode() const { return mnMode; }

private:
    T_POINT<short> maPos;
    uint16_t mnMode = HELPMODE_CONTEXT;
};

// Translation of toolkit events into these events (positions relative to
// the receiving window's output area, in pixels).
MouseEvent ImplMakeMouseEvent(const QMouseEvent& rEvent, uint16_t nMode);
KeyEvent ImplMakeKeyEvent(const QKeyEvent& rEvent);
// The button and modifier word from the toolkit's buttons and modifiers
// (Qt::MouseButtons and Qt::KeyboardModifiers as plain numbers).
uint16_t ImplMouseCode(uint32_t nQtButtons, uint32_t nQtModifiers);
uint16_t ImplModifierCode(uint32_t nQtModifiers);
// The key code of a toolkit key (Qt::Key), 0 when there is none.
uint16_t ImplKeyCode(int nQtKey);
// The toolkit key (Qt::Key as a plain number) of a key code, 0 when none.
int ImplQtKey(uint16_t nCode);

} // namespace SV
