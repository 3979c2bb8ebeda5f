#include "modules/multi-channel/multi_image_open_save.h"

#include "modules/multi-channel/multi_gray_scale_image_doc.h"

MultiImageOpenSaveInterface::MultiImageOpenSaveInterface(const DynamicLibrary& library)
    : ImageOpenSaveInterface(library, MultiGrayScaleImageDoc::XID)
{
    // No raw save and no cut of a multi-channel evaluation.
    abilities_ &= ~uint32_t(CAN_SAVEAS | CAN_CUT);
}

MultiImageOpenSaveInterface::~MultiImageOpenSaveInterface() = default;

bool MultiImageOpenSaveInterface::Open()
{
    return false;
}

bool MultiImageOpenSaveInterface::SaveAs(XData&)
{
    return false;
}

XERROR MultiImageOpenSaveInterface::LoadEvaluation(XData*, const SV::String&, unsigned short,
                                                   unsigned)
{
    return XERR_FAILED;
}

XERROR MultiImageOpenSaveInterface::Load(const SV::String&, const SV::String&, unsigned short,
                                         unsigned short, unsigned)
{
    return XERR_FAILED;
}
