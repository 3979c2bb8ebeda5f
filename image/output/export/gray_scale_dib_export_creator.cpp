/*
 * Runs the settings dialog for a bitmap export of a grey image, then draws overlays and the level
 * bar over the finished picture. SetupExport fills the dialog from the image, its view and the
 * extensions' bounds, and stores the user's choice in the module parameter. It then leaves the
 * turn, the raw and device rectangles and the output device in the command. PaintExportOverlays
 * reads these back from the command, so it has to run after a successful SetupExport. Between the
 * two calls the module parameter and the command carry the state.
 */
#include "image/output/export/gray_scale_dib_export_creator.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "gui/x_printer.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "image/output/export/dlg_dib_export.h"
#include "image/output/print/print_overlays.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using LSize = SV::T_SIZE<int32_t>;

// Both ends belong to the side, so 0 .. 511 gives 512; an EMPTY end means no extent and gives 0
// instead of a huge number.
int32_t SideLength(int32_t low, int32_t high)
{
    return low == LRect::EMPTY || high == LRect::EMPTY ? 0 : high - low + 1;
}

// The device rectangle of an export size less the bars (16-bit sides).
SRect DeviceRect(const LSize& size, const DIBExportParameter& parameter)
{
    // The bars' reserve is cut off at the right and the bottom: 1000 pixels with an 80 pixel bar
    // leave 0 .. 919 for the picture.
    const short w = short(size.Width()), h = short(size.Height());
    const short right = w == 0 ? SRect::EMPTY : short(w - 1 - parameter.GetBarWidthPixel());
    const short bottom = h == 0 ? SRect::EMPTY : short(h - 1 - parameter.GetBarHeightPixel());
    return SRect(0, 0, right, bottom);
}

} // namespace

// Only pointers are kept, so image, data and parameter must outlive the creator. Null data is
// allowed: the extensions are then not asked for their bounds and no overlays are drawn.
GrayScaleDIBExportCreator::GrayScaleDIBExportCreator(GrayScaleImage& image, XData* data, short xid,
                                                     DIBExportParameter& moduleParameter)
    : m_image(&image), m_data(data), m_xid(xid), m_moduleParameter(&moduleParameter)
{
}

GrayScaleDIBExportCreator::~GrayScaleDIBExportCreator() = default;

