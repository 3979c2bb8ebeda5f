// Entry points of the document and its data whose work belongs to the
// module's commands, printing, export and acquisition. Until those are in
// place each one answers that nothing was done; each moves to the file of
// its subject when that subject is built.
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"

#include "framework/data/x_command.h"

XCommand* DualImageDocData::CreateImageCommand(int, int32_t)
{
    return nullptr;
}

XCommand* DualImageDocData::CreateCutImageAreaCommand(const SV::T_RECTANGLE<int32_t>&)
{
    return nullptr;
}

XERROR DualImageDocData::SetMemoryData(void*)
{
    return XERR_NOTPROCESSED;
}

XERROR DualImageDocData::FinalizeImage(void*)
{
    return XERR_NOTPROCESSED;
}

XERROR DualImageDocData::SetImageInfo(void*)
{
    return XERR_NONE;
}

bool DualImageDoc::ExportDoc(const XData&, const SV::String&, const SV::String&)
{
    return false;
}

bool DualImageDoc::SaveDoc(XData&, const SV::String&, const SV::String&, bool)
{
    return false;
}

bool DualImageDoc::NewDoc(XData*, void*, void*)
{
    return false;
}

DlgPanelWindow* DualImageDoc::CreatePanelWindow(SV::Window*, short, unsigned short)
{
    return nullptr;
}

int32_t DualImageDoc::EditCopyContent(XEdit*)
{
    return 0;
}

int32_t DualImageDoc::Command(int cmd)
{
    return OutputDoc::Command(cmd);
}

bool DualImageDoc::CmdCreateImage(XData*, void*)
{
    return false;
}

bool DualImageDoc::CmdSetImageData(XData*, void*)
{
    return false;
}

bool DualImageDoc::CmdFinalizeImage(XData*, void*)
{
    return false;
}

bool DualImageDoc::CmdSetImageInfo(XData*, void*)
{
    return false;
}

bool DualImageDoc::CmdKillImageData(XData*)
{
    return false;
}
