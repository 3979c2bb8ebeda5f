/*
 * Keeps an ordered list of overlay pointers and works on it as a whole: painting, hit tests,
 * selection, copying, storage and events. Selection lives in the overlays, while the list adds a
 * label font, an active flag and a table of type and tag pairs. AddTag has to fill that table
 * before storing or loading by type, since saving looks up a tag by type and loading turns a tag
 * back into a type and a new overlay. Slots may be empty, which is why the loops test a pointer
 * before using it.
 */
#include "overlay/core/img_overlay_list.h"

#include "overlay/editors/overlay_editor.h"

#include "base/geometry/lin_x_form.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

SV::Font DefaultLabelFont()
{
    SV::Font font(SV::String("Arial"), T_SIZE<short>(0, 100));
    font.ChangeTransparent(true);
    return font;
}

} // namespace

ImgOverlayList::ImgOverlayList() : m_labelFont(DefaultLabelFont()) {}

// Copies pointers, not overlays: both lists then hold the same objects, and a selection made
// through one shows in the other. CopyList makes separate clones instead.
ImgOverlayList::ImgOverlayList(const ImgOverlayList& other)
    : SV::LinkHdl(other), OverlayVector(other), m_labelFont(other.m_labelFont),
      m_active(other.m_active), m_tags(other.m_tags)
{
}

ImgOverlayList::ImgOverlayList(ImgOverlayList&& other) noexcept
    : OverlayVector(std::move(other)), m_labelFont(std::move(other.m_labelFont)),
      m_active(other.m_active), m_tags(std::move(other.m_tags))
{
}

ImgOverlayList& ImgOverlayList::operator=(const ImgOverlayList& other)
{
    OverlayVector::operator=(other);
    m_labelFont = other.m_labelFont;
    m_active = other.m_active;
    m_tags = other.m_tags;
    return *this;
}

ImgOverlayList& ImgOverlayList::operator=(ImgOverlayList&& other) noexcept
{
    OverlayVector::operator=(std::move(other));
    m_labelFont = std::move(other.m_labelFont);
    m_active = other.m_active;
    m_tags = std::move(other.m_tags);
    return *this;
}

ImgOverlayList::~ImgOverlayList() = default;

// GetTag and GetType return the first match, so with duplicates the earlier call wins. Tag 0 is
// what GetTag answers for an unlisted type.
void ImgOverlayList::AddTag(unsigned short tag, OvrType type)
{
    m_tags.emplace_back(type, tag);
}

unsigned short ImgOverlayList::GetTag(OvrType type) const
{
    for (const auto& [t, tag] : m_tags)
        if (t == type) return tag;
    return 0;
}

OvrType ImgOverlayList::GetType(unsigned short tag) const
{
    for (const auto& [t, tg] : m_tags)
        if (tg == tag) return t;
    return OVRTYPE_NONE;
}

OverlayPtr ImgOverlayList::CreateOverlay(OvrType)
{
    return OverlayPtr();
}

// The flag chooses the pens in PaintOverlays, and the state bit tells each overlay. Overlays added
// afterwards are not updated by this call.
void ImgOverlayList::Activate(bool on)
{
    m_active = on;
    for (const OverlayPtr& o : *this)
        if (o) o->StateSet(OVRSTATE_ACTIVE, on);
}

// ------------------------------------------------------------------ painting

SV::Font ImgOverlayList::PrepareLabelFont(const XOutput& output) const
{
    SV::Font font(m_labelFont);
    const double points = font.GetSize().Height() / 10.0;
    T_SIZE<int32_t> raw = output.LogicToRaw(DSize(0, points), 8);
    // Halving and testing for odd picks bit 0x2, the quarter turn: codes 2, 3, 6 and 7. Width and
    // height change places, as they do in such a turn.
    if ((output.GetRotOp() / 2) % 2 == 1) raw = T_SIZE<int32_t>(raw.Height(), raw.Width());
    const T_SIZE<short> device = output.toDevice(raw);
    // On the screen no taller than the font is there (a millimetre image).
    font.ChangeSize(T_SIZE<short>(output.LabelDeviceHeight(device.Width(), points),
                                  output.LabelDeviceHeight(device.Height(), points)));
    return font;
}

