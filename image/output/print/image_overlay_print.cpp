/*
 * Prints a document's overlays once with the colour pen, or five times for black and white, where
 * the last copy must stand out from its surround. Both branches save the printer's pen and colour
 * mode and put them back before returning. Without an application nothing is printed.
 */
#include "image/output/print/image_overlay_print.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_pen.h"
#include "gui/x_printer.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void PrintImageOverlays(XPrinter& printer, unsigned short flags, short documentXId, XData& data)
{
    XApp* app = XApp::Get();
    if (!app) return;
    SV::OutputDevice* device = printer.GetOutputDevice();
    const bool colour =
        (flags & 2) != 0 || ((flags & 1) != 0 && device && device->GetColorCount() != 2);
    if (colour) {
        const bool mode = printer.ChangeColorPen(true);
        const SV::Pen previous = printer.ChangePen(XPen::GetPen(XPEN(9)));
        app->PrintOverlays(documentXId, printer, data);
        printer.ChangePen(previous);
        printer.ChangeColorPen(mode);
        return;
    }
    int32_t m = 1;
    if (device) {
        const SV::T_SIZE<short> inch =
            device->LogicToPixel(SV::T_SIZE<short>(1, 1), uint16_t(SV::MAP_INCH));
        // A tenth of a millimetre in device pixels, at least 1: 600 pixels per inch give
        // floor(2.36 + 0.5) = 2, while 72 give 0, raised to 1.
        m = std::max<int32_t>(1, int32_t(std::floor(inch.Width() / 254.0 + 0.5)));
    }
    const bool mode = printer.ChangeColorPen(true);
    const SV::Pen previous =
        printer.ChangePen(SV::Pen(SV::Color(65535, 65535, 65535), uint16_t(m), SV::PEN_SOLID));
    printer.ChangeColorPen(false);
    const SV::T_RECTANGLE<short> r = printer.GetDeviceWorkRect();
    // Each copy is shifted from the unmoved r, so the shifts do not add up. The black copy must
    // come last to lie over the white ones.
    const int32_t shifts[4][2] = {{m, m}, {m, -m}, {-m, m}, {-m, -m}};
    for (const auto& s : shifts) {
        SV::T_RECTANGLE<short> moved = r;
        moved.Move(short(s[0]), short(s[1]));
        printer.SetDeviceRect(moved, 0);
        app->PrintOverlays(documentXId, printer, data);
    }
    printer.ChangeColorPen(true);
    printer.ChangePen(SV::Pen(SV::Color(0, 0, 0), uint16_t(m), SV::PEN_SOLID));
    printer.ChangeColorPen(false);
    printer.SetDeviceRect(r, 0);
    app->PrintOverlays(documentXId, printer, data);
    printer.ChangeColorPen(true);
    printer.ChangePen(previous);
    printer.ChangeColorPen(mode);
}
