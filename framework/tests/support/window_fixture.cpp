/*
 * Extends the document fixture with documents that hold a run of menu ids and with controls linked
 * from a shared library. The controls' trace is kept in that library, so it is fetched by symbol
 * lookup.
 */
#include "framework/tests/support/window_fixture.h"

#include <dlfcn.h>

#include <sstream>

ModeDocument::ModeDocument(short xid, const char* name, int ids, uint32_t flags)
    : TestDocument(xid, name), m_ids(ids)
{
    SetFlags(0xFFFFFFFFu, false); // in place of the documents' default flags
    SetFlags(flags, true);
}

// Returns the first number after its own run: with first 100 and three ids it holds 100 to 102 and
// returns 103. Clearing first makes a second call replace the run.
unsigned short ModeDocument::InitMenuIds(unsigned short first)
{
    m_menuIds.clear();
    for (int i = 0; i < m_ids; ++i)
        m_menuIds.push_back(static_cast<unsigned short>(first + i));
    return static_cast<unsigned short>(first + m_ids);
}

void ModeDocument::ChangeMouse(unsigned short mode, XDocWin* window)
{
    modes.push_back(std::to_string(mode) + " " + window->GetName().StdString());
}

bool ModeDocument::BackMouse(unsigned short id, const SV::T_POINT<short>&)
{
    backMouse.push_back(id);
    return false;
}

WindowApp::~WindowApp()
{
    // This runs before the DocumentsApp destructor deletes the window, so UnlinkAll still gets a
    // living one.
    if (GetXCtlList()) {
        GetXCtlList()->TerminateAll();
        GetXCtlList()->UnlinkAll(window);
    }
}

ModeDocument* WindowApp::AddModeDocument(short xid, const char* name, int ids, uint32_t flags)
{
    auto* document = new ModeDocument(xid, name, ids, flags);
    GetXDocList()->Append(document);
    return document;
}

XControl* WindowApp::LinkControl(const char* name)
{
    const std::string file = BinFolder() + "/xtestctl510.so";
    XAppExtLink(file.c_str(), name, GetActiveStudy(), GetXCtlList());
    // Null means that no entry has this name, ignoring case, or that the entry is not an XControl.
    for (XAppExtension* e : *GetXCtlList())
        if (e->GetIdentifier().IEquals(SV::String(name))) return dynamic_cast<XControl*>(e);
    return nullptr;
}

void WindowApp::AppendSeparator()
{
    GetXCtlList()->Append(new XExtSeperator);
}

std::vector<std::string> WindowApp::TakeControlLog()
{
    std::vector<std::string> lines;
    const std::string file = BinFolder() + "/xtestctl510.so";
    // RTLD_NOLOAD gives a handle only if the library is already loaded; otherwise the trace is
    // empty. The dlclose below releases the reference taken here.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return lines;
    using Take = const char* (*)();
    auto take = reinterpret_cast<Take>(dlsym(handle, "XTestCtlTakeLog"));
    if (take) {
        std::istringstream in(take());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    dlclose(handle);
    return lines;
}