void ImgOverlayList::PaintOverlays(XOutput& output) const
{
    if (!output.GetOutputDevice()) return;
    SV::Font font = PrepareLabelFont(output);
    font.ChangeAlign(SV::ALIGN_TOP);
    const SV::Font oldFont = output.GetFont();
    const SV::Pen oldPen = output.GetPen();
    auto paint = [&](XPEN kind, int which) {
        const SV::Pen& pen = XPen::GetPen(kind);
        output.ChangePen(pen);
        font.ChangeColor(pen.GetColor());
        output.ChangeFont(font);
        for (const OverlayPtr& o : *this) {
            if (!o) continue;
            if (which == 1 && o->IsSelected()) continue;
            if (which == 2 && !o->IsSelected()) continue;
            o->Paint(output);
        }
    };
    if (!m_active) {
        paint(XPEN_DARKBLUE_10, 0);
    } else {
        // Selected overlays come in the second pass, so they lie on top of the unselected ones
        // whatever their order in the list.
        paint(XPEN_BLUE_9, 1);
        paint(XPEN_MAGENTA_11, 2);
    }
    output.ChangeFont(oldFont);
    output.ChangePen(oldPen);
}

void ImgOverlayList::PaintOverlays2(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    SV::Font font = PrepareLabelFont(output);
    font.ChangeAlign(SV::ALIGN_TOP);
    const SV::Font oldFont = output.GetFont();
    const SV::Pen oldPen = output.GetPen();
    SV::Pen pen;
    XOverlayData::StaticChangePenAndColor(0, pen, font, output);
    // 0 matches the state set up just above, so a first overlay in state 0 without a pen of its
    // own draws with no further change.
    uint32_t last = 0;
    for (const OverlayPtr& o : *this) {
        if (!o) continue;
        if (o->GetState() != last || o->HasAllDrawFlags(OVRDRAW_OWN_PEN)) {
            o->ChangePenAndColor(o->GetState(), pen, font, output);
            last = o->GetState();
        }
        o->Paint(output);
    }
    output.ChangeFont(oldFont);
    output.ChangePen(oldPen);
}

void ImgOverlayList::PrintOverlays(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    SV::Font font = PrepareLabelFont(output);
    // Labels always print with an odd orientation (an upright label with 1).
    if (!(font.GetLineOrientation() & 1))
        font.ChangeLineOrientation(short(font.GetLineOrientation() | 1));
    font.ChangeColor(output.GetPen().GetColor());
    const SV::Font oldFont = output.ChangeFont(font);
    for (const OverlayPtr& o : *this)
        if (o && !o->IsA(OVRTYPE_PRINT_AREA)) o->Paint(output);
    output.ChangeFont(oldFont);
}

// ------------------------------------------------------ hit tests, selection

OverlayPtr ImgOverlayList::GetOverlayAt(const T_POINT<int32_t>& point,
                                        const T_SIZE<int32_t>& tolerance) const
{
    // A negative distance rules an overlay out even after IsHit, and the strict comparison leaves
    // the first of equally near overlays as the result.
    double best = 1e100;
    OverlayPtr result;
    for (const OverlayPtr& o : *this) {
        if (!o || !o->IsHit(point, tolerance)) continue;
        const double d = o->GetHitDistance(point);
        if (d >= 0 && d < best) {
            best = d;
            result = o;
        }
    }
    return result;
}

