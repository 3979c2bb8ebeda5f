// The module's one export: the extensions it offers by name. The region
// control ("NI Region Control", "2D Region Control", one control under two
// names), the region calibration ("Region Calibration Control", "Region
// Calibration") and the region table ("Region Table") are offered as each
// is built; until then the factory answers null for them, as for any name
// it does not know.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/2d-densitometry/d2_cali_ctl.h"
#include "modules/2d-densitometry/d2_cali_doc.h"
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_mouse_commands.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    (void)file;
    if (!library || !name) return nullptr;
    if (strcasecmp(name, RegionControlWBA::NAME) == 0)
        return new RegionControlWBA(*library, file, name);
    if (strcasecmp(name, RegionControl2D::NAME) == 0)
        return new RegionControl2D(*library, file, name);
    if (strcasecmp(name, "Region Calibration Control") == 0) {
        // The control's standard tools run the region mouse commands.
        if (!D2CaliCtl::GetStdMouseCommandMaker())
            D2CaliCtl::SetStdMouseCommandMaker(&MakeRegionStdMouseCommand);
        return new D2CaliCtl(*library, file, name);
    }
    if (strcasecmp(name, "Region Calibration") == 0) return new D2CaliDoc(*library, file, name);
    if (strcasecmp(name, "Region Table") == 0) return new RegionDoc(*library, file, name);
    return nullptr;
}
