/*
 * Exports the composed picture of a multi-channel evaluation to a file or the clipboard. ExportDoc
 * and EditCopyContent make a creator and pass it to an export command. SetupExport asks the user
 * for the settings and stores the raw rectangle, device rectangle and orientation in that command.
 * CreateImageDIB and PaintExportOverlays read these back and map raw to device pixels through a
 * scratch printer, so they depend on a successful SetupExport.
 */
#include "modules/multi-channel/multi_gray_scale_image_export.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "gui/x_printer.h"
#include "image/bitmap/packed_dib.h"
#include "image/output/export/dlg_dib_export.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using LSize = SV::T_SIZE<int32_t>;

// Both ends belong to the range, so 0 to 99 gives 100. A side with the EMPTY marker gives 0, and
// the 64-bit difference cannot overflow.
int64_t Extent(int32_t low, int32_t high)
{
    return low == LRect::EMPTY || high == LRect::EMPTY ? 0 : int64_t(high) - low + 1;
}

int64_t RoundAway(double v)
{
    return int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, 0, 0x7FFFFFFF));
}

// The device rectangle of an export size less the bars (16-bit sides).
SRect DeviceRect(const LSize& size, const DIBExportParameter& parameter)
{
    // Sides are inclusive: a width of 800 with a bar of 50 gives a right side of 749. A bar wider
    // than the picture leaves side 0, which is one pixel, and a size of zero or less gives an
    // empty side. The upper limit keeps the value within a short.
    const int32_t w = size.Width(), h = size.Height();
    const short right =
        w <= 0 ? SRect::EMPTY
               : short(std::clamp<int32_t>(w - 1 - parameter.GetBarWidthPixel(), 0, 0x7FFF));
    const short bottom =
        h <= 0 ? SRect::EMPTY
               : short(std::clamp<int32_t>(h - 1 - parameter.GetBarHeightPixel(), 0, 0x7FFF));
    return SRect(0, 0, right, bottom);
}

// A scratch printer on the command's device set up for its rectangles.
void SetupScratch(XPrinter& scratch, const DIBExportCommand& command,
                  const MultiGrayScaleImageDocData& part)
{
    scratch.SetFullAreas(command.GetExportRawRect(), command.GetExportRawRect());
    scratch.SetupWorkArea(command.GetExportRawRect(), command.GetExportDevRect(), 1, 0);
    // A negative orientation in the command means none was set, and the part's own is used.
    scratch.SetRotOp(command.GetExportRotOp() >= 0 ? command.GetExportRotOp() : part.GetRotOp());
    scratch.SetPixelSize(part.GetCommonParameter().GetDistanceUnit().GetWidth());
}

} // namespace

MultiGrayScaleImageDIBExportCreator::MultiGrayScaleImageDIBExportCreator(
    MultiGrayScaleImageDocData& part, DIBExportParameter& documentParameter)
    : m_part(&part), m_documentParameter(&documentParameter)
{
}

// The caller gets a new creator, or null if the evaluation has no multi-channel part. The creator
// keeps plain pointers to the part and to documentParameter, so both must outlive it.
MultiGrayScaleImageDIBExportCreator*
MultiGrayScaleImageDIBExportCreator::Create(const XData& data,
                                            DIBExportParameter& documentParameter)
{
    MultiGrayScaleImageDocData* part = MultiGrayScaleImageDoc::GetMultiDocData(&data);
    return part ? new MultiGrayScaleImageDIBExportCreator(*part, documentParameter) : nullptr;
}

