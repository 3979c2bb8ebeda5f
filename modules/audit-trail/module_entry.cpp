// The module's one export. Its extensions (the GxP control and the
// audit-trail document) are not offered yet: every name gives null, which
// the framework reports as an extension the module does not know.
#include "framework/extension/x_app_ext_factory.h"

VX_APP_EXT_FACTORY(library, file, name)
{
    (void)library;
    (void)file;
    (void)name;
    return nullptr;
}
