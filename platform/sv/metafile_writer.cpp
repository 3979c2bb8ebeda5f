/*
 * Turns drawing calls into the bytes of a 16-bit Windows metafile (WMF) or an enhanced one (EMF).
 * Both writers append records to aBody; Finish then builds the header, whose sizes and counts are
 * known only at that point, and puts it in front. The shared base keeps the wanted pen, brush and
 * font apart from the ones selected in the file, and emits create, select and delete records just
 * before a shape or text needs a changed object. Its slot table has to match the handle numbers a
 * player will use. Begin comes first, Finish once at the end, and each SaveDC is paired with a
 * RestoreDC.
 */
#include "platform/sv/metafile_writer.h"

#include "platform/sv/little_endian.h"
#include "platform/win/charset.h"

#include <algorithm>
#include <cstring>

namespace SV {

namespace {

using le::Put16;
using le::Put32;

void PutI32(std::vector<uint8_t>& v, int32_t x)
{
    Put32(v, static_cast<uint32_t>(x));
}
// The bits of the float are copied unchanged, because the file stores an IEEE single in 32 bits; a
// cast would convert the value to an integer instead.
void PutFloat(std::vector<uint8_t>& v, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(v, u);
}

// A 16-bit metafile coordinate; values beyond the range are clamped.
uint16_t C16(int32_t v)
{
    // Going through int16_t keeps the two's complement form, so -1 is written as 0xFFFF. The clamp
    // turns 40000 into 32767, where a bare cast would wrap it to -25536 and throw the point to the
    // other side of the picture.
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)));
}

bool SamePen(const MetaPen& a, const MetaPen& b)
{
    return a.style == b.style && a.width == b.width && a.color == b.color;
}
// Two null brushes count as equal whatever their colours, since a null brush paints nothing; this
// saves a needless create and select.
bool SameBrush(const MetaBrush& a, const MetaBrush& b)
{
    return a.null == b.null && (a.null || a.color == b.color);
}
bool SameFont(const MetaFont& a, const MetaFont& b)
{
    return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
           a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.pitchAndFamily == b.pitchAndFamily &&
           a.faceName == b.faceName;
}

// Cuts the name to 31 bytes, because the face name field of a Windows LOGFONT has 32 places
// including the terminating zero that both font records need.
std::string FaceName(const MetaFont& font)
{
    return font.faceName.substr(0, 31);
}

} // namespace

// ---------------------------------------------------------------------------
// Object bookkeeping shared by both formats.

MetaFileWriter::MetaFileWriter() = default;
MetaFileWriter::~MetaFileWriter() = default;

// Hands out the lowest free slot and grows the table only when none is free. The order matters for
// WMF: its create records carry no index, and a player puts each new object in its lowest free
// handle. With slots 0 and 2 in use the next object must get 1 here too, or later select and
// delete records would name the wrong object.
int MetaFileWriter::AllocSlot()
{
    for (size_t i = 0; i < aSlotUsed.size(); ++i)
        if (!aSlotUsed[i]) {
            aSlotUsed[i] = true;
            return static_cast<int>(i);
        }
    aSlotUsed.push_back(true);
    // The highest number of slots in use at once; both headers announce it so that a player can
    // size its handle table. Freeing a slot does not lower it.
    nMaxObjects = std::max<int>(nMaxObjects, static_cast<int>(aSlotUsed.size()));
    return static_cast<int>(aSlotUsed.size() - 1);
}

// Makes the wanted object of one kind the selected one, writing nothing when they already match.
// With pen 0 and brush 1 selected, a changed pen is created in slot 2 and selected, then 0 is
// deleted; the next pen change takes slot 0 again.
void MetaFileWriter::Realize(ObjKind kind)
{
    int cur = aSelected[kind];
    // A negative index means that no object of this kind has been selected yet, so the first use
    // creates one without comparing.
    if (cur >= 0) {
        if (kind == OBJ_PEN && SamePen(aPen, aSelPen)) return;
        if (kind == OBJ_BRUSH && SameBrush(aBrush, aSelBrush)) return;
        if (kind == OBJ_FONT && SameFont(aFont, aSelFont)) return;
    }
    int slot = AllocSlot();
    switch (kind) {
    case OBJ_PEN:
        EmitCreatePen(slot, aPen);
        aSelPen = aPen;
        break;
    case OBJ_BRUSH:
        EmitCreateBrush(slot, aBrush);
        aSelBrush = aBrush;
        break;
    default:
        EmitCreateFont(slot, aFont);
        aSelFont = aFont;
        break;
    }
    // The new object is selected before the old one is deleted, since GDI does not allow deleting
    // an object that is still selected. This is why a change needs a second slot for a moment.
    EmitSelect(slot);
    aSelected[kind] = slot;
    // The replaced object goes, unless a saved state still refers to it.
    if (cur >= 0 && !(bSaved && aSaved[kind] == cur)) {
        EmitDelete(cur);
        aSlotUsed[static_cast<size_t>(cur)] = false;
    }
}

