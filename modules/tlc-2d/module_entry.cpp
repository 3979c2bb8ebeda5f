// The module's one export: the 2D TLC control, by its name in any letter
// case.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/tlc-2d/d2_tlc_control.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "2D TLC Control") == 0) return new D2TlcControl(*library, file, name);
    return nullptr;
}
