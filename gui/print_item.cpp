/*
 * Measures print items and draws them on their page. The base item leaves drawing to a build
 * handler, which reaches the printer, its font and its output device through the item; Build sets
 * that printer only for the length of the call. Text items draw themselves, while separators only
 * take up height.
 */
#include "gui/print_item.h"

#include "gui/x_printer.h"
#include "platform/sv/output_device.h"
#include "platform/sv/region.h"

// Both edges count: top 10 and bottom 19 give 10, while top 10 and bottom 5 give -6.
short PrintRectHeight(const SV::T_RECTANGLE<short>& r)
{
    if (r.IsEmpty()) return 0;
    const int d = r.Bottom() - r.Top();
    return static_cast<short>(d < 0 ? d - 1 : d + 1);
}

XPrintItem::XPrintItem(bool landscape) : m_landscape(landscape) {}

XPrintItem::XPrintItem(const SV::Link& build, const SV::T_RECTANGLE<short>& space, bool landscape)
    : m_type(HANDLER), m_buildHdl(build), m_usedSpace(space), m_landscape(landscape)
{
}

void XPrintItem::SetBuildHdl(const SV::Link& build, const SV::T_RECTANGLE<short>& space)
{
    m_buildHdl = build;
    m_usedSpace = space;
    m_type = HANDLER;
}

void XPrintItem::CalcPageArea(SV::OutputDevice*, SV::T_RECTANGLE<short>&) {}

// The handler reports success with 0. An item without a handler, or a call without a printer,
// counts as success, so the page goes on.
bool XPrintItem::Build(XPrinter* printer, bool preview)
{
    if (!m_buildHdl.IsSet() || !printer) return true;
    m_preview = preview;
    m_printer = printer;
    SV::OutputDevice* device = printer->GetOutputDevice();
    // Paired with Pop below, so that device settings changed by the handler do not carry over to
    // the next item.
    if (device) device->Push();
    printer->ChangeClipRegion(SV::Region(m_usedSpace));
    const int32_t result = m_buildHdl.Call(this);
    // The item outlives the call in its list, so it must not keep the printer pointer; from here
    // on the getters give null or neutral values again.
    m_printer = nullptr;
    m_preview = false;
    if (device) device->Pop();
    return result == 0;
}

SV::Font XPrintItem::ChangePrintFont(const SV::Font& font)
{
    return m_printer ? m_printer->ChangeFont(font) : SV::Font();
}

double XPrintItem::GetFontScale() const
{
    return m_printer ? m_printer->GetFontScale() : 1.0;
}

SV::OutputDevice* XPrintItem::GetOutput() const
{
    return m_printer ? m_printer->GetOutputDevice() : nullptr;
}

SV::Printer* XPrintItem::GetPrinterA() const
{
    return m_printer ? m_printer->GetPrinterA() : nullptr;
}

XProgress* XPrintItem::GetProgress() const
{
    return m_printer ? m_printer->GetProgress() : nullptr;
}

SeparatorPrintItem::SeparatorPrintItem(int n, bool landscape) : XPrintItem(landscape)
{
    m_type = SEPARATOR;
    // Rows 0 to 100 make the height 101; n sets only the right edge.
    m_usedSpace = SV::T_RECTANGLE<short>(0, 0, static_cast<short>(n), 100);
}

void SeparatorPrintItem::CalcPageArea(SV::OutputDevice*, SV::T_RECTANGLE<short>& area)
{
    // An area starting at 50 ends at 151.
    area.Bottom() = static_cast<short>(area.Top() + PrintRectHeight(m_usedSpace));
}

FontPrintItem::FontPrintItem(const SV::Font& font, bool landscape)
    : XPrintItem(landscape), m_font(font)
{
    m_type = TEXT;
}

SV::T_SIZE<short> FontPrintItem::GetCharSize(SV::OutputDevice* device) const
{
    if (!device) return SV::T_SIZE<short>();
    const SV::Font old = device->ChangeFont(m_font);
    const SV::T_SIZE<short> size = device->GetTextSize("X");
    device->ChangeFont(old);
    return size;
}

TextPrintItem::TextPrintItem(const SV::String& text, const SV::Font& font,
                             const SV::T_RECTANGLE<short>& space, bool landscape)
    : XPrintItem(landscape), m_text(text), m_font(font)
{
    m_type = TEXT;
    m_usedSpace = space;
}

void TextPrintItem::CalcPageArea(SV::OutputDevice* device, SV::T_RECTANGLE<short>& area)
{
    if (device) area.Bottom() = static_cast<short>(area.Top() + device->GetTextHeight());
}

bool TextPrintItem::Build(XPrinter* printer, bool)
{
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) return true;
    const SV::Font old = device->ChangeFont(m_font);
    // The position is the item's used space, which the print list may have moved down when the
    // item was added.
    device->DrawText(m_usedSpace.TopLeft(), m_text);
    device->ChangeFont(old);
    return true;
}
