// Printing and print preview of evaluations: the printer object, the page
// collection over all documents, the print and preview flows.

#include "base/persist/xerror.h"
#include "base/progress.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/print/page_layout.h"
#include "framework/print/preview_doc.h"
#include "framework/print/print_dialogs.h"
#include "framework/x_ids.h"
#include "gui/print_job.h"
#include "gui/x_file_dialog.h"
#include "gui/x_printer.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/print_dialog.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <memory>

namespace {

// The window-library printer behind the application's XPrinter (one
// application object at a time).
std::unique_ptr<SV::Printer> thePrinter;

// Style of the standard print dialog for protocol pages.
constexpr uint32_t kProtocolPrintDialogStyle = 288;

// Makes the application's resources current for its lifetime.
class AppResources
{
public:
    // The constructor keeps the manager that was current before, and the destructor puts it back.
    // Declare it before the dialog in the same scope: locals are destroyed in reverse order, so
    // the dialog is gone before the resources change back.
    explicit AppResources(XApp& app) : previous_(app.SetResManager()) {}
    ~AppResources() { SV::Resource::SetResManager(previous_); }
    AppResources(const AppResources&) = delete;
    AppResources& operator=(const AppResources&) = delete;

private:
    SV::ResMgr* previous_;
};

// Shows the wait state and a status text for the length of a scope, and undoes both on every way
// out. The callers give it an inner block, so the text is cleared before the print's progress
// begins.
class BusyStatus
{
public:
    BusyStatus(XApp& app, const char* text) : m_app(app)
    {
        SV::Application::Wait(true);
        m_app.SetStatusText(SV::String(text));
    }
    ~BusyStatus()
    {
        m_app.SetStatusText(SV::String());
        SV::Application::Wait(false);
    }
    BusyStatus(const BusyStatus&) = delete;
    BusyStatus& operator=(const BusyStatus&) = delete;

private:
    XApp& m_app;
};

// Two steps lie between the application and the window-library printer, and the first may be null.
// Don't keep the result across a call that can change the printer, because ReplacePrinter destroys
// the object it points to.
SV::Printer* SvPrinter(const XApp& app)
{
    XPrinter* printer = app.GetPrinterA();
    return printer ? printer->GetPrinterA() : nullptr;
}

// The printer check of both flows: error 39 without a named printer.
SV::Printer* CheckPrinter(const XApp& app)
{
    SV::Printer* printer = SvPrinter(app);
    if (!printer || printer->GetName().IsEmpty()) {
        ShowXErrorMessage(XERR_NOPRINTER, "");
        return nullptr;
    }
    return printer;
}

// The PDF printer writes a file: without one given, the user names it (next
// to the evaluation, with its name). False when the user declines.
bool AskPrintFile(SV::Printer& printer, SV::Window* parent, const XData& data, bool& asked)
{
    asked = false;
    // There is nothing to ask for a printer that isn't a PDF printer, or when a file is already
    // set. The answer is then true with asked still false, so PrintData leaves that file in place.
    if (!printer.IsPDFPrinter() || !printer.GetPrintFile().IsEmpty()) return true;
    XFileDialog dialog(parent, SV::WB_SAVEAS);
    dialog.SetText(SV::String("Print to PDF File"));
    dialog.AddFilter(SV::String("PDF File"), SV::String("*.pdf"), SV::String());
    dialog.SetDefaultExt(SV::String("pdf"));
    const SV::String name = data.GetFullName();
    // A saved evaluation proposes its own path with the extension changed: "run1.abc" gives
    // "run1.pdf". A new or unnamed one gets no proposal.
    if (!name.IsEmpty() && !data.IsNewData()) {
        SV::DirEntry entry(name);
        entry.ChangeExtension(SV::String("pdf"));
        dialog.SetPath(entry.GetFull());
    }
    if (!dialog.Execute() || dialog.GetPath().IsEmpty()) return false;
    printer.SetPrintFile(dialog.GetPath());
    asked = true;
    return true;
}

// The result is null if no document has this id or if it is of another type, so callers must test
// it.
PreviewDoc* PreviewDocOf(const XApp& app)
{
    return dynamic_cast<PreviewDoc*>(app.XDocAtXId(PREVIEW_XID));
}

} // namespace

// Gathers pages in the order of the document list, leaving out documents without data in this
// evaluation. The first document that returns false ends the collection, and pages added before it
// stay in the list. True does not promise any pages, so PrintData also checks the count.
bool XApp::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    if (!m_documents) return true;
    for (XAppExtension* ext : *m_documents) {
        auto* doc = dynamic_cast<XDocument*>(ext);
        if (!doc || !data.HasData(doc->XId())) continue;
        if (!doc->CollectPages(list, data, kind)) return false;
    }
    return true;
}

