/*
 * Keeps drawing as a list of actions, replays it on an output device and turns it into WMF or EMF
 * bytes. Record links a device and the metafile after storing the device's current pen, fill, font
 * and raster op; MetaAppend adds further actions, and Stop breaks the link. Play walks the list
 * and calls the device, while export walks the same list through Exporter, which tracks the
 * drawing state itself and passes GDI-style calls to a MetaFileWriter. Neither path changes the
 * list. Preferred size and map mode do not scale the actions; they only give the exported picture
 * its extents and physical size.
 */
#include "platform/sv/gdi_metafile.h"

#include "platform/sv/map_mode.h"
#include "platform/sv/metafile_action.h"
#include "platform/sv/metafile_writer.h"
#include "platform/sv/output_device.h"
#include "platform/sv/polygon.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <cmath>

namespace SV {

// The class declares copy operations but no move operations, so moving a metafile copies it and
// pImpl is never left null. The methods rely on that and do not test it.
struct GDIMetaFile::Impl
{
    std::vector<MetaAction> actions;
    // Not owned. Non-null from a successful Record until Stop; the device must still exist when
    // Stop runs, because Stop calls it.
    OutputDevice* recording = nullptr;
    T_SIZE<short> prefSize;
    MapMode prefMapMode;
};

// A friend function, since Impl is private and defined only in this source. It does not check
// whether recording is on; that is up to the caller.
void MetaAppend(GDIMetaFile& metaFile, MetaAction&& action)
{
    metaFile.pImpl->actions.push_back(std::move(action));
}

GDIMetaFile::GDIMetaFile() : pImpl(std::make_unique<Impl>()) {}

// The recording pointer stays null: the device is linked to the source object and knows nothing of
// the copy.
GDIMetaFile::GDIMetaFile(const GDIMetaFile& other) : pImpl(std::make_unique<Impl>())
{
    pImpl->actions = other.pImpl->actions;
    pImpl->prefSize = other.pImpl->prefSize;
    pImpl->prefMapMode = other.pImpl->prefMapMode;
}

GDIMetaFile& GDIMetaFile::operator=(const GDIMetaFile& other)
{
    // Without this test, assigning a metafile to itself would end its own recording.
    if (this != &other) {
        // Only the target stops recording; if the source is recording, it goes on doing so.
        Stop();
        pImpl->actions = other.pImpl->actions;
        pImpl->prefSize = other.pImpl->prefSize;
        pImpl->prefMapMode = other.pImpl->prefMapMode;
    }
    return *this;
}

// The device holds a plain pointer to this object while recording, so the link has to be cut
// before the object goes away.
GDIMetaFile::~GDIMetaFile()
{
    Stop();
}

bool GDIMetaFile::Record(OutputDevice* device)
{
    if (!device || pImpl->recording || device->GetConnectMetaFile()) return false;
    // Only an empty metafile takes its size and map mode from the device. When recording continues
    // an existing list, the earlier actions keep the meaning they had.
    if (pImpl->actions.empty()) {
        pImpl->prefMapMode = device->GetMapMode();
        pImpl->prefSize = device->GetOutputSize();
    }
    // The state in force when recording starts belongs to the picture.
    MetaAction pen(MetaAction::PEN);
    pen.pen = device->GetPen();
    pImpl->actions.push_back(std::move(pen));
    MetaAction fill(MetaAction::FILL);
    fill.brush = device->GetFillInBrush();
    pImpl->actions.push_back(std::move(fill));
    MetaAction font(MetaAction::FONT);
    font.font = device->GetFont();
    pImpl->actions.push_back(std::move(font));
    MetaAction rop(MetaAction::RASTEROP);
    rop.value = device->GetRasterOp();
    pImpl->actions.push_back(std::move(rop));
    // The link is made last, after the four state actions are in the list and with no failing
    // return left, so both sides are set together or not at all.
    pImpl->recording = device;
    device->SetConnectMetaFile(this);
    return true;
}

void GDIMetaFile::Stop()
{
    if (!pImpl->recording) return;
    pImpl->recording->SetConnectMetaFile(nullptr);
    pImpl->recording = nullptr;
}

bool GDIMetaFile::IsRecord() const
{
    return pImpl->recording != nullptr;
}

// Preferred size and map mode stay, and a running recording goes on. A later Record finds the list
// empty and takes both values from its device again.
void GDIMetaFile::Clear()
{
    pImpl->actions.clear();
}

uint32_t GDIMetaFile::GetActionCount() const
{
    return static_cast<uint32_t>(pImpl->actions.size());
}

// Survives a later Record only if the list holds actions by then; with an empty list Record
// replaces it.
void GDIMetaFile::SetPrefSize(const T_SIZE<short>& size)
{
    pImpl->prefSize = size;
}
T_SIZE<short> GDIMetaFile::GetPrefSize() const
{
    return pImpl->prefSize;
}
void GDIMetaFile::SetPrefMapMode(const MapMode& mapMode)
{
    pImpl->prefMapMode = mapMode;
}
MapMode GDIMetaFile::GetPrefMapMode() const
{
    return pImpl->prefMapMode;
}

void GDIMetaFile::Play(OutputDevice* device) const
{
    // A device recording into this metafile would add to the actions being
    // played.
    if (!device || device->GetConnectMetaFile() == this) return;
    device->Push();
    // Counts recorded pushes that are still open, so that the device's state stack ends at the
    // level it had before Play.
    int depth = 0;
    for (const MetaAction& a : pImpl->actions) {
        switch (a.kind) {
        case MetaAction::PEN:
            device->ChangePen(a.pen);
            break;
        case MetaAction::FILL:
            device->ChangeFillInBrush(a.brush);
            break;
        case MetaAction::FONT:
            device->ChangeFont(a.font);
            break;
        case MetaAction::RASTEROP:
            device->ChangeRasterOp(a.value);
            break;
        case MetaAction::CLIP:
            if (a.region) device->ChangeClipRegion(*a.region);
            break;
        case MetaAction::NOCLIP:
            device->ChangeClipRegion();
            break;
        case MetaAction::INTERSECTCLIP:
            device->IntersectClipRegion(a.rect);
            break;
        case MetaAction::PUSH:
            device->Push();
            ++depth;
            break;
        case MetaAction::POP:
            // A recorded pop without its push is ignored. Passing it on would undo the Push made
            // at the start of Play and leave the final Pop without a partner.
            if (depth > 0) {
                device->Pop();
                --depth;
            }
            break;
        case MetaAction::PIXEL:
            device->DrawPixel(a.p1, a.color);
            break;
        case MetaAction::POINT:
            device->DrawPoint(a.p1);
            break;
        case MetaAction::LINE:
            device->DrawLine(a.p1, a.p2);
            break;
        case MetaAction::RECT:
            device->DrawRect(a.rect, a.round1, a.round2);
            break;
        case MetaAction::ELLIPSE:
            device->DrawEllipse(a.rect);
            break;
        case MetaAction::ARC:
            device->DrawArc(a.rect, a.p1, a.p2);
            break;
        case MetaAction::PIE:
            device->DrawPie(a.rect, a.p1, a.p2);
            break;
        case MetaAction::CHORD:
            device->DrawChord(a.rect, a.p1, a.p2);
            break;
        case MetaAction::POLYLINE:
        case MetaAction::POLYGON: {
            Polygon poly(static_cast<uint16_t>(a.points.size()));
            for (size_t i = 0; i < a.points.size(); ++i)
                poly.ChangePoint(a.points[i], static_cast<uint16_t>(i));
            if (a.kind == MetaAction::POLYLINE)
                device->DrawPolyLine(poly);
            else
                device->DrawPolygon(poly);
            break;
        }
        case MetaAction::TEXT:
            device->DrawText(a.p1, a.text);
            break;
        case MetaAction::KERNTEXT: {
            // The action stores the advance of each step, while DrawKernText is given running
            // sums: advances 5, 7, 6 become 5, 12, 18. With no advances it gets a null pointer.
            std::vector<int32_t> adv(a.dx.size());
            int32_t sum = 0;
            for (size_t i = 0; i < a.dx.size(); ++i)
                adv[i] = sum += a.dx[i];
            device->DrawKernText(a.p1, a.text, adv.empty() ? nullptr : adv.data());
            break;
        }
        case MetaAction::BITMAP:
            if (a.bitmap) device->DrawBitmap(a.p1, a.size, a.p2, a.srcSize, *a.bitmap);
            break;
        }
    }
    // Closes pushes that the recording left open; the last Pop then matches the Push at the start.
    while (depth-- > 0)
        device->Pop();
    device->Pop();
}

// ---------------------------------------------------------------------------
// Export

namespace {

// Red goes in the lowest byte, as in a Windows COLORREF: red 255, green 128, blue 0 gives
// 0x0080FF.
ColorRef ToColorRef(const Color& c)
{
    RGB8 v = c.GetRGB();
    return ColorRef(v.red) | (ColorRef(v.green) << 8) | (ColorRef(v.blue) << 16);
}

// The style numbers are GDI's PS_ values. Any style not listed becomes a solid line.
MetaPen ToMetaPen(const Pen& pen)
{
    MetaPen m;
    switch (pen.GetStyle()) {
    case PEN_NULL:
        m.style = 5;
        break;
    case PEN_DOT:
        m.style = 2;
        break;
    case PEN_DASH:
        m.style = 1;
        break;
    case PEN_DASHDOT:
        m.style = 3;
        break;
    case PEN_DASHDOTDOT:
        m.style = 4;
        break;
    default:
        m.style = 0;
        break;
    }
    // GDI draws a pen of width 0 one pixel wide at any scale, so widths of 1 and below all become
    // hairlines.
    m.width = pen.GetWidth() <= 1 ? 0 : pen.GetWidth();
    m.color = ToColorRef(pen.GetColor());
    return m;
}

// Only the null style is told apart; every other style is reduced to its color.
MetaBrush ToMetaBrush(const Brush& brush)
{
    MetaBrush m;
    m.null = brush.GetStyle() == BRUSH_NULL;
    m.color = ToColorRef(brush.GetColor());
    return m;
}

MetaFont ToMetaFont(const Font& font)
{
    MetaFont m;
    // A negative height makes GDI match the character height rather than the cell height, which
    // includes internal leading. The sign of the recorded height is dropped first.
    m.height = -std::abs(static_cast<int32_t>(font.GetSize().Height()));
    // Width 0 lets GDI choose the width that suits the height.
    m.width = font.GetSize().Width() > 0 ? font.GetSize().Width() : 0;
    m.escapement = font.GetLineOrientation();
    m.weight = font.GetWeight() == WEIGHT_BOLD ? 700 : font.GetWeight() == WEIGHT_LIGHT ? 300 : 400;
    m.italic = font.IsItalic();
    m.underline = font.GetUnderline() != UNDERLINE_NONE;
    m.strikeOut = font.GetStrikeout() != STRIKEOUT_NONE;
    uint8_t family = 0;
    // The face chosen here is a fallback, used only when the font has no name of its own.
    const char* face = "Arial";
    switch (font.GetFamily()) {
    case FAMILY_ROMAN:
        family = 0x10;
        face = "Times New Roman";
        break;
    case FAMILY_SWISS:
        family = 0x20;
        break;
    case FAMILY_MODERN:
        family = 0x30;
        face = "Courier New";
        break;
    case FAMILY_SCRIPT:
        family = 0x40;
        break;
    case FAMILY_DECORATIVE:
        family = 0x50;
        break;
    default:
        break;
    }
    uint8_t pitch = font.GetPitch() == PITCH_FIXED ? 1 : font.GetPitch() == PITCH_VARIABLE ? 2 : 0;
    if (font.GetPitch() == PITCH_FIXED && font.GetFamily() == FAMILY_DONTKNOW) face = "Courier New";
    // Family sits in the high four bits and pitch in the low ones: roman with variable pitch gives
    // 0x10 | 2 = 0x12.
    m.pitchAndFamily = static_cast<uint8_t>(family | pitch);
    m.faceName = font.GetName().Len() ? std::string(font.GetName().GetStr()) : std::string(face);
    return m;
}

// ROP_OVERPAINT and any value not listed come out as a plain copy.
int Rop2Of(uint16_t rop)
{
    switch (rop) {
    case ROP_INVERT:
        return META_R2_NOT;
    case ROP_ZERO:
        return META_R2_BLACK;
    case ROP_ONE:
        return META_R2_WHITE;
    case ROP_XOR:
        return META_R2_XORPEN;
    default:
        return META_R2_COPYPEN;
    }
}

// A clip in force during export: none, or a rectangle (inclusive, logical).
struct ExportClip
{
    bool on = false;
    T_RECTANGLE<short> rect;
};

struct ExportState
{
    Pen pen;
    Brush brush;
    Font font;
    uint16_t rop = ROP_OVERPAINT;
    ExportClip clip;
};

// Translates actions into writer calls. aState is the state the recording has reached; the
// writer's saved state is used only for resetting the clip, so recorded pushes and pops are
// handled on aStack instead.
class Exporter
{
public:
    Exporter(MetaFileWriter& w) : aW(w) {}

