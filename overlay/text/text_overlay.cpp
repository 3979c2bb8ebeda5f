/*
 * Draws a block of text at an anchor and works out the rotated rectangle around it. The place of a
 * text lives in m_xform, and m_anchor is the point onto which that transform maps the origin.
 * Moves, scalings and changes of text or style end in recalcBounds, which brings the anchor up to
 * date and marks the bounds invalid; the next Draw measures them for its output. Reading from a
 * file takes two steps, Registrate and then SetupAfterLoad, since the transform is rebuilt from
 * the stored anchor.
 */
#include "overlay/text/text_overlay.h"

#include "base/geometry/format_util.h"
#include "base/geometry/rounding.h"
#include "base/param/typed_parameter.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "gui/x_output.h"
#include "overlay/core/overlay_local.h"
#include "overlay/editors/text_overlay_editor.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using ovrlocal::kEmpty;

// floor(v + 0.5).
int32_t RoundUp(double v)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    return int32_t(std::floor(v + 0.5));
}

} // namespace

// --------------------------------------------------------------- TextOverlay

TextOverlay::TextOverlay(OvrType type) : TextOverlay(TextParameter(-1), type) {}

TextOverlay::TextOverlay(const TextParameter& style, OvrType type)
    : XOverlayData(type), m_text("Text"), m_style(style)
{
    m_flags = OVRFLAG_SCALE;
}

// m_storedAnchor and m_readPending are not copied: a copy made between Registrate and
// SetupAfterLoad does not take over the anchor that was read.
TextOverlay::TextOverlay(const TextOverlay& other)
    : SV::LinkHdl(other), XOverlayData(other), m_text(other.m_text), m_style(other.m_style),
      m_anchor(other.m_anchor), m_xform(other.m_xform), m_boundsValid(other.m_boundsValid)
{
    m_edges[0] = other.m_edges[0];
    m_edges[1] = other.m_edges[1];
}

TextOverlay::~TextOverlay() = default;

TextOverlay& TextOverlay::operator=(const TextOverlay& other)
{
    // The cast picks the virtual overload; without it this operator would call itself without end.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& TextOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    // From an overlay of another kind only the base fields are taken; text, style, anchor and
    // transform stay as they are.
    if (auto* o = dynamic_cast<const TextOverlay*>(&other)) {
        m_text = o->m_text;
        m_style = o->m_style;
        m_anchor = o->m_anchor;
        m_xform = o->m_xform;
        m_boundsValid = o->m_boundsValid;
        m_edges[0] = o->m_edges[0];
        m_edges[1] = o->m_edges[1];
    }
    XOverlayData::operator=(other);
    return *this;
}

void TextOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    XOverlayData::Registrate(list, mode, user);
    m_style.Registrate(108, list, mode);
    list->Registrate(103, &m_text);
    // Refreshed here so that saving writes the present anchor. It is a member because the list
    // gets its address and SetupAfterLoad reads it later.
    m_storedAnchor = m_anchor.ToPair();
    list->Registrate(104, &m_storedAnchor);
    if (mode != XLOAD_LOAD && mode != XLOAD_IMPORT) return;
    m_readPending = true;
    // The four single items are registered for reading only, so saving never writes them. Each
    // changes its part of the style only if its read succeeds. The links hold this, so the overlay
    // must outlive their use.
    list->Registrate(100, XLoadList::LoaderLink([this](XLoader* l, void*) {
                         short angle = 0;
                         if (l->ReadShortItem(&angle, 1)) m_style.SetAngle(angle);
                     }));
    list->Registrate(101, XLoadList::LoaderLink([this](XLoader* l, void*) {
                         int32_t style = 0;
                         if (l->ReadLongItem(&style, 1)) m_style.SetStyle(style);
                     }));
    list->Registrate(102, XLoadList::LoaderLink([this](XLoader* l, void*) {
                         SV::Font font;
                         if (l->ReadFontItem(&font, 1)) m_style.SetFont(font);
                     }));
    list->Registrate(105, XLoadList::LoaderLink([this](XLoader* l, void*) {
                         double size = 0;
                         if (l->ReadDoubleItem(&size, 1)) m_style.SetFontSize(size);
                     }));
}

bool TextOverlay::IsA(OvrType type) const
{
    return type == OVRKIND_TEXT || type == OVRFAMILY_ANNOTATION || type == OVRTYPE_TEXT ||
           XOverlayData::IsA(type);
}

std::shared_ptr<XOverlayData> TextOverlay::clone(bool) const
{
    return std::make_shared<TextOverlay>(*this);
}

void TextOverlay::SetText(const SV::String& text)
{
    m_text = text;
    recalcBounds();
}

