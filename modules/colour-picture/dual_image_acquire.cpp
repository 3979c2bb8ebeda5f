// The colour picture part's steps of a memory transfer from TWAIN: blocks
// of rows, completion with the source's identity and the acquisition
// details. Every image is written to a real image file from the start; the
// document base makes the image and routes the steps.

#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/dib_image_lines.h"
#include "image/output/files/image_acquisition.h"
#include "image/raw/cached_access.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/twain/twain.h"
#include "platform/twain/twain_image.h"

using namespace ImageAcquisition;

XERROR DualImageDocData::SetMemoryData(void* blockPointer)
{
    const auto* block = static_cast<const TW_IMAGEMEMXFER*>(blockPointer);
    if (!block || !m_rawData || !m_rawData->IsValid() || !m_fileAccess) return XERR_OPERATION;
    if (block->XOffset != 0) return XERR_FAILED;
    if (block->Rows == 0) return XERR_NONE;
    if (block->BytesPerRow == 0 || !block->Memory.TheMem) return XERR_BADFORMAT;
    // An image written to its file takes its lines in order.
    if (!m_rawData->IsInMemory() && int64_t(block->YOffset) != m_nextStripLine)
        return XERR_BADFORMAT;
    const int64_t lineSize = m_fileAccess->GetFormatInfo().GetLineSize();
    if (lineSize <= 0) return XERR_BADFORMAT;
    // Each row in a zero-filled buffer of the larger of the row and the
    // image line, so that the line write never reads past a short row.
    TwainImage::StripRows rows(*block, uint64_t(lineSize));
    if (rows.Count() < block->Rows) return XERR_BADFORMAT;
    for (uint32_t r = 0; r < rows.Count(); ++r) {
        const int64_t line = int64_t(rows.LineOf(r));
        if (line >= m_rawData->GetDataHeight()) return XERR_BADFORMAT;
        const XERROR e = m_rawData->CopyLine(rows.Row(r), int32_t(line));
        if (e != XERR_NONE) return e;
        m_nextStripLine = line + 1;
    }
    return XERR_NONE;
}

XERROR DualImageDocData::FinalizeImage(void* identityPointer)
{
    const auto* identity = static_cast<const TW_IDENTITY*>(identityPointer);
    if (!m_rawData || !m_fileAccess) return XERR_OPERATION;
    const XERROR e = m_rawData->FinalizeRawData();
    if (e != XERR_NONE) return e;
    ImageFormatInfo info = m_fileAccess->GetFormatInfo();
    SetSourceIdentity(info, identity);
    m_fileAccess->SetFormatInfo(info);
    if (!m_rawData->IsInMemory())
        if (XData* data = GetXData()) data->ClearNewMaster();
    return UpdateChanges(0x3F) ? XERR_NONE : XERR_MEMORY;
}

XERROR DualImageDocData::SetImageInfo(void* detailsPointer)
{
    const auto* details = static_cast<const TwainImageInfo*>(detailsPointer);
    if (!details || !m_fileAccess) return XERR_NONE;
    ImageFormatInfo info = m_fileAccess->GetFormatInfo();
    info.SetFlags(ACQUIRED_FLAGS);
    // The sizes set from the image description are in the source's unit
    // per pixel.
    SetDetailsUnits(info, details->units);
    if (details->pixelType == TWPT_GRAY) info.SetPhotometric(details->pixelFlavour == 1 ? 1 : 0);
    info.SetPaletteIndex(details->pixelFlavour == 1 ? 1 : 0);
    info.SetIsVerified(true);
    info.SetManufactor(details->manufacturer);
    info.SetDevice(details->productName);
    info.SetOperator(OperatorStamp());
    m_fileAccess->SetFormatInfo(info);
    UpdateChanges(UPDATE_RESOLUTION);
    return XERR_NONE;
}