int32_t ImgOverlayList::SelectAt(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& tolerance,
                                 int mode)
{
    switch (mode) {
    case OVRSELECT_SHIFT: {
        const OverlayPtr o = GetOverlayAt(point, tolerance);
        if (!o || o->IsSelected()) return 0;
        o->SetSelected(true);
        return 1;
    }
    case OVRSELECT_CTRL: {
        const OverlayPtr o = GetOverlayAt(point, tolerance);
        if (!o) return 0;
        o->SetSelected(!o->IsSelected());
        return 1;
    }
    case OVRSELECT_ALONE: {
        const OverlayPtr o = GetOverlayAt(point, tolerance);
        // A hit on an overlay that is already selected leaves the whole selection as it is, so
        // other selected overlays stay selected too. Otherwise the result is 1, however many
        // overlays UnselectAll clears.
        if (!o || o->IsSelected()) return 0;
        UnselectAll();
        o->SetSelected(true);
        return 1;
    }
    default:
        break;
    }
    // In the remaining modes the nearest hit ends up as the only selected overlay, and a point
    // that hits nothing clears the selection. The result counts each switch, even one undone
    // later: two unselected hits at distances 5 and then 3 give select, clear, select, so 3.
    int32_t changes = 0;
    OverlayPtr candidate;
    double best = 1e100;
    for (const OverlayPtr& o : *this) {
        if (!o) continue;
        const double d = o->IsHit(point, tolerance) ? o->GetHitDistance(point) : -1.0;
        if (d >= 0 && d < best) {
            if (candidate && candidate->IsSelected()) {
                candidate->SetSelected(false);
                ++changes;
            }
            candidate = o;
            best = d;
        } else if (o->IsSelected()) {
            o->SetSelected(false);
            ++changes;
        }
        if (candidate && !candidate->IsSelected()) {
            candidate->SetSelected(true);
            ++changes;
        }
    }
    return changes;
}

// Shift only adds hits, control toggles them, and any other mode makes the selection equal to the
// hits, clearing what lies outside. Each overlay is counted at most once.
int32_t ImgOverlayList::SelectIn(const T_RECTANGLE<int32_t>& rect, int mode)
{
    int32_t changes = 0;
    for (const OverlayPtr& o : *this) {
        if (!o) continue;
        const bool hit = o->IsHit(rect);
        if (mode == OVRSELECT_SHIFT) {
            if (hit && !o->IsSelected()) {
                o->SetSelected(true);
                ++changes;
            }
        } else if (mode == OVRSELECT_CTRL) {
            if (hit) {
                o->SetSelected(!o->IsSelected());
                ++changes;
            }
        } else if (hit != o->IsSelected()) {
            o->SetSelected(hit);
            ++changes;
        }
    }
    return changes;
}

namespace {

int32_t SetSelection(const OverlayVector& list, bool on, OvrType type, bool anyType)
{
    int32_t changes = 0;
    for (const OverlayPtr& o : list) {
        // Overlays already in the wanted state are skipped, so the result counts real changes.
        // With anyType the type is ignored, which is why SelectAll and UnselectAll can pass
        // OVRTYPE_NONE.
        if (!o || (!anyType && !o->IsA(type)) || o->IsSelected() == on) continue;
        o->SetSelected(on);
        ++changes;
    }
    return changes;
}

} // namespace

int32_t ImgOverlayList::SelectAll()
{
    return SetSelection(*this, true, OVRTYPE_NONE, true);
}

int32_t ImgOverlayList::UnselectAll()
{
    return SetSelection(*this, false, OVRTYPE_NONE, true);
}

int32_t ImgOverlayList::SelectAllOf(OvrType type)
{
    return SetSelection(*this, true, type, false);
}

int32_t ImgOverlayList::UnselectAllOf(OvrType type)
{
    return SetSelection(*this, false, type, false);
}

int32_t ImgOverlayList::SelCount() const
{
    int32_t n = 0;
    for (const OverlayPtr& o : *this)
        if (o && o->IsSelected()) ++n;
    return n;
}

// Keeps, at each step, whichever of the two overlays answers IsA for the type of the other. The
// result is empty both when nothing is selected and when two types are unrelated; the
// OVREVT_COMMON_TYPE event tells these apart with SelCount.
OverlayPtr ImgOverlayList::GetCommonSelected() const
{
    OverlayPtr current;
    for (const OverlayPtr& s : *this) {
        if (!s || !s->IsSelected()) continue;
        if (!current) {
            current = s;
        } else if (current->IsA(s->GetType())) {
            // current covers s
        } else if (s->IsA(current->GetType())) {
            current = s;
        } else {
            return OverlayPtr();
        }
    }
    return current;
}

