/*
 * Keeps, selects, draws and stores the one search-area overlay together with its segments and
 * background regions. The overlay may be absent, and selection and drawing then do nothing; while
 * there are no segments, the bare overlay is drawn. Storing works by tags: saving picks the tag
 * from the overlay's class, loading offers a tag for each class, and LoadArea builds the matching
 * object, reads it and lets it check itself.
 */
#include "modules/colonies/search_area.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "modules/colonies/search_area_overlays.h"
#include "platform/sv/pen_brush.h"

namespace {

// These numbers are part of the stored format, so changing one would leave existing data unread.
// Of the four overlay tags a saved area carries at most one.
enum : int
{
    TAG_SEGMENTS = 1,
    TAG_BKG = 2,
    TAG_CIRCULAR = 100,
    TAG_RECTANGULAR = 101,
    TAG_PLATE24 = 102,
    TAG_PLATE96 = 103,
};

} // namespace

SearchArea::SearchArea() = default;

SearchArea::~SearchArea() = default;

void SearchArea::SetActive(bool on)
{
    m_active = on ? 1 : 0;
    m_bkg.Activate(on);
    m_bkg.StateSet(OVRSTATE_ACTIVE, on);
}

// A miss changes nothing, so a click beside the overlay does not deselect it. Outside mode 0x2000
// a hit can only add: an overlay already selected gives 0.
int32_t SearchArea::SelectAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size,
                             int mode)
{
    if (!m_area || !m_area->IsHit(point, size)) return 0;
    if (mode == 0x2000) {
        m_area->StateSet(OVRSTATE_SELECTED, !m_area->IsSelected());
        return 1;
    }
    if (m_area->IsSelected()) return 0;
    m_area->StateSet(OVRSTATE_SELECTED, true);
    return 1;
}

int32_t SearchArea::SelectIn(const SV::T_RECTANGLE<int32_t>& rect, int mode)
{
    if (!m_area) return 0;
    const bool inside = m_area->IsHit(rect);
    int32_t changes = 0;
    // Adding does not deselect: an overlay outside the rectangle or already selected leaves the
    // count at 0.
    if (mode == 0x1000) {
        if (!m_area->IsSelected() && inside) {
            m_area->StateSet(OVRSTATE_SELECTED, true);
            ++changes;
        }
        return changes;
    }
    if (mode == 0x2000 && inside) {
        m_area->StateSet(OVRSTATE_SELECTED, !m_area->IsSelected());
        ++changes;
    }
    if (m_area->IsSelected() != inside) {
        m_area->StateSet(OVRSTATE_SELECTED, inside);
        ++changes;
    }
    return changes;
}

void SearchArea::Paint(XOutput& output) const
{
    if (!m_area || !output.GetOutputDevice()) return;
    if (m_segments.empty()) {
        m_area->Paint(output);
        return;
    }
    // The pen is only read here because it changes several times below; this copy is what the end
    // restores.
    const SV::Pen oldPen = output.GetPen();
    const SV::Brush oldBrush = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    for (bool selected : {false, true}) {
        output.ChangePen(XPen::GetPen(selected ? XPEN_MAGENTA_11 : XPEN_BLUE_9));
        for (const Segment& s : m_segments) {
            if (s.IsSelected() != selected) continue;
            if (s.GetArea()) s.GetArea()->Paint(output);
            s.GetColonies().PaintOverlays(output);
            // Painting the colonies may leave another pen in the output, so the pass's pen is set
            // again before the next segment's outline.
            output.ChangePen(XPen::GetPen(selected ? XPEN_MAGENTA_11 : XPEN_BLUE_9));
        }
    }
    m_bkg.PaintOverlays(output);
    output.ChangeFillInBrush(oldBrush);
    output.ChangePen(oldPen);
}

void SearchArea::Print(XOutput& output) const
{
    if (!m_area || !output.GetOutputDevice()) return;
    if (m_segments.empty()) {
        m_area->Paint(output);
        return;
    }
    const SV::Pen oldPen = output.ChangePen(XPen::GetPen(XPEN_BLUE_9));
    const SV::Brush oldBrush = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    for (const Segment& s : m_segments) {
        if (s.GetArea()) s.GetArea()->Paint(output);
        const_cast<ColonyList&>(s.GetColonies()).PrintOverlays(output);
    }
    const_cast<ColonyList&>(m_bkg).PrintOverlays(output);
    output.ChangeFillInBrush(oldBrush);
    output.ChangePen(oldPen);
}

void SearchArea::Registrate(XLoadList* list, short mode, void*)
{
    list->Registrate(TAG_SEGMENTS, XLoadList::RegisterLink(&m_segments, &SegmentList::Registrate));
    list->Registrate(TAG_BKG, XLoadList::RegisterLink(&m_bkg, &ColonyList::RegistrateList));
    if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        XOverlayData* area = m_area.get();
        int tag = 0;
        // A null overlay fails every cast, so the tag stays 0 and nothing is registered for it.
        if (dynamic_cast<CircularSearchAreaOverlay*>(area))
            tag = TAG_CIRCULAR;
        else if (dynamic_cast<RectangularSearchAreaOverlay*>(area))
            tag = TAG_RECTANGULAR;
        else if (dynamic_cast<MicrotiterSearchArea24*>(area))
            tag = TAG_PLATE24;
        else if (dynamic_cast<MicrotiterSearchArea96*>(area))
            tag = TAG_PLATE96;
        if (tag != 0) list->Registrate(tag, area);
    } else if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        // The stored class is not known before reading, so all four tags lead to LoadArea, which
        // tells them apart by the loader's current tag.
        const XLoadList::LoaderLink link(this, &SearchArea::LoadArea);
        for (int tag : {TAG_CIRCULAR, TAG_RECTANGULAR, TAG_PLATE96, TAG_PLATE24})
            list->Registrate(tag, link);
    }
}

void SearchArea::LoadArea(XLoader* loader, void*)
{
    OverlayPtr area;
    switch (loader->GetCurrentTag()) {
    case TAG_CIRCULAR:
        area = std::make_shared<CircularSearchAreaOverlay>();
        break;
    case TAG_RECTANGULAR:
        area = std::make_shared<RectangularSearchAreaOverlay>();
        break;
    case TAG_PLATE24:
        area = std::make_shared<MicrotiterSearchArea24>();
        break;
    case TAG_PLATE96:
        area = std::make_shared<MicrotiterSearchArea96>();
        break;
    default:
        return;
    }
    m_area = area;
    if (loader->Read(area.get()) != XERR_NONE) return;
    // Has to follow the read, because it checks the values just read, such as dividers that are
    // not finite or a plate's row and column counts.
    area->SetupAfterLoad();
}
