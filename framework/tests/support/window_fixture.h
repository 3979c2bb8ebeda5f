#pragma once
// What the main-window tests share: the framework tests' resources made
// current before the main window is built, an application with its main
// window, documents made in the test program, the test controls of the
// module xtestctl510 and the trace they leave (window_fixture.cpp).

#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/print/preview_tool_box.h"
#include "framework/tests/support/documents_fixture.h"
#include "framework/tests/support/test_app.h"
#include "platform/sv/res_mgr.h"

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
    ModeDocument(short xid, const char* name, int ids, uint32_t flags);
    unsigned short InitMenuIds(unsigned short first) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    bool BackMouse(unsigned short id, const SV::T_POINT<short>&) override;
    std::vector<std::string> modes;
    std::vector<unsigned short> backMouse;

private:
    int m_ids;
};

// The resources are current before the main window is built (base order).
class WindowApp : private TestResources, public DocumentsApp
{
public:
    WindowApp() { InitMenuBar(); }
    ~WindowApp() override;

    void SetActive(XData* data) { m_activeData = data; }
    void SetProgramPath(const char* path) { m_programPath = SV::String(path); }

    ModeDocument* AddModeDocument(short xid, const char* name, int ids, uint32_t flags);

    // A test control linked from the module, appended to the control list.
    XControl* LinkControl(const char* name);
    void AppendSeparator();

    // The test controls' trace since the last call.
    static std::vector<std::string> TakeControlLog();
};
