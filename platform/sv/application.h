#pragma once
// The application object and the event loop of the SV layer.
//
// A program defines exactly one object of a class derived from Application
// (usually a static object) and implements Main; the layer's start-up code
// (platform/sv/svmain.h) makes the toolkit's application and calls Main with
// the command line. Everything the program does happens inside Main, which
// usually builds the main window and calls Execute.

#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>

namespace SV {

class String;
class International;
class Font;
class WorkWindow;
class MenuBar;
class Window;
class MDIWindow;

// Input kinds for AnyInput; 31 = any input.
constexpr uint16_t INPUT_MOUSE = 0x0001;
constexpr uint16_t INPUT_KEYBOARD = 0x0002;
constexpr uint16_t INPUT_PAINT = 0x0004;
constexpr uint16_t INPUT_TIMER = 0x0008;
constexpr uint16_t INPUT_OTHER = 0x0010;
constexpr uint16_t INPUT_ANY = 0x001F;

struct ApplicationData;

class Application
{
public:
    Application();
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Asked before the application ends (the main window is closed):
    // false keeps it running. The default says yes.
    virtual bool QueryExit();
    // System settings changed (fonts, colours, printers); default nothing.
    virtual void SysChange(uint16_t nKind);
    // An application event such as "Open" with line-feed separated file
    // names; default nothing.
    virtual void AppEvent(const String& rEvent, const String& rData);
    // A user event posted with PostUserEvent; default nothing.
    virtual void UserEvent(uint32_t nEvent, void* pEventData);
    // Turns a command line (argv[0] the program, then switches starting
    // with "-" and file names) into the application event "Open" with the
    // file names separated by line feeds; returns the number of file names
    // handed to AppEvent (0: no event). Implemented in app_events.cpp.
    uint16_t DispatchAppEvents(int argc, char** argv);
    // Whether a command-line argument names a file: switches and empty
    // arguments do not.
    static bool IsFileArgument(const char* pArg);
    virtual void ActivateExtHelp();
    virtual void DeactivateExtHelp();
    // The program itself, called once by the start-up code.
    virtual void Main(int argc, char** argv) = 0;
    // An error the layer cannot recover from; default nothing.
    virtual void Exception(uint16_t nError);

    // Runs the event loop until the main window closes or Quit is called.
    // Returns at once when no toolkit application exists.
    void Execute();
    // Ends the innermost Execute.
    void Quit();
    bool IsInExecute() const;
    // True once Quit was called (or the main window closed) and the
    // application is on its way out.
    bool IsQuitting() const;

    // Processes one batch of pending events (at most about 50 ms of work,
    // events posted meanwhile wait for the next call) and returns whether
    // the application goes on (false once it is quitting).
    static bool Reschedule();
    // Whether input of the kinds in nMask (INPUT_*) was waiting. The toolkit
    // can only tell by handing the waiting events over, so what AnyInput
    // finds is handled at once (keyboard and mouse input only when nMask
    // asks for them). To keep loops of the form
    // "while (AnyInput()) Reschedule();" from running forever while input
    // keeps arriving, AnyInput reports no input once such a loop has run
    // for a time slice (about 100 ms); the next call starts a new slice.
    static bool AnyInput(uint16_t nMask = INPUT_ANY);
    // Nested wait pointer: Wait(true) shows the wait pointer over all
    // windows, Wait(false) undoes one Wait(true).
    static void Wait(bool bWait);
    static bool IsWait();

    // The reading operations and the event-loop steps above are static:
    // they work on the one application object (see GetpApp), and on
    // defaults when there is none, so that code without access to the
    // object can call them.

    // Posts a user event to this application (delivered by UserEvent from
    // the event loop).
    void PostUserEvent(uint32_t nEvent, void* pEventData);

    // Application name (settings folders are named after it) and the
    // program's own file name (full path, from the process).
    static String GetAppName();
    void SetAppName(const String& rName);
    static String GetAppFileName();
    // The size of the primary screen in pixels; 0 x 0 without a screen.
    static T_SIZE<short> GetScreenSizePixel();

    // The main window; closing it ends Execute.
    void SetAppWindow(WorkWindow* pWindow);
    static WorkWindow* GetAppWindow();

    // The application's menu bar: shown in the main window (now, or when the
    // main window is set later), in place of the one shown before; null
    // shows none. Returns the previous bar. A bar must be taken off
    // (SetAppMenu with another or null) before it is deleted.
    MenuBar* SetAppMenu(MenuBar* pMenuBar);
    static MenuBar* GetAppMenu();

    // Default font of new windows.
    void SetAppFont(const Font& rFont);
    static const Font& GetAppFont();

    // National formats of numbers, dates and times.
    void SetAppInternational(const International& rIntl);
    static const International& GetAppInternational();

    // Makes this the application object in place of the one made before
    // (such as the stand-in of the test helper); that one becomes the
    // application object again when this one is destroyed.
    void MakeCurrent();

    // Help: 3 = all help kinds. Kept for the callers; the layer has no help
    // viewer.
    void EnableHelp(uint16_t nMode);
    uint16_t GetHelpMode() const;

    // The status the program ends with (ApplicationMain returns it once Main
    // has returned); 0 unless Main sets another.
    void SetExitCode(int nCode) { mnExitCode = nCode; }
    int GetExitCode() const { return mnExitCode; }

private:
    static ApplicationData& ImplData();
    std::unique_ptr<ApplicationData> mpData;
    int mnExitCode = 0;
};

// An application whose main window is an MDI frame: its document windows
// (MDIWindow) live inside the main window's client area. The window
// operations work on the MDI windows of the main window.
class MDIApplication : public Application
{
public:
    MDIApplication();
    ~MDIApplication() override;

    // Closes every MDI window (each may refuse through its Close); true
    // when none is left.
    virtual bool CloseAll();
    void Cascade();
    // Tile: a grid. Horizontal: full-width windows one above the other;
    // Vertical: full-height windows side by side (as the Windows MDI tiles
    // of those names). Arrange lines up the minimised windows.
    void Tile();
    void Horizontal();
    void Vertical();
    void Arrange();

    MDIWindow* GetActiveWindow() const;
    // MDI windows that are shown (not hidden), in creation order.
    uint16_t GetVisibleWindowCount() const;
    MDIWindow* GetVisibleWindow(uint16_t nPos) const;
    uint16_t GetWindowCount() const;
    MDIWindow* GetWindow(uint16_t nPos) const;
};

// The one application object of the process (null before it is made).
Application* GetpApp();

} // namespace SV
