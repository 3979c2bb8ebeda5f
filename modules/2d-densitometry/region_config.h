#pragma once
// The 2D densitometry module's start-up check and name-table binding. The
// module keeps two configuration files in the user's configuration folder:
// the region standards ("d2-quant.std") and the region name tables
// ("d2-name.tbl"); the check puts both in place and remembers the full
// path of the name-table file for the module's lifetime. Work name tables
// are loaded from that file or from the master table of region names, and
// bound to the master table or unbound.
//
// Before the check has run the path is empty, and nothing reads or writes
// a name-table file: an empty path would otherwise name whatever file the
// ini layer takes for it.

#include "platform/sv/sv_string.h"

class WorkNameTable;
class WorkTableFile;

// The group of the name-table file that lists its tables.
constexpr const char* kNameTableGroup = "VEXA Nametable file";

// Copies "d2-quant.std" and "d2-name.tbl" into the user's configuration
// folder when missing there, and takes "d2-name.tbl" in the given folder
// as the name-table file. The study id is not used.
void CheckRegionConfigFiles(const SV::String& folder, unsigned short studyId);
// The remembered path; empty before the check.
SV::String& GetNameTableFilePath();
// The name-table file at the remembered path.
WorkTableFile GetNameTableFile();

// From the master: the master's entries with their ids; otherwise the
// table the key names in the name-table file. Then bound (fromMaster) or
// unbound. False, the table left empty, when it is to come from the file
// and the file's path is not known yet.
bool LoadWorkNameTable(const SV::String& key, WorkNameTable& table, bool fromMaster);
// attach: the table's ids made the master's (warning 8 with the master's
// descriptor text when any changed) and its master descriptor set to that
// text; otherwise its master descriptor emptied.
void AttachToMasterNameTable(WorkNameTable& table, bool attach);
// Rebinds every stored table to the current master table; nothing before
// the check. A file that cannot be written stops it with error 10 naming
// the file.
void UpdateNameTableFile();