int32_t ImgOverlayList::DeleteSelected()
{
    const size_t before = size();
    erase(std::remove_if(begin(), end(), [](const OverlayPtr& o) { return o && o->IsSelected(); }),
          end());
    return int32_t(before - size());
}

// ------------------------------------------------------- all-overlay changes

void ImgOverlayList::FlagSet(unsigned short flags, OvrType type, bool on)
{
    for (const OverlayPtr& o : *this)
        if (o && o->IsA(type)) o->FlagSet(flags, on);
}

void ImgOverlayList::StateSet(uint32_t bits, bool on)
{
    for (const OverlayPtr& o : *this)
        if (o) o->StateSet(bits, on);
}

void ImgOverlayList::ParentSet(XOverlayData* parent)
{
    for (const OverlayPtr& o : *this)
        if (o) o->ParentSet(parent);
}

void ImgOverlayList::SetParent(XOverlayData* parent)
{
    ParentSet(parent);
}

// Both rectangles are optional and grow by union with the overlays after their transformation.
// What they hold on entry stays included, so the caller must set them up first.
void ImgOverlayList::Transform(const LinXForm& xform, T_RECTANGLE<int32_t>* bounds,
                               T_RECTANGLE<int32_t>* extension)
{
    for (const OverlayPtr& o : *this) {
        if (!o) continue;
        o->Transform(xform);
        if (bounds) bounds->Union(o->GetBounds(false));
        if (extension) extension->Union(o->GetExtension());
    }
}

void ImgOverlayList::GetOverlayExtension(T_RECTANGLE<int32_t>* extension, bool all) const
{
    if (!extension) return;
    for (const OverlayPtr& o : *this)
        if (o && (all || o->IsSelected())) extension->Union(o->GetExtension());
}

void ImgOverlayList::SetupAfterLoad()
{
    for (const OverlayPtr& o : *this)
        if (o) o->SetupAfterLoad();
}

void ImgOverlayList::SetLabelPos(uint32_t bits)
{
    for (const OverlayPtr& o : *this) {
        if (!o) continue;
        // Cleared first so that bits alone decides these two flags. Other label flags are kept,
        // and further ones in bits are only added.
        o->CornerLabels().ClearFlags(0x20 | OVRLABELS_OUTSIDE);
        o->CornerLabels().AddFlags(bits);
    }
}

void ImgOverlayList::CopyList(const ImgOverlayList& other)
{
    // Clearing first would empty the source when a list is copied onto itself, so clones replace
    // its overlays in place. Empty slots remain in this case, while a copy from another list drops
    // them.
    if (&other == this) {
        for (OverlayPtr& o : *this)
            if (o) o = o->clone(true);
        return;
    }
    clear();
    for (const OverlayPtr& o : other)
        if (o) push_back(o->clone(true));
}

void ImgOverlayList::PasteList(const ImgOverlayList& other)
{
    // The local copy lets a list be pasted into itself, since insert may move the storage its
    // source iterators point into. The pasted entries share their overlays with the source.
    const OverlayVector copy(other);
    insert(end(), copy.begin(), copy.end());
}

void ImgOverlayList::CopyData(const ImgOverlayList& other)
{
    // Pairs overlays by index up to the shorter list and assigns contents into the existing
    // objects, so pointers held elsewhere stay valid. Surplus entries are left alone.
    const size_t n = std::min(size(), other.size());
    for (size_t i = 0; i < n; ++i)
        if ((*this)[i] && other[i]) *(*this)[i] = *other[i];
}

void ImgOverlayList::PasteData(const ImgOverlayList& other)
{
    m_labelFont = other.m_labelFont;
}

// ------------------------------------------------------------------- storage

