#pragma once
// What the document and evaluation tests share: a document made in the test
// program (no module), a part holding one number, a control that keeps the
// window places of the documents, and an application with its main window
// and status bar.

#include "base/persist/load_list.h"
#include "framework/tests/test_app.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/app/x_app_win.h"
#include "framework/extension/x_control.h"
#include "framework/data/x_ctl_data.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/extension/x_document.h"
#include "platform/sv/application.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/status_bar.h"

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
    void Set(int32_t v)
    {
        value = v;
        SetDirty();
    }
    int32_t value = 0;
    std::vector<int> inits;
};

// A document of the test program: one window per evaluation, named as given;
// with `resources` its name, window name and popup menu come from the test
// resources at offset 7000.
class TestDocument : public XDocument
{
public:
    TestDocument(short xid, const char* name, bool resources = false)
        : XDocument(DynamicLibrary(), resources ? ResourceFile() : nullptr, name,
                    resources ? 7000 : 0),
          xid_(xid)
    {
        if (GetName().IsEmpty()) SetName(SV::String(name));
        AddUniqueXID(xid);
    }
    short XId() const override { return xid_; }
    XDocWin* NewWindow(XData& data) override
    {
        ++windowsMade;
        return windowName.empty() ? new XDocWin(this, data)
                                  : new XDocWin(this, data, SV::String(windowName.c_str()));
    }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return new NumberPart(this, xid, data);
    }
    void InitData(XData& data, INITDATA_ACCESS access) override
    {
        if (log) log->push_back(GetName().StdString() + ":" + std::to_string(int(access)));
        XDocument::InitData(data, access);
    }
    std::vector<std::string>* log = nullptr;

    static const char* ResourceFile()
    {
        static const std::string file =
            std::string(VEXA_SOURCE_DIR) + "/framework/tests/documents_fixture.res";
        return file.c_str();
    }

    std::string windowName;
    int windowsMade = 0;

private:
    short xid_;
};

// A control whose part keeps the places of the documents' windows.
class PlacingControl : public XControl
{
public:
    PlacingControl(short xid, const char* name)
        : XControl(DynamicLibrary(), nullptr, name, 0), xid_(xid)
    {
        SetName(SV::String(name));
        AddUniqueXID(xid);
    }
    short XId() const override { return xid_; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return new XCtlData(this, xid, data, 4);
    }

private:
    short xid_;
};

// The application with its main window (the parent of every document
// window) and its status bar.
class DocumentsApp : public TestXApp
{
public:
    DocumentsApp()
    {
        // The main window's tool boxes come from the test resources.
        SV::ResMgr* previous = SV::Resource::SetResManager(&resources);
        window = new XAppWin();
        SV::Resource::SetResManager(previous);
        SetAppWindow(window);
        window->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(1000, 760));
        window->Show();
    }
    ~DocumentsApp() override
    {
        for (XData* data : std::vector<XData*>(GetXDataList()))
            delete data;
        SetAppWindow(nullptr);
        delete window;
    }

    TestDocument* AddDocument(short xid, const char* name, bool resources = false)
    {
        auto* document = new TestDocument(xid, name, resources);
        GetXDocList()->Append(document);
        document->InitMenuIds(uint16_t(4000 + xid));
        return document;
    }
    PlacingControl* AddControl(short xid, const char* name)
    {
        auto* control = new PlacingControl(xid, name);
        GetXCtlList()->Append(control);
        return control;
    }
    SV::String Status() const { return GetStatusBar() ? GetStatusBar()->GetText() : SV::String(); }
    void SetMainMenu(SV::MenuBar* bar) { mainMenu_ = bar; }
    void SetMouseMode(unsigned short mode) { mouseMode_ = mode; }
    void InstallHook() { previousHook_ = SV::Sysdepen::ChangeHook(&XApp::XAppSystemHook); }
    void RemoveHook() { SV::Sysdepen::ChangeHook(previousHook_); }

    SV::ResMgr resources{"xapptest"};
    XAppWin* window = nullptr;
};
