#pragma once
// Items of a print list: each knows the height it needs (CalcPageArea) and
// draws itself on its page (Build), by its own code or a build handler.

#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {
class OutputDevice;
class Printer;
} // namespace SV
class XPrinter;
class XProgress;

// Height of a rectangle: 0 when empty, else bottom - top + 1 (bottom - top
// - 1 when negative).
short PrintRectHeight(const SV::T_RECTANGLE<short>& r);

class XPrintItem
{
public:
    enum TYPE : int32_t
    {
        PLAIN = 0,
        NEWPAGE = 1,
        HANDLER = 3,
        TEXT = 4,
        SEPARATOR = 5
    };

    explicit XPrintItem(bool landscape);
    XPrintItem(const SV::Link& build, const SV::T_RECTANGLE<short>& space, bool landscape);
    virtual ~XPrintItem() = default;
    XPrintItem(const XPrintItem&) = default;
    XPrintItem& operator=(const XPrintItem&) = default;

    // Sets the area's bottom to where the item ends when it starts at the
    // area's top.
    virtual void CalcPageArea(SV::OutputDevice* device, SV::T_RECTANGLE<short>& area);
    // Draws the item; false stops the page.
    virtual bool Build(XPrinter* printer, bool preview);

    void SetBuildHdl(const SV::Link& build, const SV::T_RECTANGLE<short>& space);
    SV::Font ChangePrintFont(const SV::Font& font);
    double GetFontScale() const;
    SV::OutputDevice* GetOutput() const;
    SV::Printer* GetPrinterA() const;
    XPrinter* GetXPrinter() const { return m_printer; }
    XProgress* GetProgress() const;
    void SetXPrinter(XPrinter* printer) { m_printer = printer; }

    TYPE GetType() const { return m_type; }
    short GetPageNo() const { return m_pageNo; }
    void SetPageNo(short page) { m_pageNo = page; }
    const SV::T_RECTANGLE<short>& GetUsedSpace() const { return m_usedSpace; }
    void SetUsedSpace(const SV::T_RECTANGLE<short>& r) { m_usedSpace = r; }
    bool IsLandscape() const { return m_landscape; }
    void SetLandscape(bool landscape) { m_landscape = landscape; }
    bool IsPreview() const { return m_preview; }
    void SetData(void* data) { m_data = data; }
    void* GetData() const { return m_data; }

protected:
    TYPE m_type = PLAIN;
    SV::Link m_buildHdl;
    SV::T_RECTANGLE<short> m_usedSpace;
    bool m_preview = false;
    bool m_landscape = false;
    void* m_data = nullptr;
    XPrinter* m_printer = nullptr;
    short m_pageNo = -1;
};

class NewPagePrintItem : public XPrintItem
{
public:
    explicit NewPagePrintItem(bool landscape) : XPrintItem(landscape) { m_type = NEWPAGE; }
    void CalcPageArea(SV::OutputDevice*, SV::T_RECTANGLE<short>&) override {}
    bool Build(XPrinter*, bool) override { return true; }
};

// A vertical gap of 101 pixels.
class SeparatorPrintItem : public XPrintItem
{
public:
    SeparatorPrintItem(int n, bool landscape);
    void CalcPageArea(SV::OutputDevice*, SV::T_RECTANGLE<short>& area) override;
    bool Build(XPrinter*, bool) override { return true; }
};

class FontPrintItem : public XPrintItem
{
public:
    FontPrintItem(const SV::Font& font, bool landscape);
    void SetFont(const SV::Font& font) { m_font = font; }
    const SV::Font& GetFont() const { return m_font; }
    // The size of "X" in the item's font on the device.
    SV::T_SIZE<short> GetCharSize(SV::OutputDevice* device) const;

protected:
    SV::Font m_font;
};

// One line of text at the top left of its space.
class TextPrintItem : public XPrintItem
{
public:
    TextPrintItem(const SV::String& text, const SV::Font& font, const SV::T_RECTANGLE<short>& space,
                  bool landscape);
    void CalcPageArea(SV::OutputDevice* device, SV::T_RECTANGLE<short>& area) override;
    bool Build(XPrinter* printer, bool preview) override;
    const SV::String& GetText() const { return m_text; }

private:
    SV::String m_text;
    SV::Font m_font;
};