void ImgOverlayList::RegistrateData(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_labelFont);
}

void ImgOverlayList::RegistrateList(XLoadList* list, short mode, void*)
{
    if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        for (const OverlayPtr& o : *this) {
            if (!o) continue;
            const unsigned short tag = GetTag(o->GetType());
            // An overlay whose type has no tag is left out of the stored data without notice.
            if (tag != 0) list->Registrate(tag, o.get());
        }
    } else if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        std::vector<unsigned short> done;
        for (const auto& pair : m_tags) {
            const unsigned short tag = pair.second;
            // A second pair of one tag is never reached by the loader.
            if (tag == 0 || std::find(done.begin(), done.end(), tag) != done.end()) continue;
            done.push_back(tag);
            // There are no overlays to bind to yet, so each tag gets a callback that creates one.
            // It holds this, so the list must outlive the registration.
            list->Registrate(
                tag, XLoadList::LoaderLink([this](XLoader* l, void* u) { LoadOverlay(l, u); }));
        }
    }
}

void ImgOverlayList::RegistrateList2(XLoadList* list, short mode, uint32_t flags,
                                     unsigned short firstTag)
{
    if (flags & REGISTRATE_BY_TYPE) {
        RegistrateList(list, mode, nullptr);
    } else if ((flags & REGISTRATE_BY_INDEX) && mode >= XLOAD_LOAD && mode <= XLOAD_IMPORT) {
        unsigned short tag = firstTag;
        for (const OverlayPtr& o : *this) {
            if (o) list->Registrate(tag, o.get());
            // The tag advances past empty slots too, so it stays firstTag plus the position: from
            // 100, with slot 1 empty, slots 0 and 2 get 100 and 102.
            tag = (unsigned short)(tag + 1);
        }
    }
}

// An overlay joins the list only after it was created, read without error and set up; each earlier
// failure returns with the list unchanged.
void ImgOverlayList::LoadOverlay(XLoader* loader, void*)
{
    const OvrType type = GetType(loader->GetCurrentTag());
    if (type == OVRTYPE_NONE) return;
    const OverlayPtr overlay = CreateOverlay(type);
    if (!overlay) return;
    if (loader->Read(overlay.get()) != XERR_NONE) return;
    overlay->SetupAfterLoad();
    push_back(overlay);
}

// -------------------------------------------------------------------- events

