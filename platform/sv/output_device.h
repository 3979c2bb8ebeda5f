#pragma once
// SV::OutputDevice: the drawing surface of windows, printers and virtual
// devices. Every device keeps its drawing state (pen, fill brush, background
// brush, font, raster operation, clip region, map mode) and draws through a
// QPainter on a surface that the derived device hands over: a window its
// backing image, a virtual device its image, a printer its QPrinter while a
// job runs.
//
// Coordinates are logical units of the current map mode (pixels unless
// changed). Rectangles are inclusive: an outline of (l, t, r, b) covers
// r - l + 1 pixels. Arcs, pies and chords follow the Windows convention:
// start and end are radial points, the curve runs counter-clockwise from
// start to end. Raster operations (invert, XOR) work on raster surfaces
// only; a printer always overpaints.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sv/geometry.h"

class QBrush;
class QColor;
class QImage;
class QPaintDevice;
class QPainter;
class QPainterPath;
class QPen;
class QPolygon;
class QRect;
class QRegion;

namespace SV {

class String;
class Color;
class Pen;
class Brush;
class Font;
class Region;
class Polygon;
class MapMode;
class Bitmap;
class GDIMetaFile;

// Kinds of output device (GetOutDevType).
constexpr uint16_t OUTDEV_WINDOW = 1;
constexpr uint16_t OUTDEV_PRINTER = 2;
constexpr uint16_t OUTDEV_VIRDEV = 3;

// Raster operations (ChangeRasterOp). ROP_INVERT inverts the destination
// whatever the pen; ROP_ZERO and ROP_ONE paint black and white.
constexpr uint16_t ROP_OVERPAINT = 0;
constexpr uint16_t ROP_INVERT = 1;
constexpr uint16_t ROP_ZERO = 2;
constexpr uint16_t ROP_ONE = 3;
constexpr uint16_t ROP_XOR = 4;

// Flags of the text drawn into a rectangle (DrawText with a rectangle).
// Horizontal: left (0), centred or right within the rectangle, per line.
// Vertical: top (0), centred or at the bottom, for the block of lines.
constexpr uint16_t TEXT_DRAW_LEFT = 0x0000;
constexpr uint16_t TEXT_DRAW_CENTER = 0x0001;
constexpr uint16_t TEXT_DRAW_RIGHT = 0x0002;
constexpr uint16_t TEXT_DRAW_TOP = 0x0000;
constexpr uint16_t TEXT_DRAW_VCENTER = 0x0004;
constexpr uint16_t TEXT_DRAW_BOTTOM = 0x0008;
// Lines are broken between words so that each fits the width; a word wider
// than the rectangle stands alone on its line. Without it, lines break only
// at line ends (LF, CR LF or a lone CR).
constexpr uint16_t TEXT_DRAW_WORDBREAK = 0x0010;
// One line: line ends are drawn as blanks.
constexpr uint16_t TEXT_DRAW_SINGLELINE = 0x0020;
// The text is not clipped to the rectangle.
constexpr uint16_t TEXT_DRAW_NOCLIP = 0x0100;
// The background behind the letters is left as it is, whatever the font's
// transparency says.
constexpr uint16_t TEXT_DRAW_TRANSPARENT = 0x8000;

// Measures of a font on a device, in logical units of the device.
class FontMetric
{
public:
    FontMetric() = default;
    FontMetric(int32_t ascent, int32_t descent, int32_t leading, int32_t height, int32_t avgWidth)
        : nAscent(ascent), nDescent(descent), nLeading(leading), nHeight(height),
          nAvgWidth(avgWidth)
    {
    }
    int32_t GetAscent() const { return nAscent; }
    int32_t GetDescent() const { return nDescent; }
    // Internal leading: the part of the font's height above the letters.
    int32_t GetLeading() const { return nLeading; }
    // Ascent plus descent.
    int32_t GetHeight() const { return nHeight; }
    int32_t GetAverageWidth() const { return nAvgWidth; }
    bool operator==(const FontMetric&) const = default;

private:
    int32_t nAscent = 0;
    int32_t nDescent = 0;
    int32_t nLeading = 0;
    int32_t nHeight = 0;
    int32_t nAvgWidth = 0;
};

class OutputDevice
{
public:
    virtual ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // 1 window, 2 printer, 3 virtual device.
    uint16_t GetOutDevType() const;