    void Run(const std::vector<MetaAction>& actions)
    {
        // Everything runs inside one saved state, so that a clip can be
        // widened again by restoring it.
        aW.SaveDC();
        Apply(aState);
        for (const MetaAction& a : actions)
            Do(a);
        aW.RestoreDC();
    }

private:
    void Apply(const ExportState& s)
    {
        aW.SetPen(ToMetaPen(s.pen));
        aW.SetBrush(ToMetaBrush(s.brush));
        aW.SetRop2(Rop2Of(s.rop));
    }

    // GDI can only shrink a clip by intersection. A clip inside the current one, or the first clip
    // set, is therefore just intersected; anything else first returns to the unclipped saved
    // state. Going from 0..99 to 10..50 only intersects, while going back to 0..99 restores first.
    void SetClip(const ExportClip& c)
    {
        const ExportClip& cur = aState.clip;
        bool narrows = cur.on && c.on && cur.rect.IsInside(c.rect);
        if (!narrows && (cur.on || !c.on)) {
            // Widening or removing the clip: back to the saved state.
            aW.RestoreDC();
            // Restoring uses up the saved state, so a new one is made at once; the next reset and
            // the final RestoreDC in Run both depend on it.
            aW.SaveDC();
            aState.clip = ExportClip();
            // The restore also undoes the raster op and text settings made since the save. The
            // raster op is sent again here, the text settings before the next text.
            aW.SetRop2(Rop2Of(aState.rop));
            bTextStateKnown = false;
        }
        if (c.on) {
            if (c.rect.IsEmpty())
                aW.IntersectClipRect(0, 0, 0, 0);
            else
                aW.IntersectClipRect(c.rect.Left(), c.rect.Top(), c.rect.Right() + 1,
                                     c.rect.Bottom() + 1);
        }
        aState.clip = c;
    }

