// The multi-channel part's own commands: its attribute and information
// commands and the cut of every channel into a new evaluation.
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "modules/multi-channel/multi_cut_image_area_command.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_image_attributes.h"

XCommand* MultiGrayScaleImageDocData::CreateAttributesCommand(XData& data)
{
    return new MultiImageAttributesCommand(data);
}

XCommand* MultiGrayScaleImageDocData::CreateInformationCommand(XData& data)
{
    return new FileInformationCommand(data);
}

XCommand*
MultiGrayScaleImageDocData::CreateCutImageAreaCommand(const SV::T_RECTANGLE<int32_t>& rect)
{
    XData* data = GetXData();
    return data ? new CutImageAreaCommand(*data, this, rect) : nullptr;
}
