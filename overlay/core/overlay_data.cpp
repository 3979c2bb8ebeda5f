/*
 * Implements what overlays have in common: a bounding rectangle, flags, a label, corner labels,
 * hit tests, storage, and the start of an editor. The base does nothing for most shape operations
 * and builds others, such as moving an edge or measuring distance, from GetEdge and SetEdge, so a
 * shape that supplies its edges gets them from the same code. Positions can be kept relative to
 * the image as it appears on the screen, by way of a map built from three of its corners. Edit and
 * Edit2 share StartEditor and then, when creating by drag, feed the mouse into the new editor.
 */
#include "overlay/core/overlay_data.h"

#include "base/geometry/d_line.h"
#include "base/geometry/format_util.h"
#include "base/geometry/lin_x_form.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/extension/x_app_extension.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "overlay/core/overlay_local.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/editors/ovr_label_editor.h"
#include "platform/sv/pointer.h"

#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using ovrlocal::kEmpty;

double Dist(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

// The raw corners of the image in the order (right, top), (right, bottom),
// (left, top), (left, bottom).
void ImageCorners(const XOutput& output, T_POINT<int32_t> corners[4])
{
    const T_RECTANGLE<int32_t>& r = output.GetFullDataRect();
    const int32_t left = r.Left(), top = r.Top();
    // An empty side holds kEmpty instead of a coordinate; falling back to left or top collapses
    // the corners rather than yielding a far-off point.
    const int32_t right = r.Right() == kEmpty ? left : r.Right();
    const int32_t bottom = r.Bottom() == kEmpty ? top : r.Bottom();
    corners[0] = T_POINT<int32_t>(right, top);
    corners[1] = T_POINT<int32_t>(right, bottom);
    corners[2] = T_POINT<int32_t>(left, top);
    corners[3] = T_POINT<int32_t>(left, bottom);
}

// Places as seen on the screen; on a mirrored image the raw (right, top) corner can be the one at
// TOP_LEFT.
enum ScreenCorner
{
    TOP_LEFT,
    BOTTOM_LEFT,
    TOP_RIGHT,
    BOTTOM_RIGHT
};

// The raw corner shown at the given place on the screen.
T_POINT<int32_t> CornerOnScreen(const XOutput& output, ScreenCorner which)
{
    T_POINT<int32_t> corners[4];
    ImageCorners(output, corners);
    int best = 0;
    T_POINT<short> bd = output.toDevice(corners[0]);
    // A corner replaces the best one only if it is at least as good on both axes, and on a tie the
    // later one wins. For TOP_LEFT with corners shown at (100,0), (100,100), (0,0) and (0,100),
    // the second fails on y, the third is taken and the fourth fails on y.
    for (int i = 1; i < 4; ++i) {
        const T_POINT<short> d = output.toDevice(corners[i]);
        bool better = false;
        switch (which) {
        case TOP_LEFT:
            better = d.X() <= bd.X() && d.Y() <= bd.Y();
            break;
        case BOTTOM_LEFT:
            better = d.X() <= bd.X() && d.Y() >= bd.Y();
            break;
        case TOP_RIGHT:
            better = d.X() >= bd.X() && d.Y() <= bd.Y();
            break;
        case BOTTOM_RIGHT:
            better = d.X() >= bd.X() && d.Y() >= bd.Y();
            break;
        }
        if (better) {
            best = i;
            bd = d;
        }
    }
    return corners[best];
}

// Maps relative (u, v) to raw coordinates.
LinXForm RelativeToRaw(const XOutput& output)
{
    // Three corners fix the map, so the fourth is not needed. As they are chosen by their place on
    // the screen, a relative position follows the displayed orientation of the image, not the raw
    // one.
    return LinXForm(DPoint(CornerOnScreen(output, TOP_LEFT)),
                    DPoint(CornerOnScreen(output, BOTTOM_LEFT)),
                    DPoint(CornerOnScreen(output, TOP_RIGHT)));
}

} // namespace

XOverlayData::XOverlayData(OvrType type) : m_type(type) {}

