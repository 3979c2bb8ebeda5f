/*
 * Keeps a quadrilateral as an affine image of the unit square and measures the image pixels inside
 * it. The transform is the source: recalcBounds derives the corner points and bounds from it, and
 * the line list that integration runs over is built from those points. Code that changes the
 * transform must therefore refresh the inverse and recalculate the bounds before the region is
 * measured.
 */
#include "array/display/bkg_overlay.h"

#include "array/display/edge_form.h"
#include "array/quantify/image_calc_area.h"
#include "base/geometry/rectangle_helpers.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/lines/line_list_util.h"
#include "overlay/editors/overlay_editor.h"

using SV::T_POINT;
using SV::T_RECTANGLE;

// ---------------------------------------------------------------- BkgOverlay

BkgOverlay::BkgOverlay() : PolyBaseOverlay(OVRTYPE_BKG_REGION, 4)
{
    m_flags |= OVRFLAG_ROTATE;
    SetLabelText(SV::String("Bkg"), 0x121);
}

BkgOverlay::BkgOverlay(const T_RECTANGLE<int32_t>& rect) : BkgOverlay()
{
    const int32_t w = rect.GetWidth(), h = rect.GetHeight();
    // Scaling by the size less one puts the far corner on the last pixel: left 5 and width 10 give
    // scale 9 and corners at 5 and 14.
    m_xform.ScaleBy(double(w - 1), double(h - 1), w == 1, h == 1);
    double* m = m_xform.GetMatrix();
    // The offsets are written straight into the matrix, so the inverse has to be refreshed
    // afterwards.
    m[2] = rect.Left();
    m[5] = rect.Top();
    RefreshInverse();
    recalcBounds();
}

BkgOverlay::BkgOverlay(const BkgOverlay& other)
    : PolyBaseOverlay(other), m_sum(other.m_sum), m_count(other.m_count), m_stdDev(other.m_stdDev),
      m_sumOfSquares(other.m_sumOfSquares)
{
}

BkgOverlay::~BkgOverlay() = default;

bool BkgOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_BKG_REGION || PolyBaseOverlay::IsA(type);
}

XOverlayData& BkgOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    PolyBaseOverlay::operator=(other);
    if (auto* o = dynamic_cast<const BkgOverlay*>(&other)) {
        m_sum = o->m_sum;
        m_count = o->m_count;
        m_stdDev = o->m_stdDev;
        m_sumOfSquares = o->m_sumOfSquares;
        SetSelected(o->IsSelected());
    }
    return *this;
}

std::shared_ptr<XOverlayData> BkgOverlay::clone(bool) const
{
    return std::make_shared<BkgOverlay>(*this);
}

XOverlayEditor* BkgOverlay::CreateEditor(XOutput& output, const std::shared_ptr<XOverlayData>& self)
{
    return new XScaleableEditor(output, self);
}

void BkgOverlay::recalcBounds()
{
    // The corners run round the outline, which makes index 1 the image of (0, 1) and index 3 that
    // of (1, 0); TransformX relies on this order.
    m_points = {m_xform.Translate(DPoint(0, 0)), m_xform.Translate(DPoint(0, 1)),
                m_xform.Translate(DPoint(1, 1)), m_xform.Translate(DPoint(1, 0))};
    T_RECTANGLE<int32_t> r(m_points.front(), m_points.front());
    for (const T_POINT<int32_t>& p : m_points)
        UnionRectangle(r, p);
    m_rect = r;
}

void BkgOverlay::TransformX(const EdgeForm& form)
{
    for (T_POINT<int32_t>& p : m_points)
        form.TranslateInPlace(p);
    // Three corners fix an affine transform, so the mapped corner 2 is dropped and recalcBounds
    // replaces it: corners 0, 1 and 3 at (0,0), (0,10) and (10,0) put it at (10,10).
    m_xform = LinXForm(DPoint(m_points[0]), DPoint(m_points[1]), DPoint(m_points[3]));
    RefreshInverse();
    recalcBounds();
}

void BkgOverlay::BuildLineList(ImageLineList& list) const
{
    list.Clear();
    LineListUtil::BuildFromPolygon(list, m_points.data(), int(m_points.size()));
}

template <class Run> bool BkgOverlay::IntegrateWith(Run&& process)
{
    ImageLineList list;
    BuildLineList(list);
    ImageCalcLineBuffer area(list);
    // The results are copied out whether or not this succeeds, so a failed run also replaces the
    // earlier values.
    const bool ok = process(area);
    m_count = area.GetCount();
    m_sum = area.GetSum();
    m_sumOfSquares = area.GetSumOfSquares();
    m_stdDev = area.GetDeviation();
    return ok;
}

bool BkgOverlay::Integrate(const GrayScaleData& image)
{
    return IntegrateWith(
        [&image](ImageCalcLineBuffer& area) { return image.ProcessCalcArea(area); });
}

bool BkgOverlay::Integrate(const MultiGrayScaleImage& image, short channel)
{
    return IntegrateWith([&image, channel](ImageCalcLineBuffer& area) {
        // The sign is tested before the cast, which would turn -1 into a huge unsigned channel
        // number.
        return channel >= 0 && image.ProcessCalcArea(uint32_t(channel), area);
    });
}

// ------------------------------------------------------------ BkgOverlayList

BkgOverlayList::BkgOverlayList()
{
    AddTag(10, OVRTYPE_BKG_REGION);
}

BkgOverlayList::~BkgOverlayList() = default;

OverlayPtr BkgOverlayList::CreateOverlay(OvrType type)
{
    if (type != OVRTYPE_BKG_REGION) return OverlayPtr();
    return std::make_shared<BkgOverlay>();
}

void BkgOverlayList::Transform(const EdgeForm& form)
{
    for (const OverlayPtr& o : *this)
        if (auto* region = dynamic_cast<BkgOverlay*>(o.get())) region->TransformX(form);
}