namespace {
// Puts a new window-library printer behind the application's printer and
// lets every page data draw on it (their jobs kept the old one).
XPrinter* ReplacePrinter(XPrinter* old, std::unique_ptr<SV::Printer> fresh,
                         const std::vector<XData*>& evaluations, PreviewDoc* preview)
{
    // The wrapper goes first because it refers to the printer that the next line destroys. From
    // there on the page data hold a dead pointer until the calls below give them the new one, so
    // nothing may draw in between.
    delete old;
    thePrinter = std::move(fresh);
    SV::Printer* printer = thePrinter.get();
    if (preview) preview->GetPageInfo()->SetPrinterA(printer);
    for (XData* data : evaluations)
        if (auto* part =
                data ? dynamic_cast<PreviewDocData*>(data->GetDocData(PREVIEW_XID)) : nullptr)
            part->SetPrinterA(printer);
    return new XPrinter(printer);
}
} // namespace

// Returns nothing, whatever its name suggests: it installs a printer created without a name.
// Printer pointers fetched earlier are invalid afterwards.
void XApp::GetDefaultPrinterA()
{
    m_printer =
        ReplacePrinter(m_printer, std::make_unique<SV::Printer>(), m_dataList, PreviewDocOf(*this));
}

void XApp::ChangePrinterA(const SV::String& name, uint16_t orientation)
{
    SV::Printer* old = SvPrinter(*this);
    // The same printer keeps its object, and with it its paper and file.
    if (old && old->GetName() == name) {
        old->SetOrientation(orientation);
        return;
    }
    auto fresh = std::make_unique<SV::Printer>(name);
    // A name that gives no valid printer leaves the current one in place, with its orientation
    // unchanged.
    if (!fresh->IsValid()) return;
    fresh->SetOrientation(orientation);
    if (old) {
        fresh->SetCopyCount(old->GetCopyCount());
        // The print file is carried over only to a PDF printer. If one was set, AskPrintFile will
        // not ask again.
        if (fresh->IsPDFPrinter()) fresh->SetPrintFile(old->GetPrintFile());
    }
    m_printer = ReplacePrinter(m_printer, std::move(fresh), m_dataList, PreviewDocOf(*this));
}

// The stored window is also how PrintData and PreviewData tell that a preview is open, so null has
// to be passed when it closes.
void XApp::SetPreviewWindow(SV::Window* window)
{
    m_previewWindow = window;
    SetAppTitle();
    if (m_appWin) m_appWin->SetPreviewWindow(window);
}

