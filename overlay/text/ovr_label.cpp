/*
 * Generates, places, draws and stores the text labels of overlays. Setup turns a one-character
 * pattern into a list of labels; the list's Draw rebuilds them when their number differs from the
 * overlay's edge count, works out an anchor beside each edge point and passes it to the label's
 * Draw. That one adds the label's offset, draws text and leader line, and records the covered
 * rectangle, which GetBounds later reports. Bounds therefore describe the last drawing, not the
 * current data. Settings files hold the labels one by one, while Registrate covers just the flags
 * and the pattern.
 */
#include "overlay/text/ovr_label.h"

#include "base/geometry/format_util.h"
#include "base/geometry/lin_x_form.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "base/geometry/transformation.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "gui/x_output.h"
#include "overlay/core/overlay_data.h"
#include "overlay/core/overlay_local.h"

#include <cmath>
#include <cstdio>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using ovrlocal::kEmpty;
// Corner labels read from a settings file: no overlay has more edges that
// carry labels; a larger count is damaged input.
constexpr int32_t kMaxIniLabels = 65536;

// Start value for the bounds of a new label and for the union in OvrLabelList::GetBounds.
T_RECTANGLE<int32_t> EmptyRect()
{
    return T_RECTANGLE<int32_t>(0, 0, kEmpty, kEmpty);
}

// Writes a flag word in decimal, the form that ToULong reads back in SetParam and ReadFromIniFile.
SV::String Unsigned(uint32_t value)
{
    return SV::String(static_cast<unsigned int>(value));
}

} // namespace

// ------------------------------------------------------------------ OvrLabel

OvrLabel::OvrLabel() : m_bounds(EmptyRect()) {}

OvrLabel::OvrLabel(const SV::String& text, uint32_t flags)
    : m_text(text), m_bounds(EmptyRect()), m_flags(flags)
{
}

OvrLabel::OvrLabel(const OvrLabel& other)
    : SV::LinkHdl(other), m_text(other.m_text), m_offset(other.m_offset), m_bounds(other.m_bounds),
      m_flags(other.m_flags)
{
}

OvrLabel& OvrLabel::operator=(const OvrLabel& other)
{
    m_text = other.m_text;
    m_offset = other.m_offset;
    m_bounds = other.m_bounds;
    m_flags = other.m_flags;
    return *this;
}

OvrLabel::~OvrLabel() = default;

bool OvrLabel::HasSameData(const OvrLabel& other) const
{
    return m_text == other.m_text && m_offset == other.m_offset && m_flags == other.m_flags;
}

void OvrLabel::SetText(const SV::String& text, uint32_t flags)
{
    m_text = text;
    // The high bits, such as OVRLABEL_NO_LEADER, survive a change of text. With flags 0x10003 and
    // a new value of 0x5 the result is 0x10005.
    m_flags = (m_flags & ~uint32_t(OVRLABEL_TEXT_FLAGS)) | (flags & OVRLABEL_TEXT_FLAGS);
}

void OvrLabel::Transform(const LinXForm& xform)
{
    // Without the flag the offset stays a fixed displacement from whatever anchor Draw is given.
    if (HasAllFlags(OVRLABEL_TRANSFORMED)) xform.TranslateInPlace(m_offset);
}

void OvrLabel::Transform(const RTransformation& trafo)
{
    if (HasAllFlags(OVRLABEL_TRANSFORMED)) trafo.Transform(m_offset);
}

