// Writes the GxP settings files a fresh installation starts with into the
// folder given, for every evaluation type: its settings with the type's
// defaults (the flags 0x0070: GxP support off until an administrator
// applies it), an empty master name table of region names and an empty
// parameter file. The build runs it for the program's configuration
// folder, from which the program copies a missing file into the user's.
// A file that exists already is left as it is: it holds what an
// administrator set up for the study, which a new build must not undo.
#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "data2d/names/name_table.h"
#include "framework/data/study.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_info_types.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

bool Exists(const SV::String& path)
{
    std::error_code error;
    return std::filesystem::exists(path.GetStr(), error);
}

XERROR WriteSettings(const SV::String& path, GlpInfo& settings)
{
    XLoader writer(path.GetStr(), XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_TEMPFILE);
    XERROR e = writer.GetLastError();
    if (e == XERR_NONE) e = writer.Write(&settings);
    const XERROR closed = XERROR(writer.Close());
    return e != XERR_NONE ? e : closed;
}

XERROR WriteEmpty(const SV::String& path)
{
    const int handle = createFile(path, XFILE_READ | XFILE_WRITE, SV::String(), SV::String());
    if (handle < 0) return XERR_OPEN;
    return closeFile(handle);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const SV::String folder = SV::String(argv[1]) + "/";
    // One study of each type; any id but the six gives the "wba" type.
    for (uint16_t id : {2110, 2210, 2300, 3010, 5110, 5300, 0}) {
        StudyBase study;
        study.SetUniqueId(id);
        SV::String settings, nameTable, parameters;
        GlpDoc::SettingsFiles(folder, id, settings, nameTable, parameters);
        const std::unique_ptr<GlpInfo> glp(CreateGlpInfo(study));
        XERROR e = Exists(settings) ? XERR_NONE : WriteSettings(settings, *glp);
        if (e == XERR_NONE && !Exists(nameTable)) e = XERROR(MasterNameTable().Write(nameTable));
        if (e == XERR_NONE && !Exists(parameters)) e = WriteEmpty(parameters);
        if (e != XERR_NONE) {
            std::fprintf(stderr, "%s: error %d writing the %s settings files in %s\n", argv[0],
                         int(e), GlpDoc::TypeName(id), argv[1]);
            return 1;
        }
    }
    return 0;
}
