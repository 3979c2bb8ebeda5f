/*
 * Limits how far an overlay read from a file may lie from its image, and reports one that breaks
 * the limit. AroundImage turns the image size into a rectangle, Holds tests an overlay against it,
 * and TellDamaged puts the finding into a modal warning; the caller joins the three and decides
 * what becomes of the overlay.
 */
#include "data2d/region/file_bounds.h"

#include "data2d/region/region_data.h"
#include "overlay/core/overlay_data.h"
#include "overlay/shapes/lin_x_overlay.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <cmath>

SV::T_RECTANGLE<int32_t> FileBounds::AroundImage(int32_t width, int32_t height)
{
    // Sizes up to a sixth of the 32-bit range: the bound stays in range.
    const int64_t w = std::clamp<int64_t>(width, 1, INT32_MAX / 6);
    const int64_t h = std::clamp<int64_t>(height, 1, INT32_MAX / 6);
    // Right and bottom are the last column and row still allowed: a width of 100 gives -200 to
    // 299.
    return SV::T_RECTANGLE<int32_t>(int32_t(-2 * w), int32_t(-2 * h), int32_t(3 * w - 1),
                                    int32_t(3 * h - 1));
}

bool FileBounds::Holds(const SV::T_RECTANGLE<int32_t>& bound, const XOverlayData& overlay)
{
    const auto inside = [&](int32_t x, int32_t y) {
        return x >= bound.Left() && x <= bound.Right() && y >= bound.Top() && y <= bound.Bottom();
    };
    if (const auto* linear = dynamic_cast<const LinXOverlayData*>(&overlay))
        for (double m : linear->GetTransformator().GetLinXFormMatrix())
            if (!std::isfinite(m)) return false;
    // A region's measured centre lies in what it covers of the image: one
    // outside, or no number, is no place of this region.
    if (const auto* region = dynamic_cast<const RegionData*>(&overlay)) {
        // Written as a negated "inside" test because comparisons with NaN are false, so a centre
        // that is no number is rejected too.
        const DPair& p = region->GetPosition();
        if (!(p.A() >= bound.Left() && p.A() <= bound.Right() && p.B() >= bound.Top() &&
              p.B() <= bound.Bottom()))
            return false;
    }
    // An empty rectangle has no corners to test, so such an overlay is judged by its edge points
    // alone. For others two opposite corners are enough, as both rectangles are parallel to the
    // axes.
    const SV::T_RECTANGLE<int32_t> r = overlay.GetBounds(false);
    if (!r.IsEmpty() && (!inside(r.Left(), r.Top()) || !inside(r.Right(), r.Bottom())))
        return false;
    const uint32_t n = overlay.GetEdgeCount();
    for (uint32_t i = 0; i < n; ++i) {
        const SV::T_POINT<int32_t> p = overlay.GetEdge(i);
        if (!inside(p.X(), p.Y())) return false;
    }
    return true;
}

void FileBounds::TellDamaged(const SV::String& evaluation, const SV::String& what)
{
    // The full stop is added here, so what is passed without one.
    SV::String text = SV::String("The evaluation\n") + evaluation + SV::String("\nis damaged: ") +
                      what + SV::String(".");
    SV::WarningBox(nullptr, SV::WB_OK, text).Execute();
}
