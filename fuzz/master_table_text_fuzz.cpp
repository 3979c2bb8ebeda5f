// Arbitrary bytes as a master name-table text file, read as a tab file and
// as a ".csv" file. Damaged input must give a table and a code, never
// crash; a table read without error keeps at most 256 characters per id
// and name, no empty id and no name or id twice.
#include "data2d/names/name_table.h"
#include "fuzz/fuzz_input.h"
#include "modules/audit-trail/master_table_text.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace {

void Check(const MasterNameTable& table)
{
    std::set<std::string> names, ids;
    for (const NameTable::Entry& e : table) {
        if (e.GetId().IsEmpty() || e.GetId().Len() > MASTERTABLE_MAX_TEXT ||
            e.GetName().Len() > MASTERTABLE_MAX_TEXT)
            __builtin_trap();
        if (!names.insert(e.GetName().StdString()).second ||
            !ids.insert(e.GetId().StdString()).second)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string text = FuzzInputPath("master_table_text_fuzz", ".txt");
    static const std::string csv = FuzzInputPath("master_table_text_fuzz", ".csv");
    for (const std::string& path : {text, csv}) {
        if (!WriteFuzzInput(path, data, size)) return 0;
        MasterNameTable table;
        const XERROR r = ReadMasterTableText(SV::String(path.c_str()), table);
        if (r == XERR_NONE || r == MASTERTABLE_CUT) Check(table);
        std::remove(path.c_str());
    }
    return 0;
}
