/*
 * Keeps a pointer to the application object that Get hands out, and owns the application's lists
 * of studies, documents and extensions. CloseAll passes on to MDIApplication; the remaining
 * methods do nothing or return a fixed answer.
 */
#include "framework/x_app.h"

#include "framework/open_save_xdata_interface.h"
#include "framework/study.h"
#include "framework/x_app_ext_list.h"

namespace {
XApp* theApp = nullptr;
}

XApp* XApp::Get()
{
    return theApp;
}

XApp::XApp()
{
    theApp = this;
    studies_ = new StudyList;
    documents_ = new XAppExtList;
    extensions_ = new XAppExtList;
}

XApp::~XApp()
{
    delete extensions_;
    delete documents_;
    delete studies_;
    // If another XApp has been constructed since, theApp points to that one and must survive this
    // destructor.
    if (theApp == this)
        theApp = nullptr;
}

bool XApp::Close()
{
    return false;
}

bool XApp::CloseAll()
{
    return MDIApplication::CloseAll();
}

void XApp::PaintOverlays(short, XOutput&, XData&) {}
void XApp::PrintOverlays(short, XPrinter&, XData&) {}
void XApp::InitXApp(const char*) {}
void XApp::InitMenuBar() {}
void XApp::ShutDown() {}

bool XApp::GetSaveName(SV::String&, XDocument*, XData*, int)
{
    return false;
}

void XApp::ChangeStudyByStudyId(unsigned short, unsigned short) {}

XDocument* XApp::ActivateXDoc(XDocument* document, XData*)
{
    return document;
}

bool XApp::AppCommand(int)
{
    return false;
}

void XApp::ReceiveDeleteMessage(XData*) {}

bool XApp::PrintData(COLLECT_PAGES, XData*)
{
    return false;
}

bool XApp::PreviewData(COLLECT_PAGES, XData*)
{
    return false;
}
