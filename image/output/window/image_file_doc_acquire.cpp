// What the image documents do alike when an acquisition makes a new
// evaluation: a packed bitmap of a native transfer copied into a new image
// file at once, and the image of a memory transfer made from its
// description before its strips arrive. Images too large for memory are
// written to a file the user names.
#include "image/output/window/image_file_doc.h"

#include "base/persist/xerror.h"
#include "base/time_stamp.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/dib_image_lines.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/gray_scale_image.h"
#include "image/output/files/image_acquisition.h"
#include "image/raw/cached_access.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/twain/twain_image.h"

using namespace ImageAcquisition;

namespace {

// The new image file of an acquisition and the report of a failed step.
struct AcquiredFile
{
    SV::String name;
    ImageFileDoc::AcquiredName naming;
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access;

    AcquiredFile(const SV::String& chosen, ImageFileDoc::AcquiredName how)
        : name(chosen), naming(how),
          access(ImageFileAccess::Make(chosen, SV::String(), &error, false))
    {
    }
    SV::String Named() const
    {
        if (naming == ImageFileDoc::AcquiredName::CHOSEN) return name;
        return access ? access->GetFileInfo().GetActiveFileName() : SV::String();
    }
    bool Fail(XERROR e)
    {
        const SV::String shown = Named();
        if (access) (void)access->Close(true);
        XErrorMessage(e, shown.GetStr());
        return false;
    }
};

} // namespace

bool ImageFileDoc::AcquireBitmap(XData* data, void* bitmap, short masterId, AcquiredPart part,
                                 AcquiredName naming)
{
    if (!data) return false;
    // Without a bitmap the framework asks for the evaluation's window.
    if (!bitmap) return OutputDoc::NewDoc(data, bitmap, nullptr);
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

    AcquiredFile file(name, naming);
    if (!file.access) return file.Fail(file.error != XERR_NONE ? file.error : XERR_MEMORY);
    file.access->SetFileName(name);
    CreateMissingDocData(*data);
    GrayScaleImage* image = part(data);
    if (!image) return file.Fail(XERR_MEMORY);

    ImageFormatInfo info = file.access->GetFormatInfo();
    const TimeStamp created;
    SetBitmapFormat(info, dib, layout, created);
    file.access->SetFormatInfo(info);
    NameRawData(*data, name, masterId, *file.access, created);

    SV::ResMgr* previous = SetResManager();
    DIBImageLines lines(dib, layout.samples);
    const XERROR copied = image->CopyImage(file.access, lines);
    SV::Resource::SetResManager(previous);
    if (copied != XERR_NONE) return file.Fail(copied);

    if (XApp* app = XApp::Get()) app->InitData(*data, INITDATA_NEW);
    XDocWin* window = NewDocWin(data);
    if (!window) return file.Fail(XERR_MEMORY);
    window->SetText(name);
    window->Show();
    return true;
}

bool ImageFileDoc::AcquireTwainImage(XData* data, void* imageInfo, short masterId,
                                     AcquiredPart part, AcquiredName naming)
{
    const auto* image = static_cast<const TW_IMAGEINFO*>(imageInfo);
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

    AcquiredFile file(name, naming);
    if (!file.access) return file.Fail(file.error != XERR_NONE ? file.error : XERR_MEMORY);
    file.access->SetFileName(name);
    CreateMissingDocData(*data);
    GrayScaleImage* target = part(data);
    if (!target) return file.Fail(XERR_MEMORY);

    ImageFormatInfo info = file.access->GetFormatInfo();
    const TimeStamp created;
    SetTwainFormat(info, *image, created);
    file.access->SetFormatInfo(info);
    const XERROR made = target->CreateImage(file.access);
    if (made != XERR_NONE) return file.Fail(made);
    NameRawData(*data, file.Named(), masterId, *file.access, created);
    return true;
}
