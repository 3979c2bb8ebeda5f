#pragma once
// Writers of standard Windows metafiles: the 16-bit form (.wmf, without a
// placeable header) and the enhanced form (.emf). A writer takes GDI-style
// drawing calls in the picture's logical coordinates and produces the file's
// bytes; it creates, selects and deletes the pen, brush and font objects the
// calls need. Coordinates follow GDI: a rectangle's right and bottom edges are
// exclusive, so callers with inclusive rectangles add 1.

#include <cstdint>
#include <string>
#include <vector>

namespace SV {

// GDI colour: 0x00BBGGRR.
using ColorRef = uint32_t;

struct MetaPen
{
    uint16_t style = 0; // PS_SOLID 0, PS_DASH 1, PS_DOT 2, PS_DASHDOT 3, PS_NULL 5
    int32_t width = 0;  // 0: one pixel
    ColorRef color = 0;
};

struct MetaBrush
{
    bool null = false; // BS_NULL instead of BS_SOLID
    ColorRef color = 0xFFFFFF;
};

struct MetaFont
{
    int32_t height = 0; // negative: character height, as GDI
    int32_t width = 0;
    int32_t escapement = 0; // tenths of a degree, counter-clockwise
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t pitchAndFamily = 0;
    std::string faceName; // Windows-1252, at most 31 characters are kept
};

// GDI constants the writers' callers use.
constexpr int META_R2_BLACK = 1;
constexpr int META_R2_NOT = 6;
constexpr int META_R2_XORPEN = 7;
constexpr int META_R2_COPYPEN = 13;
constexpr int META_R2_WHITE = 16;
constexpr uint16_t META_TA_TOP = 0;
constexpr uint16_t META_TA_BOTTOM = 8;
constexpr uint16_t META_TA_BASELINE = 24;

class MetaFileWriter
{
public:
    struct Point
    {
        int32_t x;
        int32_t y;
    };
    enum class ArcKind
    {
        Arc,
        Pie,
        Chord
    };

    virtual ~MetaFileWriter();

    // Starts the picture: the logical window (origin 0, 0 and the extent of
    // the picture in its own units) and the picture's size in 1/100 mm.
    virtual void Begin(int32_t extentX, int32_t extentY, int32_t widthHmm, int32_t heightHmm) = 0;

    // State; objects are made when a drawing call needs them.
    void SetPen(const MetaPen& pen) { aPen = pen; }
    void SetBrush(const MetaBrush& brush) { aBrush = brush; }
    void SetFont(const MetaFont& font) { aFont = font; }
    virtual void SetTextColor(ColorRef color) = 0;
    virtual void SetBkColor(ColorRef color) = 0;
    virtual void SetBkMode(bool transparent) = 0;
    virtual void SetRop2(int rop2) = 0;
    virtual void SetTextAlign(uint16_t align) = 0;

    // Drawing.
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) = 0;
    virtual void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void ArcShape(ArcKind kind, int32_t l, int32_t t, int32_t r, int32_t b, Point start,
                          Point end) = 0;
    virtual void Polyline(const std::vector<Point>& points) = 0;
    virtual void Polygon(const std::vector<Point>& points) = 0;
    virtual void SetPixel(int32_t x, int32_t y, ColorRef color) = 0;
    // text in Windows-1252; dx holds one advance per character (an
    // enhanced metafile needs them; a 16-bit one leaves them out when empty).
    virtual void TextOut(int32_t x, int32_t y, const std::string& text,
                         const std::vector<int32_t>& dx) = 0;
    // A device-independent bitmap: header (BITMAPINFOHEADER and colour
    // table) and bits, drawn stretched into the destination rectangle.
    virtual void StretchDIB(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcW, int32_t srcH,
                            const std::vector<uint8_t>& header,
                            const std::vector<uint8_t>& bits) = 0;
    virtual void SaveDC() = 0;
    virtual void RestoreDC() = 0;
    virtual void IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b) = 0;

    // Ends the picture and returns the whole file.
    virtual std::vector<uint8_t> Finish() = 0;

protected:
    enum ObjKind
    {
        OBJ_PEN,
        OBJ_BRUSH,
        OBJ_FONT,
        OBJ_KINDS
    };
    MetaFileWriter();
    // Makes the objects of the current pen, brush (and font for text)
    // selected, creating new ones and deleting replaced ones.
    void RealizeShapeObjects();
    void RealizeFontObject();
    // Called around SaveDC and RestoreDC so that objects the saved state
    // refers to live until it is restored.
    void NoteSaveDC();
    void NoteRestoreDC();

    // Format-specific object records. index is the object table slot.
    virtual void EmitCreatePen(int index, const MetaPen& pen) = 0;
    virtual void EmitCreateBrush(int index, const MetaBrush& brush) = 0;
    virtual void EmitCreateFont(int index, const MetaFont& font) = 0;
    virtual void EmitSelect(int index) = 0;
    virtual void EmitDelete(int index) = 0;

    // Number of object slots ever in use at once.
    int GetMaxObjects() const { return nMaxObjects; }

    MetaPen aPen;
    MetaBrush aBrush;
    MetaFont aFont;

