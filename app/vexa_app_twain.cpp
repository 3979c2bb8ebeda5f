// The program's side of TWAIN acquisition: its identity, the target of a
// file transfer, and every transferred image made into a new evaluation of
// the grey image document.

#include "app/vexa_app.h"

#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/window/x_doc_win.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/sysdepen.h"
#include "platform/twain/twain_image.h"
#include "platform/win/global_memory.h"

#include <cstring>

namespace {

constexpr short kImageDocId = 10;
constexpr int kPathKindTwain = 4;

// Whether a block of size bytes holds the packed bitmap its header
// announces (header, colour table, every padded line): the image document
// reads the lines the header names.
bool HoldsPackedBitmap(const void* block, size_t size)
{
    if (!block || size < 40) return false;
    const auto* bytes = static_cast<const uint8_t*>(block);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    uint16_t bitCount;
    std::memcpy(&bitCount, bytes + 14, 2);
    const int64_t width = int32_t(u32(4)), height = int32_t(u32(8));
    if (u32(0) != 40 || width <= 0 || height == 0 || bitCount == 0 || bitCount > 64) return false;
    const uint64_t lines = uint64_t(height < 0 ? -height : height);
    const uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    const uint64_t table = bitCount <= 8 ? (u32(32) ? u32(32) : 1u << bitCount) * 4 : 0;
    return 40 + table + stride * lines <= size;
}

// The new image becomes the active evaluation, so that the menu commands
// (Save first) work on the acquired image: the source's window had the
// focus while the image arrived, and the window system may leave it there.
void BringForward(XDocument* document, XDocWin* window)
{
    // The window is not raised: the source's window stays in front until
    // the user closes it.
    if (!document || !window) return;
    XApp* app = XApp::Get();
    if (app && app->GetActiveData() != window->GetXData())
        document->ActivateXDoc(window, window->GetXData());
}

double FromFix32(TW_FIX32 value)
{
    return double(value.Whole) + double(value.Frac) / 65536.0;
}

void CopyIdentityText(char* out, size_t size, const char* text)
{
    std::memset(out, 0, size);
    std::strncpy(out, text, size - 2);
}

} // namespace

bool VexaApp::InitTwain(uint32_t window)
{
    std::memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    m_appIdentity.Id = 0;
    m_appIdentity.Version.MajorNum = 5;
    m_appIdentity.Version.MinorNum = 1;
    m_appIdentity.Version.Language = TWLG_USA;
    m_appIdentity.Version.Country = TWCY_USA;
    CopyIdentityText(m_appIdentity.Version.Info, sizeof(m_appIdentity.Version.Info),
                     "Version 5.1 SP 6");
    m_appIdentity.ProtocolMajor = 1;
    m_appIdentity.ProtocolMinor = 8;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyIdentityText(m_appIdentity.Manufacturer, sizeof(m_appIdentity.Manufacturer), "Kolvane");
    CopyIdentityText(m_appIdentity.ProductFamily, sizeof(m_appIdentity.ProductFamily),
                     "VEXA Image Analyzer");
    CopyIdentityText(m_appIdentity.ProductName, sizeof(m_appIdentity.ProductName), "Vexa");
    m_compressionList[0] = TWCP_NONE;
    m_compressionList[1] = TWCP_LZW;
    m_compression = TWCP_NONE;
    m_pixelTypeList[0] = TWPT_GRAY;
    m_pixelType = TWPT_GRAY;
    const TW_UINT16 units[5] = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PICAS, TWUN_POINTS,
                                TWUN_PIXELS};
    std::memcpy(m_unitList, units, sizeof(units));
    m_unit = TWUN_INCHES;
    m_xferMechList[0] = TWSX_NATIVE;
    m_xferMechList[1] = TWSX_FILE;
    m_xferMechList[2] = TWSX_MEMORY;
    m_xferMech = TWSX_NATIVE;
    m_xferSetting = TW_UINT16(twainTransfer_);
    m_fileFormat = TWFF_TIFF;
    m_bitDepth = 0xFFFF;
    m_pixelFlavor = 0xFFFF;
    std::strncpy(m_fileFormatText, twainFileFormat_.GetStr(), sizeof(m_fileFormatText) - 1);
    return XTwain::InitTwain(window);
}

intptr_t VexaApp::HandToImageDoc(int command, void* parameter, XData* data)
{
    XDocument* document = XDocAtXId(kImageDocId);
    const SmartLoadableFromLibrary<OpenSaveXDataInterface> openSave = GetOpenSaveXDataInterface();
    if (!document || (command == HANDOVER_FILE && !openSave)) {
        // The first step of an image that cannot be taken says so; the
        // later steps of the same image stay silent.
        if (command == HANDOVER_BITMAP || command == HANDOVER_FILE || command == 15)
            SV::InfoBox(GetAppWindow(),
                        SV::String("The acquired image cannot be opened: the grey image module "
                                   "(document \"Single Grayscale Image\") is not available in "
                                   "this version."))
                .Execute();
        return 0;
    }
    switch (command) {
    case HANDOVER_BITMAP:
        return reinterpret_cast<intptr_t>(NewDoc(kImageDocId, parameter, nullptr));
    case HANDOVER_FILE: {
        const SV::String path(static_cast<const char*>(parameter));
        const XERROR error = openSave->Load(path, SV::String(m_fileFormatText), 0x203, 901, 0);
        if (error != XERROR(0)) {
            XErrorMessage(error, path.GetStr());
            return 0;
        }
        return 1;
    }
    default:
        // The memory-transfer commands carry the address of their record.
        return CmdToXId(kImageDocId, command, reinterpret_cast<XParam>(parameter), data);
    }
}

