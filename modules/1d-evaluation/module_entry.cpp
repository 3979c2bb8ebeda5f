// The module's export: the 1D profile document, the quantity calibration
// document and its control, by name.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/quant_cali_control.h"
#include "modules/1d-evaluation/quant_cali_doc.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, LaneDoc::NAME) == 0) return new LaneDoc(*library, file, name);
    if (strcasecmp(name, D1CaliDoc::NAME) == 0) return new D1CaliDoc(*library, file, name);
    if (strcasecmp(name, D1CaliCtl::NAME) == 0) return new D1CaliCtl(*library, file, name);
    return nullptr;
}
