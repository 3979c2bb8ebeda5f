/*
 * Translates Qt mouse and key input into the 16-bit codes of the event classes, maps key codes
 * back to Qt keys, and answers what a drop carries. ImplMakeMouseEvent and ImplMakeKeyEvent build
 * whole events and share ImplModifierCode, so Shift, Ctrl and Alt mean the same in both. KeyCode
 * converts between a shortcut and its editing function in either direction. A DropEvent numbers
 * its files first and its text, if set, as the last item.
 */
#include "platform/sv/events.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>

namespace SV {

namespace {

// Rounds down and limits to the range of short: -0.5 gives -1, so a point just left of a window
// does not land on column 0, and 40000.0 gives 32767. NaN is caught first because converting it to
// an integer is undefined.
short ClampShortOf(double v)
{
    if (std::isnan(v)) return 0;
    v = std::floor(v);
    return static_cast<short>(std::clamp(v, double(SHRT_MIN), double(SHRT_MAX)));
}

// Takes 'A' to 'Z' only and relies on consecutive letter codes: 'C' gives KEY_A + 2.
uint16_t Letter(char c)
{
    return static_cast<uint16_t>(KEY_A + (c - 'A'));
}

} // namespace

// Gives each function one main shortcut; GetFunction accepts these and some alternatives. A
// function without a shortcut here gets code 0.
KeyCode::KeyCode(KeyFuncType eFunction)
{
    switch (eFunction) {
    case KEYFUNC_NEW:
        mnCode = Letter('N') | KEY_MOD1;
        break;
    case KEYFUNC_OPEN:
        mnCode = Letter('O') | KEY_MOD1;
        break;
    case KEYFUNC_SAVE:
        mnCode = Letter('S') | KEY_MOD1;
        break;
    case KEYFUNC_PRINT:
        mnCode = Letter('P') | KEY_MOD1;
        break;
    case KEYFUNC_CLOSE:
        // KEY_F1 + 3 is F4, as the function keys are numbered in sequence: Ctrl+F4 closes, and
        // Alt+F4 below quits.
        mnCode = (KEY_F1 + 3) | KEY_MOD1;
        break;
    case KEYFUNC_QUIT:
        mnCode = (KEY_F1 + 3) | KEY_MOD2;
        break;
    case KEYFUNC_CUT:
        mnCode = Letter('X') | KEY_MOD1;
        break;
    case KEYFUNC_COPY:
        mnCode = Letter('C') | KEY_MOD1;
        break;
    case KEYFUNC_PASTE:
        mnCode = Letter('V') | KEY_MOD1;
        break;
    case KEYFUNC_UNDO:
        mnCode = Letter('Z') | KEY_MOD1;
        break;
    case KEYFUNC_REDO:
        mnCode = Letter('Y') | KEY_MOD1;
        break;
    case KEYFUNC_DELETE:
        mnCode = KEY_DELETE;
        break;
    case KEYFUNC_FIND:
        mnCode = Letter('F') | KEY_MOD1;
        break;
    default:
        mnCode = 0;
        break;
    }
}

// Modifiers must match exactly: Ctrl+C is KEYFUNC_COPY, but Ctrl+Shift+C is KEYFUNC_DONTKNOW.
// Every code the constructor makes for a listed function leads back to that function.
KeyFuncType KeyCode::GetFunction() const
{
    const uint16_t nKey = GetCode();
    const uint16_t nMod = GetModifier();
    if (nMod == KEY_MOD1 && nKey >= KEY_A && nKey <= KEY_Z) {
        // Turns the code back into its letter, the reverse of Letter: KEY_A + 2 becomes 'C'.
        switch (nKey - KEY_A + 'A') {
        case 'N':
            return KEYFUNC_NEW;
        case 'O':
            return KEYFUNC_OPEN;
        case 'S':
            return KEYFUNC_SAVE;
        case 'P':
            return KEYFUNC_PRINT;
        case 'X':
            return KEYFUNC_CUT;
        case 'C':
            return KEYFUNC_COPY;
        case 'V':
            return KEYFUNC_PASTE;
        case 'Z':
            return KEYFUNC_UNDO;
        case 'Y':
            return KEYFUNC_REDO;
        case 'F':
            return KEYFUNC_FIND;
        default:
            return KEYFUNC_DONTKNOW;
        }
    }
    // Alternative shortcuts for cut, copy, paste and undo. Delete appears twice, and only the
    // modifier tells cut (Shift) from delete (none).
    if (nKey == KEY_DELETE && nMod == KEY_SHIFT) return KEYFUNC_CUT;
    if (nKey == KEY_INSERT && nMod == KEY_MOD1) return KEYFUNC_COPY;
    if (nKey == KEY_INSERT && nMod == KEY_SHIFT) return KEYFUNC_PASTE;
    if (nKey == KEY_BACKSPACE && nMod == KEY_MOD2) return KEYFUNC_UNDO;
    if (nKey == KEY_DELETE && nMod == 0) return KEYFUNC_DELETE;
    if (nKey == KEY_F1 + 3 && nMod == KEY_MOD1) return KEYFUNC_CLOSE;
    if (nKey == KEY_F1 + 3 && nMod == KEY_MOD2) return KEYFUNC_QUIT;
    return KEYFUNC_DONTKNOW;
}

// The limit keeps the cast from wrapping: 65536 files would otherwise count as 0.
uint16_t DropEvent::GetItemCount() const
{
    return static_cast<uint16_t>(std::min<size_t>(maFiles.size() + (mbHasText ? 1 : 0), 0xFFFF));
}

// With two files and a text, items 0 and 1 are FORMAT_FILE and item 2 is FORMAT_STRING; item 3 has
// no format.
bool DropEvent::HasItemFormat(uint16_t nItem, uint32_t nFormat) const
{
    if (nItem < maFiles.size()) return nFormat == FORMAT_FILE;
    if (mbHasText && nItem == maFiles.size()) return nFormat == FORMAT_STRING;
    return false;
}

bool DropEvent::HasFormat(uint32_t nFormat) const
{
    // The count is at most 0xFFFF, so the 16-bit index can reach it and the loop ends.
    for (uint16_t i = 0; i < GetItemCount(); ++i)
        if (HasItemFormat(i, nFormat)) return true;
    return false;
}

// The index of the text item lies past the files and so gives an empty string too.
String DropEvent::GetFile(uint16_t nItem) const
{
    if (nItem >= maFiles.size()) return String();
    return String(std::string_view(maFiles[nItem]));
}

String DropEvent::GetText() const
{
    return String(std::string_view(maText));
}

void DropEvent::AddFile(const String& rFile)
{
    maFiles.push_back(rFile.StdString());
}

void DropEvent::SetText(const String& rText)
{
    maText = rText.StdString();
    // A separate flag, so that even an empty text counts as an item.
    mbHasText = true;
}

// Other Qt modifiers, such as Meta or the keypad flag, are dropped.
uint16_t ImplModifierCode(uint32_t nQtModifiers)
{
    uint16_t nCode = 0;
    if (nQtModifiers & Qt::ShiftModifier) nCode |= KEY_SHIFT;
    if (nQtModifiers & Qt::ControlModifier) nCode |= KEY_MOD1;
    if (nQtModifiers & Qt::AltModifier) nCode |= KEY_MOD2;
    return nCode;
}

uint16_t ImplMouseCode(uint32_t nQtButtons, uint32_t nQtModifiers)
{
    uint16_t nCode = ImplModifierCode(nQtModifiers);
    if (nQtButtons & Qt::LeftButton) nCode |= MOUSE_LEFT;
    if (nQtButtons & Qt::MiddleButton) nCode |= MOUSE_MIDDLE;
    if (nQtButtons & Qt::RightButton) nCode |= MOUSE_RIGHT;
    return nCode;
}

// The bits passed in nMode are kept, and the kind of move or click is added to them. Presses and
// releases count as one click, a double click as two, and moves as none.
MouseEvent ImplMakeMouseEvent(const QMouseEvent& rEvent, uint16_t nMode)
{
    const QPointF aPos = rEvent.position();
    uint32_t nButtons = rEvent.buttons();
    uint16_t nClicks = 0;
    switch (rEvent.type()) {
    case QEvent::MouseButtonPress:
        nClicks = 1;
        break;
    case QEvent::MouseButtonDblClick:
        nClicks = 2;
        break;
    case QEvent::MouseButtonRelease:
        // The released button is no longer among the held ones; the release
        // names the button it releases.
        nButtons = rEvent.button();
        nClicks = 1;
        break;
    default:
        break;
    }
    // A move counts as a drag only while the left, middle or right button is held; with another
    // button alone it is a simple move.
    if (rEvent.type() == QEvent::MouseMove)
        nMode |= (nButtons & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton))
                     ? MOUSE_DRAGMOVE
                     : MOUSE_SIMPLEMOVE;
    else
        nMode |= MOUSE_SIMPLECLICK;
    return MouseEvent(T_POINT<short>(ClampShortOf(aPos.x()), ClampShortOf(aPos.y())), nClicks,
                      nMode, ImplMouseCode(nButtons, rEvent.modifiers()));
}

