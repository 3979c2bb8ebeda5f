// A second test module: an extension of a name the first module offers too
// ("Histogram"), and one of its own.

#include "framework/tests/module/log_extension.h"

#include <strings.h>

namespace {

__attribute__((destructor)) void ModuleUnloaded()
{
    TestModuleLog("unload xtestalt510");
}

} // namespace

VX_APP_EXT_FACTORY(library, file, name)
{
    if (strcasecmp(name, "Histogram") == 0)
        return new LogExtension(*library, file, "Histogram", 31, 0, "xtestalt510");
    if (strcasecmp(name, "Alt Extension") == 0)
        return new LogExtension(*library, file, "Alt Extension", 32, 0, "xtestalt510");
    return nullptr;
}
