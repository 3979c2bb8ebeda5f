// The entries of the BMP plug-in: the format key "bmp" and its access
// objects (chosen by the description's extension).
#include "image/formats/bmp/bmp_file_access.h"
#include "image/formats/contract/plugin_entry.h"

#include <new>

namespace {

const char* const kKeys[] = {"bmp", nullptr};
const PluginEntry::FormatEntry kFormats[] = {{kKeys, "Windows Bitmap", "bmp", 15, nullptr}};

} // namespace

VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    return PluginEntry::Describe(kFormats, 1, key, description);
}

VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    if (!description.GetExtension().IEquals("bmp")) {
        if (error) *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    return new (std::nothrow) BmpFileAccess;
}