// The copy starts without a parent, since being copied does not make it part of the source's
// parent. The selection and other state bits do come along.
XOverlayData::XOverlayData(const XOverlayData& other)
    : XLoadData(other), m_type(other.m_type), m_rect(other.m_rect), m_flags(other.m_flags),
      m_label(other.m_label), m_cornerLabels(other.m_cornerLabels), m_parent(nullptr),
      m_state(other.m_state), m_drawFlags(other.m_drawFlags)
{
}

XOverlayData::~XOverlayData() = default;

// Type and parent stay those of the target; only the contents are taken over.
XOverlayData& XOverlayData::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    m_rect = other.m_rect;
    m_flags = other.m_flags;
    m_label = other.m_label;
    m_cornerLabels = other.m_cornerLabels;
    m_state = other.m_state;
    m_drawFlags = other.m_drawFlags;
    return *this;
}

// The base cannot judge a derived shape, so it reports a difference even when an overlay is
// compared with itself.
bool XOverlayData::HasSameData(const XOverlayData&) const
{
    return false;
}

// State bits and parent are left out, so selecting or activating an overlay does not make it count
// as changed.
bool XOverlayData::HasSameBaseData(const XOverlayData& other) const
{
    return m_type == other.m_type && m_rect == other.m_rect && m_flags == other.m_flags &&
           m_drawFlags == other.m_drawFlags && m_label.HasSameData(other.m_label) &&
           m_cornerLabels.HasSameData(other.m_cornerLabels);
}

// The numbers identify the fields in stored data and must keep their meaning. The state bits are
// not registered, so selection is not stored here.
void XOverlayData::Registrate(XLoadList* list, short mode, void*)
{
    list->Registrate(1, &m_rect);
    list->Registrate(4, &m_flags);
    list->Registrate(5, &m_cornerLabels);
    list->Registrate(6, &m_drawFlags);
    // The label goes through a link because it reads and writes itself, so the direction must be
    // known here. The links capture this, so the overlay must stay alive until they have run.
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT)
        list->Registrate(
            3, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_label.Read(l, u); }));
    else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT)
        list->Registrate(
            3, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_label.Write(l, u); }));
}

void XOverlayData::FlagSet(uint16_t bits, bool on)
{
    // The bit operators work on int, hence the casts back to 16 bits. Flags 0x5 with bits 0x4
    // switched off leave 0x1.
    m_flags = on ? uint16_t(m_flags | bits) : uint16_t(m_flags & ~bits);
}

void XOverlayData::DrawFlagSet(uint32_t bits, bool on)
{
    m_drawFlags = on ? (m_drawFlags | bits) : (m_drawFlags & ~bits);
}

void XOverlayData::StateSet(uint32_t bits, bool on)
{
    m_state = on ? (m_state | bits) : (m_state & ~bits);
}

void XOverlayData::ChangePenAndColor(uint32_t state, SV::Pen& pen, SV::Font& font, XOutput& output)
{
    StaticChangePenAndColor(state, pen, font, output);
}

void XOverlayData::SetLabelFont(const SV::Font&) {}

// Scaling, transforming and edge changes have no effect in the base, and m_rect stays as it is; a
// shape has to bring its own versions.
void XOverlayData::ScaleBy(double, double, bool, bool) {}

void XOverlayData::Transform(const LinXForm&) {}

void XOverlayData::SetEdge(uint32_t, const T_POINT<int32_t>&) {}

T_POINT<int32_t> XOverlayData::GetEdge(uint32_t) const
{
    return T_POINT<int32_t>(0, 0);
}

void XOverlayData::RemoveEdge(uint32_t) {}

void XOverlayData::InsertEdge(uint32_t, const T_POINT<int32_t>&) {}

void XOverlayData::ExpandToEdge(const T_RECTANGLE<int32_t>&) {}

void XOverlayData::MoveEdgeBy(uint32_t index, const T_POINT<int32_t>& delta)
{
    SetEdge(index, GetEdge(index) + delta);
}

uint32_t XOverlayData::NextEdge(uint32_t index, const T_POINT<int32_t>&) const
{
    return index;
}

void XOverlayData::ClipMove(uint32_t, T_POINT<int32_t>&, const T_RECTANGLE<int32_t>&) const {}

T_POINT<int32_t> XOverlayData::GetLabelAnchor(const XOutput*) const
{
    return GetEdge(0);
}