// Digits, letters and F1 to F24 are mapped by their offset, which needs both sides numbered in
// sequence: Qt::Key_F4 gives KEY_F1 + 3. A key without a counterpart gives 0.
uint16_t ImplKeyCode(int nQtKey)
{
    if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
        return static_cast<uint16_t>(KEY_0 + (nQtKey - Qt::Key_0));
    if (nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z)
        return static_cast<uint16_t>(KEY_A + (nQtKey - Qt::Key_A));
    if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(KEY_F1 + (nQtKey - Qt::Key_F1));
    switch (nQtKey) {
    case Qt::Key_Down:
        return KEY_DOWN;
    case Qt::Key_Up:
        return KEY_UP;
    case Qt::Key_Left:
        return KEY_LEFT;
    case Qt::Key_Right:
        return KEY_RIGHT;
    case Qt::Key_Home:
        return KEY_HOME;
    case Qt::Key_End:
        return KEY_END;
    case Qt::Key_PageUp:
        return KEY_PAGEUP;
    case Qt::Key_PageDown:
        return KEY_PAGEDOWN;
    // Both Enter keys share one code, so ImplQtKey can only return Key_Return for it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KEY_RETURN;
    case Qt::Key_Escape:
        return KEY_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KEY_TAB;
    case Qt::Key_Backspace:
        return KEY_BACKSPACE;
    case Qt::Key_Space:
        return KEY_SPACE;
    case Qt::Key_Insert:
        return KEY_INSERT;
    case Qt::Key_Delete:
        return KEY_DELETE;
    case Qt::Key_Plus:
        return KEY_ADD;
    case Qt::Key_Minus:
        return KEY_SUBTRACT;
    case Qt::Key_Asterisk:
        return KEY_MULTIPLY;
    case Qt::Key_Slash:
        return KEY_DIVIDE;
    case Qt::Key_Period:
        return KEY_POINT;
    case Qt::Key_Comma:
        return KEY_COMMA;
    case Qt::Key_Less:
        return KEY_LESS;
    case Qt::Key_Greater:
        return KEY_GREATER;
    case Qt::Key_Equal:
        return KEY_EQUAL;
    default:
        return 0;
    }
}

