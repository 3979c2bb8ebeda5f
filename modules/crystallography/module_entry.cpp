// The crystallography module's one export. It serves four extensions by
// name; those whose classes the module does not hold yet answer null, as
// an unknown name does.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/measurement_variant.h"

#include <new>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (MeaNameEquals(name, "Cry Distance Measurement Control"))
        return new (std::nothrow)
            DistControl(*library, file, name, CrystallographyMeasurementVariant());
    if (MeaNameEquals(name, "Coord Trafo Ext")) return nullptr;
    if (MeaNameEquals(name, "Crystallo Ext")) return nullptr;
    if (MeaNameEquals(name, "Distance Measurement")) return nullptr;
    return nullptr;
}
