// The module's one export: the extensions it offers by name.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/multi-channel/display_controls.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "Grayscale Display Control") == 0)
        return new SingleGrayScaleDisplayControl(*library, file, name);
    // The multi-channel document, its display control and histogram come
    // with the multi-channel evaluation.
    return nullptr;
}
