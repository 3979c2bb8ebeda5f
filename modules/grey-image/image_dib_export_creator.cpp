/*
 * Renders the grey image into a packed bitmap for an export command. The palette comes from the
 * image's display settings, with colours for exposure marks, and the size from the command's
 * device rectangle. The raw data then stretches the chosen raw area into that size through the
 * current transfer curve. The result is null without raw data, without a command or for a size
 * that cannot be drawn.
 */
#include "modules/grey-image/image_dib_export_creator.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "gui/x_printer.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/packed_dib.h"
#include "image/output/export/dlg_dib_export.h"
#include "image/output/info/palette_device.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using LSize = SV::T_SIZE<int32_t>;

const SV::Color kExportOverexposed(65535, 0, 65535);
const SV::Color kExportUnderexposed(0, 32768, 0);

// Both edges belong to the range, so 0 to 99 gives 100. An edge marked EMPTY gives 0, which the
// caller refuses.
int32_t Extent(int32_t low, int32_t high)
{
    return low == LRect::EMPTY || high == LRect::EMPTY ? 0 : high - low + 1;
}

} // namespace

ImageDIBExportCreator::ImageDIBExportCreator(ImageDocData& image,
                                             DIBExportParameter& moduleParameter)
    : GrayScaleDIBExportCreator(image, image.GetXData(), ImageDoc::XID, moduleParameter),
      m_imageData(&image)
{
}

PackedDIB* ImageDIBExportCreator::CreateImageDIB(const DIBExportParameter& parameter,
                                                 DIBExportCommand* command)
{
    std::shared_ptr<GrayScaleImageRawData> raw = m_imageData->GetImageRawData();
    if (!raw || !command) return nullptr;
    const SV::Palette palette = m_imageData->GetDisplayData().BuildPalette(
        parameter.GetWithOverexposed(), kExportOverexposed, kExportUnderexposed);
    const SRect& d = command->GetExportDevRect();
    // The command's edges are shorts with their own EMPTY marker; it is changed into the 32-bit
    // marker that Extent tests for.
    const int32_t w = Extent(d.Left() == SRect::EMPTY ? LRect::EMPTY : d.Left(),
                             d.Right() == SRect::EMPTY ? LRect::EMPTY : d.Right());
    const int32_t h = Extent(d.Top() == SRect::EMPTY ? LRect::EMPTY : d.Top(),
                             d.Bottom() == SRect::EMPTY ? LRect::EMPTY : d.Bottom());
    // The target's edges are shorts again: the largest width, 32767, puts the right edge at 32766.
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return nullptr;
    const SRect target(0, 0, short(w - 1), short(h - 1));
    // An orientation of -1 in the command stands for the one the image is shown in.
    const short rotOp =
        command->GetExportRotOp() == -1 ? m_imageData->GetRotOp() : command->GetExportRotOp();
    return raw->StretchDIB(command->GetExportRawRect(), target, palette,
                           m_imageData->GetTransferLookUp(), rotOp);
}