private:
    void Realize(ObjKind kind);
    int AllocSlot();

    std::vector<bool> aSlotUsed;
    int nMaxObjects = 0;
    int aSelected[OBJ_KINDS] = {-1, -1, -1};
    int aSaved[OBJ_KINDS] = {-1, -1, -1};
    bool bSaved = false;
    MetaPen aSelPen;
    MetaBrush aSelBrush;
    MetaFont aSelFont;
    MetaPen aSavedPen;
    MetaBrush aSavedBrush;
    MetaFont aSavedFont;
};

// 16-bit Windows metafile. Coordinates are clamped to 16 bits.
class WmfWriter : public MetaFileWriter
{
public:
    WmfWriter();
    void Begin(int32_t extentX, int32_t extentY, int32_t widthHmm, int32_t heightHmm) override;
    void SetTextColor(ColorRef color) override;
    void SetBkColor(ColorRef color) override;
    void SetBkMode(bool transparent) override;
    void SetRop2(int rop2) override;
    void SetTextAlign(uint16_t align) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) override;
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void ArcShape(ArcKind kind, int32_t l, int32_t t, int32_t r, int32_t b, Point start,
                  Point end) override;
    void Polyline(const std::vector<Point>& points) override;
    void Polygon(const std::vector<Point>& points) override;
    void SetPixel(int32_t x, int32_t y, ColorRef color) override;
    void TextOut(int32_t x, int32_t y, const std::string& text,
                 const std::vector<int32_t>& dx) override;
    void StretchDIB(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcW, int32_t srcH,
                    const std::vector<uint8_t>& header, const std::vector<uint8_t>& bits) override;
    void SaveDC() override;
    void RestoreDC() override;
    void IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b) override;
    std::vector<uint8_t> Finish() override;

protected:
    void EmitCreatePen(int index, const MetaPen& pen) override;
    void EmitCreateBrush(int index, const MetaBrush& brush) override;
    void EmitCreateFont(int index, const MetaFont& font) override;
    void EmitSelect(int index) override;
    void EmitDelete(int index) override;

private:
    void Record(uint16_t function, const std::vector<uint16_t>& params);
    void Record(uint16_t function, const std::vector<uint16_t>& params,
                const std::vector<uint8_t>& tail);

    std::vector<uint8_t> aBody;
    uint32_t nMaxRecordWords = 0;
};

// Enhanced metafile.
class EmfWriter : public MetaFileWriter
{
public:
    EmfWriter();
    void Begin(int32_t extentX, int32_t extentY, int32_t widthHmm, int32_t heightHmm) override;
    void SetTextColor(ColorRef color) override;
    void SetBkColor(ColorRef color) override;
    void SetBkMode(bool transparent) override;
    void SetRop2(int rop2) override;
    void SetTextAlign(uint16_t align) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) override;
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void ArcShape(ArcKind kind, int32_t l, int32_t t, int32_t r, int32_t b, Point start,
                  Point end) override;
    void Polyline(const std::vector<Point>& points) override;
    void Polygon(const std::vector<Point>& points) override;
    void SetPixel(int32_t x, int32_t y, ColorRef color) override;
    void TextOut(int32_t x, int32_t y, const std::string& text,
                 const std::vector<int32_t>& dx) override;
    void StretchDIB(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcW, int32_t srcH,
                    const std::vector<uint8_t>& header, const std::vector<uint8_t>& bits) override;
    void SaveDC() override;
    void RestoreDC() override;
    void IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b) override;
    std::vector<uint8_t> Finish() override;

protected:
    void EmitCreatePen(int index, const MetaPen& pen) override;
    void EmitCreateBrush(int index, const MetaBrush& brush) override;
    void EmitCreateFont(int index, const MetaFont& font) override;
    void EmitSelect(int index) override;
    void EmitDelete(int index) override;

private:
    void Record(uint32_t type, const std::vector<uint8_t>& data);

    std::vector<uint8_t> aBody;
    uint32_t nRecords = 0;
    int32_t nExtX = 1, nExtY = 1, nWidthHmm = 1, nHeightHmm = 1;
};

} // namespace SV
