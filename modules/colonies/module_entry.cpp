// The module's one export: the colony counting control and the colony
// table, by their names in any letter case.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/colonies/colony_control.h"
#include "modules/colonies/colony_doc.h"

#include <strings.h>

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library || !name) return nullptr;
    if (strcasecmp(name, "Colony Counting Control") == 0)
        return new CtlColony(*library, file, name);
    if (strcasecmp(name, "Colony Table") == 0) return new ColonyDoc(*library, file, name);
    return nullptr;
}