    // Drawing state; each Change returns the previous value.
    Pen ChangePen(const Pen& pen);
    const Pen& GetPen() const;
    Brush ChangeFillInBrush(const Brush& brush);
    const Brush& GetFillInBrush() const;
    Brush ChangeBackgroundBrush(const Brush& brush);
    const Brush& GetBackgroundBrush() const;
    Font ChangeFont(const Font& font);
    const Font& GetFont() const;
    uint16_t ChangeRasterOp(uint16_t rasterOp);
    uint16_t GetRasterOp() const;
    // Clip region in logical coordinates; an unset region means no clipping.
    Region ChangeClipRegion(const Region& region);
    Region ChangeClipRegion();
    Region IntersectClipRegion(const T_RECTANGLE<short>& rect);
    Region GetClipRegion() const;
    bool IsClipRegion() const;
    MapMode ChangeMapMode(const MapMode& mapMode);
    const MapMode& GetMapMode() const;
    // Saves the whole drawing state; Pop restores the last saved one. A Pop
    // without a Push does nothing.
    void Push();
    void Pop();

    // Drawing can be switched off, e.g. while only a metafile records.
    void EnableOutput(bool enable = true);
    bool IsOutputEnabled() const;

    // Sizes.
    virtual T_SIZE<short> GetOutputSizePixel() const;
    T_SIZE<short> GetOutputSize() const; // in logical units
    // Dots per inch of the surface (96 for windows and virtual devices).
    T_SIZE<short> GetResolution() const;
    uint32_t GetColorCount() const;
    uint16_t GetBitCount() const;

    // Text measures with the current font.
    T_SIZE<short> GetTextSize(const String& text, uint16_t index = 0, uint16_t len = 0xFFFF) const;
    int32_t GetTextWidth(const String& text, uint16_t index = 0, uint16_t len = 0xFFFF) const;
    int32_t GetTextHeight() const;
    FontMetric GetFontMetric() const;
    FontMetric GetFontMetric(const Font& font) const;
    // The fonts this device offers (families of the font database; a
    // scalable font has height 0).
    uint16_t GetDevFontCount() const;
    Font GetDevFont(uint16_t index) const;