// Pen and brush are realized together for every shape, even for lines, which draw with the pen
// alone. This must run before the shape's own record, because a player draws with whatever is
// selected at that point.
void MetaFileWriter::RealizeShapeObjects()
{
    Realize(OBJ_PEN);
    Realize(OBJ_BRUSH);
}

void MetaFileWriter::RealizeFontObject()
{
    Realize(OBJ_FONT);
}

// Remembers which slots and object values the saved state uses, so that Realize keeps those
// objects alive until the restore. There is room for one level, so a save has to be restored
// before the next one.
void MetaFileWriter::NoteSaveDC()
{
    std::copy(std::begin(aSelected), std::end(aSelected), std::begin(aSaved));
    aSavedPen = aSelPen;
    aSavedBrush = aSelBrush;
    aSavedFont = aSelFont;
    bSaved = true;
}

// Brings the bookkeeping back in line with a player that has just restored its state. Must be
// called after the restore record is written: the delete records emitted here are valid only once
// the objects made since the save are no longer selected.
void MetaFileWriter::NoteRestoreDC()
{
    if (!bSaved) return;
    // Restoring selected the saved objects again; those made since are free.
    for (int k = 0; k < OBJ_KINDS; ++k) {
        int cur = aSelected[k];
        // A kind that did not change since the save keeps its object. If nothing was selected at
        // the save, the index goes back to negative and the next use creates the object anew.
        if (cur != aSaved[k] && cur >= 0) {
            EmitDelete(cur);
            aSlotUsed[static_cast<size_t>(cur)] = false;
        }
        aSelected[k] = aSaved[k];
    }
    // The values have to return together with the slots, or Realize would compare the wanted
    // objects with ones that are no longer selected.
    aSelPen = aSavedPen;
    aSelBrush = aSavedBrush;
    aSelFont = aSavedFont;
    bSaved = false;
}

// ---------------------------------------------------------------------------
// 16-bit Windows metafile.

WmfWriter::WmfWriter() = default;

void WmfWriter::Record(uint16_t function, const std::vector<uint16_t>& params)
{
    Record(function, params, {});
}

// Writes one record: its size in 16-bit words, the function number, the parameters and then raw
// bytes. The 3 counts the size field (two words) and the function, so a record with one parameter
// has size 4. An odd tail gets a zero byte, as records consist of whole words.
void WmfWriter::Record(uint16_t function, const std::vector<uint16_t>& params,
                       const std::vector<uint8_t>& tail)
{
    std::vector<uint8_t> t = tail;
    if (t.size() % 2) t.push_back(0);
    uint32_t words = 3 + static_cast<uint32_t>(params.size()) + static_cast<uint32_t>(t.size() / 2);
    Put32(aBody, words);
    Put16(aBody, function);
    for (uint16_t p : params)
        Put16(aBody, p);
    aBody.insert(aBody.end(), t.begin(), t.end());
    // The header states the size of the largest record, which lets a reader allocate one buffer
    // for all of them.
    nMaxRecordWords = std::max(nMaxRecordWords, words);
}

// Sets up a coordinate space running from 0,0 to the extents, with transparent background and top
// text alignment. The physical size is ignored, since the plain WMF header has no field for it. As
// in most WMF records the parameters stand in reverse order of the GDI call, so y comes before x.
void WmfWriter::Begin(int32_t extentX, int32_t extentY, int32_t, int32_t)
{
    Record(0x0103, {8});                          // SETMAPMODE MM_ANISOTROPIC
    Record(0x020B, {0, 0});                       // SETWINDOWORG
    Record(0x020C, {C16(extentY), C16(extentX)}); // SETWINDOWEXT
    Record(0x0102, {1});                          // SETBKMODE transparent
    Record(0x012E, {META_TA_TOP});                // SETTEXTALIGN
}