int32_t ImgOverlayList::VirtualOverlayEventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    OverlayVector* list = event->GetList();
    // Yields null when the event carries no overlay or one of another type, so each use tests the
    // pointer first.
    auto selectArea = [&]() { return dynamic_cast<SelectArea*>(event->GetOverlay().get()); };
    switch (event->GetType()) {
    case OVREVT_COUNT_SELECTED:
        return SelCount();
    case OVREVT_COUNT:
        return int32_t(size());
    case OVREVT_COMMON_TYPE: {
        const OverlayPtr common = GetCommonSelected();
        const OverlayPtr& x = event->GetOverlay();
        // A selection without a common type answers 1: the senders stop there.
        if (!common) {
            if (!x) event->SetOverlay(common);
            return SelCount() > 0 ? 1 : 0;
        }
        // An overlay already in the event counts as an earlier answer: it stays if it covers the
        // common type here, gives way to a more specific one, and is removed with result 1 if the
        // two are unrelated.
        if (!x) {
            event->SetOverlay(common);
            return 0;
        }
        if (x->IsA(common->GetType())) return 0;
        if (common->IsA(x->GetType())) {
            event->SetOverlay(common);
            return 0;
        }
        event->SetOverlay(OverlayPtr());
        return 1;
    }
    case OVREVT_ACTIVATE:
        Activate(uint16_t(event->GetValue()) != 0);
        return 1;
    case OVREVT_GET_SELECTED:
        if (list)
            for (const OverlayPtr& o : *this)
                if (o && o->IsSelected()) list->push_back(o);
        return 1;
    case OVREVT_GET_ALL:
        if (list)
            for (const OverlayPtr& o : *this)
                if (o) list->push_back(o);
        return 1;
    case OVREVT_GET_CLONES: {
        if (!list) return 1;
        T_POINT<int32_t> offset(0, 0);
        if (const XOutput* out = event->GetValueAs<const XOutput>()) {
            const T_SIZE<short> unit = out->toDevice(T_SIZE<int32_t>(1, 1));
            // The clones move by at least 10 device units per axis, or by the size of one raw unit
            // if that is larger: 16 device units per raw unit give 16, and 2 give 10. Subtracting
            // the mapped origin leaves a pure distance. Without an output the offset stays 0.
            const T_POINT<short> far(std::max<short>(10, unit.Width()),
                                     std::max<short>(10, unit.Height()));
            offset = out->toRaw(far) - out->toRaw(T_POINT<short>(0, 0));
        }
        for (const OverlayPtr& o : *this) {
            if (!o || !o->IsSelected()) continue;
            const OverlayPtr c = o->clone(event->GetValue() == 0);
            if (!c) continue;
            c->MoveBy(offset);
            list->push_back(c);
        }
        return 1;
    }
    case OVREVT_GET_AT_POINT: {
        const SelectArea* area = selectArea();
        if (!list || !area) return 0;
        const OverlayPtr o = GetOverlayAt(area->GetSelPoint(), area->GetSelSize());
        if (!o) return 0;
        list->push_back(o);
        return 1;
    }
    case OVREVT_GET_ALL_AT_POINT: {
        const SelectArea* area = selectArea();
        if (list && area)
            for (const OverlayPtr& o : *this)
                if (o && o->IsHit(area->GetSelPoint(), area->GetSelSize())) list->push_back(o);
        return 1;
    }
    case OVREVT_GET_IN_RECT: {
        const SelectArea* area = selectArea();
        if (list && area)
            for (const OverlayPtr& o : *this)
                if (o && o->IsHit(area->GetSelRect(true))) list->push_back(o);
        return 1;
    }
    case OVREVT_LABEL_FONT:
        // The editor that asks draws labels in the list's label font.
        if (auto* editor = event->GetValueAs<XOverlayEditor>()) editor->ChangeFont(m_labelFont);
        return 1;
    case OVREVT_SELECT_IN_RECT: {
        const SelectArea* area = selectArea();
        return area ? SelectIn(area->GetSelRect(true), area->GetModifier()) : 0;
    }
    case OVREVT_SELECT_AT_POINT: {
        const SelectArea* area = selectArea();
        return area ? SelectAt(area->GetSelPoint(), area->GetSelSize(), area->GetModifier()) : 0;
    }
    case OVREVT_SELECT_ALL:
        return SelectAll();
    case OVREVT_UNSELECT_ALL:
        return UnselectAll();
    case OVREVT_DELETE_SELECTED:
        return DeleteSelected();
    case OVREVT_REMOVE: {
        const OverlayPtr& x = event->GetOverlay();
        // Compares pointers and erases every match; an event without an overlay therefore removes
        // the empty slots.
        erase(std::remove(begin(), end(), x), end());
        return 1;
    }
    case OVREVT_REMOVE_LIST:
        if (list)
            for (const OverlayPtr& o : *list) {
                // Removes the first match of each entry and ignores entries that are not here. The
                // event must bring a separate vector, since erasing from the one being iterated
                // would invalidate the loop.
                auto at = std::find(begin(), end(), o);
                if (at != end()) erase(at);
            }
        return 1;
    case OVREVT_ADD_COUNTS:
        if (auto* record = event->GetValueAs<OverlayCountRecord>()) {
            const int32_t selected = SelCount();
            // Adds to the record, so several lists can sum up in it. counts[0] takes the number of
            // slots, empty ones included, while counts[1] to counts[4] each take the number
            // selected.
            record->counts[0] += int32_t(size());
            for (int i = 1; i < 5; ++i)
                record->counts[i] += selected;
        }
        return 1;
    default:
        return 0;
    }
}