    static ExportClip ClipOf(const Region& r)
    {
        ExportClip c;
        c.on = true;
        c.rect = r.GetBoundRect();
        c.rect.Justify();
        return c;
    }

    // Called just before text is written, so font changes with no text after them cost no records.
    // The remembered values are those last sent, not those of aState, which is why a pop needs no
    // text handling of its own.
    void TextState()
    {
        const Font& f = aState.font;
        aW.SetFont(ToMetaFont(f));
        ColorRef tc = ToColorRef(f.GetColor()), bc = ToColorRef(f.GetFillColor());
        uint16_t align = f.GetAlign() == ALIGN_BASELINE ? META_TA_BASELINE
                         : f.GetAlign() == ALIGN_BOTTOM ? META_TA_BOTTOM
                                                        : META_TA_TOP;
        if (!bTextStateKnown || tc != nTextColor) aW.SetTextColor(tc);
        if (!bTextStateKnown || bc != nBkColor) aW.SetBkColor(bc);
        if (!bTextStateKnown || f.IsTransparent() != bTransparent) aW.SetBkMode(f.IsTransparent());
        if (!bTextStateKnown || align != nAlign) aW.SetTextAlign(align);
        nTextColor = tc;
        nBkColor = bc;
        bTransparent = f.IsTransparent();
        nAlign = align;
        bTextStateKnown = true;
    }

