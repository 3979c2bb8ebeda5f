// The program's own settings in the group "XApplication" of the
// preferences file, beside the framework's.

#include "app/vexa_app.h"

#include "platform/sv/dir_entry.h"

#include <cstdlib>
#include <string>

namespace {

// The text as a number the way the settings are read: leading digits with
// an optional sign, anything else 0; then cut to 16 bits.
int32_t ConfigNumber(const SV::String& text)
{
    return static_cast<int32_t>(std::strtol(text.GetStr(), nullptr, 10));
}

} // namespace

void VexaApp::LoadConfig()
{
    XApp::LoadConfig();
    SetGroup(SV::String("XApplication"));
    rawDataPath_ = ReadKey(SV::String("RawDataPath"), rawDataPath_);
    rawDataFilter_ = ReadKey(SV::String("RawDataFilter"), rawDataFilter_);
    dataPath_ = ReadKey(SV::String("DataPath"), dataPath_);
    subDirDataPath_ =
        static_cast<unsigned short>(ConfigNumber(
            ReadKey(SV::String("SubDirDataPath"), SV::String(subDirDataPath_ ? "1" : "0")))) != 0;
    twainTransfer_ = static_cast<short>(ConfigNumber(
        ReadKey(SV::String("TwainTransfer"), SV::String(std::to_string(twainTransfer_).c_str()))));
    SV::String format = ReadKey(SV::String("TwainFileFormat"), twainFileFormat_);
    if (format.Len() > 31) format = SV::String(format.GetStr(), 31);
    twainFileFormat_ = format;
    const SV::String database =
        (SV::DirEntry(GetConfigPath()) + SV::DirEntry("vexa.pwd")).GetFull();
    userDatabasePath_ = ReadKey(SV::String("User Registration"), database);
    exitProgram_ =
        static_cast<short>(ConfigNumber(ReadKey(SV::String("AtExit"), SV::String("0")))) != 0;
}

void VexaApp::SaveConfig()
{
    XApp::SaveConfig();
    SetGroup(SV::String("XApplication"));
    WriteKey(SV::String("RawDataPath"), rawDataPath_);
    WriteKey(SV::String("RawDataFilter"), rawDataFilter_);
    WriteKey(SV::String("DataPath"), dataPath_);
    WriteKey(SV::String("SubDirDataPath"), static_cast<short>(subDirDataPath_ ? 1 : 0));
    WriteKey(SV::String("TwainTransfer"), twainTransfer_);
    WriteKey(SV::String("TwainFileFormat"), twainFileFormat_);
    // "User Registration" is set by hand only and never written back.
    WriteKey(SV::String("AtExit"), static_cast<short>(exitProgram_ ? 1 : 0));
}