void OvrLabel::Draw(XOutput& output, const T_POINT<int32_t>& anchor) const
{
    SV::OutputDevice* device = output.GetOutputDevice();
    if (!device) return;
    const SV::Font& font = output.GetFont();
    // The device font is set in device pixels (XOutput::ChangeLabelFont).
    // A label over the image keeps a colour that stands out from it.
    int32_t flags = int32_t(m_flags & OVRLABEL_TEXT_FLAGS) | XTEXT_DEVICE_SIZE | XTEXT_KEEP_HALIGN |
                    XTEXT_CONTRAST;
    if (font.IsTransparent()) flags |= XTEXT_TRANSPARENT;
    output.DrawText(anchor + m_offset, m_text, font, flags, output.AngleToRaw(0), &m_bounds);
    // Without a text rectangle there is nothing for a leader line to point from.
    if (m_bounds.IsEmpty()) return;

    T_RECTANGLE<short> box = output.toDevice(m_bounds);
    // The margin of 5 pixels widens only this local box, not m_bounds. An anchor inside the
    // widened box is so close to the text that no line is drawn.
    InflateRectangle(box, 5, 5);
    const T_POINT<short> a = output.toDevice(anchor);
    if (box.IsInside(a) || HasAllFlags(OVRLABEL_NO_LEADER)) return;

    // The leader line ends 3 pixels before the side of the text box that
    // faces the anchor.
    const int32_t midX = (int32_t(box.Left()) + box.Right()) / 2;
    const int32_t midY = (int32_t(box.Top()) + box.Bottom()) / 2;
    const int32_t dx = midX - a.X(), dy = midY - a.Y();
    T_POINT<short> end;
    // The larger of the two distances picks the side, and a tie goes to top or bottom. For an
    // anchor at (100, 100) and a box from x 140 to 180 and y 90 to 110, the middle is (160, 100),
    // so dx is 60 and dy is 0; the line ends left of the box at (137, 100).
    if (dy >= std::abs(dx))
        end = T_POINT<short>(short(midX), short(box.Top() - 3));
    else if (-dy >= std::abs(dx))
        end = T_POINT<short>(short(midX), short(box.Bottom() + 3));
    else if (dx > 0)
        end = T_POINT<short>(short(box.Left() - 3), short(midY));
    else
        end = T_POINT<short>(short(box.Right() + 3), short(midY));
    device->DrawLine(a, end);
    // The end may lie left of or above the anchor, so the rectangle is put in order by Justify
    // before it joins the bounds.
    T_RECTANGLE<int32_t> line(anchor, output.toRaw(end));
    m_bounds.Union(line.Justify());
}

// The order of the items must match Write. If the second item fails, the text has already been
// replaced while the offset keeps its old value. Flags and bounds are not part of this form.
bool OvrLabel::Read(XLoader* loader, void*)
{
    SV::T_PAIR<int32_t> offset;
    if (!loader->ReadStringItem(&m_text, 1)) return false;
    if (!loader->ReadLPairItem(&offset, 1)) return false;
    m_offset = T_POINT<int32_t>(offset);
    return true;
}

bool OvrLabel::Write(XLoader* loader, void*) const
{
    const SV::T_PAIR<int32_t> offset = m_offset.ToPair();
    if (!loader->WriteStringItem(&m_text, 1)) return false;
    return loader->WriteLPairItem(&offset, 1) != 0;
}

SV::String OvrLabel::GetParam() const
{
    SV::String s = Name();
    s += ' ';
    // Blanks separate the fields, so those inside the text are swapped for character 1 to keep it
    // a single token.
    s += StringUtil::UnSpacedString(m_text, char(1));
    s += ' ';
    s += FormatUtil::LPairToString(m_offset.ToPair());
    s += ' ';
    s += FormatUtil::LRectangleToString(m_bounds);
    s += ' ';
    s += Unsigned(m_flags);
    return s;
}

void OvrLabel::SetParam(const SV::String& param)
{
    // The offset and bounds strings end with a blank of their own, so GetParam leaves double
    // blanks that would otherwise count as empty tokens.
    const SV::String s = StringUtil::StringEraseDoubleSeparators(param, ' ');
    // An empty text leaves no token of its own once the blanks are
    // collapsed: the form is then one token shorter and its fields start at
    // token 1.
    uint16_t first = 2;
    // A full form has nine tokens: name, text, two for the offset, four for the bounds and one for
    // the flags. "OvrLabel A 3 4 0 0 10 20 0" has its offset at tokens 2 and 3; with an empty
    // text, "OvrLabel 3 4 0 0 10 20 0" has eight and the offset starts at 1.
    if (s.GetTokenCount(' ') == 8) {
        m_text = SV::String();
        first = 1;
    } else {
        m_text = StringUtil::SpacedString(s.GetToken(1, ' '), char(1));
    }
    auto token = [&](uint16_t i) { return s.GetToken(uint16_t(first + i), ' '); };
    m_offset = FormatUtil::StringToLPoint(token(0) + " " + token(1));
    SV::String rect;
    for (uint16_t i = 2; i < 6; ++i)
        rect += token(i) + " ";
    // Four missing tokens leave just the four added blanks, and the bounds then keep their value.
    // Missing flags are treated the same way below.
    if (rect != "    ") m_bounds = FormatUtil::StringToLRectangle(rect);
    const SV::String flags = token(6);
    if (!flags.IsEmpty()) m_flags = flags.ToULong();
}