bool MultiGrayScaleImageDIBExportCreator::SetupExport(DIBExportParameter& parameter,
                                                      DIBExportCommand* command)
{
    if (!command || !m_part->HasChannels()) return false;
    const LRect image = m_part->GetCommonParameter().GetDataRect();
    const ResUnit& unit = m_part->GetCommonParameter().GetDistanceUnit();
    const DSize pixel(unit.GetWidth(), unit.GetHeight());
    // Starts as the image's rectangle. Its address goes out with the message, so receivers can
    // change it, and it is stored in the command only after MsgToAll returns.
    LRect bound = image;
    XApp* app = XApp::Get();
    if (app && m_part->GetXData())
        app->MsgToAll(MultiGrayScaleImageDoc::XID, 11, reinterpret_cast<XParam>(&bound),
                      m_part->GetXData());
    const short rotOp = m_part->GetRotOp();
    command->SetExportRotOp(rotOp);
    command->SetExportBoundRect(bound);

    XDocument* document = app ? app->XDocAtXId(MultiGrayScaleImageDoc::XID) : nullptr;
    // The dialog is constructed with the document's resource manager, and the previous one is put
    // back right afterwards, before the dialog runs.
    SV::ResMgr* previous = document ? document->SetResManager() : nullptr;
    std::unique_ptr<DlgDIBExport> dialog(new DlgDIBExport(
        app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr, SV::ResId(RID_DIALOG),
        DlgDIBExport::FLAG_OVERLAYS | DlgDIBExport::FLAG_OVEREXPOSED));
    if (document) SV::Resource::SetResManager(previous);
    dialog->SetOriginalPixelSize(pixel);
    const LRect visible = m_part->GetOutput().GetRawDataRect();
    const LRect slots[3] = {visible, m_part->GetOutput().GetFullDataRect(), bound};
    const bool known = pixel.Width() > 0 && pixel.Height() > 0;
    // The command's own settings start with the defaults each time.
    const double dpi = parameter.GetDpi();
    for (int slot = 0; slot < 3; ++slot) {
        int64_t w = Extent(slots[slot].Left(), slots[slot].Right());
        int64_t h = Extent(slots[slot].Top(), slots[slot].Bottom());
        // This bit of the orientation exchanges width and height, so the dialog shows the sides as
        // they lie in the turned picture.
        if (rotOp & 2) std::swap(w, h);
        // The denominator is at least 1, so an empty rectangle does not give a fraction over zero.
        dialog->SetRatio(slot, SV::Fraction(int32_t(Clamp32(w)), std::max(Clamp32(h), 1)));
        dialog->SetOriginalSize(slot, LSize(Clamp32(w), Clamp32(h)));
        // With a known pixel size in millimetres the export size follows from the resolution: 1000
        // pixels of 0.1 mm at 127 dpi give 1000 * 0.1 * 127 / 25.4 = 500. Otherwise one raw pixel
        // becomes one device pixel.
        if (known)
            dialog->SetExportSize(
                slot, LSize(Clamp32(RoundAway(double(w) * pixel.Width() * dpi / 25.4)),
                            Clamp32(RoundAway(double(h) * pixel.Height() * dpi / 25.4))));
        else
            dialog->SetExportSize(slot, LSize(Clamp32(w), Clamp32(h)));
    }
    dialog->SetData(parameter);
    if (dialog->Execute() != 1) return false;
    // Repeats until the output device can be made. Each failure shows the message and opens the
    // same dialog again; leaving it without confirming ends the export with false.
    for (;;) {
        dialog->GetData(parameter, command);
        if (command->CreateOutputDevice()) break;
        ShowErrorMessage("Export image data: \nOut of memory. \nTry again with lower resolution.");
        if (dialog->Execute() != 1) return false;
    }
    // The document's settings are overwritten only from here on, once the device exists, so a
    // cancelled dialog leaves them as they were.
    dialog.reset();
    *m_documentParameter = parameter;

    SRect dev = DeviceRect(command->GetExportSize(), parameter);
    const LRect full = m_part->GetOutput().GetFullDataRect();
    if (parameter.GetArea() == 1) {
        command->SetExportRawRect(visible);
    } else {
        command->SetExportRawRect(full);
        if (parameter.GetWithOverlays()) {
            // With overlays, bound is laid into the device rectangle, and the image gets only the
            // place that full takes in it. At two device pixels per raw pixel, an image starting
            // 50 pixels inside bound starts at device pixel 100.
            XPrinter scratch;
            scratch.SetRotOp(rotOp);
            scratch.SetupWorkArea(bound, dev, 1, 0);
            dev = scratch.toDevice(full);
        }
    }
    command->SetExportDevRect(dev);
    return true;
}

