// The measurement module's variant: distances and angles only, one panel,
// no snapping, and angle labels always on a transparent background.
#include "modules/measurement-common/measurement_variant.h"

#include <iterator>

namespace {

const MeasurementTypeTag kTags[] = {
    {3, MEATYPE_DISTANCE},
    {4, MEATYPE_ANGLE},
};

} // namespace

const MeasurementVariant& MaterialScienceMeasurementVariant()
{
    static const MeasurementVariant variant{
        kTags,
        std::size(kTags),
        /*plateAndSpotPanels*/ false,
        /*pointerAndControlPart*/ false,
        /*crystallography*/ false,
        /*adjustOldLabelFont*/ false,
        /*angleLabelTransparent*/ true,
        /*makeSnapper*/ nullptr,
        /*makeOriginEllipse*/ nullptr,
        /*originEllipseOf*/ nullptr,
        /*plateValueChanged*/ nullptr,
    };
    return variant;
}
