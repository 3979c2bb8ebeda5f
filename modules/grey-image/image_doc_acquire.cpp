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

bool ImageDoc::NewDoc(XData* data, void* bitmap, void* unused)
{
    if (!data) return false;
    // Without a bitmap the framework asks for the evaluation's window.
    if (!bitmap) return OutputDoc::NewDoc(data, bitmap, unused);
    PackedDIB dib(bitmap);
    if (!dib.isValid()) {
        ReportInvalidBitmap(bitmap);
        return false;
    }
    BitmapLayout layout;
    if (!LayoutOf(dib, layout)) {
        XErrorMessage(XERR_COLORFORMAT, BITMAP_TRANSFER);
        return false;
    }

    EnsureSigningKeys();
    SV::String name = AcquisitionName();
    const uint64_t bytes =
        uint64_t(dib.Width()) * uint64_t(dib.Height()) * uint64_t(layout.bits / 8);
    if (bytes > CachedAccess::GetCacheMaxMemSize() && !AskAcquisitionName(name, data)) return false;

    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(name, SV::String(), &error, false));
    auto fail = [&](XERROR e) {
        if (access) (void)access->Close(true);
        XErrorMessage(e, name.GetStr());
        return false;
    };
    if (!access) return fail(error != XERR_NONE ? error : XERR_MEMORY);
    access->SetFileName(name);
    CreateMissingDocData(*data);
    ImageDocData* image = GetImageDocData(data);
    if (!image) return fail(XERR_MEMORY);

    ImageFormatInfo info = access->GetFormatInfo();
    const TimeStamp created;
    SetBitmapFormat(info, dib, layout, created);
    access->SetFormatInfo(info);
    NameRawData(*data, name, XID, *access, created);

    SV::ResMgr* previous = SetResManager();
    DIBImageLines lines(dib, layout.samples);
    error = image->CopyImage(access, lines);
    SV::Resource::SetResManager(previous);
    if (error != XERR_NONE) return fail(error);

    if (XApp* app = XApp::Get()) app->InitData(*data, INITDATA_NEW);
    XDocWin* window = NewDocWin(data);
    if (!window) return fail(XERR_MEMORY);
    window->SetText(name);
    window->Show();
    return true;
}

bool ImageDoc::CmdCreateImage(XData* data, void* infoPointer)
{
    const auto* image = static_cast<const TW_IMAGEINFO*>(infoPointer);
    if (!data || !image) return false;
    // Grey of 8 or 16 bits, RGB of 24 or 48: other depths have no image
    // data to hold them, and their byte counts would not match the lines.
    if (!TwainImage::IsSupported(*image)) {
        XErrorMessage(XERR_BADFORMAT, TWAIN_TRANSFER);
        return false;
    }

    EnsureSigningKeys();
    SV::String name = AcquisitionName();
    if (TwainImage::ImageBytes(*image) > CachedAccess::GetCacheMaxMemSize() &&
        !AskAcquisitionName(name, data))
        return false;

    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(name, SV::String(), &error, false));
    auto fail = [&](XERROR e) {
        if (access) (void)access->Close(true);
        XErrorMessage(e, name.GetStr());
        return false;
    };
    if (!access) return fail(error != XERR_NONE ? error : XERR_MEMORY);
    access->SetFileName(name);
    CreateMissingDocData(*data);
    ImageDocData* part = GetImageDocData(data);
    if (!part) return fail(XERR_MEMORY);

    ImageFormatInfo info = access->GetFormatInfo();
    const TimeStamp created;
    SetTwainFormat(info, *image, created);
    access->SetFormatInfo(info);
    error = part->CreateImage(access);
    if (error != XERR_NONE) return fail(error);
    NameRawData(*data, name, XID, *access, created);
    return true;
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
