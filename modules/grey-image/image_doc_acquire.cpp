// Images that arrive from an acquisition: a packed bitmap of a native
// transfer made into a new evaluation at once, and the steps of a memory
// transfer (begin with the image description, strips, the description of
// the transfer, completion with the source's identity, or discard).

#include "modules/grey-image/image_doc.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/files/signing_keys.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/dib_image_lines.h"
#include "image/bitmap/packed_dib.h"
#include "image/raw/cached_access.h"
#include "image/raw/image_raw_access.h"
#include "modules/grey-image/image_doc_data.h"
#include "modules/grey-image/twain_transfer.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kBitmapTransfer = "Bitmap Transfer";
constexpr const char* kTwainTransfer = "TWAIN Transfer";

// An 8-bit bitmap is a grey image only when its colour table is the grey
// ramp: any other table would turn its indexes into wrong grey values.
bool HasGreyTable(const PackedDIB& dib)
{
    const SV::Palette table = dib.GetColorTable();
    if (table.GetEntryCount() != 256) return false;
    for (uint16_t i = 0; i < 256; ++i) {
        const SV::Color c = table.GetColor(i);
        if (c.GetRed() >> 8 != i || c.GetGreen() >> 8 != i || c.GetBlue() >> 8 != i) return false;
    }
    return true;
}

// An acquired image is a verified one: its files are written with a signed
// digest, which needs the installation's key pair. A new installation gets
// it with its first acquisition, as it does with its first saved
// evaluation; without it the image could never be written.
void EnsureSigningKeys()
{
    (void)SigningKeys().EnsureKeyPair();
}

double FromFix32(TW_FIX32 value)
{
    return double(value.Whole) + double(value.Frac) / 65536.0;
}

} // namespace

bool ImageDoc::NewDoc(XData* data, void* bitmap, void* unused)
{
    if (!data) return false;
    // Without a bitmap the framework asks for the evaluation's window.
    if (!bitmap) return OutputDoc::NewDoc(data, bitmap, unused);
    PackedDIB dib(bitmap);
    if (!dib.isValid()) {
        // A bitmap header of a kind the image cannot hold (32 bits, fewer
        // than 8) is said so; anything else is no bitmap at all.
        uint32_t header = 0;
        std::memcpy(&header, bitmap, 4);
        if (header == 40) XErrorMessage(XERR_COLORFORMAT, kBitmapTransfer);
        return false;
    }
    const PackedDIB::DIBType type = dib.GetDIBType();
    int samples = 0, bits = 0, sampleBits = 0;
    short photometric = 0;
    switch (type) {
    case PackedDIB::DIB_PAL8:
        if (HasGreyTable(dib)) {
            samples = 1;
            bits = sampleBits = 8;
        }
        break;
    case PackedDIB::DIB_GRAY16:
        samples = 1;
        bits = sampleBits = 16;
        break;
    case PackedDIB::DIB_RGB24:
        samples = 3;
        bits = 24;
        sampleBits = 8;
        photometric = 2;
        break;
    case PackedDIB::DIB_RGB48:
        samples = 3;
        bits = 48;
        sampleBits = 16;
        photometric = 2;
        break;
    default:
        break;
    }
    if (!samples) {
        XErrorMessage(XERR_COLORFORMAT, kBitmapTransfer);
        return false;
    }

    EnsureSigningKeys();
    SV::String name = AcquisitionName();
    const uint64_t bytes = uint64_t(dib.Width()) * uint64_t(dib.Height()) * uint64_t(bits / 8);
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
    info.SetWidth(dib.Width());
    info.SetHeight(dib.Height());
    info.SetBitsPerPixel(short(bits));
    info.SetSamplesPerPixel(short(samples));
    info.SetBitsPerSample(short(sampleBits));
    info.SetPhotometric(photometric);
    const TimeStamp created;
    info.SetCreationTimeStamp(created);
    const double millimetres = dib.XResolution();
    if (millimetres > 0) {
        info.SetResolutionUnit(2);
        info.SetXResolution(millimetres / 25.4);
        info.SetYResolution(millimetres / 25.4);
    } else {
        info.SetResolutionUnit(0);
        info.SetXResolution(1.0);
        info.SetYResolution(1.0);
    }
    info.SetUnit(SV::String("QL"));
    access->SetFormatInfo(info);
    data->SetRawDataName(name, true);
    data->SetMasterId(XID);
    data->SetRawDataFormat(access->GetFormatDescription().GetName());
    data->SetDataName(name);
    data->SetRawDataTimeStamp(created);

    SV::ResMgr* previous = SetResManager();
    DIBImageLines lines(dib, samples);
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
        XErrorMessage(XERR_BADFORMAT, kTwainTransfer);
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

    const bool grey = image->PixelType == TWPT_GRAY;
    ImageFormatInfo info = access->GetFormatInfo();
    info.SetFlags(50);
    info.SetWidth(image->ImageWidth);
    info.SetHeight(image->ImageLength);
    info.SetBitsPerPixel(image->BitsPerPixel);
    info.SetSamplesPerPixel(image->SamplesPerPixel);
    info.SetBitsPerSample(grey ? image->BitsPerPixel : image->BitsPerSample[0]);
    info.SetPhotometric(grey ? 0 : 2);
    info.SetPaletteIndex(0);
    const TimeStamp created;
    info.SetCreationTimeStamp(created);
    if (image->XResolution.Whole != 0) {
        const double x = FromFix32(image->XResolution);
        info.SetResolutionUnit(2);
        info.SetXResolution(x > 0 ? 1.0 / x : 0.0);
        info.SetYResolution(x > 0 ? 1.0 / x : 0.0);
    } else {
        info.SetResolutionUnit(0);
        info.SetXResolution(0.0);
        info.SetYResolution(0.0);
    }
    info.SetUnit(SV::String("QL"));
    access->SetFormatInfo(info);
    error = part->CreateImage(access);
    if (error != XERR_NONE) return fail(error);

    data->SetRawDataName(name, true);
    data->SetMasterId(XID);
    data->SetRawDataFormat(access->GetFormatDescription().GetName());
    data->SetDataName(name);
    data->SetRawDataTimeStamp(created);
    return true;
}

namespace {

// One step of a memory transfer on the evaluation's image part: a missing
// part or record, or a step that fails, is reported as a failed transfer.
template <class Step> bool TransferStep(ImageDocData* image, void* record, Step step)
{
    const XERROR error = image && record ? step(*image) : XERR_OPERATION;
    if (error == XERR_NONE) return true;
    XErrorMessage(error, kTwainTransfer);
    return false;
}

} // namespace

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