void TextOverlay::SetTextStyle(const TextParameter& style)
{
    m_style = style;
    recalcBounds();
}

void TextOverlay::MoveTo(const T_POINT<int32_t>& point)
{
    // Right only while m_anchor matches the transform: from (10,20) to (50,5) the move is
    // (40,-15).
    MoveBy(point - m_anchor);
}

void TextOverlay::MoveBy(const T_POINT<int32_t>& delta)
{
    m_xform.MoveBy(delta.X(), delta.Y());
    recalcBounds();
}

void TextOverlay::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    m_xform.ScaleBy(x, y, xZero, yZero);
    recalcBounds();
}

void TextOverlay::Transform(const LinXForm& xform)
{
    m_xform ^= xform;
    recalcBounds();
}

T_POINT<int32_t> TextOverlay::GetEdge(uint32_t index) const
{
    // Edge 0 is the anchor also before the bounds were taken for an output,
    // so that a text placed or moved and not yet drawn tells where it is.
    if (index == 0 && !m_boundsValid) return m_anchor;
    // Edge 1 has no such substitute: until the next CalcBounds it stays where the last one put it.
    return index < 2 ? m_edges[index] : T_POINT<int32_t>(0, 0);
}

void TextOverlay::recalcBounds()
{
    // Without an output the text cannot be measured, so the old rectangle keeps its size and
    // travels with the anchor: from (10,20) to (15,18) it shifts by (5,-2). The shift needs the
    // old m_anchor, which is therefore replaced last.
    m_boundsValid = false;
    const T_POINT<int32_t> anchor = m_xform.Translate(DPoint(0, 0));
    m_rect.Move(anchor.X() - m_anchor.X(), anchor.Y() - m_anchor.Y());
    m_anchor = anchor;
}

void TextOverlay::SetupAfterLoad()
{
    XOverlayData::SetupAfterLoad();
    m_boundsValid = false;
    if (!m_readPending) return;
    m_readPending = false;
    // The transform is not stored: it is placed so that the origin maps onto
    // the stored anchor (for a new overlay the anchor is added to the identity).
    m_anchor = T_POINT<int32_t>(m_storedAnchor);
    const DPoint origin = m_xform.TranslateDouble(DPoint(0, 0));
    // If the transform already takes the origin to (30,40) and the stored anchor is (100,50), it
    // moves by (70,10).
    m_xform.MoveBy(m_anchor.X() - origin.X(), m_anchor.Y() - origin.Y());
}

SV::String TextOverlay::GetDescription() const
{
    SV::String s = GetTypeString();
    s += " \"";
    s += m_text;
    s += "\" at position (";
    s += SV::String(int(m_anchor.X()));
    s += ",";
    s += SV::String(int(m_anchor.Y()));
    s += ")";
    return s;
}

void TextOverlay::WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const
{
    if (!app) return;
    XOverlayData::WriteToIniFile(app, group, key);
    app->WriteKey(key + ".3", FormatUtil::LPairToString(m_anchor.ToPair()));
}

void TextOverlay::ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key)
{
    if (!app) return;
    XOverlayData::ReadFromIniFile(app, group, key);
    // The transform is not kept: the anchor places the text.
    const SV::String v = app->ReadKey(key + ".3", SV::String());
    // Without the key the text stays where it is.
    if (v.IsEmpty()) return;
    // MoveTo shifts m_rect along with the anchor; putting the copy back keeps the rectangle as it
    // was after the base class had read its keys.
    const T_RECTANGLE<int32_t> rect = m_rect;
    MoveTo(FormatUtil::StringToLPoint(v));
    m_rect = rect;
}

SV::Font TextOverlay::GetFontWithAdaptedSize(const XOutput& output) const
{
    SV::Font font = m_style.GetFont();
    T_SIZE<int32_t> raw = output.LogicToRaw(DSize(0, m_style.GetFontSize()), 8);
    // Width and height change places for the values 2, 3, 6 and 7: 3 / 2 is 1, odd, so they swap;
    // 5 / 2 is 2, even, so they do not.
    if ((output.GetRotOp() / 2) % 2 == 1) raw = T_SIZE<int32_t>(raw.Height(), raw.Width());
    font.ChangeSize(output.toDevice(raw));
    return font;
}

