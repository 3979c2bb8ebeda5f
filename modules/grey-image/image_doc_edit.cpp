// Cutting in the grey image window: the command that cuts a rectangle of
// the image into a new evaluation and the measures of the cut's status
// text. The select, cut and pipette handlers come with the part's base.
#include "modules/grey-image/cut_image_area_command.h"

#include "framework/data/x_data.h"
#include "image/access/image_file_access.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"

#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

} // namespace

CutImageAreaCommand::CutImageAreaCommand(XData& data, XAppExtension* extension,
                                         ImageDocData* source, const LRect& rect)
    : ImageCutCommand(
          data, dynamic_cast<ImageDoc*>(extension), source, rect,
          [](const XData* part) -> GrayScaleImage* { return ImageDoc::GetImageDocData(part); })
{
}

CutImageAreaCommand::~CutImageAreaCommand() = default;

XCommand* ImageDocData::CreateCutImageAreaCommand(const LRect& rect)
{
    XData* data = GetXData();
    return data ? new CutImageAreaCommand(*data, GetExtension(), this, rect) : nullptr;
}

bool ImageDocData::GetCutMeasures(ImageCutUtil::CutMeasures& measures) const
{
    std::shared_ptr<GrayScaleImageRawData> raw = GetImageRawData();
    measures.unit = m_displayData.GetDistanceUnit();
    measures.pixelSize = raw ? raw->GetResolution().GetPixelSize().Width() : 0.0;
    measures.bytesPerPixel = m_fileAccess ? m_fileAccess->GetFormatInfo().GetBytesPerPixel() : 1;
    return true;
}
