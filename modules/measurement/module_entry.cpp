// The measurement module's one export: the measurement control of the
// study "Material Science".
#include "framework/extension/x_app_ext_factory.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/measurement_variant.h"

#include <new>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (MeaNameEquals(name, "MatSci Distance Measurement Control"))
        return new (std::nothrow)
            DistControl(*library, file, name, MaterialScienceMeasurementVariant());
    return nullptr;
}