    static std::vector<MetaFileWriter::Point> Points(const std::vector<T_POINT<short>>& pts)
    {
        std::vector<MetaFileWriter::Point> out;
        out.reserve(pts.size());
        for (const auto& p : pts)
            out.push_back({p.X(), p.Y()});
        return out;
    }

    // Inclusive rectangle to GDI's exclusive right and bottom; false when
    // empty.
    static bool Box(T_RECTANGLE<short> r, int32_t& l, int32_t& t, int32_t& rr, int32_t& b)
    {
        // Has to come before the additions below: the marker -32768 plus 1 would look like a real
        // edge.
        if (r.IsEmpty()) return false;
        r.Justify();
        l = r.Left();
        t = r.Top();
        // Inclusive 10..19 becomes 10..20, still 10 units wide. The results are 32 bits wide, so
        // an edge at 32767 does not wrap.
        rr = r.Right() + 1;
        b = r.Bottom() + 1;
        return true;
    }

    void Do(const MetaAction& a)
    {
        int32_t l, t, r, b;
        switch (a.kind) {
        case MetaAction::PEN:
            aState.pen = a.pen;
            aW.SetPen(ToMetaPen(a.pen));
            break;
        case MetaAction::FILL:
            aState.brush = a.brush;
            aW.SetBrush(ToMetaBrush(a.brush));
            break;
        case MetaAction::FONT:
            aState.font = a.font;
            break;
        case MetaAction::RASTEROP:
            aState.rop = a.value;
            aW.SetRop2(Rop2Of(a.value));
            break;
        case MetaAction::CLIP:
            // A null region means no clip at all; other regions are reduced to their bounding
            // rectangle.
            if (a.region) SetClip(a.region->IsNull() ? ExportClip() : ClipOf(*a.region));
            break;
        case MetaAction::NOCLIP:
            SetClip(ExportClip());
            break;
        case MetaAction::INTERSECTCLIP: {
            ExportClip c;
            c.on = true;
            c.rect = a.rect;
            c.rect.Justify();
            // The writer would intersect anyway, but aState.clip must hold the true result for
            // later comparisons in SetClip.
            if (aState.clip.on) c.rect = c.rect.GetIntersection(aState.clip.rect);
            SetClip(c);
            break;
        }
        case MetaAction::PUSH:
            aStack.push_back(aState);
            break;
        case MetaAction::POP:
            if (!aStack.empty()) {
                ExportState s = aStack.back();
                aStack.pop_back();
                // SetClip compares with the clip still held in aState, so it must run before
                // aState is replaced. It may send the inner raster op again; Apply then sends the
                // restored one.
                SetClip(s.clip);
                aState = s;
                Apply(aState);
            }
            break;
        case MetaAction::PIXEL:
            aW.SetPixel(a.p1.X(), a.p1.Y(), ToColorRef(a.color));
            break;
        case MetaAction::POINT:
            // A point has no color of its own and takes the pen's, unlike PIXEL.
            aW.SetPixel(a.p1.X(), a.p1.Y(), ToColorRef(aState.pen.GetColor()));
            break;
        case MetaAction::LINE:
            aW.MoveTo(a.p1.X(), a.p1.Y());
            aW.LineTo(a.p2.X(), a.p2.Y());
            break;
        case MetaAction::RECT:
            if (!Box(a.rect, l, t, r, b)) break;
            if (a.round1 || a.round2)
                aW.RoundRect(l, t, r, b, a.round1, a.round2);
            else
                aW.Rectangle(l, t, r, b);
            break;
        case MetaAction::ELLIPSE:
            if (Box(a.rect, l, t, r, b)) aW.Ellipse(l, t, r, b);
            break;
        case MetaAction::ARC:
        case MetaAction::PIE:
        case MetaAction::CHORD:
            if (Box(a.rect, l, t, r, b))
                aW.ArcShape(a.kind == MetaAction::ARC   ? MetaFileWriter::ArcKind::Arc
                            : a.kind == MetaAction::PIE ? MetaFileWriter::ArcKind::Pie
                                                        : MetaFileWriter::ArcKind::Chord,
                            l, t, r, b, {a.p1.X(), a.p1.Y()}, {a.p2.X(), a.p2.Y()});
            break;
        case MetaAction::POLYLINE:
            aW.Polyline(Points(a.points));
            break;
        case MetaAction::POLYGON:
            aW.Polygon(Points(a.points));
            break;
        case MetaAction::TEXT:
        case MetaAction::KERNTEXT:
            if (a.text.Len() == 0) break;
            TextState();
            // The advances go out as recorded, step by step, not as the running sums that Play
            // builds.
            aW.TextOut(a.p1.X(), a.p1.Y(), std::string(a.text.GetStr(), a.text.Len()), a.dx);
            break;
        case MetaAction::BITMAP: {
            if (!a.bitmap || a.bitmap->IsEmpty()) break;
            const Bitmap* bmp = a.bitmap.get();
            // Declared outside the branch because bmp may point to it until StretchDIB is done.
            Bitmap part;
            T_SIZE<short> full = bmp->GetSizePixel();
            // Cuts out the source part when it is not the whole bitmap, so the writer can use the
            // full DIB as its source and no unused pixels are stored.
            if (a.p2 != T_POINT<short>(0, 0) || a.srcSize != full) {
                part = Bitmap(bmp->GetImage().copy(a.p2.X(), a.p2.Y(), a.srcSize.Width(),
                                                   a.srcSize.Height()));
                bmp = &part;
            }
            std::vector<uint8_t> header, bits;
            bmp->GetDIB(header, bits);
            if (header.empty()) break;
            T_SIZE<short> s = bmp->GetSizePixel();
            aW.StretchDIB(a.p1.X(), a.p1.Y(), a.size.Width(), a.size.Height(), s.Width(),
                          s.Height(), header, bits);
            break;
        }
        }
    }

