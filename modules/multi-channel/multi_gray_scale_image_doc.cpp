#include "modules/multi-channel/multi_gray_scale_image_doc.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_format_list.h"
#include "image/output/window/output_win_data.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "modules/multi-channel/multi_image_open_save.h"
#include "modules/multi-channel/multi_local.h"

#include <memory>

MultiGrayScaleImageDoc::MultiGrayScaleImageDoc(const DynamicLibrary& library,
                                               const char* moduleFile, const char* name)
    : ImageFileDoc(library, moduleFile, name, 0)
{
    // The flags of the grey image document: nothing is imported, so no
    // import path is kept.
    SetVersion(0x10005);
    SetFlags(FLAG_KEEP_IMPORT_PATH, false);
    SetFlags(0x100000 | 0x2, true);
}

MultiGrayScaleImageDoc::~MultiGrayScaleImageDoc() = default;

MultiGrayScaleImageDocData* MultiGrayScaleImageDoc::GetMultiDocData(const XData* data)
{
    return data ? dynamic_cast<MultiGrayScaleImageDocData*>(data->GetDocData(XID)) : nullptr;
}

// ---------------------------------------------------------------- start and end

void MultiGrayScaleImageDoc::CreateXDocument()
{
    // The File menu opens channel sets and multi-channel evaluations
    // through this document from now on.
    StartImageFiles(new MultiImageOpenSaveInterface(GetLibrary()));
    ReadParameters();
}

void MultiGrayScaleImageDoc::DestroyXDocument()
{
    EndImageFiles();
}

std::vector<ParameterCollection*> MultiGrayScaleImageDoc::GetSettings()
{
    return {&m_dibExportParameter, &m_printParameter, &m_overlayMatrix};
}

// ---------------------------------------------------------------- parts and windows

XDocData* MultiGrayScaleImageDoc::NewDocData(short xid, XData* data)
{
    if (xid == XID) {
        auto* part = new MultiGrayScaleImageDocData(this, XID, data);
        part->ReadConfig(-1);
        return part;
    }
    if (xid == WINDATA_XID) return new OutputDocWinData(this, WINDATA_XID, data);
    return nullptr;
}

void MultiGrayScaleImageDoc::RegistrateData(XLoadList* list, XData* data, short access)
{
    OutputDoc::RegistrateData(list, data, access);
    if (!list || !data) return;
    RegistrateWindowState(*list, *data, WINDATA_XID);
    // Files of older versions hold the channels in a block of their own;
    // it is only ever read.
    MultiGrayScaleImageDocData* part = GetMultiDocData(data);
    if (access == XLOAD_LOAD && part)
        list->Registrate(
            MultiGrayScaleImageDocData::TAG_OLD_BLOCK,
            XLoadList::RegisterLink(part, &MultiGrayScaleImageDocData::RegistrateMultiChannel_3xx));
}

XDocWin* MultiGrayScaleImageDoc::NewWindow(XData& data)
{
    auto* window = new MultiGrayScaleImageDocWin(this, data, SV::String());
    if (MultiGrayScaleImageDocData* part = GetMultiDocData(&data)) window->SetImage(part);
    window->SetFromDocWinData(dynamic_cast<XDocWinData*>(data.GetDocData(WINDATA_XID)));
    return window;
}

void MultiGrayScaleImageDoc::InitData(XData&, INITDATA_ACCESS)
{
    // The part does its own work for every access.
}

// ---------------------------------------------------------------- files

void MultiGrayScaleImageDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    // No raw save (kinds 1 and 6 find no image access): nothing for the
    // save dialogs; the readable formats' filter has no type code. The
    // export dialog ends with the bitmap export's own formats.
    AddImageFilters(dialog, kind, nullptr, SV::String());
}

// ExportDoc and CollectPages: multi_gray_scale_image_print.cpp and
// multi_gray_scale_image_export.cpp.

// ---------------------------------------------------------------- paths and settings

void MultiGrayScaleImageDoc::LoadConfig(XData& data, short id)
{
    if (id == -1) ReadParameters();
    if (MultiGrayScaleImageDocData* part = GetMultiDocData(&data)) {
        part->ReadConfig(id);
        if (auto iface = part->getImageOutputInterface()) iface->RebuildDIB();
    }
}

void MultiGrayScaleImageDoc::SaveConfig(const XData& data, short id)
{
    if (id == -1) WriteParameters();
    if (MultiGrayScaleImageDocData* part = GetMultiDocData(&data)) part->WriteConfig(id);
}

// ---------------------------------------------------------------- messages and commands

XParam MultiGrayScaleImageDoc::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (ReceiveImageFileMessage(sender, msg)) return 1;
    if (sender == 10 && (msg == 2 || msg == 3)) {
        if (data) data->InvalidateWindow(XID);
        return 1;
    }
    // The grey image repaints its own window on a turn.
    if (sender == 10 && msg == 1000) return 1;
    return 0;
}

XParam MultiGrayScaleImageDoc::ReceiveCommand(int cmd, XParam, XData* data)
{
    if (cmd != 1 && cmd != 2 && cmd != 1120) return 0;
    // The evaluation the caller names, else the active one.
    XData* target = data;
    if (!target)
        if (XApp* app = XApp::Get()) target = app->GetActiveData();
    MultiGrayScaleImageDocData* part = GetMultiDocData(target);
    if (!part) return 0;
    DoAndDelete(part->CreateCommand(cmd, 0));
    return 1;
}