void XOverlayData::DrawExtensions(XOutput& output)
{
    if (HasLabel()) m_label.Draw(output, GetLabelAnchor(&output));
}

void XOverlayData::Paint(XOutput& output)
{
    // The shape comes first so that its label lies on top of it. Corner labels are not drawn here
    // but through CornerLabelsDraw.
    Draw(output);
    DrawExtensions(output);
}

bool XOverlayData::IsHit(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& tolerance) const
{
    // The test uses the rectangle, grown on a copy, so a point well inside counts as a hit even if
    // it is far from the outline.
    T_RECTANGLE<int32_t> r(m_rect);
    InflateRectangle(r, tolerance.Width(), tolerance.Height());
    return r.IsInside(point);
}

bool XOverlayData::IsHit(const T_RECTANGLE<int32_t>& rect) const
{
    return !rect.GetIntersection(m_rect).IsEmpty();
}

// The mean distance to the four corners, which ranks overlays rather than measuring to the
// outline. For a rectangle from (0,0) to (6,8), the centre (3,4) gives 5 and the corner (0,0)
// gives (0 + 6 + 8 + 10) / 4 = 6. A small overlay around the point thus tends to beat a large one.
double XOverlayData::GetHitDistance(const T_POINT<int32_t>& point) const
{
    const double l = m_rect.Left(), t = m_rect.Top();
    const double r = m_rect.Right() == kEmpty ? l : m_rect.Right();
    const double b = m_rect.Bottom() == kEmpty ? t : m_rect.Bottom();
    const double x = point.X(), y = point.Y();
    return (Dist(x, y, l, t) + Dist(x, y, r, t) + Dist(x, y, l, b) + Dist(x, y, r, b)) / 4.0;
}

void XOverlayData::CornerLabelsDraw(XOutput& output) const
{
    m_cornerLabels.Draw(output, *this);
}

void XOverlayData::SetLabelText(const SV::String& text, uint32_t flags)
{
    // The flag follows the text, so setting an empty text switches the label off.
    FlagSet(OVRFLAG_LABEL, !text.IsEmpty());
    m_label.SetText(text, flags);
    // The former bounds belonged to the old text, and GetBounds would otherwise still merge them
    // in.
    m_label.SetBounds(T_RECTANGLE<int32_t>(0, 0, kEmpty, kEmpty));
}

T_RECTANGLE<int32_t> XOverlayData::GetBounds(bool withLabels) const
{
    T_RECTANGLE<int32_t> r(m_rect);
    if (withLabels) {
        r.Union(m_label.GetBounds());
        r.Union(m_cornerLabels.GetBounds(true));
    }
    return r;
}

double XOverlayData::GetExactDistance(const DPoint& point) const
{
    const uint32_t n = GetEdgeCount();
    // Without edges there is no outline to measure, so the corner-based distance of the rounded
    // point stands in.
    if (n == 0)
        return GetHitDistance(T_POINT<int32_t>(GeometryRounding::RoundHalfAway(point.X()),
                                               GeometryRounding::RoundHalfAway(point.Y())));
    double best = 1e100;
    for (uint32_t i = 0; i < n; ++i) {
        // Edge 0 is paired with the last one, which closes the outline: three edges give the
        // segments 2-0, 0-1 and 1-2. A single edge gives a segment of zero length.
        const DPoint a(GetEdge(i == 0 ? n - 1 : i - 1));
        const DPoint b(GetEdge(i));
        best = std::min(best, DLineSegment(a, b).Distance(point));
    }
    return best;
}

// The mean of the edge points, not the centre of the area: (0,0), (6,0) and (0,3) give (2,1).
// Closely set points pull it towards them. No edges give (0,0) and avoid dividing by zero.
DPoint XOverlayData::GetCenterOfEdges() const
{
    const uint32_t n = GetEdgeCount();
    if (n == 0) return DPoint(0, 0);
    DPoint sum(0, 0);
    for (uint32_t i = 0; i < n; ++i)
        sum += DPoint(GetEdge(i));
    return sum / double(n);
}

