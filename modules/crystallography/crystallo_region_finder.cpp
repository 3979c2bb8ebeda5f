/*
 * Finds the spots of an image and appends a point region for each to a region list. FindRegions
 * smooths a copy of the image, collects the local maxima of that copy and lets MergePlateaus
 * shrink touching maxima to one point each. It checks the total against the list's limit before it
 * appends, so a refused search leaves the list untouched. Merging comes before that check so that
 * a flat area counts once.
 */
#include "modules/crystallography/crystallo_region_finder.h"

#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_tools.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

constexpr double kParams[PointRegionFinder0900::ParamCount] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// The root of i with the path halved on the way.
size_t Root(std::vector<size_t>& parent, size_t i)
{
    while (parent[i] != i) {
        // Links i to its grandparent, so a chain 3, 2, 1, 0 gets shorter while it is walked and
        // later calls take fewer steps.
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The component with the smaller first point takes the other in.
void Join(std::vector<size_t>& parent, size_t a, size_t b)
{
    a = Root(parent, a);
    b = Root(parent, b);
    // The smaller index stays the root, so a component's root is its first point in row order; the
    // loop that keeps only roots relies on this.
    if (a < b)
        parent[b] = a;
    else if (b < a)
        parent[a] = b;
}

} // namespace

CrystalloRegionFinder0900::CrystalloRegionFinder0900() : CrystalloRegionFinder0900(10.0, 1) {}

CrystalloRegionFinder0900::CrystalloRegionFinder0900(double halfWidth, short count)
    : PointRegionFinder0900(halfWidth, count, kParams)
{
}

CrystalloRegionFinder0900::~CrystalloRegionFinder0900() = default;

RegionFinder* CrystalloRegionFinder0900::Clone() const
{
    return new CrystalloRegionFinder0900(*this);
}

void CrystalloRegionFinder0900::MergePlateaus(std::vector<LPoint>& points)
{
    const size_t n = points.size();
    if (n < 2) return;
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), size_t(0));
    // The points of the row above are walked along with those of this row.
    size_t above = 0, rowStart = 0;
    for (size_t i = 0; i < n; ++i) {
        const LPoint& p = points[i];
        if (i > 0 && points[i - 1].Y() != p.Y()) {
            // above must take the old rowStart before that is overwritten. After a gap between
            // rows it becomes i, equal to the new rowStart, so nothing is joined upwards. For
            // (3,1), (4,1), (4,2) the third point moves above from 0 to 1, joins index 1 and comes
            // under root 0, which leaves (3,1).
            above = points[i - 1].Y() == p.Y() - 1 ? rowStart : i;
            rowStart = i;
        }
        if (i > rowStart && points[i - 1].X() == p.X() - 1) Join(parent, i, i - 1);
        while (above < rowStart && points[above].X() < p.X())
            ++above;
        if (above < rowStart && points[above].Y() == p.Y() - 1 && points[above].X() == p.X())
            Join(parent, i, above);
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (Root(parent, i) == i) points[kept++] = points[i];
    points.resize(kept);
}

XERROR CrystalloRegionFinder0900::FindRegions(RegionList& list, const GrayScaleImage* image,
                                              const LRect& rect)
{
    m_found = 0;
    if (!image || !image->GetImageRawData()) return XERR_NOIMAGE;
    ImageStdFilter filter(ImageStdFilter::Binomial5x5, false);
    XERROR error = XERR_NONE;
    GrayScaleImage* filtered = image->CreateAndApply(filter, rect, error);
    if (error != XERR_NONE) {
        DeleteFilteredImage(filtered);
        return error;
    }
    if (!filtered) return XERR_MEMORY;
    ImageLocalMaxFinderDesc maxima(ImageLocalMaxFinderDesc::Maximum, REACH);
    filtered->Apply(maxima, LRect(0, 0, LRect::EMPTY, LRect::EMPTY));
    DeleteFilteredImage(filtered);

    std::vector<LPoint>& points = maxima.GetResultPoints();
    MergePlateaus(points);
    m_found = points.size();
    // Capping the count at the limit keeps the difference from falling below zero when the list is
    // already over it.
    if (m_found > RegionList::MaxRegions - std::min(list.GetRegionCount(), RegionList::MaxRegions))
        return XERR_INPUTLARGE;
    // The filtered copy holds the part of the rectangle within the image
    // from its own origin.
    LPoint corner(0, 0);
    if (!rect.IsEmpty()) {
        const LRect whole = image->GetImageRawData()->GetDataRect();
        const LRect part = whole.GetIntersection(rect);
        corner = LPoint(part.Left(), part.Top());
    }
    // A spot at (7, 9) of a copy cut out at (100, 50) lands at (107, 59).
    for (const LPoint& p : points) {
        auto region = std::make_shared<PointRegionOverlay>();
        region->MoveTo(p + corner);
        (void)list.AppendRegion(region);
    }
    return XERR_NONE;
}