// Prints in one of three ways: from the open preview, through the full print dialog, or through
// the standard dialog for protocol pages. Each collects the pages anew into a local job, and all
// share the printing at the end. True means that the job was run, even if it ended with an error,
// which is reported here; false means that nothing was printed.
bool XApp::PrintData(COLLECT_PAGES kind, XData* data)
{
    MsgToAll(0, MSG_BEFORE_PRINT, 0, data);
    if (!data) data = GetActiveData();
    if (!data) return false;
    PreviewDoc* preview = PreviewDocOf(*this);
    if (!preview) return false;
    SV::Printer* printer = CheckPrinter(*this);
    if (!printer) return false;

    // An open preview overrides the kind asked for, so the print matches what is shown. This is
    // also the only way a preview kind gets past the branches below.
    if (m_previewWindow) kind = preview->GetCollect();
    PreviewDocData* pageData = nullptr;
    switch (kind) {
    case COLLECT_PRINT:
    case COLLECT_PREVIEW:
        pageData = preview->GetPageInfo();
        break;
    case COLLECT_PROTOCOL_PRINT:
    case COLLECT_PROTOCOL_PREVIEW:
        // Protocol pages use the page data stored in the evaluation, while the other kinds use the
        // layout held by the preview document. An evaluation without such data ends the print
        // here.
        pageData = dynamic_cast<PreviewDocData*>(data->GetDocData(PREVIEW_XID));
        break;
    }
    if (!pageData) return false;
    const SV::String fullName =
        data->GetFullName().IsEmpty() ? data->GetName() : data->GetFullName();
    pageData->SetDocName(fullName);
    pageData->SetStudyName(GetStudyName(true));
    pageData->SetModified(data->IsDirty() && !data->IsNewData());

    XPrintJob job(printer, false);
    pageData->InitJob(&job, *data);

    uint16_t copies = 1, first = 1, last = 0;
    bool collected = false;
    SV::Window* parent = m_appWin;
    if (m_previewWindow) {
        // The preview's page count sets the range offered: with 7 pages the dialog starts at 1 to
        // 7. An empty preview stops before any dialog appears.
        const uint16_t count = pageData->GetPageCount();
        if (count == 0) return false;
        AppResources resources(*this);
        PrintDlgNoSetup dialog(parent, *printer);
        dialog.SetCopyCount(printer->GetCopyCount());
        dialog.SetFirstPage(1);
        dialog.SetLastPage(count);
        dialog.EnablePageFields(true);
        dialog.EnableSelection(false);
        data->InitDialog(dialog, 2);
        if (!dialog.Execute()) return false;
        {
            BusyStatus busy(*this, "Collecting print pages.. ");
            // What the preview's collection asked holds for its print.
            if (XPrintList* shown = pageData->GetPrintList())
                job.GetPrintList().SetOversizeAnswer(shown->GetOversizeAnswer());
            collected = CollectPages(&job.GetPrintList(), *data, kind);
        }
        if (collected) {
            copies = dialog.GetCopyCount();
            first = dialog.GetFirstPage();
            last = dialog.GetLastPage();
        }
    } else if (kind == COLLECT_PRINT) {
        AppResources resources(*this);
        DlgPrint dialog(parent, SV::ResId(RID_DLG_PRINT));
        dialog.SetApplication(this, COLLECT_PRINT);
        data->InitDialog(dialog, 2);
        dialog.InitExtDialog(this, PREVIEW_XID, RID_PANEL_PAGE_REDUCED);
        dialog.InitFromDocData(this, *data);
        if (!dialog.Execute()) return false;
        dialog.SaveToDocData(this, *data);
        // The dialog may have chosen another printer.
        printer = SvPrinter(*this);
        if (!printer) return false;
        // The job was created with the earlier printer, which ReplacePrinter may have destroyed by
        // now. It needs the current one, and the page data must prepare it again before any page
        // is collected.
        job.SetPrinterA(printer);
        pageData->InitJob(&job, *data);
        {
            BusyStatus busy(*this, "Collecting print pages.. ");
            collected = CollectPages(&job.GetPrintList(), *data, COLLECT_PRINT);
        }
        copies = dialog.GetCopyCount();
        // The first page stays 1, so the range covers the whole job; the number is known only
        // after collecting.
        last = job.GetPageCount();
    } else if (kind == COLLECT_PROTOCOL_PRINT) {
        SV::PrintDialog dialog(parent, kProtocolPrintDialogStyle);
        dialog.SetPrinter(printer);
        dialog.SetMinPage(1);
        dialog.SetMaxPage(1);
        data->InitDialog(dialog, 0);
        dialog.CenterOnParent();
        if (!dialog.Execute()) return false;
        {
            BusyStatus busy(*this, "Collecting protocol pages.. ");
            collected = CollectPages(&job.GetPrintList(), *data, COLLECT_PROTOCOL_PRINT);
        }
        copies = dialog.GetCopyCount();
        last = job.GetPageCount();
    } else {
        // The preview kinds print from the open preview only.
        return false;
    }
    // Tested before the file question, so the user isn't asked to name a PDF for a job without
    // pages.
    if (!collected || job.GetPageCount() == 0) return false;

    bool askedFile = false;
    if (!AskPrintFile(*printer, parent, *data, askedFile)) return false;
    // A dialog result of 0 copies is raised to 1.
    printer->SetCopyCount(std::max<uint16_t>(copies, 1));
    XProgress* progress = BeginProgress(job.GetStatusText(), 1, 7);
    job.SetProgress(progress);
    const int error = job.Print(printer, first, last);
    // The job outlives the progress, which EndProgress finishes below, so it is detached first.
    job.SetProgress(nullptr);
    const SV::String name = data->GetName();
    if (error != 0) {
        XErrorMessage(static_cast<XERROR>(error), name.GetStr());
        // For XERR_PRINTEND the status text is left alone; other errors report the print as
        // aborted.
        if (error != XERR_PRINTEND) SetStatusText(SV::String("Printing '") + name + "' aborted");
    } else {
        SetStatusText(SV::String("Printing '") + name + "' succeeds");
    }
    EndProgress(progress);
    // The next print asks for its own file again.
    if (askedFile) printer->SetPrintFile(SV::String());
    return true;
}

bool XApp::PreviewData(COLLECT_PAGES kind, XData* data)
{
    PreviewDoc* preview = PreviewDocOf(*this);
    if (!preview) return false;
    if (!CheckPrinter(*this)) return false;
    // Either sign of an open preview makes this call close it, whichever kind or evaluation was
    // asked for.
    if (m_previewWindow || preview->GetPreviewWindow()) {
        // The command toggles the preview.
        preview->CloseDoc();
        return true;
    }
    if (!data) data = GetActiveData();
    if (!data) return false;
    MsgToAll(0, MSG_BEFORE_PRINT, 0, data);
    // Only this kind asks for settings first, and they are saved to the evaluation before the
    // preview opens. Cancelling the dialog opens nothing. Other kinds go straight to the preview.
    if (kind == COLLECT_PREVIEW) {
        AppResources resources(*this);
        DlgPrint dialog(m_appWin, SV::ResId(RID_DLG_PRINT));
        dialog.SetApplication(this, COLLECT_PREVIEW);
        data->InitDialog(dialog, 2);
        dialog.InitExtDialog(this, PREVIEW_XID, RID_PANEL_PAGE_REDUCED);
        dialog.InitFromDocData(this, *data);
        if (!dialog.Execute()) return false;
        dialog.SaveToDocData(this, *data);
    }
    return preview->OpenPreview(data, kind);
}