void XOverlayData::StaticChangePenAndColor(uint32_t state, SV::Pen& pen, SV::Font& font,
                                           XOutput& output)
{
    // The order of the tests sets the precedence: inactive hides everything else, and edited wins
    // over selected. The default blue remains for an active overlay in neither state.
    XPEN kind = XPEN_BLUE_9;
    if (!(state & OVRSTATE_ACTIVE))
        kind = XPEN_DARKBLUE_10;
    else if (state & OVRSTATE_EDITED)
        kind = XPEN_RED_12;
    else if (state & OVRSTATE_SELECTED)
        kind = XPEN_MAGENTA_11;
    pen = XPen::GetPen(kind);
    output.ChangePen(pen);
    // The font takes the pen's colour so that text matches the lines. The caller's pen is
    // replaced, while its font is only recoloured.
    font.ChangeColor(pen.GetColor());
    output.ChangeFont(font);
}

void XOverlayData::WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const
{
    if (!app) return;
    app->SetGroup(group);
    app->WriteKey(key + ".7", SV::String(int(m_type)));
    app->WriteKey(key + ".1", FormatUtil::LRectangleToString(m_rect));
    app->WriteKey(key + ".6", SV::String());
    m_cornerLabels.WriteToIniFile(app, group, key + ".5");
}

void XOverlayData::ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key)
{
    if (!app) return;
    app->SetGroup(group);
    SV::String v = app->ReadKey(key + ".7", SV::String());
    // A key without a value leaves the member as it was, so a partly filled group changes only
    // what it names.
    if (!v.IsEmpty()) m_type = v.ToLong();
    v = app->ReadKey(key + ".1", SV::String());
    if (!v.IsEmpty()) m_rect = FormatUtil::StringToLRectangle(v);
    v = app->ReadKey(key + ".6", SV::String());
    if (!v.IsEmpty()) {
        // Clearing all bits first makes the stored value replace the draw flags instead of being
        // merged into them.
        DrawFlagSet(0xFFFFFFFFu, false);
        DrawFlagSet(v.ToULong(), true);
    }
    m_cornerLabels.ReadFromIniFile(app, group, key + ".5");
    // Must come last, when the values are in place; it runs even if no key was found.
    SetupAfterLoad();
}

// Edge 0 stands for the whole overlay. The caller may pass null for position, and the base answers
// true in either case.
bool XOverlayData::GetPositionRelativeToOutput(DPoint* position, const XOutput& output) const
{
    DPoint p(GetEdge(0));
    DPointToRelativeImageCoordinates(p, output);
    if (position) *position = p;
    return true;
}

void XOverlayData::WriteKeyPositionRelativeToOutput(XAppExtension& extension, const SV::String& key,
                                                    const XOutput& output) const
{
    DPoint p;
    GetPositionRelativeToOutput(&p, output);
    extension.WriteKey(key, p);
}

void XOverlayData::ReadKeyPositionRelativeToOutput(XAppExtension& extension, const SV::String& key,
                                                   const XOutput& output, const DPoint& fallback)
{
    DPoint p = extension.ReadKey(key, fallback);
    // The fallback passes through the same conversion, so it has to be given in relative
    // coordinates too.
    DPointFromRelativeImageCoordinates(p, output);
    const T_POINT<int32_t> target(GeometryRounding::RoundHalfAway(p.X()),
                                  GeometryRounding::RoundHalfAway(p.Y()));
    // The whole overlay is shifted until edge 0 lands on the target, keeping its shape: from
    // (10,10) to (40,25) is a move by (30,15).
    MoveBy(target - GetEdge(0));
}

T_POINT<int32_t> GetBottomRightOfImageOnScreenInRawCoords(const XOutput& output)
{
    return CornerOnScreen(output, BOTTOM_RIGHT);
}

void DPointToRelativeImageCoordinates(DPoint& point, const XOutput& output)
{
    LinXForm toRaw = RelativeToRaw(output);
    // The map leads from relative to raw coordinates, so this direction needs its inverse.
    toRaw.Invert();
    toRaw.TranslateDoubleInPlace(point);
}

void DPointFromRelativeImageCoordinates(DPoint& point, const XOutput& output)
{
    RelativeToRaw(output).TranslateDoubleInPlace(point);
}

