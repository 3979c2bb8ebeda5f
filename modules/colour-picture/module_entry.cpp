// The module's one export: the extensions it offers by name.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/colour-picture/colour_picture_controls.h"
#include "modules/colour-picture/dual_image_doc.h"

#include <strings.h>

// The name is matched without regard to case, so "color image" also creates a document. A null
// library, a null name or an unknown name yields null, while file is handed on unchecked.
VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "Color Image") == 0) return new DualImageDoc(*library, file, name);
    if (strcasecmp(name, "Color Display Control") == 0)
        return new SingleColorDisplayControl(*library, file, name);
    if (strcasecmp(name, "Picture Control") == 0) return new PictureControl(*library, file, name);
    return nullptr;
}