// A 32-bit colour goes out as two words, the low one first: 0x00123456 becomes 0x3456, 0x0012.
void WmfWriter::SetTextColor(ColorRef c)
{
    Record(0x0209, {static_cast<uint16_t>(c & 0xFFFF), static_cast<uint16_t>(c >> 16)});
}
void WmfWriter::SetBkColor(ColorRef c)
{
    Record(0x0201, {static_cast<uint16_t>(c & 0xFFFF), static_cast<uint16_t>(c >> 16)});
}
void WmfWriter::SetBkMode(bool transparent)
{
    Record(0x0102, {uint16_t(transparent ? 1 : 2)});
}
void WmfWriter::SetRop2(int rop2)
{
    Record(0x0104, {static_cast<uint16_t>(rop2)});
}
void WmfWriter::SetTextAlign(uint16_t align)
{
    Record(0x012E, {align});
}

void WmfWriter::MoveTo(int32_t x, int32_t y)
{
    Record(0x0214, {C16(y), C16(x)});
}
void WmfWriter::LineTo(int32_t x, int32_t y)
{
    RealizeShapeObjects();
    Record(0x0213, {C16(y), C16(x)});
}
void WmfWriter::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    RealizeShapeObjects();
    Record(0x041B, {C16(b), C16(r), C16(t), C16(l)});
}
void WmfWriter::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h)
{
    RealizeShapeObjects();
    Record(0x061C, {C16(h), C16(w), C16(b), C16(r), C16(t), C16(l)});
}
void WmfWriter::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    RealizeShapeObjects();
    Record(0x0418, {C16(b), C16(r), C16(t), C16(l)});
}
// The reversed order applies to the whole argument list: end point, start point, then the box from
// bottom to left.
void WmfWriter::ArcShape(ArcKind kind, int32_t l, int32_t t, int32_t r, int32_t b, Point s, Point e)
{
    RealizeShapeObjects();
    uint16_t fn = kind == ArcKind::Arc ? 0x0817 : kind == ArcKind::Pie ? 0x081A : 0x0830;
    Record(fn, {C16(e.y), C16(e.x), C16(s.y), C16(s.x), C16(b), C16(r), C16(t), C16(l)});
}
void WmfWriter::Polyline(const std::vector<Point>& points)
{
    if (points.empty()) return;
    RealizeShapeObjects();
    std::vector<uint16_t> p;
    // The count is a signed 16-bit field, so points after the first 32767 are dropped.
    size_t n = std::min<size_t>(points.size(), 0x7FFF);
    p.push_back(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        // Points are stored as an array in memory order, x before y, unlike the reversed
        // coordinates of the other records.
        p.push_back(C16(points[i].x));
        p.push_back(C16(points[i].y));
    }
    Record(0x0325, p);
}
void WmfWriter::Polygon(const std::vector<Point>& points)
{
    if (points.empty()) return;
    RealizeShapeObjects();
    std::vector<uint16_t> p;
    size_t n = std::min<size_t>(points.size(), 0x7FFF);
    p.push_back(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        p.push_back(C16(points[i].x));
        p.push_back(C16(points[i].y));
    }
    Record(0x0324, p);
}
// The colour is part of the record, so no pen or brush has to be realized.
void WmfWriter::SetPixel(int32_t x, int32_t y, ColorRef c)
{
    Record(0x041F,
           {static_cast<uint16_t>(c & 0xFFFF), static_cast<uint16_t>(c >> 16), C16(y), C16(x)});
}
// Writes the text with its advances, one per byte. For "abc" with three advances the tail is 3
// bytes, 1 of padding and 6 of advances, making a record of 3 + 4 + 5 = 12 words. Empty text
// writes nothing and creates no font.
void WmfWriter::TextOut(int32_t x, int32_t y, const std::string& text,
                        const std::vector<int32_t>& dx)
{
    if (text.empty()) return;
    RealizeFontObject();
    size_t n = std::min<size_t>(text.size(), 0x7FFF);
    std::vector<uint8_t> tail(text.begin(), text.begin() + static_cast<long>(n));
    // The padding has to go in here, before the advances, because they start on a word boundary;
    // Record pads only the end of the tail.
    if (tail.size() % 2) tail.push_back(0);
    // The advances are written completely or not at all. Without them a player spaces the text by
    // the font's own widths.
    if (dx.size() >= n)
        for (size_t i = 0; i < n; ++i)
            Put16(tail, C16(dx[i]));
    // EXTTEXTOUT: y, x, count, options 0 (no rectangle), text, advances.
    Record(0x0A32, {C16(y), C16(x), static_cast<uint16_t>(n), 0}, tail);
}
void WmfWriter::StretchDIB(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcW, int32_t srcH,
                           const std::vector<uint8_t>& header, const std::vector<uint8_t>& bits)
{
    // The bits follow the header directly, so the header must already contain everything that
    // precedes the pixels, including a colour table if there is one.
    std::vector<uint8_t> dib = header;
    dib.insert(dib.end(), bits.begin(), bits.end());
    // Raster operation SRCCOPY, colour table of RGB values, source and
    // destination rectangles.
    Record(0x0F43, {0x0020, 0x00CC, 0, C16(srcH), C16(srcW), 0, 0, C16(h), C16(w), C16(y), C16(x)},
           dib);
}
void WmfWriter::SaveDC()
{
    Record(0x001E, {});
    NoteSaveDC();
}
// The parameter 0xFFFF is -1, the most recently saved state. The record goes first, because
// NoteRestoreDC writes deletes that rely on it.
void WmfWriter::RestoreDC()
{
    Record(0x0127, {0xFFFF});
    NoteRestoreDC();
}
void WmfWriter::IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    Record(0x0416, {C16(b), C16(r), C16(t), C16(l)});
}