namespace {

// Steps 1 to 5 of starting an editor; null when it could not be started.
XOverlayEditor* StartEditor(const std::shared_ptr<XOverlayData>& overlay, XOutput& output,
                            const EventLink& startLink, const EventLink* endLink, XMouse* mouse,
                            OvrEditMode mode, XDocWin* window)
{
    if (!overlay) return nullptr;
    XOverlayEditor* editor = overlay->CreateEditor(output, overlay);
    if (!editor) return nullptr;
    if (mouse) editor->SetMouseId(mouse->GetId());
    const bool started =
        endLink ? editor->Start2(startLink, *endLink, mode) : editor->Start(startLink, mode);
    // A failed start deletes the editor here, so a caller that gets null has nothing to free.
    if (!started) {
        delete editor;
        return nullptr;
    }
    // Without a given window the mouse's own is used, provided it is an XDocWin. With neither,
    // even a started editor is given up, as its drag handler would have nothing to attach to.
    if (!window && mouse) window = dynamic_cast<XDocWin*>(mouse->GetWindow());
    if (!window) {
        delete editor;
        return nullptr;
    }
    editor->LinkDragHandler(window);
    return editor;
}

} // namespace

XOverlayEditor* XOverlayData::Edit(const std::shared_ptr<XOverlayData>& overlay, XOutput& output,
                                   const EventLink& link, XMouse* mouse, OvrEditMode mode,
                                   XDocWin* window)
{
    // Holds the overlay for the whole call, because the argument is only a reference and the
    // overlay is used again after the editor's handlers may have run.
    const std::shared_ptr<XOverlayData> keep = overlay;
    XOverlayEditor* editor = StartEditor(keep, output, link, nullptr, mouse, mode, window);
    // Only creating by drag with a mouse needs the steps below; in other modes the editor is ready
    // now.
    if (!editor || mode != OVREDIT_CREATE_DRAG || !mouse) return editor;
    editor->StartDown(mouse);
    SV::Window* mouseWindow = mouse->GetWindow();
    if (mouseWindow && keep->IsCreatedByDrag() && mouse->GetEvent()) {
        // Dragging begins at once from the button-down point.
        const SV::MouseEvent event = *mouse->GetEvent();
        // The pointer and the simulated move use the same point, converted from window to screen
        // pixels, so the drag starts without a jump.
        SV::Pointer::SetPosPixel(mouseWindow->OutputToScreenPixel(event.GetPosPixel()));
        mouse->Move(mouseWindow, event, mouse->GetData());
    }
    return editor;
}

XOverlayEditor* XOverlayData::Edit2(const std::shared_ptr<XOverlayData>& overlay, XOutput& output,
                                    const EventLink& startLink, const EventLink& endLink,
                                    XMouse* mouse, OvrEditMode mode, XDocWin* window)
{
    const std::shared_ptr<XOverlayData> keep = overlay;
    XOverlayEditor* editor = StartEditor(keep, output, startLink, &endLink, mouse, mode, window);
    if (!editor || mode != OVREDIT_CREATE_DRAG || !mouse) return editor;
    SV::Window* mouseWindow = mouse->GetWindow();
    // Without a window, pixels cannot be converted, so the button-down is passed on but no move is
    // simulated.
    if (!mouseWindow) {
        editor->StartDown(mouse);
        return editor;
    }
    // Read before StartDown and restored after it, so the drag begins where the pointer was even
    // if the editor moved it. Unlike Edit, this needs no stored mouse event.
    const T_POINT<short> screen = SV::Pointer::GetPosPixel();
    editor->StartDown(mouse);
    if (keep->IsCreatedByDrag()) {
        SV::Pointer::SetPosPixel(screen);
        const SV::MouseEvent event(mouseWindow->ScreenToOutputPixel(screen), 1, 0, 0);
        mouse->Move(mouseWindow, event, mouse->GetData());
    }
    return editor;
}

XOverlayEditor* XOverlayData::EditLabel(const std::shared_ptr<XOverlayData>& overlay,
                                        XOutput& output, const EventLink& link, XDocWin* window,
                                        const SV::Font& font)
{
    // An overlay without a label has nothing to edit, so no editor is created.
    if (!overlay || !overlay->HasLabel()) return nullptr;
    auto* editor = new OvrLabelEditor(output, overlay, font);
    if (!editor->Start(link, OVREDIT_MOVE)) {
        delete editor;
        return nullptr;
    }
    editor->LinkDragHandler(window);
    return editor;
}
