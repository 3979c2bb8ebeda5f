/*
 * Builds documents and controls inside the test program and an application with a visible main
 * window to hold them. The application appends what it makes to its extension lists, and those
 * objects then supply windows and parts for the evaluations. On destruction the evaluations go
 * before the main window.
 */
#include "framework/tests/support/documents_fixture.h"
#include "testing/source_dir.h"

TestDocument::TestDocument(short xid, const char* name, bool resources)
    : XDocument(DynamicLibrary(), resources ? ResourceFile() : nullptr, name, resources ? 7000 : 0),
      m_xid(xid)
{
    // A name the base class has already set stays; the argument fills in when there is none.
    if (GetName().IsEmpty()) SetName(SV::String(name));
    AddUniqueXID(xid);
}

XDocWin* TestDocument::NewWindow(XData& data)
{
    ++windowsMade;
    return windowName.empty() ? new XDocWin(this, data)
                              : new XDocWin(this, data, SV::String(windowName.c_str()));
}

XDocData* TestDocument::NewDocData(short xid, XData* data)
{
    return new NumberPart(this, xid, data);
}

void TestDocument::InitData(XData& data, INITDATA_ACCESS access)
{
    // Logged before the base class runs, as name, colon and access number, so a log shared by
    // several documents shows the order of their calls.
    if (log) log->push_back(GetName().StdString() + ":" + std::to_string(int(access)));
    XDocument::InitData(data, access);
}

const char* TestDocument::ResourceFile()
{
    // Static, so that the returned pointer stays valid after the call.
    static const std::string file =
        VexaTest::SourceDir() + "/framework/tests/support/documents_fixture.res";
    return file.c_str();
}

PlacingControl::PlacingControl(short xid, const char* name)
    : XControl(DynamicLibrary(), nullptr, name, 0), m_xid(xid)
{
    SetName(SV::String(name));
    AddUniqueXID(xid);
}

XDocData* PlacingControl::NewDocData(short xid, XData* data)
{
    return new XCtlData(this, xid, data, 4);
}

DocumentsApp::DocumentsApp()
{
    // The main window's tool boxes come from the test resources.
    SV::ResMgr* previous = SV::Resource::SetResManager(&resources);
    window = new XAppWin();
    SV::Resource::SetResManager(previous);
    SetAppWindow(window);
    window->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(1000, 760));
    window->Show();
}

DocumentsApp::~DocumentsApp()
{
    // Looping over a copy keeps the iteration valid even if deleting an evaluation changes the
    // application's list.
    for (XData* data : std::vector<XData*>(GetXDataList()))
        delete data;
    SetAppWindow(nullptr);
    delete window;
}

TestDocument* DocumentsApp::AddDocument(short xid, const char* name, bool resources)
{
    auto* document = new TestDocument(xid, name, resources);
    GetXDocList()->Append(document);
    document->InitMenuIds(uint16_t(4000 + xid));
    return document;
}

PlacingControl* DocumentsApp::AddControl(short xid, const char* name)
{
    auto* control = new PlacingControl(xid, name);
    GetXCtlList()->Append(control);
    return control;
}

SV::String DocumentsApp::Status() const
{
    return GetStatusBar() ? GetStatusBar()->GetText() : SV::String();
}
