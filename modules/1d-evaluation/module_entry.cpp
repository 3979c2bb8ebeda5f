// The module's export: the 1D profile document by name. The quantity
// calibration's control and document come with the quantity calibration.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/1d-evaluation/lane_doc.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, LaneDoc::NAME) == 0) return new LaneDoc(*library, file, name);
    return nullptr;
}
