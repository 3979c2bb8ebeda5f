// Controls for the framework's window tests: a mouse control with its own
// mouse tool box, bitmap and texts, and a plain control that leaves the
// mouse alone and has no resources but its name. Both leave a trace of
// what the framework asked of them.

#include "framework/extension/x_control.h"
#include "framework/window/x_doc_win.h"

#include <string>
#include <strings.h>

namespace {

std::string gLog;

void Log(const std::string& line)
{
    gLog += line;
    gLog += '\n';
}

class WindowTestControl : public XControl
{
public:
    WindowTestControl(const DynamicLibrary& library, const char* file, const char* name,
                      unsigned short offset, short xid, bool mouse)
        : XControl(library, file, name, offset), m_xid(xid)
    {
        if (GetName().IsEmpty()) SetName(SV::String(name));
        if (!mouse) SetFlags(FLAG_MOUSE, false);
    }
    short XId() const override { return m_xid; }

    void ActivateControl(XDocWin* window, bool on) override
    {
        Log(GetName().StdString() + (on ? " activate " : " deactivate ") +
            (window ? window->GetName().StdString() : std::string("?")));
    }
    void ChangeMouse(unsigned short mode, XDocWin* window) override
    {
        Log(GetName().StdString() + " mouse " + std::to_string(mode) + " " +
            (window ? window->GetName().StdString() : std::string("?")));
    }
    void CheckMouseMenu() override { Log(GetName().StdString() + " check mouse menu"); }
    XParam ReceiveMessage(short, int msg, XParam, XData*) override
    {
        if (msg == 3 || msg == 1002) Log(GetName().StdString() + " message " + std::to_string(msg));
        return 0;
    }

private:
    short m_xid;
};

} // namespace

VX_APP_EXT_FACTORY(library, file, name)
{
    if (strcasecmp(name, "Mouse Control") == 0)
        return new WindowTestControl(*library, file, name, 0, 21, true);
    if (strcasecmp(name, "Plain Control") == 0)
        return new WindowTestControl(*library, file, name, 100, -1, false);
    return nullptr;
}

// The trace since the last call, one line per event.
extern "C" __attribute__((visibility("default"))) const char* XTestCtlTakeLog()
{
    static std::string taken;
    taken = gLog;
    gLog.clear();
    return taken.c_str();
}