    // Drawing operations, all in logical coordinates.
    void DrawPixel(const T_POINT<short>& pt, const Color& color);
    void DrawPoint(const T_POINT<short>& pt); // one pixel in the pen's colour
    void DrawLine(const T_POINT<short>& start, const T_POINT<short>& end);
    // Lines from ends[2i] to ends[2i + 1], i below count: the pixels and
    // metafile actions of DrawLine for each in turn, a thin solid pen's
    // lines drawn through one set-up of the painter.
    void DrawLines(const T_POINT<short>* ends, uint32_t count);
    void DrawRect(const T_RECTANGLE<short>& rect);
    void DrawRect(const T_RECTANGLE<short>& rect, uint16_t horzRound, uint16_t vertRound);
    void DrawEllipse(const T_RECTANGLE<short>& rect);
    void DrawArc(const T_RECTANGLE<short>& rect, const T_POINT<short>& start,
                 const T_POINT<short>& end);
    void DrawPie(const T_RECTANGLE<short>& rect, const T_POINT<short>& start,
                 const T_POINT<short>& end);
    void DrawChord(const T_RECTANGLE<short>& rect, const T_POINT<short>& start,
                   const T_POINT<short>& end);
    void DrawPolyLine(const Polygon& poly);
    void DrawPolygon(const Polygon& poly);
    // Text at pos: the font's alignment says whether pos is the top, the
    // baseline or the bottom of the line; the font's line orientation (tenths
    // of a degree, counter-clockwise) turns the line about pos.
    void DrawText(const T_POINT<short>& pos, const String& text, uint16_t index = 0,
                  uint16_t len = 0xFFFF);
    // Text with given character positions: advances[i] is where character
    // i + 1 starts, measured from pos along the line.
    void DrawKernText(const T_POINT<short>& pos, const String& text, const int32_t* advances,
                      uint16_t index = 0, uint16_t len = 0xFFFF);
    // Text laid out in a rectangle by the TEXT_DRAW_ flags, line by line
    // from the rectangle's top (whatever the font's alignment), each line
    // one text height below the last; the font's line orientation is
    // ignored. Returns the height of the laid-out lines in logical units
    // (0 for an empty text), which may exceed the rectangle's.
    short DrawText(const T_RECTANGLE<short>& rect, const String& text, uint16_t flags);
    // The rectangle the lines of that DrawText cover, nothing drawn: its
    // width the widest line's, its height the lines'; empty for an empty
    // text.
    T_RECTANGLE<short> GetTextRect(const T_RECTANGLE<short>& rect, const String& text,
                                   uint16_t flags) const;
    void DrawBitmap(const T_POINT<short>& pos, const Bitmap& bitmap);
    void DrawBitmap(const T_POINT<short>& pos, const T_SIZE<short>& size, const Bitmap& bitmap);
    void DrawBitmap(const T_POINT<short>& destPos, const T_SIZE<short>& destSize,
                    const T_POINT<short>& srcPos, const T_SIZE<short>& srcSize,
                    const Bitmap& bitmap);
    // Stretch-blits a part of a device-independent bitmap of 8 or 24 bits
    // (as Bitmap::SetDIB reads it) onto the device. The source rectangle is in
    // picture pixels counted from the top line. The raster operation chooses
    // the blit: ROP_INVERT inverts the destination (the picture is not used),
    // ROP_ZERO ANDs the picture with it, ROP_ONE ORs, ROP_XOR XORs, any other
    // copies it (raster surfaces only; a printer always gets the copy). False
    // without a surface, with an empty rectangle or a picture it cannot read.
    bool DrawDIB(const T_POINT<short>& destPos, const T_SIZE<short>& destSize,
                 const T_POINT<short>& srcPos, const T_SIZE<short>& srcSize, const void* header,
                 const void* bits);
    // Paints color over the device wherever the mask is not 0 and leaves
    // every other pixel as it is, in one blit: the mask holds one byte per
    // device pixel, size.Height() rows of `stride` bytes from the top, and
    // its top-left pixel lands on pos. Ignores the raster operation (as a
    // pixel of a given colour does); not recorded into a metafile. Nothing
    // happens without a mask, for an empty size or a stride below the width.
    void DrawMask(const T_POINT<short>& pos, const T_SIZE<short>& size, const uint8_t* mask,
                  int32_t stride, const Color& color);
    // Copies a part of another device (a virtual device or a window) onto
    // this one through this device's raster operation. Source coordinates are
    // logical units of the source.
    void DrawOutDev(const T_POINT<short>& destPos, const T_SIZE<short>& destSize,
                    const T_POINT<short>& srcPos, const T_SIZE<short>& srcSize,
                    const OutputDevice& source);
    // Reads a part of the surface back; empty for a printer.
    Bitmap GetBitmap(const T_POINT<short>& pos, const T_SIZE<short>& size) const;
    // Fills the whole output with the background brush.
    void Erase();