// The slot is not written, as a player finds it by the lowest free handle. The width is stored as
// a point whose y part is unused, hence the 0 after it.
void WmfWriter::EmitCreatePen(int, const MetaPen& pen)
{
    Record(0x02FA, {pen.style, C16(pen.width), 0, static_cast<uint16_t>(pen.color & 0xFFFF),
                    static_cast<uint16_t>(pen.color >> 16)});
}
void WmfWriter::EmitCreateBrush(int, const MetaBrush& brush)
{
    ColorRef c = brush.color;
    // Style 1 is the null brush, 0 a solid one; the last word is the hatch, which these styles do
    // not use.
    Record(0x02FC, {uint16_t(brush.null ? 1 : 0), static_cast<uint16_t>(c & 0xFFFF),
                    static_cast<uint16_t>(c >> 16), 0});
}
// Builds a 16-bit LOGFONT: five words, eight single bytes and the face name up to its zero. For
// "Arial" that is 10 + 8 + 6 = 24 bytes, so the record has 15 words.
void WmfWriter::EmitCreateFont(int, const MetaFont& font)
{
    std::vector<uint8_t> lf;
    Put16(lf, C16(font.height));
    Put16(lf, C16(font.width));
    Put16(lf, C16(font.escapement));
    Put16(lf, C16(font.escapement)); // orientation
    Put16(lf, C16(font.weight));
    lf.push_back(font.italic ? 1 : 0);
    lf.push_back(font.underline ? 1 : 0);
    lf.push_back(font.strikeOut ? 1 : 0);
    lf.push_back(0); // ANSI_CHARSET
    lf.push_back(0); // OUT_DEFAULT_PRECIS
    lf.push_back(0); // CLIP_DEFAULT_PRECIS
    lf.push_back(0); // DEFAULT_QUALITY
    lf.push_back(font.pitchAndFamily);
    std::string face = FaceName(font);
    lf.insert(lf.end(), face.begin(), face.end());
    lf.push_back(0);
    Record(0x02FB, {}, lf);
}
void WmfWriter::EmitSelect(int index)
{
    Record(0x012D, {static_cast<uint16_t>(index)});
}
void WmfWriter::EmitDelete(int index)
{
    Record(0x01F0, {static_cast<uint16_t>(index)});
}

// Adds the end record and returns header and body. Every call appends another end record to aBody,
// so call it once, after all drawing.
std::vector<uint8_t> WmfWriter::Finish()
{
    Record(0x0000, {}); // end of file
    std::vector<uint8_t> out;
    // The total includes the header itself, 9 words or 18 bytes.
    uint32_t totalWords = 9 + static_cast<uint32_t>(aBody.size() / 2);
    Put16(out, 1);      // memory metafile
    Put16(out, 9);      // header words
    Put16(out, 0x0300); // version
    Put32(out, totalWords);
    Put16(out, static_cast<uint16_t>(GetMaxObjects()));
    Put32(out, nMaxRecordWords);
    Put16(out, 0);
    out.insert(out.end(), aBody.begin(), aBody.end());
    return out;
}

// ---------------------------------------------------------------------------
// Enhanced metafile.

