// The entries of the TIFF plug-in: the format key "tif" and its access
// objects.
#include "image/formats/contract/plugin_entry.h"
#include "image/formats/tiff/tiff_file_access.h"

#include <new>

namespace {

// The null pointer ends the key list.
const char* const kKeys[] = {"tif", nullptr};
// One row per format; the count passed to Describe has to match the number of rows.
const PluginEntry::FormatEntry kFormats[] = {{kKeys, "TIFF", "tif", 1007, "TIFF"}};

} // namespace

VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    return PluginEntry::Describe(kFormats, 1, key, description);
}

VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    // A description of another format is refused with XERR_BADFORMAT; error may be null, so it is
    // tested before the write.
    if (!description.GetName().IEquals("TIFF")) {
        if (error) *error = XERR_BADFORMAT;
        return nullptr;
    }
    return new (std::nothrow) TIFFFileAccess;
}