void OvrLabel::WriteToIniFile(XApp* app, const SV::String&, const SV::String& key) const
{
    if (app) app->WriteKey(key, GetParam());
}

void OvrLabel::ReadFromIniFile(XApp* app, const SV::String&, const SV::String& key)
{
    if (!app) return;
    // An absent or empty entry leaves the label as it was.
    const SV::String value = app->ReadKey(key, SV::String());
    if (!value.IsEmpty()) SetParam(value);
}

// -------------------------------------------------------------- OvrLabelList

OvrLabelList::OvrLabelList() = default;

OvrLabelList::OvrLabelList(const OvrLabelList& other)
    : XLoadData(other), m_labels(other.m_labels), m_pattern(other.m_pattern),
      m_listFlags(other.m_listFlags), m_labelFlags(other.m_labelFlags)
{
}

OvrLabelList& OvrLabelList::operator=(const OvrLabelList& other)
{
    Copy(other);
    return *this;
}

OvrLabelList::~OvrLabelList() = default;

bool OvrLabelList::HasSameData(const OvrLabelList& other) const
{
    // The sizes must agree before the loop indexes both lists with the same i.
    if (m_labels.size() != other.m_labels.size() || m_pattern != other.m_pattern ||
        m_listFlags != other.m_listFlags || m_labelFlags != other.m_labelFlags)
        return false;
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (!m_labels[i].HasSameData(other.m_labels[i])) return false;
    return true;
}

// Since offset and overlay are not taken over, a later Reset of the target regenerates the copied
// labels with the target's own offset and overlay.
void OvrLabelList::Copy(const OvrLabelList& other)
{
    if (&other == this) return;
    m_labels = other.m_labels;
    m_pattern = other.m_pattern;
    m_listFlags = other.m_listFlags;
    m_labelFlags = other.m_labelFlags;
}

void OvrLabelList::Setup(const XOverlayData* overlay, const SV::String& pattern, uint32_t listFlags,
                         uint32_t labelFlags, int32_t count, const T_POINT<int32_t>& offset)
{
    m_listFlags = listFlags;
    m_labelFlags = labelFlags;
    m_offset = offset;
    // The pointer is kept but not owned. Reset hands it to Setup again, which reads edges from it
    // when the labels are transformed, so the overlay has to be alive then.
    m_overlay = overlay;
    m_labels.clear();
    m_pattern = pattern;

    // Character 1 stands in for an empty pattern: labels are still created, one per count, so that
    // the list matches the edge count. A pattern of two or more characters leaves the list empty.
    const SV::String work = pattern.IsEmpty() ? SV::String(char(1)) : pattern;
    if (work.Len() != 1) return;
    char c = work.GetChar(0);
    for (int32_t i = 0; i < count; ++i) {
        OvrLabel label(SV::String(c), labelFlags);
        if (labelFlags & OVRLABEL_TRANSFORMED) {
            if (overlay) label.SetOffset(overlay->GetEdge(uint32_t(i)) + offset);
        } else {
            label.SetOffset(offset);
        }
        m_labels.push_back(label);
        // The placeholder is not counted up, so that the last loop can still recognize it.
        if (c != char(1)) c = char(c + 1);
    }
    // Serves a closed outline whose last point continues at the second: five labels from "A" read
    // A, B, C, D, B. The label keeps its own offset and high flag bits. With two labels the last
    // is the second, and nothing changes.
    if ((listFlags & OVRLABELS_LAST_AS_SECOND) && m_labels.size() >= 2) {
        const OvrLabel& second = m_labels[1];
        m_labels.back().SetText(second.GetText(), second.GetFlags());
    }
    // Runs after the copy above, so a copied placeholder is emptied too. Draw skips labels with
    // empty text.
    for (OvrLabel& label : m_labels)
        if (label.GetText() == SV::String(char(1))) label.SetText(SV::String(), 0);
}

