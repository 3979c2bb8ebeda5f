/*
 * Runs the application's overlay drawing against a printer, once with a coloured pen or five times
 * with fixed white and black pens. The passes differ only in the printer's pen, colour-pen switch
 * and device rectangle. That state belongs to the caller's printer, so it is saved first and put
 * back at the end.
 */
#include "image/output/print/print_overlays.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_pen.h"
#include "gui/x_printer.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <cmath>

namespace ImagePrintUtil {

namespace {

using SRect = SV::T_RECTANGLE<short>;

constexpr XPEN kOverlayPen = XPEN(9);

} // namespace

int32_t OutlineWidth(int32_t pixelsPerInch)
{
    // An inch is 254 tenths of a millimetre: 300 pixels per inch give 1.18, so 1, and 600 give
    // 2.36, so 2.
    const int32_t m = int32_t(std::lround(pixelsPerInch / 254.0));
    return m < 1 ? 1 : m;
}

void PrintOverlays(XPrinter& printer, unsigned short flags, XData& data, short xid)
{
    XApp* app = XApp::Get();
    if (!app) return;
    SV::OutputDevice* device = printer.GetOutputDevice();
    const bool colour =
        (flags & 2) != 0 || ((flags & 1) != 0 && device && device->GetColorCount() != 2);
    if (colour) {
        const bool mode = printer.ChangeColorPen(true);
        const SV::Pen previous = printer.ChangePen(XPen::GetPen(kOverlayPen));
        app->PrintOverlays(xid, printer, data);
        printer.ChangePen(previous);
        printer.ChangeColorPen(mode);
        return;
    }
    // Black with a white outline: drawn four times shifted by 0.1 mm in
    // white, then once in place in black, with the pen's colour fixed.
    int32_t m = 1;
    // Without a device the width stays 1.
    if (device)
        m = OutlineWidth(
            device->LogicToPixel(SV::T_SIZE<short>(1, 1), uint16_t(SV::MAP_INCH)).Width());
    const bool mode = printer.ChangeColorPen(true);
    const SV::Pen previous =
        printer.ChangePen(SV::Pen(SV::Color(65535, 65535, 65535), uint16_t(m), SV::PEN_SOLID));
    // The switch is on only while a pen is set and off while the overlays draw.
    printer.ChangeColorPen(false);
    const SRect r = printer.GetDeviceWorkRect();
    const int32_t shifts[4][2] = {{m, m}, {m, -m}, {-m, m}, {-m, -m}};
    for (const auto& s : shifts) {
        SRect moved = r;
        // Each shift starts from r, so the shifts do not add up.
        moved.Move(short(s[0]), short(s[1]));
        printer.SetDeviceRect(moved, 0);
        app->PrintOverlays(xid, printer, data);
    }
    printer.ChangeColorPen(true);
    printer.ChangePen(SV::Pen(SV::Color(0, 0, 0), uint16_t(m), SV::PEN_SOLID));
    printer.ChangeColorPen(false);
    // Black comes last, or the white copies would cover it.
    printer.SetDeviceRect(r, 0);
    app->PrintOverlays(xid, printer, data);
    printer.ChangeColorPen(true);
    printer.ChangePen(previous);
    printer.ChangeColorPen(mode);
}

} // namespace ImagePrintUtil
