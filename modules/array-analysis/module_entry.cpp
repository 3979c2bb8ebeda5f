// The module's one export: the analysis documents and controls by name.
#include "framework/extension/x_app_ext_factory.h"
#include "modules/array-analysis/analysis_module.h"

VX_APP_EXT_FACTORY(library, file, name)
{
    if (!library) return nullptr;
    return ArrayAnalysis::CreateExtension(*library, file, name);
}
