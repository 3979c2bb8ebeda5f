// Arbitrary bytes as a name table: the first byte chooses the mode and the
// delimiter, the second the columns of the name and the identifier, the
// rest is the file. It is imported into a grid of fields, blocks and spots
// twice, once through the index and once walking the whole grid for every
// line; both must name the same spots with the same texts. Damaged input
// must name what it names and end: never a crash, a read out of bounds or
// an index taken from the file unchecked.
#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/tests/grid_test_util.h"
#include "fuzz/fuzz_input.h"
#include "modules/array-measurement/name_table_import.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::unique_ptr<GridArray> Grid()
{
    return gridtest::TwoLevel<GridArray>(
        gridtest::Fields(1, 2), [](short, short) { return gridtest::Fields(2, 2); },
        [](short, short, short, short) { return gridtest::Spotting(3, 4, 2); });
}

std::string Texts(GridArray& grid)
{
    std::string out;
    for (GridDot* d : gridtest::Dots(grid)) {
        out += d->GetName().StdString();
        out += '\1';
        out += d->GetIdentifier().StdString();
        out += '\2';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const std::string path = FuzzInputPath("array_name_table_fuzz", ".txt");
    if (!WriteFuzzInput(path, data + 2, size - 2)) return 0;
    ImportNameTableInfo info;
    info.SetMode(short(data[0] & 3));
    info.SetDelimiter(short((data[0] >> 2) & 3));
    // Columns as the file gives them: 0 to 6 for the keys, the name and the
    // identifier.
    for (int c = 0; c < ImportNameTableInfo::COLUMN_COUNT; ++c)
        info.SetColumn(ImportNameTableInfo::Column(c), short((c + (data[0] >> 4)) % 7));
    info.SetLink(ImportNameTableInfo::LINK_NAME, {short(data[1] & 7), SV::String("Name"), {}});
    info.SetLink(ImportNameTableInfo::LINK_ID,
                 {short(((data[1] >> 3) & 7) - 1), SV::String("ID"), SV::String("x/%1")});
    const SV::String file(path.c_str());
    std::unique_ptr<GridArray> indexed = Grid(), walked = Grid();
    std::array<UrlLink, 5> saved;
    const NameTableImportResult a = NameTableImporter(*indexed, info).Run(
        file, saved, {}, nullptr, NameTableImporter::Matching::INDEX);
    const NameTableImportResult b = NameTableImporter(*walked, info).Run(
        file, saved, {}, nullptr, NameTableImporter::Matching::WALK);
    if (a.lines != b.lines || a.error != b.error || Texts(*indexed) != Texts(*walked))
        __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
