#include "modules/grey-image/image_doc.h"

#include "base/persist/load_list.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_file_access.h"
#include "image/output/window/output_win_data.h"
#include "modules/grey-image/image_doc_data.h"
#include "modules/grey-image/image_doc_win.h"

#include <memory>

ImageDoc::ImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : SingleImageDoc(library, moduleFile, name, AcquiredName::CHOSEN)
{
}

ImageDoc::~ImageDoc() = default;

ImageDocData* ImageDoc::GetImageDocData(const XData* data)
{
    return data ? dynamic_cast<ImageDocData*>(data->GetDocData(XID)) : nullptr;
}

// ---------------------------------------------------------------- parts and windows

void ImageDoc::RegistrateData(XLoadList* list, XData* data, short access)
{
    OutputDoc::RegistrateData(list, data, access);
    if (list && data) RegistrateWindowState(*list, *data, WINDATA_XID);
}

XDocData* ImageDoc::NewDocData(short xid, XData* data)
{
    if (xid == XID) {
        auto* part = new ImageDocData(this, XID, data);
        part->ReadConfig(-1);
        return part;
    }
    if (xid == WINDATA_XID) return new OutputDocWinData(this, WINDATA_XID, data);
    return nullptr;
}

XDocWin* ImageDoc::NewWindow(XData& data)
{
    auto* window = new ImageDocWin(this, data, SV::String());
    if (ImageDocData* image = GetImageDocData(&data))
        if (image->HasData()) window->SetImage(image);
    // A window of a saved evaluation opens where it was, at its zoom and
    // orientation; a new evaluation's state is not saved and changes nothing.
    window->SetFromDocWinData(dynamic_cast<XDocWinData*>(data.GetDocData(WINDATA_XID)));
    return window;
}

void ImageDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    ImageDocData* image = GetImageDocData(&data);
    if (!image || !image->HasData()) return;
    const SmartLoadableFromLibrary<ImageFileAccess>& file = image->GetFileAccess();
    switch (access) {
    case INITDATA_NEW:
        if (image->GetInterpretationRead() != -1)
            image->SetDataInterpretation(image->GetInterpretationRead());
        image->SetOverlayRotation(image->GetRotOp());
        // An image made in memory (an acquisition) has opened no file yet
        // and keeps the name it was given.
        if (file && !file->GetFileInfo().GetActiveFileName().IsEmpty())
            data.SetRawDataName(file->GetFileInfo().GetActiveFileName(), true);
        break;
    case INITDATA_LOADED:
    case INITDATA_IMPORTED:
        if (image->GetInterpretationRead() != -1)
            image->SetDataInterpretation(image->GetInterpretationRead());
        break;
    case INITDATA_RESET:
        CheckResetImage(data);
        break;
    case INITDATA_NEWCOMMAND:
        image->ReadConfig(-1);
        image->UpdateChanges(0x3F);
        if (file) image->SetOverlayRotation(file->GetFormatInfo().GetRotOp());
        break;
    }
}

// ---------------------------------------------------------------- files

// SaveDoc, ExportDoc: the raw save and export and the bitmap export
// (image_doc_export.cpp).

// Opening image files and the acquisition come with the document base.

// ---------------------------------------------------------------- paths and settings

void ImageDoc::LoadConfig(XData& data, short id)
{
    if (id == -1) ReadParameters();
    if (ImageDocData* image = GetImageDocData(&data)) image->ReadConfig(id);
}

void ImageDoc::SaveConfig(const XData& data, short id)
{
    if (id == -1) WriteParameters();
    if (ImageDocData* image = GetImageDocData(&data)) image->WriteConfig(id);
}

// ---------------------------------------------------------------- edit entry points

// Copying the window as a bitmap (EditCopyContent) is in
// image_doc_export.cpp; the overlay clipboard edits and the edit menu come
// with the document base.

// ---------------------------------------------------------------- messages and commands

XParam ImageDoc::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    XApp* app = XApp::Get();
    if (ReceiveImageFileMessage(sender, msg)) return 1;
    if (sender == XID && (msg == 2 || msg == 3)) {
        XData* target = data ? data : (app ? app->GetActiveData() : nullptr);
        if (target) target->InvalidateWindow(XID);
        return 1;
    }
    if (sender == XID && msg == 1000) {
        if (XDocWin* window = app ? app->GetActiveDocWin() : nullptr) {
            window->InvalidateDocWin();
            window->UpdateDocWin();
        }
        return 1;
    }
    return 0;
}
