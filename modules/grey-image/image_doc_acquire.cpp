// Images that arrive from an acquisition: a packed bitmap of a native
// transfer made into a new evaluation at once, and the steps of a memory
// transfer (begin with the image description, strips, the description of
// the transfer, completion with the source's identity, or discard). What
// the image documents share of it: image/output/files/image_acquisition.h.

#include "modules/grey-image/image_doc.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/dib_image_lines.h"
#include "image/bitmap/packed_dib.h"
#include "image/output/files/image_acquisition.h"
#include "image/raw/cached_access.h"
#include "image/raw/image_raw_access.h"
#include "modules/grey-image/image_doc_data.h"
#include "modules/grey-image/twain_transfer.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

using namespace ImageAcquisition;

namespace {

// The evaluation's image part that an acquisition fills.
GrayScaleImage* AcquiredImage(const XData* data)
{
    return ImageDoc::GetImageDocData(data);
}

} // namespace

bool ImageDoc::NewDoc(XData* data, void* bitmap, void*)
{
    return AcquireBitmap(data, bitmap, XID, AcquiredImage, AcquiredName::CHOSEN);
}

bool ImageDoc::CmdCreateImage(XData* data, void* infoPointer)
{
    return AcquireTwainImage(data, infoPointer, XID, AcquiredImage, AcquiredName::CHOSEN);
}

bool ImageDoc::CmdSetImageData(XData* data, void* strip)
{
    return TransferStep(GetImageDocData(data), strip,
                        [&](ImageDocData& image) { return image.SetMemoryData(strip); });
}

bool ImageDoc::CmdFinalizeImage(XData* data, void* identity)
{
    if (!TransferStep(GetImageDocData(data), identity,
                      [&](ImageDocData& image) { return image.FinalizeImage(identity); }))
        return false;
    InitData(*data, INITDATA_NEW);
    return true;
}

bool ImageDoc::CmdSetImageInfo(XData* data, void* summary)
{
    ImageDocData* image = GetImageDocData(data);
    if (!image || !summary) return false;
    (void)image->SetImageInfo(summary);
    return true;
}

bool ImageDoc::CmdKillImageData(XData* data)
{
    ImageDocData* image = GetImageDocData(data);
    if (!image) return false;
    // The file written so far goes with the image.
    if (image->GetFileAccess()) (void)image->GetFileAccess()->Close(true);
    return true;
}
