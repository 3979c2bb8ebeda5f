#pragma once
// The stored options of two commands of the 1D profile document: the
// profile text export (ProfileExportInfo, keys prefix + "Profile...") and
// the band matrix (PeakMatrixInfo, keys prefix + "PeakMatrix..."), both in
// the document's settings group.

#include "framework/data/ascii_export_parameter.h"

#include <cstdint>

class XAppExtension;

class ProfileExportInfo : public AsciiExportParameter
{
public:
    ProfileExportInfo() : AsciiExportParameter(-1) {}
    ProfileExportInfo(const ProfileExportInfo&) = default;
    ProfileExportInfo& operator=(const ProfileExportInfo&) = default;
    virtual ~ProfileExportInfo();

    // "ExportWithHeader" and "ExportAllRows" (default "1"), then the
    // separators and number format, all under prefix + "Profile".
    virtual void ReadConfig(XAppExtension* extension, const SV::String& prefix);
    virtual void WriteConfig(XAppExtension* extension, const SV::String& prefix) const;

    bool withHeader = true;
    // False: only the selected profiles.
    bool allProfiles = true;
};

struct PeakMatrixInfo
{
    // Along the profile, in pixels.
    double start = 0.0;
    double width = 0.0;
    double gap = 0.0;
    int32_t count = 0;
    // Filled in by the band matrix command before the settings are shown.
    double minPosition = 0.0;
    double maxPosition = 0.0;
    double pixelSize = 0.0; // millimetres
    short unitType = 1;

    // prefix + "PeakMatrix" + "Start", "Width", "Gap" (doubles) and
    // "Count" (text read as a long, default "0").
    void ReadConfig(XAppExtension* extension, const SV::String& prefix);
    void WriteConfig(XAppExtension* extension, const SV::String& prefix) const;
};
