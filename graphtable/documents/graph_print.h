#pragma once
// Printing a graph: its print settings (kept once for the document type and
// once per evaluation), the print copy of a graph that a print list lays
// out on its page, and the scaling that prints a graph at a fixed size
// (at 100 per cent one x data unit per millimetre).

#include "base/persist/load_data.h"
#include "graphtable/core/coordinate_axes.h"
#include "gui/print_item.h"
#include "platform/sv/font.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XAppExtension;
class XMap;

namespace SV {
class OutputDevice;
}

class GraphPrintInfo : public XLoadData
{
public:
    enum : int
    {
        TAG_PRINT = 10,
        TAG_LANDSCAPE = 11,
        TAG_AUTO_SIZE = 12,
        TAG_VIEW = 14,
        TAG_FONT = 15,
        TAG_FONT_SIZE = 16,
        TAG_ALL = 17,
    };

    GraphPrintInfo();
    GraphPrintInfo(const GraphPrintInfo& other) = default;
    GraphPrintInfo& operator=(const GraphPrintInfo& other) = default;
    ~GraphPrintInfo() override;

    // Print, landscape, all, automatic size, view mode, font, font size.
    void Registrate(XLoadList* list, short access, void* user) override;
    // Keys prefix + "PrintGraphic...", "PrintGraph..." of the extension's
    // group.
    void ReadConfig(XAppExtension* ext, const SV::String& prefix);
    void WriteConfig(XAppExtension* ext, const SV::String& prefix) const;

    short GetCoordMode() const { return m_viewMode; }
    void SetCoordMode(short mode) { m_viewMode = mode; }

    const SV::String& GetTitle() const { return m_title; }
    void SetTitle(const SV::String& title) { m_title = title; }
    bool GetLandscape() const { return m_landscape; }
    void SetLandscape(bool on) { m_landscape = on; }
    bool GetAutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    // Per cent.
    double GetSize() const { return m_size; }
    void SetSize(double size) { m_size = size; }
    bool GetPrint() const { return m_print; }
    void SetPrint(bool on) { m_print = on; }
    bool GetAll() const { return m_all; }
    void SetAll(bool on) { m_all = on; }
    bool GetKeepZoom() const { return m_keepZoom; }
    void SetKeepZoom(bool on) { m_keepZoom = on; }
    const SV::Font& GetFont() const { return m_font; }
    SV::Font& GetFont() { return m_font; }
    void SetFont(const SV::Font& font) { m_font = font; }
    // Points.
    short GetFontSize() const { return m_fontSize; }
    void SetFontSize(short size) { m_fontSize = size; }
    // One data set printed alone; -1 none.
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetCharWidth() const { return m_charWidth; }
    int32_t GetCharHeight() const { return m_charHeight; }
    void SetCharSize(int32_t width, int32_t height)
    {
        m_charWidth = width;
        m_charHeight = height;
    }
    bool GetColor() const { return m_color; }
    void SetColor(bool on) { m_color = on; }

private:
    SV::String m_title;
    bool m_landscape = false;
    bool m_autoSize = true;
    double m_size = 100.0;
    bool m_print = true;
    bool m_all = true;
    bool m_keepZoom = false;
    SV::Font m_font;
    short m_fontSize = 8;
    int32_t m_index = -1;
    int32_t m_charWidth = 0;
    int32_t m_charHeight = 0;
    bool m_color = true;
    short m_viewMode = CoordinateAxes::MODE_TILE;
};

// The print copy of one graph: its axes laid out for the page, the settings
// it was made from, the font of its item and its title.
class GraphPrintData : public CoordinateAxes, public XPrintItem
{
public:
    GraphPrintData(const CoordinateAxes& axes, const GraphPrintInfo& info);
    ~GraphPrintData() override;

    void CalcPageArea(SV::OutputDevice*, SV::T_RECTANGLE<short>&) override {}

    GraphPrintInfo& GetPrintInfo() { return m_info; }
    const GraphPrintInfo& GetPrintInfo() const { return m_info; }
    const SV::Font& GetItemFont() const { return m_itemFont; }
    void SetItemFont(const SV::Font& font) { m_itemFont = font; }
    const SV::String& GetTitle() const { return m_title; }
    void SetTitle(const SV::String& title) { m_title = title; }
    // The settings ask for a fixed size (automatic size off).
    bool HasFixedSize() const { return !m_info.GetAutoSize(); }
    // Applies the fixed-size scaling to the main, top, bottom and every data
    // set's map; nothing with automatic size.
    void AdjustScale(const SV::OutputDevice& device);

private:
    GraphPrintInfo m_info;
    SV::Font m_itemFont;
    SV::String m_title;
};

// The fixed-size scaling of one map's horizontal ranges for a device: at
// size 100 one x data unit takes one millimetre; a range that does not fit
// shows its middle part.
void AdjustMapToSize(XMap& map, double sizePercent, double pixelsPerTenthMm);
// Device pixels per tenth of a millimetre, horizontally.
double PixelsPerTenthMm(const SV::OutputDevice& device);