KeyEvent ImplMakeKeyEvent(const QKeyEvent& rEvent)
{
    uint16_t nMod = ImplModifierCode(rEvent.modifiers());
    // Backtab is Shift+Tab.
    if (rEvent.key() == Qt::Key_Backtab) nMod |= KEY_SHIFT;
    char cChar = 0;
    const QString aText = rEvent.text();
    // Ctrl combinations can deliver control characters as text, for example 0x03 for Ctrl+C; these
    // and DEL leave cChar at 0, and the key is known by its code alone. A character that takes two
    // UTF-16 units is left out by the size test.
    if (aText.size() == 1 && aText.at(0).unicode() >= 0x20 && aText.at(0).unicode() != 0x7F) {
        const String aChar = String::FromQString(aText);
        // Taken only if the conversion gives exactly one byte, as a KeyEvent carries a single
        // char.
        if (aChar.Len() == 1) cChar = aChar.GetStr()[0];
    }
    // The last argument is 1 for a key repeated by being held down and 0 for a first press.
    return KeyEvent(cChar, KeyCode(ImplKeyCode(rEvent.key()), nMod),
                    static_cast<uint16_t>(rEvent.isAutoRepeat() ? 1 : 0));
}

// The reverse of ImplKeyCode, for a key code without modifier bits, which are not masked off here.
// KEY_TAB gives Key_Tab even if it came from Backtab, and an unknown code gives 0. A key added to
// one of the two functions needs its pair in the other.
int ImplQtKey(uint16_t nCode)
{
    if (nCode >= KEY_A && nCode <= KEY_Z) return Qt::Key_A + (nCode - KEY_A);
    if (nCode >= KEY_0 && nCode <= KEY_9) return Qt::Key_0 + (nCode - KEY_0);
    if (nCode >= KEY_F1 && nCode <= KEY_F24) return Qt::Key_F1 + (nCode - KEY_F1);
    switch (nCode) {
    case KEY_DOWN:
        return Qt::Key_Down;
    case KEY_UP:
        return Qt::Key_Up;
    case KEY_LEFT:
        return Qt::Key_Left;
    case KEY_RIGHT:
        return Qt::Key_Right;
    case KEY_HOME:
        return Qt::Key_Home;
    case KEY_END:
        return Qt::Key_End;
    case KEY_PAGEUP:
        return Qt::Key_PageUp;
    case KEY_PAGEDOWN:
        return Qt::Key_PageDown;
    case KEY_RETURN:
        return Qt::Key_Return;
    case KEY_ESCAPE:
        return Qt::Key_Escape;
    case KEY_TAB:
        return Qt::Key_Tab;
    case KEY_BACKSPACE:
        return Qt::Key_Backspace;
    case KEY_SPACE:
        return Qt::Key_Space;
    case KEY_INSERT:
        return Qt::Key_Insert;
    case KEY_DELETE:
        return Qt::Key_Delete;
    case KEY_ADD:
        return Qt::Key_Plus;
    case KEY_SUBTRACT:
        return Qt::Key_Minus;
    case KEY_MULTIPLY:
        return Qt::Key_Asterisk;
    case KEY_DIVIDE:
        return Qt::Key_Slash;
    case KEY_POINT:
        return Qt::Key_Period;
    case KEY_COMMA:
        return Qt::Key_Comma;
    case KEY_LESS:
        return Qt::Key_Less;
    case KEY_GREATER:
        return Qt::Key_Greater;
    case KEY_EQUAL:
        return Qt::Key_Equal;
    default:
        return 0;
    }
}

} // namespace SV
