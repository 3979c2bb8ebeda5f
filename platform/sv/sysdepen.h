#pragma once
// Native window handles and window messages of the SV layer.
//
// Every SV window has a 32-bit handle, a number from a table (never a
// pointer), so that it can be stored in 32-bit fields such as the
// single-instance block and handed between processes. Handles are not
// reused while the process runs: a message for a window that is gone finds
// no window and is dropped.
//
// Window messages (the autosave message 0x500, the hand-over 0x501 of a
// second instance, the printer and palette notifications) reach the
// application through one message hook chain. Posted messages travel
// through the event queue and are delivered from the event loop, like
// every other event; sent messages are delivered at once.

#include <cstdint>

namespace SV {

class Window;

// Message hook: the window handle, the message number, the two message
// parameters (lParam may carry a pointer to a NUL-terminated text, as for
// the settings-changed message 0x001A) and the result cell. Returns whether
// it handled the message. A hook that does not handle a message passes it
// on to the hook it replaced.
using SysHookProc = bool (*)(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam,
                             int32_t& rResult);

namespace Sysdepen {

// Installs pProc as the message hook (null removes it) and returns the
// previous one.
SysHookProc ChangeHook(SysHookProc pProc);
SysHookProc GetHook();

// The handle of a window (0 for null) and the window of a handle (null when
// it names no living window).
uint32_t GethWnd(const Window* pWindow);
Window* GetSVWindow(uint32_t hWnd);
bool IsWindow(uint32_t hWnd);
// The top-level window that has the input focus of the application (a
// dialog, the main window), 0 when none of the application's windows is
// active.
uint32_t GetActiveWindow();

// All of these belong to the GUI thread.

// Queues a message for the window; false when the handle names no window or
// no event loop exists. The hook sees it when the event loop delivers it;
// a window that is destroyed meanwhile never sees it.
bool PostMessage(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam);
// Delivers a message at once and returns the hook's result (0 when no hook
// handled it or the handle names no window).
int32_t SendMessage(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam);
// Posted messages not yet delivered.
uint32_t GetPendingMessageCount();

// Used by the windows themselves: a new handle for a window, and its end.
uint32_t RegisterWindow(Window* pWindow);
void UnregisterWindow(uint32_t hWnd);

} // namespace Sysdepen

} // namespace SV