    // Coordinate conversion between the current (or a given) map mode and
    // device pixels. A map unit given alone means that unit at origin 0 and
    // scale 1.
    T_POINT<short> LogicToPixel(const T_POINT<short>& pt) const;
    T_SIZE<short> LogicToPixel(const T_SIZE<short>& size) const;
    T_RECTANGLE<short> LogicToPixel(const T_RECTANGLE<short>& rect) const;
    T_POINT<short> LogicToPixel(const T_POINT<short>& pt, const MapMode& mapMode) const;
    T_SIZE<short> LogicToPixel(const T_SIZE<short>& size, const MapMode& mapMode) const;
    T_RECTANGLE<short> LogicToPixel(const T_RECTANGLE<short>& rect, const MapMode& mapMode) const;
    T_SIZE<short> LogicToPixel(const T_SIZE<short>& size, uint16_t mapUnit) const;
    T_POINT<short> PixelToLogic(const T_POINT<short>& pt) const;
    T_SIZE<short> PixelToLogic(const T_SIZE<short>& size) const;
    T_RECTANGLE<short> PixelToLogic(const T_RECTANGLE<short>& rect) const;
    T_POINT<short> PixelToLogic(const T_POINT<short>& pt, const MapMode& mapMode) const;
    T_SIZE<short> PixelToLogic(const T_SIZE<short>& size, const MapMode& mapMode) const;
    T_RECTANGLE<short> PixelToLogic(const T_RECTANGLE<short>& rect, const MapMode& mapMode) const;
    T_SIZE<short> PixelToLogic(const T_SIZE<short>& size, uint16_t mapUnit) const;

    // While a metafile records on this device (GDIMetaFile::Record) every
    // drawing operation and state change is added to it.
    GDIMetaFile* GetConnectMetaFile() const;

protected:
    explicit OutputDevice(uint16_t outDevType);

    // The hook through which a derived device hands over its paint surface:
    // a window its backing QImage, a virtual device its QImage, a printer its
    // QPrinter (while a job runs). Null means no surface: drawing is dropped.
    // The device never owns the surface. Handing over a new surface (or null)
    // ends the painter on the old one first. A derived device whose surface
    // dies before this base does hands over null in its own destructor.
    void SetSurface(QPaintDevice* surface);
    QPaintDevice* GetSurface() const;
    // Ends the painter held on the surface, e.g. before the owner resizes
    // or replaces it, or before it reads the surface with a painter of its
    // own. The next drawing operation begins a new one.
    void EndPainting();
    // The painter on the surface, begun on demand; null without a surface.
    // A printer uses it to start the job (QPainter::begin on a QPrinter).
    QPainter* GetPainter();
    // Sets the dots per inch that map units other than pixels use.
    void SetResolution(int32_t dpiX, int32_t dpiY);
    // Called after an operation changed the surface within rect (device
    // pixels, clipped to the surface); a window repaints that part.
    virtual void SurfaceChanged(const QRect& rect);

private:
    friend class GDIMetaFile;
    void SetConnectMetaFile(GDIMetaFile* metaFile);

    // One drawing operation: the painter set up for the raster operation and
    // clip, or null when nothing is to be drawn.
    QPainter* BeginOp();
    QColor OpColor(const Color& color) const;
    QPen MakeQPen() const;
    QBrush MakeQBrush(const Brush& brush) const;
    void FillBackForHatch(QPainter* painter, const QPainterPath& path) const;
    // A transparent diagonal hatch of a large polygon without outline
    // filled by a way of our own (the same pixels as the painter's); false
    // when the painter must fill it.
    bool FillHatchQuickly(QPainter* painter, const QPolygon& polygon);
    bool IsThinSolidPen() const;
    void Changed(const QRect& rect);
    void DrawArcShape(int kind, const T_RECTANGLE<short>& rect, const T_POINT<short>& start,
                      const T_POINT<short>& end);
    void DrawTextImpl(const T_POINT<short>& pos, const String& text, const int32_t* advances);
    struct TextLine;
    // The lines of a text in the rectangle's width, with their widths.
    std::vector<TextLine> LayoutText(const T_RECTANGLE<short>& rect, const String& text,
                                     uint16_t flags) const;
    QRegion RegionToPixels(const Region& region) const;

    struct Impl;
    std::unique_ptr<Impl> pImpl;
};

} // namespace SV