void OvrLabelList::Reset()
{
    if (m_listFlags & OVRLABELS_FIXED) return;
    // Setup takes pattern and offset by reference and assigns both members, so it is given copies
    // instead of references to its own targets.
    const SV::String pattern = m_pattern;
    const T_POINT<int32_t> offset = m_offset;
    Setup(m_overlay, pattern, m_listFlags, m_labelFlags, GetCount(), offset);
}

// Regenerating discards texts and offsets set on single labels. Switching OVRLABELS_FIXED on takes
// effect before Reset and so keeps them; switching it off rebuilds at once.
void OvrLabelList::SetFlags(uint32_t bits, bool on)
{
    m_listFlags = on ? (m_listFlags | bits) : (m_listFlags & ~bits);
    Reset();
}

void OvrLabelList::Draw(XOutput& output, const XOverlayData& overlay) const
{
    if ((m_listFlags & OVRLABELS_ONLY_ACTIVE) && !overlay.HasState(OVRSTATE_ACTIVE)) return;
    if ((m_listFlags & OVRLABELS_NOT_DRAGGED) && overlay.HasState(OVRSTATE_DRAGGED)) return;
    if (output.IsPrinter()) return;
    const uint32_t edges = overlay.GetEdgeCount();
    // The labels are a cache of the edges: regenerated, one per edge, when
    // they no longer match.
    if (edges != uint32_t(m_labels.size()) && !(m_listFlags & OVRLABELS_FIXED)) {
        auto* self = const_cast<OvrLabelList*>(this);
        const SV::String pattern = m_pattern;
        const T_POINT<int32_t> offset = m_offset;
        // Also stores this overlay as the one a later Reset uses.
        self->Setup(&overlay, pattern, m_listFlags, m_labelFlags, int32_t(edges), offset);
    }
    if (m_labels.empty() || !output.GetOutputDevice()) return;

    const XOverlayData* reference = &overlay;
    // OVRLABELS_BY_PARENT consists of two bits, and one alone does not select the parent.
    if (HasAllFlags(OVRLABELS_BY_PARENT) && overlay.Parent()) reference = overlay.Parent();
    const uint32_t refCount = reference->GetEdgeCount();

    const T_SIZE<short> xSize = output.GetOutputDevice()->GetTextSize(SV::String("X"));
    // The height of an X in the device's current font, converted to raw units, keeps the gap
    // between corner and label in step with the text size.
    const double height = output.toRaw(T_SIZE<short>(0, xSize.Height())).Height();
    const double reach = (m_listFlags & OVRLABELS_OUTSIDE) ? -0.8 * height : 0.8 * height;

    const int32_t last = int32_t(m_labels.size()) - 1;
    for (int32_t i = 0; i <= last; ++i) {
        if ((m_listFlags & OVRLABELS_FIRST_AND_LAST) && i != 0 && i != last) continue;
        const OvrLabel& label = m_labels[size_t(i)];
        if (label.GetText().IsEmpty()) continue;
        const T_POINT<int32_t> edge = overlay.GetEdge(uint32_t(i));

        uint32_t vertex = uint32_t(i);
        // The overlay's points need not be the parent's corners, so the nearest corner supplies
        // the direction. On equal distances the lower index wins.
        if (reference != &overlay) {
            double best = 1e100;
            for (uint32_t k = 0; k < refCount; ++k) {
                const double d = (DPoint(reference->GetEdge(k)) - DPoint(edge)).Length();
                if (d < best) {
                    best = d;
                    vertex = k;
                }
            }
        }
        // Stays zero when the reference has no edges, which puts the anchor on the edge point
        // itself.
        DPoint dir(0, 0);
        if (refCount > 0) {
            const DPoint at(reference->GetEdge(vertex));
            DPoint next = DPoint(reference->GetEdge((vertex + 1) % refCount)) - at;
            // Adding refCount before subtracting 1 keeps the unsigned index from wrapping below
            // zero: for vertex 0 of 4 it gives 3.
            DPoint prev = DPoint(reference->GetEdge((vertex + refCount - 1) % refCount)) - at;
            // Unit vectors make the sum bisect the corner whatever the lengths of its sides.
            // Coinciding points give a zero vector, which must not be divided by its length.
            if (next.Length() >= 1e-9) next /= next.Length();
            if (prev.Length() >= 1e-9) prev /= prev.Length();
            dir = next + prev;
            if (dir.Length() > 1e-9) dir /= dir.Length();
        }
        // For a corner at (0, 0) with neighbours (10, 0) and (0, 10), dir is about (0.71, 0.71). A
        // text height of 20 gives a reach of 16 and the anchor (11, 11), or (-11, -11) with
        // OVRLABELS_OUTSIDE. On a straight run the two directions cancel and the anchor stays on
        // the point.
        const T_POINT<int32_t> anchor(GeometryRounding::RoundHalfAway(edge.X() + dir.X() * reach),
                                      GeometryRounding::RoundHalfAway(edge.Y() + dir.Y() * reach));
        label.Draw(output, anchor);
    }
}

