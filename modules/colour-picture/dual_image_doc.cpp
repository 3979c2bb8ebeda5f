/*
 * Connects an evaluation with its colour picture part: it creates the part and its window,
 * prepares the part when an image arrives or is reset, loads and saves settings, and answers
 * messages. Nearly every step reaches the part through GetDualImageDocData and has to cope with a
 * null result. Settings live in two places, the document's own parameters and the print settings
 * held by each part.
 */
#include "modules/colour-picture/dual_image_doc.h"

#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_file_access.h"
#include "image/output/window/output_doc_window.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_doc_win.h"
#include "modules/colour-picture/picture_local.h"

#include <memory>

DualImageDoc::DualImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : SingleImageDoc(library, moduleFile, name, AcquiredName::ACTIVE)
{
    SetFlags(0x1020, true);
}

DualImageDoc::~DualImageDoc() = default;

DualImageDocData* DualImageDoc::GetDualImageDocData(const XData* data)
{
    // Null comes back for a missing evaluation, for one without this part and for a part of
    // another type.
    return data ? dynamic_cast<DualImageDocData*>(data->GetDocData(XID)) : nullptr;
}

// ---------------------------------------------------------------- start and end

// ---------------------------------------------------------------- parts and windows

XDocData* DualImageDoc::NewDocData(short xid, XData* data)
{
    if (xid != XID) return nullptr;
    auto* part = new DualImageDocData(this, XID, data);
    // A new part starts with the stored print settings instead of its defaults; the result is not
    // needed here.
    ReadConfig(part, -1);
    return part;
}

XDocWin* DualImageDoc::NewWindow(XData& data)
{
    auto* window = new DualImageDocWin(this, data, SV::String());
    // The window is made without its part and gets it here, if the evaluation has one.
    if (DualImageDocData* part = GetDualImageDocData(&data)) window->SetDualImageDocData(part);
    return window;
}

void DualImageDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    DualImageDocData* part = GetDualImageDocData(&data);
    if (!part) return;
    const SmartLoadableFromLibrary<ImageFileAccess>& file = part->GetFileAccess();
    switch (access) {
    case INITDATA_NEW:
        // The overlays start at the orientation the part has now. The raw data take the file's
        // name only if there is one, so an unnamed image leaves the name as it was.
        part->SetOverlayRotation(part->GetRotOp());
        if (file && !file->GetFileName().IsEmpty()) data.SetRawDataName(file->GetFileName(), true);
        break;
    case INITDATA_RESET:
        CheckResetImage(data);
        break;
    case INITDATA_NEWCOMMAND:
        ReadConfig(part, -1);
        part->UpdateChanges(0x3F);
        // Here the orientation comes from the file's format information, not from the part as for
        // a new image.
        if (file) part->SetOverlayRotation(file->GetFormatInfo().GetRotOp());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- files

// ---------------------------------------------------------------- paths and settings

bool DualImageDoc::ReadConfig(DualImageDocData* data, short kind)
{
    return data && data->ReadPrintSettings(data->GetPrintInfo(), kind);
}

void DualImageDoc::LoadConfig(XData& data, short kind)
{
    // Only kind -1 includes the document's own parameters; any other kind touches just the part's
    // print settings. SaveConfig mirrors this.
    if (kind == -1) ReadParameters();
    ReadConfig(GetDualImageDocData(&data), kind);
}

void DualImageDoc::SaveConfig(const XData& data, short kind)
{
    if (kind == -1) WriteParameters();
    if (DualImageDocData* part = GetDualImageDocData(&data))
        part->WritePrintSettings(part->GetPrintInfo(), kind);
}

// ---------------------------------------------------------------- messages and commands

XParam DualImageDoc::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    // Image file messages are tried first. A result of 1 means handled, 0 at the end that the
    // message is not known here.
    if (ReceiveImageFileMessage(sender, msg)) return 1;
    if (sender == XID && (msg == 2 || msg == 3)) {
        // Messages 2 and 3 only mark the evaluation's window for redrawing, and count as handled
        // even without an evaluation.
        if (data) data->InvalidateWindow(XID);
        return 1;
    }
    if (sender == XID && msg == 1000) {
        // The document's current window shows the change at once.
        if (OutputDocWindow* window = GetCurrentOutputWindow()) {
            // Invalidating has to come first, since the update paints what has been marked. The
            // evaluation passed in plays no part here.
            window->InvalidateDocWin();
            window->UpdateDocWin();
        }
        return 1;
    }
    return 0;
}
