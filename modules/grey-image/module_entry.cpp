// The module's one export: the extensions it offers by name.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/grey-image/histogram_doc.h"
#include "modules/grey-image/image_doc.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "Single Grayscale Image") == 0) return new ImageDoc(*library, file, name);
    if (strcasecmp(name, "Histogram") == 0) return new HistogramDoc(*library, file, name);
    return nullptr;
}
