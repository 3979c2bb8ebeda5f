// The region name tables' two files: the name-table file (an ini-style
// text of titled tables, read table by table) and the master name table
// (binary tagged format). Damaged input must read as whatever it holds,
// never crash or walk without end (no count is taken beyond the keys that
// could back it).
#include "data2d/names/work_name_table.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("name_table_fuzz", ".tbl");
    if (!WriteFuzzInput(path, data, size)) return 0;
    const SV::String file{std::string_view(path)};
    {
        MasterNameTable master;
        (void)master.Read(file);
        for (const NameTable::Entry& e : master)
            (void)master.GetEntryWithName(e.GetName());
    }
    {
        WorkTableFile tables(file, SV::String("VEXA Nametable file"));
        std::vector<SV::String> titles;
        tables.GetAllTitles(titles, SV::String());
        WorkNameTable table;
        tables.ReadTable(SV::String(), SV::String(), table);
        for (const SV::String& t : titles) {
            tables.ReadTable(t, SV::String(), table);
            (void)table.GetNameListAsString();
        }
    }
    std::remove(path.c_str());
    return 0;
}