namespace {
// Record type numbers of the enhanced format, written in the first 32 bits of each record.
constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_POLYGON16 = 86;
constexpr uint32_t EMR_POLYLINE16 = 87;
constexpr uint32_t EMR_SETWINDOWEXTEX = 9;
constexpr uint32_t EMR_SETWINDOWORGEX = 10;
constexpr uint32_t EMR_SETVIEWPORTEXTEX = 11;
constexpr uint32_t EMR_SETVIEWPORTORGEX = 12;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_SETPIXELV = 15;
constexpr uint32_t EMR_SETMAPMODE = 17;
constexpr uint32_t EMR_SETBKMODE = 18;
constexpr uint32_t EMR_SETROP2 = 20;
constexpr uint32_t EMR_SETTEXTALIGN = 22;
constexpr uint32_t EMR_SETTEXTCOLOR = 24;
constexpr uint32_t EMR_SETBKCOLOR = 25;
constexpr uint32_t EMR_MOVETOEX = 27;
constexpr uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr uint32_t EMR_SAVEDC = 33;
constexpr uint32_t EMR_RESTOREDC = 34;
constexpr uint32_t EMR_SELECTOBJECT = 37;
constexpr uint32_t EMR_CREATEPEN = 38;
constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr uint32_t EMR_DELETEOBJECT = 40;
constexpr uint32_t EMR_ELLIPSE = 42;
constexpr uint32_t EMR_RECTANGLE = 43;
constexpr uint32_t EMR_ROUNDRECT = 44;
constexpr uint32_t EMR_ARC = 45;
constexpr uint32_t EMR_CHORD = 46;
constexpr uint32_t EMR_PIE = 47;
constexpr uint32_t EMR_LINETO = 54;
constexpr uint32_t EMR_STRETCHDIBITS = 81;
constexpr uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr uint32_t EMR_EXTTEXTOUTW = 84;

// Reference device of the header: 96 dots per inch.
constexpr int32_t kRefDpi = 96;

// Order of a Windows RECTL; the edges are written as given, so the caller decides whether right
// and bottom are inclusive.
void PutRect(std::vector<uint8_t>& v, int32_t l, int32_t t, int32_t r, int32_t b)
{
    PutI32(v, l);
    PutI32(v, t);
    PutI32(v, r);
    PutI32(v, b);
}

// Pixels of the reference device for a length in 1/100 mm.
int32_t HmmToRefPixels(int32_t hmm)
{
    // An inch has 2540 units, and adding half of that rounds to the nearest pixel for the positive
    // lengths used here: 21000 (210 mm) gives 794. The product is formed in 64 bits, since it
    // would overflow 32 bits for large lengths.
    return static_cast<int32_t>((int64_t(hmm) * kRefDpi + 1270) / 2540);
}
} // namespace

EmfWriter::EmfWriter() = default;

// Writes type, size and data. The size is in bytes, includes the 8 bytes of these two fields and
// must be a multiple of 4, hence the padding. The count goes into the header.
void EmfWriter::Record(uint32_t type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> d = data;
    while (d.size() % 4)
        d.push_back(0);
    Put32(aBody, type);
    Put32(aBody, static_cast<uint32_t>(8 + d.size()));
    aBody.insert(aBody.end(), d.begin(), d.end());
    ++nRecords;
}

// Maps the logical extents (window) onto the physical size in pixels of the reference device
// (viewport), and keeps both for Finish. All sizes are raised to at least 1, because a zero extent
// would leave the mapping without a usable scale.
void EmfWriter::Begin(int32_t extentX, int32_t extentY, int32_t widthHmm, int32_t heightHmm)
{
    nExtX = std::max(1, extentX);
    nExtY = std::max(1, extentY);
    nWidthHmm = std::max(1, widthHmm);
    nHeightHmm = std::max(1, heightHmm);
    std::vector<uint8_t> d;
    PutI32(d, 8); // MM_ANISOTROPIC
    Record(EMR_SETMAPMODE, d);
    d.clear();
    PutI32(d, 0);
    PutI32(d, 0);
    Record(EMR_SETWINDOWORGEX, d);
    d.clear();
    PutI32(d, nExtX);
    PutI32(d, nExtY);
    Record(EMR_SETWINDOWEXTEX, d);
    d.clear();
    PutI32(d, 0);
    PutI32(d, 0);
    Record(EMR_SETVIEWPORTORGEX, d);
    d.clear();
    PutI32(d, std::max(1, HmmToRefPixels(nWidthHmm)));
    PutI32(d, std::max(1, HmmToRefPixels(nHeightHmm)));
    Record(EMR_SETVIEWPORTEXTEX, d);
    SetBkMode(true);
    SetTextAlign(META_TA_TOP);
}

