// The entries of the Fuji plug-in: INF+IMG and IMG images, SET lists and
// Mac companion files.
#include "image/formats/contract/plugin_entry.h"
#include "image/formats/inf/bas_file_access.h"
#include "image/formats/inf/set_file_access.h"

#include <new>

namespace {

// Each key list ends in nullptr, because a row of kFormats passes on the pointer without a length.
const char* const kInfKeys[] = {"FujiInf", "inf", nullptr};
const char* const kSetKeys[] = {"FujiSet", "set", nullptr};
const char* const kImgKeys[] = {"FujiImg", "img", nullptr};
const char* const kMacKeys[] = {"FujiMac", nullptr};
const PluginEntry::FormatEntry kFormats[] = {
    {kInfKeys, "Fuji INF+IMG", "inf", 115, "TEXT"},
    {kSetKeys, "Fuji SET", "set", 1, "TEXT"},
    {kImgKeys, "Fuji IMG", "img", 115, "FujC"},
    {kMacKeys, "Fuji Mac", "_*", 17, "FujC"},
};

} // namespace

VX_PLUGIN_ENTRY bool GetFormatDescription(const char* key, ImageFormatDescription& description)
{
    // The 4 is the number of rows in kFormats and has to change together with the table.
    return PluginEntry::Describe(kFormats, 4, key, description);
}

VX_PLUGIN_ENTRY ImageFileAccess* CreateFileAccess(const ImageFormatDescription& description,
                                                  XERROR* error)
{
    const SV::String& name = description.GetName();
    // The strings compared here repeat the display names in kFormats, so a row renamed there must
    // be renamed here too, or its files end in XERR_UNKNOWNFORMAT. INF+IMG and plain IMG share one
    // class.
    if (name.IEquals("Fuji INF+IMG") || name.IEquals("Fuji IMG")) {
        if (error) *error = XERR_NONE;
        return new (std::nothrow) BASFileAccess;
    }
    if (name.IEquals("Fuji SET")) {
        if (error) *error = XERR_NONE;
        return new (std::nothrow) SETFileAccess;
    }
    if (name.IEquals("Fuji Mac")) {
        if (error) *error = XERR_NONE;
        return new (std::nothrow) MacBASFileAccess;
    }
    // An unmatched name gives a null pointer, with the reason in error when the caller passed one.
    if (error) *error = XERR_UNKNOWNFORMAT;
    return nullptr;
}