void TextOverlay::CalcBounds(const XOutput& output, const SV::Font* given)
{
    const SV::Font font = given ? *given : GetFontWithAdaptedSize(output);
    SV::Font measured(font);
    // Measured unrotated, so that W and H are the sides of the upright block; the angle comes in
    // below through sine and cosine.
    measured.ChangeLineOrientation(0);
    SV::VirtualDevice device;
    device.ChangeFont(measured);
    const SV::FontMetric metric = device.GetFontMetric();
    const int32_t h = metric.GetAscent() + metric.GetDescent();
    const uint16_t lines = std::max<uint16_t>(1, m_text.GetTokenCount('\n'));
    const int32_t H = int16_t(h * lines);
    int32_t W = 0;
    for (uint16_t i = 0; i < lines; ++i)
        W = std::max(W, device.GetTextWidth(m_text.GetToken(i, '\n')));
    if (m_text.IsEmpty()) W = 0;
    // Nothing to enclose: the rectangle and both edges shrink to the anchor, also for a
    // measure-only style.
    if (W == 0 || H == 0) {
        m_rect = T_RECTANGLE<int32_t>(m_anchor, m_anchor);
        m_edges[0] = m_edges[1] = m_anchor;
        return;
    }
    // Tenths of a degree to radians: 900 gives half of pi.
    const double theta = output.AngleToDevice(m_style.GetAngle()) / 1800.0 * M_PI;
    const double c = std::cos(theta), s = std::sin(theta);
    int32_t a = m_style.GetStyle() & TEXTSTYLE_ALIGN_MASK;
    // On a flipped output left and right change places. This relies on their values differing in
    // exactly the bits of 5; centre is left out because the XOR would turn it into something else.
    if (output.IsFlipped() && a != TEXTSTYLE_CENTER) a ^= 5;
    // Sides of the upright box around the rotated block: W 100 and H 20 give 100 by 20 at 0
    // degrees and 20 by 100 at 90.
    const double bw = W * std::fabs(c) + H * std::fabs(s);
    const double bh = W * std::fabs(s) + H * std::fabs(c);
    const int32_t BW = RoundUp(bw), BH = RoundUp(bh);
    // Offset from the box's top left corner to the anchor, which sits at the top of the first
    // line, at its left end, middle or right end. For W 100 and H 20 unrotated, ox is 0, 50 or 100
    // and oy is 0. Left-aligned at 90 degrees it is (0,100): the text runs upwards from the box's
    // lower left corner.
    int32_t ox = 0, oy = 0;
    if (a == TEXTSTYLE_LEFT) {
        ox = RoundUp((bw - W * c - H * s) * 0.5);
        oy = RoundUp((bh + W * s - H * c) * 0.5);
    } else if (a == TEXTSTYLE_CENTER) {
        ox = RoundUp((bw - H * s) * 0.5);
        oy = RoundUp((bh - H * c) * 0.5);
    } else if (a == TEXTSTYLE_RIGHT) {
        ox = RoundUp((bw + W * c - H * s) * 0.5);
        oy = RoundUp((bh - W * s - H * c) * 0.5);
    }
    const T_POINT<short> d = output.toDevice(m_anchor);
    // Such a text gets the kEmpty rectangle, but its edges are still computed below.
    if (m_style.HasStyle(TEXTSTYLE_MEASURE_ONLY)) {
        m_rect = T_RECTANGLE<int32_t>(0, 0, kEmpty, kEmpty);
    } else {
        const T_RECTANGLE<short> dev(T_POINT<short>(short(d.X() - ox), short(d.Y() - oy)),
                                     T_SIZE<short>(short(BW), short(BH)));
        m_rect = output.toRaw(dev);
    }
    // Edge 1 lies one block height below the anchor and, unless centred, at the far end of the
    // line. With W 100 and H 20 unrotated that is (100,20) for left, (0,20) for centre and
    // (-100,20) for right.
    const int32_t dx0 = a == TEXTSTYLE_LEFT ? W : (a == TEXTSTYLE_RIGHT ? -W : 0);
    const T_POINT<short> p(short(RoundUp(dx0 * c + H * s)), short(RoundUp(H * c - dx0 * s)));
    // Taken through device coordinates and back, so it can differ from m_anchor by rounding.
    m_edges[0] = output.toRaw(d);
    m_edges[1] = output.toRaw(T_POINT<short>(short(d.X() + p.X()), short(d.Y() + p.Y())));
}

void TextOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    const SV::Font font = GetFontWithAdaptedSize(output);
    // The font is already sized in device pixels, which XTEXT_DEVICE_SIZE tells DrawText.
    output.DrawText(m_anchor, m_text, font, m_style.GetStyle() | XTEXT_DEVICE_SIZE,
                    m_style.GetAngle(), nullptr);
    // Measured once, for the first output drawn on; later draws on other outputs keep these bounds
    // until recalcBounds. CalcBounds does not set the flag itself, so after a direct call the next
    // Draw measures again.
    if (!m_boundsValid) {
        CalcBounds(output, &font);
        m_boundsValid = true;
    }
}

