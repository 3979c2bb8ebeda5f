// The entries of the GEL plug-in: the format key "gel" and its access
// objects ("Gel Format" and "MD Gel Format").
#include "image/formats/contract/plugin_entry.h"
#include "image/formats/gel/gel_file_access.h"

#include <new>

namespace {

const char* const kKeys[] = {"gel", nullptr};
const PluginEntry::FormatEntry kFormats[] = {{kKeys, "Gel Format", "gel", 19, "GelF"}};

} // namespace

VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    return PluginEntry::Describe(kFormats, 1, key, description);
}

VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    const SV::String& name = description.GetName();
    if (!name.IEquals("Gel Format") && !name.IEquals("MD Gel Format")) {
        if (error) *error = XERR_BADFORMAT;
        return nullptr;
    }
    return new (std::nothrow) GelFileAccess;
}