void EmfWriter::SetTextColor(ColorRef c)
{
    std::vector<uint8_t> d;
    Put32(d, c);
    Record(EMR_SETTEXTCOLOR, d);
}
void EmfWriter::SetBkColor(ColorRef c)
{
    std::vector<uint8_t> d;
    Put32(d, c);
    Record(EMR_SETBKCOLOR, d);
}
void EmfWriter::SetBkMode(bool transparent)
{
    std::vector<uint8_t> d;
    Put32(d, transparent ? 1 : 2);
    Record(EMR_SETBKMODE, d);
}
void EmfWriter::SetRop2(int rop2)
{
    std::vector<uint8_t> d;
    Put32(d, static_cast<uint32_t>(rop2));
    Record(EMR_SETROP2, d);
}
void EmfWriter::SetTextAlign(uint16_t align)
{
    std::vector<uint8_t> d;
    Put32(d, align);
    Record(EMR_SETTEXTALIGN, d);
}
void EmfWriter::MoveTo(int32_t x, int32_t y)
{
    std::vector<uint8_t> d;
    PutI32(d, x);
    PutI32(d, y);
    Record(EMR_MOVETOEX, d);
}
void EmfWriter::LineTo(int32_t x, int32_t y)
{
    RealizeShapeObjects();
    std::vector<uint8_t> d;
    PutI32(d, x);
    PutI32(d, y);
    Record(EMR_LINETO, d);
}
void EmfWriter::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    RealizeShapeObjects();
    std::vector<uint8_t> d;
    // EMF boxes are inclusive: GDI's exclusive edges are one less.
    PutRect(d, l, t, r - 1, b - 1);
    Record(EMR_RECTANGLE, d);
}
void EmfWriter::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h)
{
    RealizeShapeObjects();
    std::vector<uint8_t> d;
    PutRect(d, l, t, r - 1, b - 1);
    PutI32(d, w);
    PutI32(d, h);
    Record(EMR_ROUNDRECT, d);
}
void EmfWriter::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    RealizeShapeObjects();
    std::vector<uint8_t> d;
    PutRect(d, l, t, r - 1, b - 1);
    Record(EMR_ELLIPSE, d);
}
// Unlike in the WMF record, the arguments stand in call order: box, start point, end point.
void EmfWriter::ArcShape(ArcKind kind, int32_t l, int32_t t, int32_t r, int32_t b, Point s, Point e)
{
    RealizeShapeObjects();
    std::vector<uint8_t> d;
    PutRect(d, l, t, r - 1, b - 1);
    PutI32(d, s.x);
    PutI32(d, s.y);
    PutI32(d, e.x);
    PutI32(d, e.y);
    Record(kind == ArcKind::Arc ? EMR_ARC : kind == ArcKind::Pie ? EMR_PIE : EMR_CHORD, d);
}

namespace {
// Data shared by both point records: bounding box, count and 16-bit points. The box uses the
// unclamped 32-bit values. The list must not be empty, or the box would keep its inverted start
// values; both callers return early in that case.
std::vector<uint8_t> Poly16(const std::vector<MetaFileWriter::Point>& points)
{
    std::vector<uint8_t> d;
    int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (const auto& p : points) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    PutRect(d, l, t, r, b);
    Put32(d, static_cast<uint32_t>(points.size()));
    for (const auto& p : points) {
        Put16(d, C16(p.x));
        Put16(d, C16(p.y));
    }
    return d;
}
} // namespace

