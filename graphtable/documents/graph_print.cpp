/*
 * Keeps a graph's print settings in the evaluation's load list and in ini keys, and scales a print
 * copy so that its data range takes a fixed length on paper. AdjustScale gets the device
 * resolution from PixelsPerTenthMm and passes it with the size in per cent to AdjustMapToSize for
 * the main, top and bottom maps and each data set's map. With automatic size on, the maps stay as
 * laid out.
 */
#include "graphtable/documents/graph_print.h"

#include "base/geometry/x_map.h"
#include "base/persist/load_list.h"
#include "framework/extension/x_app_extension.h"
#include "graphtable/documents/print_keys.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"

#include <cmath>

using printkeys::Flag;
using printkeys::ReadBool;

// ---- GraphPrintInfo ----

GraphPrintInfo::GraphPrintInfo() : m_font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 0)) {}

GraphPrintInfo::~GraphPrintInfo() = default;

void GraphPrintInfo::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_PRINT, &m_print);
    list->Registrate(TAG_LANDSCAPE, &m_landscape);
    list->Registrate(TAG_ALL, &m_all);
    list->Registrate(TAG_AUTO_SIZE, &m_autoSize);
    list->Registrate(TAG_VIEW, &m_viewMode);
    list->Registrate(TAG_FONT, &m_font);
    list->Registrate(TAG_FONT_SIZE, &m_fontSize);
}

void GraphPrintInfo::ReadConfig(XAppExtension* ext, const SV::String& prefix)
{
    // Without an extension the settings stay as they are. A missing key takes the default given
    // here, such as 100 per cent and view mode 2.
    if (!ext) return;
    m_print = ReadBool(ext, prefix + "PrintGraphic", "1");
    m_landscape = ReadBool(ext, prefix + "PrintGraphLandscape", "0");
    m_all = ReadBool(ext, prefix + "PrintGraphicAll", "1");
    m_autoSize = ReadBool(ext, prefix + "PrintGraphicAutoSize", "1");
    m_size = ext->ReadKey(prefix + "PrintGraphicSize", 100.0);
    m_viewMode = short(ext->ReadKey(prefix + "PrintGraphicView", SV::String("2")).ToLong());
}

void GraphPrintInfo::WriteConfig(XAppExtension* ext, const SV::String& prefix) const
{
    if (!ext) return;
    ext->WriteKey(prefix + "PrintGraphic", Flag(m_print));
    ext->WriteKey(prefix + "PrintGraphLandscape", Flag(m_landscape));
    ext->WriteKey(prefix + "PrintGraphicAll", Flag(m_all));
    ext->WriteKey(prefix + "PrintGraphFontSize", SV::String(int(m_fontSize)));
    ext->WriteKey(prefix + "PrintGraphicAutoSize", Flag(m_autoSize));
    // The integer part, as a 16-bit number like the other keys.
    const double size = std::trunc(m_size);
    // The clamp comes before the cast, since a double outside the range of short has no defined
    // conversion: 87.9 is stored as 87, 40000 as 32767.
    const short stored = size > 32767 ? short(32767) : size < -32768 ? short(-32768) : short(size);
    ext->WriteKey(prefix + "PrintGraphicSize", SV::String(int(stored)));
    ext->WriteKey(prefix + "PrintGraphicView", SV::String(int(m_viewMode)));
}

// ---- GraphPrintData ----

GraphPrintData::GraphPrintData(const CoordinateAxes& axes, const GraphPrintInfo& info)
    : CoordinateAxes(axes), XPrintItem(false), m_info(info)
{
}

GraphPrintData::~GraphPrintData() = default;

void GraphPrintData::AdjustScale(const SV::OutputDevice& device)
{
    if (m_info.GetAutoSize()) return;
    const double perTenth = PixelsPerTenthMm(device);
    const double size = m_info.GetSize();
    AdjustMapToSize(GetMap(), size, perTenth);
    AdjustMapToSize(const_cast<XMap&>(GetTop()), size, perTenth);
    AdjustMapToSize(const_cast<XMap&>(GetBottom()), size, perTenth);
    for (XMap& map : GetCoordList())
        AdjustMapToSize(map, size, perTenth);
}

// At 300 dpi the 10000 tenths give 11811 pixels, so the result is 1.1811.
double PixelsPerTenthMm(const SV::OutputDevice& device)
{
    // A long distance keeps the rounding of the conversion small.
    const SV::T_SIZE<short> px =
        device.LogicToPixel(SV::T_SIZE<short>(10000, 10000), uint16_t(SV::MAP_10TH_MM));
    return px.Width() / 10000.0;
}

void AdjustMapToSize(XMap& map, double sizePercent, double pixelsPerTenthMm)
{
    const double s = sizePercent / 100.0;
    // A size or resolution of zero or less leaves the map unchanged and would otherwise break the
    // divisions below.
    if (s <= 0 || pixelsPerTenthMm <= 0) return;
    const SV::T_RECTANGLE<short>& view = map.ViewRect();
    const int c = view.IsEmpty() ? 0 : view.Right() - view.Left() + 1;
    const double w = map.DataRight() - map.DataLeft();
    const double tenths = std::trunc(w * s * 10.0);
    const double dd = tenths * pixelsPerTenthMm;
    const int d = dd > 32767 ? 32767 : dd < -32768 ? -32768 : int(std::lround(dd));
    if (d < c) {
        // The range fits, so the view shrinks about its middle. A data width of 100 at size 100
        // and 1.1811 pixels per tenth gives d = 1181; in a view of 2000 pixels the left edge moves
        // in by 409. The right edge is counted from the new left edge.
        map.ViewLeft() = short(map.ViewLeft() + (c - d) / 2);
        map.ViewRight() = short(map.ViewLeft() + d);
    } else {
        const double q = (c / pixelsPerTenthMm) / (s * 10.0);
        // The range does not fit, so the data range is cut to the q units the view can hold. With
        // 600 pixels q is about 50.8, and 0 to 100 becomes 24.6 to 75.4. The left end must be set
        // first, as the right end is derived from it.
        map.DataLeft() = map.DataLeft() + (w - q) * 0.5;
        map.DataRight() = map.DataLeft() + q;
    }
}
