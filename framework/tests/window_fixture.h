#pragma once
// What the main-window tests share: the framework tests' resources made
// current before the main window is built, an application with its main
// window, documents made in the test program, the test controls of the
// module xtestctl510 and the trace they leave.

#include "framework/extension/ctl_menu_window.h"
#include "framework/print/preview_tool_box.h"
#include "framework/tests/documents_fixture.h"
#include "framework/tests/test_app.h"
#include "framework/app/x_app_win.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/app/x_tool_box.h"
#include "platform/sv/res_mgr.h"

#include <dlfcn.h>

#include <sstream>
#include <string>
#include <vector>

// The framework tests' resources, current while it lives.
struct TestResources
{
    TestResources() : previous(SV::Resource::SetResManager(&mgr)) {}
    ~TestResources() { SV::Resource::SetResManager(previous); }
    SV::ResMgr mgr{"xapptest"};
    SV::ResMgr* previous;
};

// A document that owns several menu ids and records the mouse modes it is
// given.
class ModeDocument : public TestDocument
{
public:
    ModeDocument(short xid, const char* name, int ids, uint32_t flags)
        : TestDocument(xid, name), ids_(ids)
    {
        SetFlags(0xFFFFFFFFu, false); // in place of the documents' default flags
        SetFlags(flags, true);
    }
    unsigned short InitMenuIds(unsigned short first) override
    {
        menuIds_.clear();
        for (int i = 0; i < ids_; ++i)
            menuIds_.push_back(static_cast<unsigned short>(first + i));
        return static_cast<unsigned short>(first + ids_);
    }
    void ChangeMouse(unsigned short mode, XDocWin* window) override
    {
        modes.push_back(std::to_string(mode) + " " + window->GetName().StdString());
    }
    bool BackMouse(unsigned short id, const SV::T_POINT<short>&) override
    {
        backMouse.push_back(id);
        return false;
    }
    std::vector<std::string> modes;
    std::vector<unsigned short> backMouse;

private:
    int ids_;
};

// The resources are current before the main window is built (base order).
class WindowApp : private TestResources, public DocumentsApp
{
public:
    WindowApp() { InitMenuBar(); }
    ~WindowApp() override
    {
        if (GetXCtlList()) {
            GetXCtlList()->TerminateAll();
            GetXCtlList()->UnlinkAll(window);
        }
    }

    void SetActive(XData* data) { activeData_ = data; }
    void SetProgramPath(const char* path) { programPath_ = SV::String(path); }

    ModeDocument* AddModeDocument(short xid, const char* name, int ids, uint32_t flags)
    {
        auto* document = new ModeDocument(xid, name, ids, flags);
        GetXDocList()->Append(document);
        return document;
    }

    // A test control linked from the module, appended to the control list.
    XControl* LinkControl(const char* name)
    {
        const std::string file = BinFolder() + "/xtestctl510.so";
        XAppExtLink(file.c_str(), name, GetActiveStudy(), GetXCtlList());
        for (XAppExtension* e : *GetXCtlList())
            if (e->GetIdentifier().IEquals(SV::String(name))) return dynamic_cast<XControl*>(e);
        return nullptr;
    }
    void AppendSeparator() { GetXCtlList()->Append(new XExtSeperator); }

    // The test controls' trace since the last call.
    static std::vector<std::string> TakeControlLog()
    {
        std::vector<std::string> lines;
        const std::string file = BinFolder() + "/xtestctl510.so";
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
};
