// The module's one export: the extensions it offers by name.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/multi-channel/display_controls.h"
#include "modules/multi-channel/histogram_doc.h"
#include "modules/multi-channel/multi_display_control.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"

#include <strings.h>

// The name is matched without regard to case, so "histogram" also gives a HistogramDoc. Each match
// makes a new object that passes to the caller; an unknown name gives null.
VX_APP_EXT_FACTORY(library, file, name)
{
    // Both are needed below: library is dereferenced and name goes to strcasecmp.
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "Multiple Grayscale Image") == 0)
        return new MultiGrayScaleImageDoc(*library, file, name);
    if (strcasecmp(name, "Grayscale Display Control") == 0)
        return new SingleGrayScaleDisplayControl(*library, file, name);
    if (strcasecmp(name, "Histogram") == 0) return new HistogramDoc(*library, file, name);
    if (strcasecmp(name, "Multiple Grayscale Display Control") == 0)
        return new MultiGrayScaleDisplayControl(*library, file, name);
    return nullptr;
}
