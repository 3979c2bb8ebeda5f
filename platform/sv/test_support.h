#pragma once
// Help for tests of code built on the SV layer: the toolkit application
// started head-less, windows grabbed to PNG files, and user input sent to
// windows through the same paths as real input. (Dialogs and message
// boxes are answered through platform/sv/dialog_test_hook.h.)

#include "platform/sv/events.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace SV {

class Bitmap;
class Menu;
class ResMgr;
class Window;

namespace TestSupport {

// Makes the toolkit application once per process (the offscreen platform
// unless QT_QPA_PLATFORM names another) and, when the test made none, an
// application object, so that Application's operations work. Safe to call
// in every test.
void EnsureApplication();
// Removes the application object EnsureApplication made (the toolkit
// application stays for the process); the shared test main calls it after
// every test (platform/sv/tests/support/).
void EndTest();

// Paints what is invalid and writes what the window shows (with its frame,
// title bar and child windows, as far as the platform draws them) to a PNG
// file. False when the window has no widget or the file cannot be written.
bool GrabToPng(Window& rWindow, const char* pPath);
// The same for the output area alone.
bool GrabOutputToPng(Window& rWindow, const char* pPath);

// Whether the window's frame shows that picture as its icon (16 x 16
// pixels alike). A document window shows the toolkit's own icon unless one
// was given to it, whatever its main window shows: false then.
bool ShowsIcon(const Window& rWindow, const Bitmap& rIcon);

// Texts drawn one character after the other, each laid out on its own
// (on), instead of as one run of the characters' glyphs at the same
// places: for tests that compare the two.
void SetTextDrawnByCharacters(bool on);

// Runs the event loop until the condition holds or the time is up; returns
// the condition's last value.
bool ProcessEventsUntil(const std::function<bool()>& rCondition, int nTimeoutMs);
// Handles what is pending now.
void ProcessEvents();

// Input as a user gives it, at a position in the window's output area.
// nCode holds the buttons (MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT) and the
// modifiers (KEY_SHIFT, KEY_MOD1, KEY_MOD2) of MouseEvent.
void MouseDown(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode, bool bDouble = false);
void MouseUp(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode);
void MouseMove(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode);
void Wheel(Window& rWindow, const T_POINT<short>& rPos, short nDelta, uint16_t nModifiers);
// A key of KeyCode (code and modifiers) with the character it types (0 for
// none), to the window's output area.
void KeyPress(Window& rWindow, uint16_t nKeyCode, char cChar = 0);
// Input through the window system, as a user gives it. TypeKey presses and
// releases a key of KeyCode (code and modifiers) with the character it
// types: it goes to the window that has the keyboard focus (false when no
// window has it), through the toolkit's shortcuts to the control with the
// focus, and on to its parents when the control leaves it. TypeText types
// the characters of a text (ASCII) that way.
bool TypeKey(uint16_t nKeyCode, char cChar = 0);
bool TypeText(const char* pText);
// The pointer moved to, or clicked at, a position in the window's output
// area, given to the top-level window that holds it: the toolkit finds the
// control under the pointer, tells the controls the pointer leaves and
// enters, and a click gives the focus as a user's click does.
void PointerMove(Window& rWindow, const T_POINT<short>& rPos);
void PointerClick(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode = MOUSE_LEFT);
// A click on a menu item as a user gives it: on a shown menu bar's item
// (which opens its popup) or on an item of a popup that is open. False
// when the item is not shown.
bool ClickMenuItem(Menu& rMenu, uint16_t nId);
// Whether a popup menu is open now.
bool IsPopupMenuOpen();
// The user closes the window (title-bar close button).
void CloseByUser(Window& rWindow);
// A click on the close button of an MDI window's title bar, with the
// pointer moved there, pressed and let go at the top-level window as a
// user's click comes; false when the window shows no such button (not an
// MDI window, hidden or maximised).
bool ClickCloseButton(Window& rWindow);
// Files dragged over the window and dropped; returns whether the window
// took the drop.
bool DropFiles(Window& rWindow, const T_POINT<short>& rPos, const char* const* ppFiles,
               uint16_t nCount);

// Empties the toolkit's cache of drawn pixmaps (style and icon pictures,
// kept up to its limit), so that a test of the memory an action keeps
// counts only what the program holds.
void ClearPixmapCache();

// What a user cannot read whole in a window and the controls it holds, one
// line each: a text wider or taller than its control (fixed texts, buttons,
// check and radio boxes, group titles), a drop-down list narrower than its
// widest entry, a list that shows fewer than two entries or cuts an entry,
// a field too low for its text or too narrow for the value it shows, a
// tool box whose items do not all show, a fixed text covered by a control
// above it, a control that reaches past the window that holds it, a tool
// item shown by a text its button cuts. Hidden controls and empty texts (or
// texts of blanks alone) are left out.
std::vector<std::string> FindUnreadable(Window& rWindow);

// A dialog (ModalDialog, ModelessDialog, Dialog) or panel (Window,
// Control) record of a resource file built as the program builds it, with
// every control of the record and of the windows inside it, so that
// FindUnreadable can look at it; null for other records.
std::unique_ptr<Window> BuildResource(ResMgr& rMgr, uint16_t nType, uint16_t nId);

} // namespace TestSupport

} // namespace SV