T_RECTANGLE<int32_t> OvrLabelList::GetBounds(bool withLabels) const
{
    T_RECTANGLE<int32_t> r = EmptyRect();
    if (withLabels)
        for (const OvrLabel& label : m_labels)
            r.Union(label.GetBounds());
    return r;
}

void OvrLabelList::Transform(const LinXForm& xform)
{
    for (OvrLabel& label : m_labels)
        label.Transform(xform);
}

void OvrLabelList::Transform(const RTransformation& trafo)
{
    for (OvrLabel& label : m_labels)
        label.Transform(trafo);
}

// The labels themselves are not registered; Draw generates them from these values once their
// number differs from the edge count, unless OVRLABELS_FIXED is set.
void OvrLabelList::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_listFlags);
    list->Registrate(2, &m_labelFlags);
    list->Registrate(3, &m_pattern);
}

void OvrLabelList::WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const
{
    if (!app) return;
    // Has to precede the labels, which write to the current group without selecting one. For key
    // "L" and two labels the entries are L.1 to L.4, L.5.0 and L.5.1.
    app->SetGroup(group);
    app->WriteKey(key + ".1", Unsigned(m_listFlags));
    app->WriteKey(key + ".2", Unsigned(m_labelFlags));
    app->WriteKey(key + ".3", StringUtil::UnSpacedString(m_pattern, char(1)));
    app->WriteKey(key + ".4", SV::String(GetCount()));
    for (int32_t i = 0; i < GetCount(); ++i)
        m_labels[size_t(i)].WriteToIniFile(app, group, key + ".5." + SV::String(i));
}

void OvrLabelList::ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key)
{
    if (!app) return;
    app->SetGroup(group);
    SV::String v = app->ReadKey(key + ".1", SV::String());
    // Assigned directly, not through SetFlags, so no labels are regenerated while the settings are
    // being read.
    if (!v.IsEmpty()) m_listFlags = v.ToULong();
    v = app->ReadKey(key + ".2", SV::String());
    if (!v.IsEmpty()) m_labelFlags = v.ToULong();
    v = app->ReadKey(key + ".3", SV::String());
    if (!v.IsEmpty()) m_pattern = StringUtil::SpacedString(v, char(1));
    v = app->ReadKey(key + ".4", SV::String());
    // A missing or out-of-range count returns before the list is cleared, so the present labels
    // stay; a count of 0 empties it.
    if (v.IsEmpty()) return;
    const int32_t n = v.ToLong();
    if (n < 0 || n > kMaxIniLabels) return;
    m_labels.clear();
    for (int32_t i = 0; i < n; ++i) {
        OvrLabel label;
        // A label without an entry keeps its defaults but still takes its place, so later labels
        // stay at their own index.
        label.ReadFromIniFile(app, group, key + ".5." + SV::String(i));
        m_labels.push_back(label);
    }
}
