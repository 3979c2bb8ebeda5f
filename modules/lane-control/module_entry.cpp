// The module's one export: the three lane controls by their names in any
// letter case.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/lane-control/lane_controls.h"

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    return CreateLaneControl(*library, file, name);
}
