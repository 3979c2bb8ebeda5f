// The format of an export chosen in a save dialog: the typed name's
// extension picks the filter that has it, a name without a known
// extension gets the chosen filter's.

#include "gui/x_file_dialog.h"
#include "platform/sv/file_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FollowTypedExtension, regressionTheTypedExtensionChoosesTheFormat)
{
    struct Case
    {
        const char* current; // the filter chosen (or remembered)
        const char* typed;
        const char* path;   // the file written
        const char* filter; // its format
    } cases[] = {
        // A known extension chooses its filter, in any case.
        {"Excel File", "/d/membrane-ring.txt", "/d/membrane-ring.txt", "Table ASCII File"},
        {"Table ASCII File", "/d/blot8-recovered.xls", "/d/blot8-recovered.xls", "Excel File"},
        {"Table ASCII File", "/d/blot8.XLS", "/d/blot8.XLS", "Excel File"},
        {"Excel File", "/d/names.csv", "/d/names.csv", "Name Table"},
        {"Table ASCII File", "/d/t.vtf", "/d/t.vtf", "Template"},
        // The current filter keeps a name it has, also when an earlier one has it too.
        {"Name Table", "/d/names.txt", "/d/names.txt", "Name Table"},
        {"Table ASCII File", "/d/bands.txt", "/d/bands.txt", "Table ASCII File"},
        // Otherwise the current filter's (first) extension is added.
        {"Excel File", "/d/bands", "/d/bands.xls", "Excel File"},
        {"Table ASCII File", "/d/bands", "/d/bands.txt", "Table ASCII File"},
        {"Name Table", "/d/bands.", "/d/bands.txt", "Name Table"},
        {"Excel File", "/d/lane 3.dat", "/d/lane 3.dat.xls", "Excel File"},
        {"Excel File", "/d.x/bands", "/d.x/bands.xls", "Excel File"},
        {"Table ASCII File", "/d/.hidden", "/d/.hidden.txt", "Table ASCII File"},
        // A filter of any file adds nothing and has no extension of its own.
        {"All Files", "/d/bands", "/d/bands", "All Files"},
        {"All Files", "/d/bands.xls", "/d/bands.xls", "Excel File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.typed);
        SV::FileDialog dialog(nullptr, SV::WB_SAVEAS);
        dialog.AddFilter(SV::String("Table ASCII File"), SV::String("*.txt"), SV::String("TEXT"));
        dialog.AddFilter(SV::String("Excel File"), SV::String("*.xls"));
        dialog.AddFilter(SV::String("Name Table"), SV::String("*.txt;*.csv"));
        dialog.AddFilter(SV::String("Template"), SV::String(".vtf"));
        dialog.AddFilter(SV::String("All Files"), SV::String("*.*"));
        dialog.SetCurFilter(SV::String(c.current));
        dialog.SetPath(SV::String(c.typed));
        EXPECT_EQ(FollowTypedExtension(dialog).StdString(), c.path);
        EXPECT_EQ(dialog.GetPath().StdString(), c.path);
        EXPECT_EQ(dialog.GetCurFilter().StdString(), c.filter);
    }
    SV::FileDialog none(nullptr, SV::WB_SAVEAS);
    none.SetPath(SV::String("/d/bands"));
    EXPECT_EQ(FollowTypedExtension(none).StdString(), "/d/bands") << "no filter, no format";
}

} // namespace
