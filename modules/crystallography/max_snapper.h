#pragma once
// MaxSnapper: moves a point placed on the image onto the intensity maximum
// of the smoothed image in a small box around it, as the snapping modes of
// the measurement control do for distance ends, origin lines and origin
// ellipses. The box is given in device pixels, so that a zoomed-out view
// searches more image pixels; only the box is read.

#include "data2d/list/region_finder.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/geometry.h"

class GrayScaleImage;

class MaxSnapper : public PointSnapper
{
public:
    // The search boxes of the handlers: distance ends, origins.
    static constexpr short DISTANCE_BOX = 23;
    static constexpr short ORIGIN_BOX = 32;

    MaxSnapper(GrayScaleImage* image, const SV::T_SIZE<short>& searchSize);
    MaxSnapper(const MaxSnapper& other);
    ~MaxSnapper() override;

    // The finder's result; the point moves only when it found a maximum.
    XERROR Snap(SV::T_POINT<int32_t>& point) override;
    PointSnapper* Clone() const override;

    // The raw rectangle searched around a point at the view's zoom.
    SV::T_RECTANGLE<int32_t> SearchRect(const SV::T_POINT<int32_t>& point) const;
    const SV::T_SIZE<short>& GetSearchSize() const { return m_size; }
    GrayScaleImage* GetImage() const { return m_image; }

private:
    GrayScaleImage* m_image;
    PointRegionFinder0900 m_finder{10.0, 1};
    SV::T_SIZE<short> m_size;
};
