// The entries of the JPEG plug-in: the format key "jpg" and its access
// objects ("JPEG").
#include "image/formats/contract/plugin_entry.h"
#include "image/formats/jpeg/jpg_file_access.h"

#include <new>

namespace {

const char* const kKeys[] = {"jpg", nullptr};
const PluginEntry::FormatEntry kFormats[] = {{kKeys, "JPEG", "jpg", 171, "JPEG"}};

} // namespace

VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    return PluginEntry::Describe(kFormats, 1, key, description);
}

VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    if (!description.GetName().IEquals("JPEG")) {
        if (error) *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    return new (std::nothrow) JPGFileAccess;
}
