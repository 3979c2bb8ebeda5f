#include "modules/crystallography/max_snapper.h"

#include "base/geometry/rounding.h"
#include "data2d/list/region_list.h"
#include "data2d/region/region_data.h"
#include "graphtable/core/x_report.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"

#include <vector>

using SV::T_POINT;
using SV::T_RECTANGLE;

MaxSnapper::MaxSnapper(GrayScaleImage* image, const SV::T_SIZE<short>& searchSize)
    : m_image(image), m_size(searchSize)
{
}

MaxSnapper::MaxSnapper(const MaxSnapper& other) = default;

MaxSnapper::~MaxSnapper() = default;

PointSnapper* MaxSnapper::Clone() const
{
    return new MaxSnapper(*this);
}

T_RECTANGLE<int32_t> MaxSnapper::SearchRect(const T_POINT<int32_t>& point) const
{
    const SV::T_SIZE<int32_t> raw = m_image->GetOutput().toRaw(m_size);
    // Zoomed in far enough, the box is less than one image pixel wide: it
    // is then the point's own pixel. An empty extent would make the finder
    // search the whole image and throw the point onto its global maximum.
    const int32_t wr = raw.Width() > 1 ? raw.Width() - 1 : 0;
    const int32_t hr = raw.Height() > 1 ? raw.Height() - 1 : 0;
    const int32_t left = point.X() - wr / 2, top = point.Y() - hr / 2;
    return T_RECTANGLE<int32_t>(left, top, left + wr, top + hr);
}

XERROR MaxSnapper::Snap(T_POINT<int32_t>& point)
{
    if (!m_image) return XERR_NOIMAGE;
    XReport report;
    RegionList list(report);
    const XERROR result = m_finder.FindRegions(list, m_image, SearchRect(point));
    if (result != XERR_NONE) return result;
    std::vector<RegionData*> regions;
    list.GetRegionDataList(regions, true, 0);
    if (regions.empty() || !regions.front()) return result;
    const DPair& at = regions.front()->GetPosition();
    point = T_POINT<int32_t>(GeometryRounding::RoundHalfAway(at.A()),
                             GeometryRounding::RoundHalfAway(at.B()));
    return result;
}
