#pragma once
// What every image-file plug-in shares: the visibility of its two entries
// and the format-key match. A plug-in exports exactly
//
//   extern "C" bool GetFormatDescription(const char* key,
//                                        ImageFormatDescription& description);
//   extern "C" ImageFileAccess* CreateFileAccess(
//       const ImageFormatDescription& description, XERROR* error);
//
// under these plain names (the image library looks them up so), keeps no
// global state between calls and installs nothing global in the libraries
// it uses: nothing may point into a plug-in once it is unloaded.

#include "image/access/image_format_description.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

#define VX_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

namespace PluginEntry {

// One format a plug-in registers: the keys it accepts (null-terminated list)
// and what it writes into the description. A null Mac type leaves the field
// as the caller had it.
struct FormatEntry
{
    const char* const* keys;
    const char* name;
    const char* extension;
    uint16_t flags;
    const char* macType;
};

// The key compared without regard to case with each entry's keys in order;
// the first match fills the description (never its library) and gives true.
// No match: false, the description untouched.
inline bool Describe(const FormatEntry* entries, int count, const char* key,
                     ImageFormatDescription& description)
{
    if (!key) return false;
    const SV::String text(key);
    for (int i = 0; i < count; ++i) {
        for (const char* const* k = entries[i].keys; *k; ++k) {
            if (!text.IEquals(*k)) continue;
            description.SetExtension(entries[i].extension);
            description.SetName(entries[i].name);
            description.SetFlags(entries[i].flags);
            if (entries[i].macType) description.SetMacType(entries[i].macType);
            return true;
        }
    }
    return false;
}

} // namespace PluginEntry
