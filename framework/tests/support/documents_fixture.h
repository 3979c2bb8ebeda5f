#pragma once
// What the document and evaluation tests share: a document made in the test
// program (no module), a part holding one number, a control that keeps the
// window places of the documents, and an application with its main window
// and status bar (documents_fixture.cpp).

#include "base/persist/load_list.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_ctl_data.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "platform/sv/application.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/status_bar.h"

#include <functional>
#include <string>
#include <vector>

// A part holding one number (HasData while it is not zero).
class NumberPart : public XDocData
{
public:
    NumberPart(XAppExtension* extension, short xid, XData* data) : XDocData(extension, xid, data) {}
    void Registrate(XLoadList* list, short, void*) override { list->Registrate(1, &value); }
    void* GetData() override { return &value; }
    bool HasData() const override { return value != 0; }
    void InitData(XData&, INITDATA_ACCESS access) override { inits.push_back(int(access)); }
    void FileWritten(const SV::String& file, XERROR result) override
    {
        written.emplace_back(file.StdString(), result);
    }
    void Set(int32_t v)
    {
        value = v;
        SetDirty();
    }
    int32_t value = 0;
    std::vector<int> inits;
    // Each file written with the evaluation and its result, in order.
    std::vector<std::pair<std::string, XERROR>> written;
};

// A document of the test program: one window per evaluation, named as given;
// with `resources` its name, window name and popup menu come from the test
// resources at offset 7000.
class TestDocument : public XDocument
{
public:
    TestDocument(short xid, const char* name, bool resources = false);
    short XId() const override { return m_xid; }
    XDocWin* NewWindow(XData& data) override;
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    std::vector<std::string>* log = nullptr;

    // framework/tests/support/documents_fixture.res
    static const char* ResourceFile();

    std::string windowName;
    int windowsMade = 0;

private:
    short m_xid;
};

// A control whose part keeps the places of the documents' windows.
class PlacingControl : public XControl
{
public:
    PlacingControl(short xid, const char* name);
    short XId() const override { return m_xid; }
    XDocData* NewDocData(short xid, XData* data) override;

private:
    short m_xid;
};

// The application with its main window (the parent of every document
// window) and its status bar.
class DocumentsApp : public TestXApp
{
public:
    DocumentsApp();
    ~DocumentsApp() override;

    TestDocument* AddDocument(short xid, const char* name, bool resources = false);
    PlacingControl* AddControl(short xid, const char* name);
    SV::String Status() const;
    void SetMainMenu(SV::MenuBar* bar) { m_mainMenu = bar; }
    void SetMouseMode(unsigned short mode) { m_mouseMode = mode; }
    void InstallHook() { m_previousHook = SV::Sysdepen::ChangeHook(&XApp::XAppSystemHook); }
    void RemoveHook() { SV::Sysdepen::ChangeHook(m_previousHook); }
    // The program's save dialog: answered by saveName when a test sets it,
    // else cancelled.
    bool GetSaveName(SV::String& name, XDocument* document, XData* data, int kind) override
    {
        return saveName ? saveName(name, document, data, kind) : false;
    }

    SV::ResMgr resources{"xapptest"};
    std::function<bool(SV::String&, XDocument*, XData*, int)> saveName;
    XAppWin* window = nullptr;
};
