// The entries of the Duerr plug-in: the DAT+XYZ pair (read and written)
// and the same pair opened from its XYZ file (read only).
#include "image/formats/contract/plugin_entry.h"
#include "image/formats/dat/duerr_file_access.h"

#include <new>

namespace {

const char* const kDatKeys[] = {"DuerrDat", "Duerr DAT+XYZ", "dat", nullptr};
const char* const kXyzKeys[] = {"DuerrXYZ", "xyz", nullptr};
const PluginEntry::FormatEntry kFormats[] = {
    {kDatKeys, "Duerr DAT+XYZ", "dat", 115, nullptr},
    {kXyzKeys, "Duerr XYZ", "xyz", 113, nullptr},
};

} // namespace

VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    return PluginEntry::Describe(kFormats, 2, key, description);
}

VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    if (error) *error = XERR_NONE;
    const SV::String& name = description.GetName();
    if (!name.IEquals("Duerr DAT+XYZ") && !name.IEquals("Duerr XYZ")) {
        if (error) *error = XERR_UNKNOWNFORMAT;
        return nullptr;
    }
    return new (std::nothrow) DuerrFileAccess;
}