void EmfWriter::Polyline(const std::vector<Point>& points)
{
    if (points.empty()) return;
    RealizeShapeObjects();
    Record(EMR_POLYLINE16, Poly16(points));
}
void EmfWriter::Polygon(const std::vector<Point>& points)
{
    if (points.empty()) return;
    RealizeShapeObjects();
    Record(EMR_POLYGON16, Poly16(points));
}
void EmfWriter::SetPixel(int32_t x, int32_t y, ColorRef c)
{
    std::vector<uint8_t> d;
    PutI32(d, x);
    PutI32(d, y);
    Put32(d, c);
    Record(EMR_SETPIXELV, d);
}
void EmfWriter::TextOut(int32_t x, int32_t y, const std::string& text,
                        const std::vector<int32_t>& dx)
{
    if (text.empty()) return;
    RealizeFontObject();
    // UTF-16 of the Windows-1252 text; every character is in the BMP.
    std::vector<uint16_t> u16;
    u16.reserve(text.size());
    // The unsigned type matters: with a signed char, bytes from 0x80 up would reach the conversion
    // as negative numbers.
    for (unsigned char c : text)
        u16.push_back(static_cast<uint16_t>(Win::CodePoint1252(c)));
    uint32_t n = static_cast<uint32_t>(u16.size());
    // Offsets count from the start of the record, including the 8 bytes of type and size that
    // Record adds later: 8 + 16 bounds + 4 mode + 8 scales + 40 EMRTEXT = 76. For "abc" the 6
    // bytes of text are rounded up to 8, so the advances start at 84.
    const uint32_t fixed = 76; // record header through the EMRTEXT's offDx
    uint32_t offString = fixed;
    uint32_t stringBytes = (n * 2 + 3) & ~3u;
    uint32_t offDx = offString + stringBytes;
    std::vector<uint8_t> d;
    PutRect(d, 0, 0, -1, -1); // bounds not computed
    Put32(d, 1);              // GM_COMPATIBLE
    PutFloat(d, 0.0f);
    PutFloat(d, 0.0f);
    PutI32(d, x); // EMRTEXT: reference point
    PutI32(d, y);
    Put32(d, n);
    Put32(d, offString);
    Put32(d, 0);              // options
    PutRect(d, 0, 0, -1, -1); // no clipping rectangle
    Put32(d, offDx);
    for (uint16_t c : u16)
        Put16(d, c);
    // Pads to the offset announced in offDx; the 8 again stands for the fields that are not yet in
    // d.
    while ((d.size() + 8) % 4)
        d.push_back(0);
    // Readers place every character by this array; callers give one advance
    // per character.
    for (uint32_t i = 0; i < n; ++i)
        PutI32(d, i < dx.size() ? dx[i] : 0);
    Record(EMR_EXTTEXTOUTW, d);
}
void EmfWriter::StretchDIB(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcW, int32_t srcH,
                           const std::vector<uint8_t>& header, const std::vector<uint8_t>& bits)
{
    // The fixed part is 80 bytes including type and size, and the bitmap header follows it. A
    // 40-byte header puts the bits at 120. Padding after the header keeps the bits at the
    // announced offBits when its size is not a multiple of 4.
    const uint32_t fixed = 80;
    uint32_t offBmi = fixed;
    uint32_t cbBmi = static_cast<uint32_t>(header.size());
    uint32_t offBits = offBmi + ((cbBmi + 3) & ~3u);
    uint32_t cbBits = static_cast<uint32_t>(bits.size());
    std::vector<uint8_t> d;
    // The bounds are inclusive, so the last column and row are one less than position plus size.
    PutRect(d, x, y, x + w - 1, y + h - 1);
    PutI32(d, x);
    PutI32(d, y);
    PutI32(d, 0);
    PutI32(d, 0);
    PutI32(d, srcW);
    PutI32(d, srcH);
    Put32(d, offBmi);
    Put32(d, cbBmi);
    Put32(d, offBits);
    Put32(d, cbBits);
    Put32(d, 0);          // DIB_RGB_COLORS
    Put32(d, 0x00CC0020); // SRCCOPY
    PutI32(d, w);
    PutI32(d, h);
    d.insert(d.end(), header.begin(), header.end());
    while ((d.size() + 8) % 4)
        d.push_back(0);
    d.insert(d.end(), bits.begin(), bits.end());
    Record(EMR_STRETCHDIBITS, d);
}
void EmfWriter::SaveDC()
{
    Record(EMR_SAVEDC, {});
    NoteSaveDC();
}
void EmfWriter::RestoreDC()
{
    std::vector<uint8_t> d;
    // -1 means the most recently saved state; as in the WMF writer, the record has to precede the
    // deletes of NoteRestoreDC.
    PutI32(d, -1);
    Record(EMR_RESTOREDC, d);
    NoteRestoreDC();
}
void EmfWriter::IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    std::vector<uint8_t> d;
    PutRect(d, l, t, r, b);
    Record(EMR_INTERSECTCLIPRECT, d);
}

