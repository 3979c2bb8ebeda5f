/*
 * Remembers where the region name tables are stored and moves work tables between that file, the
 * master table and memory. The check must run first, since loading from the file and updating it
 * both depend on the path it sets.
 */
#include "modules/2d-densitometry/region_config.h"

#include "base/persist/xerror.h"
#include "data2d/names/work_name_table.h"
#include "framework/app/x_app.h"
#include "platform/sv/dir_entry.h"

SV::String& GetNameTableFilePath()
{
    static SV::String path;
    return path;
}

WorkTableFile GetNameTableFile()
{
    return WorkTableFile(GetNameTableFilePath(), SV::String(kNameTableGroup));
}

void CheckRegionConfigFiles(const SV::String& folder, unsigned short)
{
    SV::DirEntry entry(folder);
    // A placeholder last component for ChangeName to replace: folder "cfg" becomes "cfg/dummy",
    // then "cfg/d2-name.tbl". Without it the folder's own name would be replaced.
    entry += SV::DirEntry(SV::String("dummy"));
    if (XApp* app = XApp::Get()) {
        (void)app->CheckConfigFile(SV::String("d2-quant.std"));
        (void)app->CheckConfigFile(SV::String("d2-name.tbl"));
    }
    entry.ChangeName(SV::String("d2-name.tbl"));
    GetNameTableFilePath() = entry.GetFull();
}

bool LoadWorkNameTable(const SV::String& key, WorkNameTable& table, bool fromMaster)
{
    if (fromMaster) {
        table.Clear();
        for (const NameTable::Entry& e : RegionMasterNameTable::Instance())
            table.GetEntries().push_back(e);
    } else {
        if (GetNameTableFilePath().IsEmpty()) {
            table.Clear();
            return false;
        }
        GetNameTableFile().ReadTable(key, SV::String(), table);
    }
    // Runs for both sources, so a table read from the file loses any master descriptor it brought
    // along.
    AttachToMasterNameTable(table, fromMaster);
    return true;
}

void AttachToMasterNameTable(WorkNameTable& table, bool attach)
{
    if (!attach) {
        table.SetMasterDescriptor(SV::String());
        return;
    }
    const MasterNameTable& master = RegionMasterNameTable::Instance();
    const SV::String descriptor = master.GetDescriptorAsString();
    // A true result triggers just the warning; the table is bound to the master either way.
    if (master.MakeCoherentNameTable(table))
        ShowXWarningMessage(XWARN_NAMETABLE, descriptor.GetStr(), nullptr);
    table.SetMasterDescriptor(descriptor);
}

void UpdateNameTableFile()
{
    if (GetNameTableFilePath().IsEmpty()) return;
    if (!GetNameTableFile().UpdateMasterNameTable(RegionMasterNameTable::Instance()))
        ShowXErrorMessage(XERR_WRITE, GetNameTableFilePath().GetStr());
}