bool VexaApp::DefaultPath(char* path)
{
    // A full path the source may write (or make) is taken as it is.
    if (path[0] == '/') {
        const XERROR access = accessFile(SV::String(path), 0x303);
        if (access == XERROR(0) || access == XERR_NOTFOUND) return true;
    }
    SV::String folder = rawDataPath_;
    if (folder.IsEmpty()) folder = SV::System::FindFolder(SV::System::FOLDER_DOCUMENTS);
    SV::DirEntry start(folder);
    if (folder.IsEmpty() || !start.IsDir()) return false;
    XDocument* document = XDocAtXId(kImageDocId);
    if (!document) {
        // Without the grey image document there is no dialog for the file
        // name, and a transferred file could not be opened: the transfer
        // stops here rather than writing to a relative name.
        HandToImageDoc(HANDOVER_FILE, path, nullptr);
        return false;
    }
    document->ChangeCurrentFilter(SV::String(m_fileFormatText), kPathKindTwain);
    SV::String name = document->GetCurrentPath(kPathKindTwain);
    if (name.IsEmpty()) name = start.GetFull();
    const bool confirmed = GetSaveName(name, document, nullptr, kPathKindTwain);
    if (confirmed) {
        const SV::String filter = document->GetCurrentFilter(kPathKindTwain);
        std::strncpy(m_fileFormatText, filter.GetStr(), sizeof(m_fileFormatText) - 1);
        m_fileFormatText[sizeof(m_fileFormatText) - 1] = 0;
        m_fileFormat = TwainFileFormat(document->GetFileExtension(filter).GetStr());
        std::strncpy(path, name.GetStr(), 255);
        path[255] = 0;
    }
    ShowDS();
    return confirmed;
}

int VexaApp::ImageInit(TW_IDENTITY* source, TW_IMAGEINFO* info)
{
    TwainImageInfo description;
    description.manufacturer = SV::String(source ? source->Manufacturer : "");
    description.productName = SV::String(source ? source->ProductName : "");
    description.units = m_unit;
    description.bitDepth = m_bitDepth;
    description.pixelType = info ? TW_UINT16(info->PixelType) : 0;
    description.pixelFlavour = m_pixelFlavor;
    description.xResolution = info ? FromFix32(info->XResolution) : 0;
    description.yResolution = info ? FromFix32(info->YResolution) : 0;
    // A native bitmap brings its own pixel size (pixels per metre), which
    // the image document takes in inches: the summary must not relabel
    // that value with the unit the source counted its resolution in.
    if (m_xferMech == TWSX_NATIVE) description.units = TWUN_INCHES;

    switch (m_xferMech) {
    case TWSX_NATIVE: {
        if (reinterpret_cast<uintptr_t>(m_nativeImage) <= 32) return 1;
        void* bitmap = Win::GlobalLock(m_nativeImage);
        int result = 1;
        if (bitmap && !HoldsPackedBitmap(bitmap, Win::GlobalSize(m_nativeImage))) {
            XErrorMessage(XERR_BADFORMAT, "Bitmap Transfer");
            Win::GlobalUnlock(m_nativeImage);
        } else if (bitmap) {
            auto* data = reinterpret_cast<XData*>(HandToImageDoc(HANDOVER_BITMAP, bitmap, nullptr));
            if (data) {
                HandToImageDoc(18, &description, data);
                BringForward(XDocAtXId(kImageDocId), data->GetDocWindow(kImageDocId));
            }
            Win::GlobalUnlock(m_nativeImage);
            result = 0;
        }
        Win::GlobalFree(m_nativeImage);
        m_nativeImage = nullptr;
        return result;
    }
    case TWSX_FILE: {
        int result = 1;
        if (HandToImageDoc(HANDOVER_FILE, m_filePath, nullptr)) {
            m_filePath[0] = 0;
            RestoreDocWinPos(ActiveXCtl(), GetActiveData(), true);
            CheckAppMenu();
            result = 0;
        }
        if (m_fileSetupChanged) NegotiateFileXFer();
        return result;
    }
    case TWSX_MEMORY: {
        XData* data = acquisitionData_;
        if (!data) return 1;
        acquisitionData_ = nullptr;
        HandToImageDoc(18, &description, data);
        if (HandToImageDoc(17, source, data)) {
            InitData(*data, INITDATA_NEW);
            if (XDocument* document = XDocAtXId(kImageDocId))
                if (XDocWin* window = document->NewDocWin(data)) {
                    window->SetText(data->GetName());
                    window->Show();
                    BringForward(document, window);
                }
            RestoreDocWinPos(ActiveXCtl(), data, true);
            CheckAppMenu();
            return 0;
        }
        delete data;
        return 1;
    }
    default:
        return 1;
    }
}

bool VexaApp::SetMemXFerData(TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip)
{
    if (!acquisitionData_ && info) {
        acquisitionData_ = new XData(this, 1, true);
        if (!HandToImageDoc(15, info, acquisitionData_)) {
            delete acquisitionData_;
            acquisitionData_ = nullptr;
            return false;
        }
    }
    if (acquisitionData_ && strip) {
        if (!HandToImageDoc(16, strip, acquisitionData_)) {
            HandToImageDoc(19, nullptr, acquisitionData_);
            delete acquisitionData_;
            acquisitionData_ = nullptr;
            return false;
        }
        return true;
    }
    if (!acquisitionData_ || info || strip) return true;
    // A transfer that broke off: the image built so far goes.
    HandToImageDoc(19, nullptr, acquisitionData_);
    delete acquisitionData_;
    acquisitionData_ = nullptr;
    return false;
}
