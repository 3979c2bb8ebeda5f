// The entry of the Fuji TEM plug-in: the format "Fuji TEM+IMG".
#include "image/formats/contract/plugin_entry.h"
#include "image/formats/tem/tem_file_access.h"

#include <new>

namespace {

const char* const kKeys[] = {"FujiTem", "tem", nullptr};
const PluginEntry::FormatEntry kFormats[] = {{kKeys, "Fuji TEM+IMG", "tem", 19, "TEXT"}};

} // namespace

// The 1 is the number of rows in kFormats and must grow with the table.
VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    return PluginEntry::Describe(kFormats, 1, key, description);
}

// The name compared here must match the one in kFormats. If memory runs out the result is null and
// *error stays as it was, so callers must test the pointer.
VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    if (!description.GetName().IEquals("Fuji TEM+IMG")) {
        if (error) *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    return new (std::nothrow) TEMFileAccess;
}
