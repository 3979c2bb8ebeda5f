// The crystallography module's one export. It serves four extensions by
// name, compared in this order; an unknown name answers null.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/crystallography/coord_trafo_ext.h"
#include "modules/crystallography/crystallo_ext.h"
#include "modules/crystallography/distance_doc.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/measurement_variant.h"

#include <new>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (MeaNameEquals(name, "Cry Distance Measurement Control"))
        return new (std::nothrow)
            DistControl(*library, file, name, CrystallographyMeasurementVariant());
    if (MeaNameEquals(name, "Coord Trafo Ext"))
        return new (std::nothrow) CoordTrafoExt(*library, file, name);
    if (MeaNameEquals(name, "Crystallo Ext"))
        return new (std::nothrow) CrystalloExt(*library, file, name);
    if (MeaNameEquals(name, "Distance Measurement"))
        return new (std::nothrow) DistanceDoc(*library, file, name);
    return nullptr;
}
