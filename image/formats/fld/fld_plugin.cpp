// The entries of the AVS FLD plug-in: the format key "fld" and its access
// objects (chosen by the description's extension).
#include "image/formats/contract/plugin_entry.h"
#include "image/formats/fld/fld_file_access.h"

#include <new>

namespace {

const char* const kKeys[] = {"fld", nullptr};
const PluginEntry::FormatEntry kFormats[] = {{kKeys, "AVS-FLD", "fld", 19, nullptr}};

} // namespace

VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    return PluginEntry::Describe(kFormats, 1, key, description);
}

VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    if (!description.GetExtension().IEquals("fld")) {
        if (error) *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    return new (std::nothrow) FLDFileAccess;
}
