// The module's one export: the GxP control and the audit-trail document,
// by their names in any letter case.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/glp_doc.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "GxP Control") == 0) return new GlpControl(*library, file, name);
    if (strcasecmp(name, "Audit Trail") == 0) return new GlpDoc(*library, file, name);
    return nullptr;
}
