// Print settings kept as flags in the extension's settings file.
#pragma once

#include "framework/extension/x_app_extension.h"
#include "platform/sv/sv_string.h"

namespace printkeys {

inline bool ReadBool(const XAppExtension* ext, const SV::String& key, const char* def)
{
    return ext->ReadKey(key, SV::String(def)).ToLong() != 0;
}

inline SV::String Flag(bool on)
{
    return SV::String(on ? "1" : "0");
}

} // namespace printkeys
