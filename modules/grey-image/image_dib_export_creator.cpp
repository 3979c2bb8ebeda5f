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

int32_t Extent(int32_t low, int32_t high)
{
    return low == LRect::EMPTY || high == LRect::EMPTY ? 0 : high - low + 1;
}

long RoundAway(double v)
{
    return long(v < 0 ? v - 0.5 : v + 0.5);
}

// The device rectangle of an export size less the bars (16-bit sides).
SRect DeviceRect(const LSize& size, const DIBExportParameter& parameter)
{
    const short w = short(size.Width()), h = short(size.Height());
    const short right = w == 0 ? SRect::EMPTY : short(w - 1 - parameter.GetBarWidthPixel());
    const short bottom = h == 0 ? SRect::EMPTY : short(h - 1 - parameter.GetBarHeightPixel());
    return SRect(0, 0, right, bottom);
}

} // namespace

ImageDIBExportCreator::ImageDIBExportCreator(ImageDocData& image,
                                             DIBExportParameter& moduleParameter)
    : m_image(&image), m_moduleParameter(&moduleParameter)
{
}

bool ImageDIBExportCreator::SetupExport(DIBExportParameter& parameter, DIBExportCommand* command)
{
    std::shared_ptr<GrayScaleImageRawData> raw = m_image->GetImageRawData();
    if (!raw || !command) return false;
    const LRect image = ImageDocData::ImageRect(raw->GetDataWidth(), raw->GetDataHeight());
    const DSize pixel = raw->GetResolution().GetPixelSize();
    LRect bound = image;
    XApp* app = XApp::Get();
    if (app && m_image->GetXData())
        app->MsgToAll(ImageDoc::XID, 11, reinterpret_cast<XParam>(&bound), m_image->GetXData());
    const short rotOp = m_image->GetRotOp();
    command->SetExportRotOp(rotOp);
    command->SetExportBoundRect(bound);

    XDocument* document = app ? app->XDocAtXId(ImageDoc::XID) : nullptr;
    SV::ResMgr* previous = document ? document->SetResManager() : nullptr;
    std::unique_ptr<DlgDIBExport> dialog(new DlgDIBExport(
        app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr, SV::ResId(RID_DIALOG),
        DlgDIBExport::FLAG_OVERLAYS | DlgDIBExport::FLAG_OVEREXPOSED |
            DlgDIBExport::FLAG_GRADBARS));
    if (document) SV::Resource::SetResManager(previous);
    dialog->SetOriginalPixelSize(pixel);
    const LRect visible = m_image->GetOutput().GetRawDataRect();
    const LRect slots[3] = {visible, image, bound};
    const bool known = m_image->GetDisplayData().IsUnitKnown();
    const double dpi = m_moduleParameter->GetDpi();
    for (int slot = 0; slot < 3; ++slot) {
        int32_t w = Extent(slots[slot].Left(), slots[slot].Right());
        int32_t h = Extent(slots[slot].Top(), slots[slot].Bottom());
        if (rotOp & 2) std::swap(w, h);
        dialog->SetRatio(slot, SV::Fraction(w, std::max(h, 1)));
        dialog->SetOriginalSize(slot, LSize(w, h));
        if (known)
            dialog->SetExportSize(slot, LSize(int32_t(RoundAway(w * pixel.Width() * dpi / 25.4)),
                                              int32_t(RoundAway(h * pixel.Height() * dpi / 25.4))));
        else
            dialog->SetExportSize(slot, LSize(w, h));
    }
    dialog->SetData(*m_moduleParameter);
    if (dialog->Execute() != 1) return false;
    for (;;) {
        dialog->GetData(*m_moduleParameter, command);
        const SV::Palette palette = m_image->GetDisplayData().BuildExportPalette(
            m_moduleParameter->GetWithOverexposed(), m_moduleParameter->GetWithOverlays());
        if (command->CreateOutputDevice(palette)) break;
        ShowErrorMessage("Export image data: \nOut of memory. \nTry again with lower resolution.");
        if (dialog->Execute() != 1) return false;
    }
    dialog.reset();

    const DIBExportParameter& p = *m_moduleParameter;
    SRect dev = DeviceRect(command->GetExportSize(), p);
    if (p.GetArea() == 1) {
        command->SetExportRawRect(visible);
    } else {
        command->SetExportRawRect(image);
        if (p.GetWithOverlays()) {
            XPrinter scratch;
            scratch.SetRotOp(rotOp);
            scratch.SetupWorkArea(bound, dev, 1, 0);
            dev = scratch.toDevice(image);
        }
    }
    command->SetExportDevRect(dev);
    parameter = *m_moduleParameter;
    return true;
}

PackedDIB* ImageDIBExportCreator::CreateImageDIB(const DIBExportParameter& parameter,
                                                 DIBExportCommand* command)
{
    std::shared_ptr<GrayScaleImageRawData> raw = m_image->GetImageRawData();
    if (!raw || !command) return nullptr;
    const SV::Palette palette = m_image->GetDisplayData().BuildPalette(
        parameter.GetWithOverexposed(), kExportOverexposed, kExportUnderexposed);
    const SRect& d = command->GetExportDevRect();
    const int32_t w = Extent(d.Left() == SRect::EMPTY ? LRect::EMPTY : d.Left(),
                             d.Right() == SRect::EMPTY ? LRect::EMPTY : d.Right());
    const int32_t h = Extent(d.Top() == SRect::EMPTY ? LRect::EMPTY : d.Top(),
                             d.Bottom() == SRect::EMPTY ? LRect::EMPTY : d.Bottom());
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return nullptr;
    const SRect target(0, 0, short(w - 1), short(h - 1));
    const short rotOp =
        command->GetExportRotOp() == -1 ? m_image->GetRotOp() : command->GetExportRotOp();
    return raw->StretchDIB(command->GetExportRawRect(), target, palette,
                           m_image->GetTransferLookUp(), rotOp);
}

bool ImageDIBExportCreator::PaintExportOverlays(const DIBExportParameter& parameter,
                                                DIBExportCommand* command)
{
    SV::OutputDevice* device = command ? command->GetOutputDevice() : nullptr;
    if (!device) return true;
    const SRect& dev = command->GetExportDevRect();
    if (parameter.GetWithOverlays()) {
        XPrinter scratch(device);
        scratch.SetupWorkArea(command->GetExportRawRect(), dev, 1, 0);
        scratch.SetRotOp(command->GetExportRotOp() >= 0 ? command->GetExportRotOp()
                                                        : m_image->GetRotOp());
        const SmartLoadableFromLibrary<ImageFileAccess>& access = m_image->GetFileAccess();
        scratch.SetPixelSize(access ? access->GetFormatInfo().GetPixelSize().Width() : 0.0);
        scratch.SetDeviceRect(dev, 0);
        m_image->PrintOverlays(scratch, parameter.GetUnderlayWhite() ? 0 : 3);
    }
    if (parameter.GetGradBars()) {
        const short x = dev.Right() == SRect::EMPTY ? dev.Left() : dev.Right();
        const short y = dev.Bottom() == SRect::EMPTY ? dev.Top() : dev.Bottom();
        m_image->DrawColorBar(device, SV::T_POINT<short>(x, y), SV::T_SIZE<short>(0, 0));
    }
    return true;
}
