// The module's one export: the extensions it offers by name. The array
// result table is one document under two names ("Array Result Table" in the
// filter studies, "Slide Result Table" in the slide study). The definition
// control is one class under two names ("Ridov Ovezurozizuz Control",
// "Zeviv Ozir Control"), the measurement control likewise ("Filter
// Measurement Control", "Slide Measurement Control"): its study decides
// which panels it shows.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/grid_doc.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "Array Result Table") == 0 || strcasecmp(name, "Slide Result Table") == 0)
        return new GridDoc(*library, file, name);
    if (strcasecmp(name, ArrayDefinitionControl::NAME) == 0 ||
        strcasecmp(name, ArrayDefinitionControl::NAME_EASY) == 0)
        return new ArrayDefinitionControl(*library, file, name);
    if (strcasecmp(name, ArrayMeasurementControl::NAME_FILTER) == 0 ||
        strcasecmp(name, ArrayMeasurementControl::NAME_SLIDE) == 0)
        return new ArrayMeasurementControl(*library, file, name);
    return nullptr;
}
