#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"

bool MultiGrayScaleImageDoc::ExportDoc(const XData&, const SV::String&, const SV::String&)
{
    return false;
}

int32_t MultiGrayScaleImageDoc::EditCopyContent(XEdit*)
{
    return 0;
}

DlgPanelWindow* MultiGrayScaleImageDoc::CreatePanelWindow(SV::Window*, short, unsigned short)
{
    return nullptr;
}
