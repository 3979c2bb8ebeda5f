// The module's one export: the publishing layout control by its two names.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/publishing/out_control.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "Publishing Layout Control") == 0)
        return new OutControl(*library, file, name, 0);
    if (strcasecmp(name, "Publishing Layout2") == 0) return new OutControl(*library, file, name, 2);
    return nullptr;
}