void EmfWriter::EmitCreatePen(int index, const MetaPen& pen)
{
    std::vector<uint8_t> d;
    // Handle 0 of an EMF stands for the metafile itself, so slot 0 becomes handle 1. Create,
    // select and delete must all apply the same shift.
    Put32(d, static_cast<uint32_t>(index + 1));
    Put32(d, pen.style);
    PutI32(d, pen.width);
    PutI32(d, 0);
    Put32(d, pen.color);
    Record(EMR_CREATEPEN, d);
}
void EmfWriter::EmitCreateBrush(int index, const MetaBrush& brush)
{
    std::vector<uint8_t> d;
    Put32(d, static_cast<uint32_t>(index + 1));
    Put32(d, brush.null ? 1 : 0);
    Put32(d, brush.color);
    Put32(d, 0);
    Record(EMR_CREATEBRUSHINDIRECT, d);
}
// Writes a LOGFONTW after the handle: five 32-bit values, eight bytes and a face name of fixed
// length.
void EmfWriter::EmitCreateFont(int index, const MetaFont& font)
{
    std::vector<uint8_t> d;
    Put32(d, static_cast<uint32_t>(index + 1));
    PutI32(d, font.height);
    PutI32(d, font.width);
    PutI32(d, font.escapement);
    PutI32(d, font.escapement);
    PutI32(d, font.weight);
    d.push_back(font.italic ? 1 : 0);
    d.push_back(font.underline ? 1 : 0);
    d.push_back(font.strikeOut ? 1 : 0);
    d.push_back(0); // ANSI_CHARSET
    d.push_back(0);
    d.push_back(0);
    d.push_back(0);
    d.push_back(font.pitchAndFamily);
    std::string face = FaceName(font);
    // All 32 places are written, with zeros after the name. As FaceName returns at most 31 bytes,
    // the last place is always the terminator.
    for (int i = 0; i < 32; ++i)
        Put16(d,
              i < static_cast<int>(face.size())
                  ? static_cast<uint16_t>(Win::CodePoint1252(static_cast<unsigned char>(face[i])))
                  : 0);
    Record(EMR_EXTCREATEFONTINDIRECTW, d);
}
void EmfWriter::EmitSelect(int index)
{
    std::vector<uint8_t> d;
    Put32(d, static_cast<uint32_t>(index + 1));
    Record(EMR_SELECTOBJECT, d);
}
void EmfWriter::EmitDelete(int index)
{
    std::vector<uint8_t> d;
    Put32(d, static_cast<uint32_t>(index + 1));
    Record(EMR_DELETEOBJECT, d);
}

// Adds the end record, then builds the header from the sizes kept by Begin and the counts gathered
// while recording. Call it once, since aBody and nRecords change with each call.
std::vector<uint8_t> EmfWriter::Finish()
{
    {
        std::vector<uint8_t> d;
        // No palette entries; 16 is the offset where they would start. The size repeated at the
        // end lets a reader find the start of this record from the end of the file.
        Put32(d, 0);
        Put32(d, 16);
        Put32(d, 20); // size of this record
        Record(EMR_EOF, d);
    }
    // The header with both of its extensions, up to and including the device size in micrometres;
    // everything written to h before the body has to add up to this.
    const uint32_t headerSize = 108;
    int32_t devW = std::max(1, HmmToRefPixels(nWidthHmm));
    int32_t devH = std::max(1, HmmToRefPixels(nHeightHmm));
    // The reference device: a 96 dpi screen of 1920 x 1080 pixels.
    const int32_t refW = 1920, refH = 1080;
    std::vector<uint8_t> h;
    Put32(h, EMR_HEADER);
    Put32(h, headerSize);
    PutRect(h, 0, 0, devW - 1, devH - 1);            // bounds, device pixels
    PutRect(h, 0, 0, nWidthHmm - 1, nHeightHmm - 1); // frame, 1/100 mm
    Put32(h, 0x464D4520);                            // " EMF"
    Put32(h, 0x00010000);                            // version
    Put32(h, static_cast<uint32_t>(headerSize + aBody.size()));
    // Record has not counted the header, which is a record too.
    Put32(h, nRecords + 1);
    // One more than the slots used, for the reserved handle 0.
    Put16(h, static_cast<uint16_t>(GetMaxObjects() + 1));
    Put16(h, 0);
    Put32(h, 0); // no description
    Put32(h, 0);
    Put32(h, 0); // no palette
    PutI32(h, refW);
    PutI32(h, refH);
    // At 96 dpi the device measures 508 x 285 mm, the height cut from 285.75. The micrometre
    // fields below hold it exactly, as 508000 x 285750.
    PutI32(h, refW * 254 / (kRefDpi * 10)); // millimetres
    PutI32(h, refH * 254 / (kRefDpi * 10));
    Put32(h, 0); // no pixel format
    Put32(h, 0);
    Put32(h, 0);                               // not OpenGL
    PutI32(h, refW * 254000 / (kRefDpi * 10)); // micrometres
    PutI32(h, refH * 254000 / (kRefDpi * 10));
    h.insert(h.end(), aBody.begin(), aBody.end());
    return h;
}

} // namespace SV