// 25.4 mm make an inch: 1000 pixels of 0.1 mm at 300 dpi are 1181.1 and give 1181. The cast cuts
// towards zero, hence the half with the sign of the value.
int32_t GrayScaleDIBExportCreator::ExportPixels(int32_t pixels, double pixelSize, double dpi)
{
    const double v = pixels * pixelSize * dpi / 25.4;
    return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

// The caller takes ownership. RID_DIALOG is looked up in whatever resources are active, so
// SetupExport switches to the document's before the call.
DlgDIBExport* GrayScaleDIBExportCreator::CreateDialog(SV::Window* parent)
{
    return new DlgDIBExport(parent, SV::ResId(RID_DIALOG),
                            DlgDIBExport::FLAG_OVERLAYS | DlgDIBExport::FLAG_OVEREXPOSED |
                                DlgDIBExport::FLAG_GRADBARS);
}

// An override changes only whether the bar is drawn; the room for it comes from the parameter's
// bar sizes in DeviceRect.
bool GrayScaleDIBExportCreator::WithColorBar(const DIBExportParameter& parameter) const
{
    return parameter.GetGradBars();
}

bool GrayScaleDIBExportCreator::SetupExport(DIBExportParameter& parameter,
                                            DIBExportCommand* command)
{
    std::shared_ptr<GrayScaleImageRawData> raw = m_image->GetImageRawData();
    if (!raw || !command) return false;
    const int64_t width = raw->GetDataWidth(), height = raw->GetDataHeight();
    const LRect image(0, 0, width > 0 ? int32_t(width - 1) : LRect::EMPTY,
                      height > 0 ? int32_t(height - 1) : LRect::EMPTY);
    const DSize pixel = raw->GetResolution().GetPixelSize();
    LRect bound = image;
    XApp* app = XApp::Get();
    // The message carries the address of bound, so a receiver can enlarge it during the call;
    // without an answer it stays the image rectangle.
    if (app && m_data) app->MsgToAll(m_xid, 11, reinterpret_cast<XParam>(&bound), m_data);
    const short rotOp = m_image->GetRotOp();
    command->SetExportRotOp(rotOp);
    command->SetExportBoundRect(bound);

    // The document's resources are active only while the dialog is built; the previous manager
    // must be back before anything else loads resources.
    XDocument* document = app ? app->XDocAtXId(m_xid) : nullptr;
    SV::ResMgr* previous = document ? document->SetResManager() : nullptr;
    std::unique_ptr<DlgDIBExport> dialog(
        CreateDialog(app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr));
    if (document) SV::Resource::SetResManager(previous);
    dialog->SetOriginalPixelSize(pixel);
    const LRect visible = m_image->GetOutput().GetRawDataRect();
    const LRect slots[3] = {visible, image, bound};
    const bool known = m_image->GetDisplayData().IsUnitKnown();
    const double dpi = m_moduleParameter->GetDpi();
    for (int slot = 0; slot < 3; ++slot) {
        int32_t w = SideLength(slots[slot].Left(), slots[slot].Right());
        int32_t h = SideLength(slots[slot].Top(), slots[slot].Bottom());
        // A turn with this bit set exchanges the axes, so the dialog gets the sides as they will
        // appear in the output.
        if (rotOp & 2) std::swap(w, h);
        dialog->SetRatio(slot, SV::Fraction(w, std::max(h, 1)));
        dialog->SetOriginalSize(slot, LSize(w, h));
        // Without a known unit there is no physical size to scale by, and one raw pixel becomes
        // one output pixel.
        if (known)
            dialog->SetExportSize(slot, LSize(ExportPixels(w, pixel.Width(), dpi),
                                              ExportPixels(h, pixel.Height(), dpi)));
        else
            dialog->SetExportSize(slot, LSize(w, h));
    }
    dialog->SetData(*m_moduleParameter);
    if (dialog->Execute() != 1) return false;
    // The choice is read before the palette is built, since the palette depends on it. When the
    // device cannot be created, the same dialog opens again with the user's entries; cancelling
    // then returns false, but the module parameter already holds the last choice.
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
        // Overlays may reach beyond the image, so the whole bound is fitted into the device
        // rectangle and the image gets only its own part of it.
        if (p.GetWithOverlays()) {
            XPrinter scratch;
            scratch.SetRotOp(rotOp);
            scratch.SetupWorkArea(bound, dev, 1, 0);
            dev = scratch.toDevice(image);
        }
    }
    command->SetExportDevRect(dev);
    // The caller's parameter changes only on success.
    parameter = *m_moduleParameter;
    return true;
}

bool GrayScaleDIBExportCreator::PaintExportOverlays(const DIBExportParameter& parameter,
                                                    DIBExportCommand* command)
{
    SV::OutputDevice* device = command ? command->GetOutputDevice() : nullptr;
    // Nothing to draw on counts as success.
    if (!device) return true;
    const SRect& dev = command->GetExportDevRect();
    if (parameter.GetWithOverlays() && m_data) {
        XPrinter scratch(device);
        scratch.SetupWorkArea(command->GetExportRawRect(), dev, 1, 0);
        // A negative turn in the command means none was set, and the image's current one is used.
        scratch.SetRotOp(command->GetExportRotOp() >= 0 ? command->GetExportRotOp()
                                                        : m_image->GetRotOp());
        const SmartLoadableFromLibrary<ImageFileAccess>& access = m_image->GetFileAccess();
        scratch.SetPixelSize(access ? access->GetFormatInfo().GetPixelSize().Width() : 0.0);
        scratch.SetDeviceRect(dev, 0);
        ImagePrintUtil::PrintOverlays(scratch, parameter.GetUnderlayWhite() ? 0 : 3, *m_data,
                                      m_xid);
    }
    if (WithColorBar(parameter)) {
        const short x = dev.Right() == SRect::EMPTY ? dev.Left() : dev.Right();
        const short y = dev.Bottom() == SRect::EMPTY ? dev.Top() : dev.Bottom();
        // The bar and its numbers stay in the bitmap: in the reserve right
        // of the image, as high as the whole picture (the export's font
        // grows with its resolution, the image may be short).
        const LSize size = command->GetExportSize();
        // With a width of 1000 and a picture ending at 919 the bar may use 920 .. 999. The lower
        // limit x + 1 keeps the rectangle from turning inside out when no reserve is left.
        const SRect fit(short(x + 1), 0, short(std::clamp<int32_t>(size.Width() - 1, x + 1, 32767)),
                        short(std::clamp<int32_t>(size.Height() - 1, 0, 32767)));
        m_image->DrawColorBar(device, SV::T_POINT<short>(x, y), SV::T_SIZE<short>(0, 0), &fit);
    }
    return true;
}
