// The module's one export: the run-length calibration control and document
// by their names in any letter case.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/run-length/runlen_control.h"

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    return CreateRunlenExtension(*library, file, name);
}
