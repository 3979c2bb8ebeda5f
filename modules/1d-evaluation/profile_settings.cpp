/*
 * Loads and saves the profile export options and the peak matrix numbers as keys of an application
 * extension. Keys start with the caller's prefix, so settings come back only when read with the
 * prefix they were written with. A null extension leaves the values as they are.
 */
#include "modules/1d-evaluation/profile_settings.h"

#include "framework/extension/x_app_extension.h"

namespace {

// Joins the parts without a separator: "A", "Profile" and "ExportAllRows" give
// "AProfileExportAllRows".
SV::String Key(const SV::String& prefix, const char* part, const char* item)
{
    return prefix + SV::String(part) + SV::String(item);
}

// A flag stored as a short number: any non-zero value is true.
bool ReadFlag(XAppExtension* extension, const SV::String& key)
{
    // The default passed is "1", so a flag with no stored key counts as set.
    return extension->ReadKey(key, SV::String("1")).ToShort() != 0;
}

} // namespace

ProfileExportInfo::~ProfileExportInfo() = default;

void ProfileExportInfo::ReadConfig(XAppExtension* extension, const SV::String& prefix)
{
    if (!extension) return;
    withHeader = ReadFlag(extension, Key(prefix, "Profile", "ExportWithHeader"));
    allProfiles = ReadFlag(extension, Key(prefix, "Profile", "ExportAllRows"));
    // The base class keeps its own options under the same prefix and group.
    AsciiExportParameter::ReadConfig(extension, prefix + SV::String("Profile"));
}

void ProfileExportInfo::WriteConfig(XAppExtension* extension, const SV::String& prefix) const
{
    if (!extension) return;
    extension->WriteKey(Key(prefix, "Profile", "ExportWithHeader"), short(withHeader ? 1 : 0));
    extension->WriteKey(Key(prefix, "Profile", "ExportAllRows"), short(allProfiles ? 1 : 0));
    AsciiExportParameter::WriteConfig(extension, prefix + SV::String("Profile"));
}

void PeakMatrixInfo::ReadConfig(XAppExtension* extension, const SV::String& prefix)
{
    if (!extension) return;
    start = extension->ReadKey(Key(prefix, "PeakMatrix", "Start"), 0.0);
    width = extension->ReadKey(Key(prefix, "PeakMatrix", "Width"), 0.0);
    gap = extension->ReadKey(Key(prefix, "PeakMatrix", "Gap"), 0.0);
    // Read as text and converted, unlike the three numbers above, with "0" as the default.
    const SV::String text = extension->ReadKey(Key(prefix, "PeakMatrix", "Count"), SV::String("0"));
    count = text.ToLong();
}

void PeakMatrixInfo::WriteConfig(XAppExtension* extension, const SV::String& prefix) const
{
    if (!extension) return;
    extension->WriteKey(Key(prefix, "PeakMatrix", "Start"), start);
    extension->WriteKey(Key(prefix, "PeakMatrix", "Width"), width);
    extension->WriteKey(Key(prefix, "PeakMatrix", "Gap"), gap);
    extension->WriteKey(Key(prefix, "PeakMatrix", "Count"), int32_t(count));
}