    MetaFileWriter& aW;
    ExportState aState;
    std::vector<ExportState> aStack;
    bool bTextStateKnown = false;
    ColorRef nTextColor = 0, nBkColor = 0;
    bool bTransparent = false;
    uint16_t nAlign = 0;
};

// Hundredths of a millimetre per map unit.
double HmmPerUnit(uint16_t unit)
{
    switch (unit) {
    case MAP_100TH_MM:
        return 1;
    case MAP_10TH_MM:
        return 10;
    case MAP_MM:
        return 100;
    case MAP_CM:
        return 1000;
    case MAP_1000TH_INCH:
        return 2.54;
    case MAP_100TH_INCH:
        return 25.4;
    case MAP_10TH_INCH:
        return 254;
    case MAP_INCH:
        return 2540;
    case MAP_POINT:
        // An inch is 2540 hundredths of a millimetre, and holds 72 points or 1440 twips; one point
        // is about 35.28.
        return 2540.0 / 72;
    case MAP_TWIP:
        return 2540.0 / 1440;
    default:
        return 0; // no physical size
    }
}

// Rounds halves away from zero, the same for both signs: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundAway(double v)
{
    return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The actions are passed in because this free function cannot reach the private pImpl.
std::vector<uint8_t> Export(const GDIMetaFile& mtf, const std::vector<MetaAction>& actions,
                            MetaFileWriter& w)
{
    T_SIZE<short> pref = mtf.GetPrefSize();
    int32_t ex = pref.Width(), ey = pref.Height();
    if (ex == 0 || ey == 0) {
        ex = 4;
        ey = 3;
    }
    T_SIZE<int32_t> hmm = mtf.GetSizeHmm();
    w.Begin(std::abs(ex), std::abs(ey), hmm.Width(), hmm.Height());
    Exporter(w).Run(actions);
    return w.Finish();
}

bool WriteFile(const String& path, const std::vector<uint8_t>& data)
{
    // QSaveFile writes to a temporary file that replaces path only on commit, so a failed write
    // leaves any earlier file there as it was.
    QSaveFile f(QString::fromStdString(path.ToUtf8()));
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size())) !=
        static_cast<qint64>(data.size())) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace

T_SIZE<int32_t> GDIMetaFile::GetSizeHmm() const
{
    int32_t w = pImpl->prefSize.Width(), h = pImpl->prefSize.Height();
    if (w == 0 || h == 0) {
        w = 4;
        h = 3;
    }
    double f = HmmPerUnit(pImpl->prefMapMode.GetMapUnit());
    // Units without a physical size are scaled to 12000 hundredths, or 120 mm, across: 800 x 600
    // pixels give a factor of 15 and a size of 12000 x 9000. The width cannot be 0 here, as the 4
    // x 3 default was applied above.
    if (f == 0) f = 12000.0 / w;
    return T_SIZE<int32_t>(RoundAway(w * f), RoundAway(h * f));
}

std::vector<uint8_t> GDIMetaFile::GetWMFData() const
{
    WmfWriter w;
    return Export(*this, pImpl->actions, w);
}

std::vector<uint8_t> GDIMetaFile::GetEMFData() const
{
    EmfWriter w;
    return Export(*this, pImpl->actions, w);
}

bool GDIMetaFile::WriteWMF(const String& path) const
{
    return WriteFile(path, GetWMFData());
}
bool GDIMetaFile::WriteEMF(const String& path) const
{
    return WriteFile(path, GetEMFData());
}

} // namespace SV