XOverlayEditor* TextOverlay::CreateEditor(XOutput& output,
                                          const std::shared_ptr<XOverlayData>& self)
{
    return new TextOverlayEditor(output, self);
}

// --------------------------------------------------------- TextOverlayWithId

TextOverlayWithId::TextOverlayWithId(const SV::String& typeText, OvrType type, short id)
    : TextOverlay(type), m_id(id), m_typeText(typeText)
{
}

TextOverlayWithId::TextOverlayWithId(const TextParameter& style, const SV::String& typeText,
                                     OvrType type, short id)
    : TextOverlay(style, type), m_id(id), m_typeText(typeText)
{
}

TextOverlayWithId::TextOverlayWithId(const TextOverlayWithId& other)
    : TextOverlay(other), m_id(other.m_id), m_typeText(other.m_typeText)
{
}

TextOverlayWithId::~TextOverlayWithId() = default;

TextOverlayWithId& TextOverlayWithId::operator=(const TextOverlayWithId& other)
{
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& TextOverlayWithId::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    // A plain TextOverlay as source leaves id and type text alone, while its text and style are
    // still taken below.
    if (auto* o = dynamic_cast<const TextOverlayWithId*>(&other)) {
        m_id = o->m_id;
        m_typeText = o->GetTypeString();
    }
    // The qualified name switches off virtual dispatch, which would lead straight back here.
    TextOverlay::operator=(other);
    return *this;
}

void TextOverlayWithId::Registrate(XLoadList* list, short mode, void* user)
{
    TextOverlay::Registrate(list, mode, user);
    list->Registrate(106, &m_id);
    list->Registrate(107, &m_typeText);
}

std::shared_ptr<XOverlayData> TextOverlayWithId::clone(bool) const
{
    // The copy constructor is protected and out of make_shared's reach, so a new object is built
    // and then assigned. The id -1 only fills the place until the assignment brings the real one.
    auto copy = std::make_shared<TextOverlayWithId>(GetTypeString(), GetType(), short(-1));
    *copy = static_cast<const XOverlayData&>(*this);
    return copy;
}

// --------------------------------------------------------- LegendTextOverlay

LegendTextOverlay::LegendTextOverlay(short id)
    : TextOverlayWithId(SV::String("Legend"), OVRTYPE_LEGEND, id)
{
}

LegendTextOverlay::LegendTextOverlay(const TextParameter& style, short id)
    : TextOverlayWithId(style, SV::String("Legend"), OVRTYPE_LEGEND, id)
{
}

LegendTextOverlay::LegendTextOverlay(const LegendTextOverlay& other) : TextOverlayWithId(other) {}

LegendTextOverlay::~LegendTextOverlay() = default;

LegendTextOverlay& LegendTextOverlay::operator=(const LegendTextOverlay& other)
{
    TextOverlayWithId::operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

bool LegendTextOverlay::IsA(OvrType type) const
{
    // The base classes are not asked, so OVRTYPE_TEXT and OVRFAMILY_ANNOTATION get false, although
    // GetFamily still returns the annotation family.
    return type == OVRTYPE_LEGEND || type == OVRKIND_TEXT;
}

std::shared_ptr<XOverlayData> LegendTextOverlay::clone(bool) const
{
    return std::make_shared<LegendTextOverlay>(*this);
}

// -------------------------------------------------------- DataAnnotationList

DataAnnotationList::DataAnnotationList()
{
    AddTag(1, OVRTYPE_LEGEND);
}

DataAnnotationList::~DataAnnotationList() = default;

OverlayPtr DataAnnotationList::CreateOverlay(OvrType type)
{
    // Other types give a null pointer, which callers must expect.
    if (type != OVRTYPE_LEGEND) return OverlayPtr();
    return std::make_shared<LegendTextOverlay>(short(-1));
}

int32_t DataAnnotationList::VirtualOverlayEventHandler(OverlayEvent* event)
{
    // Both events end here with 0 and do not reach the base handler; all others, and a null event,
    // are passed on.
    if (event && (event->GetType() == OVREVT_GET_ALL || event->GetType() == OVREVT_GET_CLONES))
        return 0;
    return ImgOverlayList::VirtualOverlayEventHandler(event);
}

LegendTextOverlay* ImgOverlayListGetLegend(ImgOverlayList& list, short id)
{
    // Entries of other types are skipped, and of several legends with the same id only the first
    // is found. The pointer returned does not keep the legend alive; the list's entry does.
    for (const OverlayPtr& o : list)
        if (auto* legend = dynamic_cast<LegendTextOverlay*>(o.get()))
            if (legend->GetId() == id) return legend;
    return nullptr;
}
