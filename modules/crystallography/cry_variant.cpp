// The crystallography module's variant of the measurement: origin lines and
// ellipses, snapping to intensity maxima, three panels, the control part
// 160 with the mode's pointer, and older files' label backgrounds.
#include "modules/crystallography/crystallo_ext.h"
#include "modules/crystallography/ellipse_overlay.h"
#include "modules/crystallography/max_snapper.h"
#include "modules/measurement-common/measurement_variant.h"

#include <iterator>

namespace {

const MeasurementTypeTag kTags[] = {
    {3, MEATYPE_DISTANCE},
    {4, MEATYPE_ANGLE},
    {5, MEATYPE_ORIGIN_LINE},
    {6, MEATYPE_ORIGIN_ELLIPSE},
};

std::shared_ptr<PointSnapper> MakeMaxSnapper(GrayScaleImage* image, const SV::T_SIZE<short>& size)
{
    return std::make_shared<MaxSnapper>(image, size);
}

} // namespace

const MeasurementVariant& CrystallographyMeasurementVariant()
{
    static const MeasurementVariant variant{
        kTags,
        std::size(kTags),
        /*plateAndSpotPanels*/ true,
        /*pointerAndControlPart*/ true,
        /*crystallography*/ true,
        /*adjustOldLabelFont*/ true,
        /*angleLabelTransparent*/ false,
        &MakeMaxSnapper,
        &EllipseOverlayUtil::MakeOriginEllipse,
        &EllipseOverlayUtil::OriginEllipseOf,
        &CrystalloPlateValueChanged,
    };
    return variant;
}