PackedDIB* MultiGrayScaleImageDIBExportCreator::CreateImageDIB(const DIBExportParameter& parameter,
                                                               DIBExportCommand* command)
{
    if (!command || !command->GetOutputDevice()) return nullptr;
    const SRect& d = command->GetExportDevRect();
    const int64_t w = d.IsEmpty() ? 0 : int64_t(d.Right()) - d.Left() + 1;
    const int64_t h = d.IsEmpty() ? 0 : int64_t(d.Bottom()) - d.Top() + 1;
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return nullptr;
    // The picture is built at its own origin: a device rectangle from 10 to 109 becomes 0 to 99.
    // The offset remains in the command's device rectangle.
    const SRect target(0, 0, short(w - 1), short(h - 1));
    XPrinter scratch(command->GetOutputDevice());
    scratch.SetFullAreas(command->GetExportRawRect(), command->GetExportRawRect());
    scratch.SetupWorkArea(command->GetExportRawRect(), target, 1, 0);
    scratch.SetRotOp(command->GetExportRotOp() >= 0 ? command->GetExportRotOp()
                                                    : m_part->GetRotOp());
    scratch.SetPixelSize(m_part->GetCommonParameter().GetDistanceUnit().GetWidth());
    return m_part->BuildOverlaidDIB(scratch, target, parameter.GetWithOverexposed());
}

// Returns true also when there is no device or no overlays are wanted, so having nothing to draw
// does not count as a failure.
bool MultiGrayScaleImageDIBExportCreator::PaintExportOverlays(const DIBExportParameter& parameter,
                                                              DIBExportCommand* command)
{
    SV::OutputDevice* device = command ? command->GetOutputDevice() : nullptr;
    if (!device || !parameter.GetWithOverlays()) return true;
    XPrinter scratch(device);
    SetupScratch(scratch, *command, *m_part);
    // Unlike CreateImageDIB, this keeps the device rectangle's offset, because the overlays are
    // painted straight onto the command's device.
    scratch.SetDeviceRect(command->GetExportDevRect(), 0);
    // 3 sets both colour flags of PrintOverlays; 0 gives black overlays with a white outline.
    m_part->PrintOverlays(scratch, parameter.GetUnderlayWhite() ? 0 : 3);
    return true;
}

// ---------------------------------------------------------------- the document

bool MultiGrayScaleImageDoc::ExportDoc(const XData& data, const SV::String& file,
                                       const SV::String& filter)
{
    if (filter.IEquals("VEXA Data Format")) return false;
    MultiGrayScaleImageDIBExportCreator* creator =
        MultiGrayScaleImageDIBExportCreator::Create(data, m_dibExportParameter);
    if (!creator) return false;
    // The command takes a non-const evaluation, hence the cast. The creator is handed to it and
    // not deleted here.
    DIBExportToFileCommand command(const_cast<XData&>(data), creator, file, filter);
    return command.Do();
}

// Works on the application's active evaluation. Returns 0 if there is none or it has no
// multi-channel part, otherwise 1 whatever the command's result.
int32_t MultiGrayScaleImageDoc::EditCopyContent(XEdit*)
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    if (!data) return 0;
    MultiGrayScaleImageDIBExportCreator* creator =
        MultiGrayScaleImageDIBExportCreator::Create(*data, m_dibExportParameter);
    if (!creator) return 0;
    DIBExportToClipboardCommand command(*data, creator);
    command.Do();
    return 1;
}
