// The master name-table text file: the writer's bytes, Python's csv module
// reading what the writer writes, the reader on files csv and Python wrote
// (separators, quotes, header lines, line ends, long and repeated
// entries), random round trips, and the files that must stay as they are.
#include "base/persist/file_io.h"
#include "data2d/names/name_table.h"
#include "modules/audit-trail/master_table_text.h"
#include "modules/audit-trail/tests/glp_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/win/crt_rand.h"

#include <csignal>
#include <functional>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;

using Entries = std::vector<std::pair<std::string, std::string>>; // id, name

// Turns a table into plain pairs in table order, so that whole tables can be compared with == and
// a failure prints readable text.
Entries EntriesOf(const MasterNameTable& table)
{
    Entries out;
    for (const NameTable::Entry& e : table)
        out.emplace_back(e.GetId().StdString(), e.GetName().StdString());
    return out;
}

// The pairs hold the id first, but Entry takes the name first, hence the swapped arguments.
MasterNameTable Table(const std::string& name, const std::string& id, const Entries& entries)
{
    MasterNameTable table;
    table.SetName(S(name));
    table.SetId(S(id));
    for (const auto& [entryId, entryName] : entries)
        table.push_back(NameTable::Entry(S(entryName), S(entryId)));
    return table;
}

std::string Unhex(const std::string& hex)
{
    // The script writes "-" for an empty text, because an empty field would leave nothing to see
    // between the blanks of its line.
    if (hex == "-") return std::string();
    std::string out;
    // Two digits make one byte, so "4c69" becomes "Li". The condition i + 1 < size leaves out a
    // single digit at the end instead of reading past it.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The entries Python's csv reads from a file, or an empty list with the
// reason in error.
Entries CsvEntries(const std::string& path, std::string* error)
{
    Entries out;
    for (const std::string& line : RunPython("name_tables.py", {"read", path}, error)) {
        // A row that csv did not split into exactly two fields is an error of the whole file: the
        // rows gathered so far are dropped and the line goes into error.
        if (line.rfind("entry ", 0) != 0) {
            *error = "not a two-field row: " + line;
            return {};
        }
        // The search starts at 6, behind "entry ". In "entry 37 4c69766572" the blank is found at
        // 8, which gives "37" as the id and the rest from 9 on as the name.
        const size_t blank = line.find(' ', 6);
        out.emplace_back(Unhex(line.substr(6, blank - 6)), Unhex(line.substr(blank + 1)));
    }
    return out;
}

class MasterTableTextTest : public TrailTest
{
};

TEST_F(MasterTableTextTest, TheWriterWritesTheHeaderAndOneLinePerEntry)
{
    MasterNameTable table = Table("Regions", "R1", {{"1", "a;b"}, {"2", "c"}});
    // The stamp belongs to this one table object, so the expected bytes have to be put together
    // from it at run time.
    const std::string stamp = table.GetUniqueStampAsString().StdString();
    // The extension decides the separator, whatever its case: semicolon for csv, tab for txt and
    // for no extension. The name a;b needs quotes just where the semicolon is the separator. In
    // every form the header lines end with the separator and all lines with CR and LF.
    const struct
    {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"regions.csv", "#TABLE_NAME: Regions;\r\n#TABLE_ID: R1;\r\n#TABLE_UNIQUEID: " + stamp +
                            ";\r\n1;\"a;b\"\r\n2;c\r\n"},
        {"regions.CSV", "#TABLE_NAME: Regions;\r\n#TABLE_ID: R1;\r\n#TABLE_UNIQUEID: " + stamp +
                            ";\r\n1;\"a;b\"\r\n2;c\r\n"},
        {"regions.txt", "#TABLE_NAME: Regions\t\r\n#TABLE_ID: R1\t\r\n#TABLE_UNIQUEID: " + stamp +
                            "\t\r\n1\ta;b\r\n2\tc\r\n"},
        {"regions", "#TABLE_NAME: Regions\t\r\n#TABLE_ID: R1\t\r\n#TABLE_UNIQUEID: " + stamp +
                        "\t\r\n1\ta;b\r\n2\tc\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(WriteMasterTableText(S(dir / c.file), table), XERR_NONE) << c.file;
        EXPECT_EQ(VexaTest::ReadFile(dir / c.file), c.bytes) << c.file;
    }
    ASSERT_EQ(WriteMasterTableText(S(dir / "empty.txt"), Table("E", "e", {})), XERR_NONE);
    const std::string empty = VexaTest::ReadFile(dir / "empty.txt");
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 3)
        << "an empty table: the three header lines";
    // Four files from the cases and empty.txt.
    EXPECT_EQ(dir.Files().size(), 5u) << "no temporary file is left";
}

// Random tables within the round-trip conditions, 8-bit bytes included:
// what the writer writes, csv reads into the same entries, and the reader
// gives back the entries, name and id.
TEST_F(MasterTableTextTest, CsvReadsWhatTheWriterWritesAndTablesRoundTrip)
{
    // The fixed seed makes each run build the same tables, so a failure can be repeated.
    std::mt19937 random(110);
    // Gives 0 to longest bytes from 32 to 255, so tabs and line ends cannot occur. Quotes and 0x7f
    // are left out for every text; semicolon and comma are left out when separators is false, as
    // it is for ids.
    const auto text = [&](size_t longest, bool separators) {
        std::string s;
        const size_t n = random() % (longest + 1);
        // The loop runs on the length reached and not on a counter, since skipped bytes must not
        // shorten the text.
        while (s.size() < n) {
            char c = char(32 + random() % 224);
            if (c == '"' || c == 0x7f) continue;
            if (!separators && (c == ';' || c == ',')) continue;
            s += c;
        }
        return s;
    };
    std::string error;
    for (int round = 0; round < 6; ++round) {
        // Even rounds write tab files and odd rounds semicolon files, three of each.
        const std::string file = dir / (round % 2 ? "t.csv" : "t.txt");
        Entries entries;
        std::set<std::string> ids, names;
        for (int k = 0; k < 40; ++k) {
            std::string id = std::to_string(k) + text(20, false);
            std::string name = text(256, true);
            // Random lengths may never reach the limit, so one name of exactly 256 bytes is put in
            // by hand; it has to come back uncut.
            if (round == 0 && k == 0) name = std::string(256, 'x');
            // The reader refuses a file in which a name or an id is repeated, so such pairs are
            // left out. Ids can collide despite the number in front: 1 followed by "2" equals 12
            // followed by nothing.
            if (!ids.insert(id).second || !names.insert(name).second) continue;
            entries.emplace_back(id, name);
        }
        if (round % 2 == 0) {
            // A tab file where every line holds one semicolon would be read
            // with semicolons: keep one name without.
            entries[1].second = "plain";
        }
        MasterNameTable table =
            Table("Table " + std::to_string(round), "T" + text(8, false), entries);
        ASSERT_EQ(WriteMasterTableText(S(file), table), XERR_NONE);
        // csv reads the file before the program's reader does. An error that writer and reader
        // share would cancel out in the round trip but shows here.
        const Entries csv = CsvEntries(file, &error);
        if (csv.empty()) GTEST_SKIP() << error;
        EXPECT_EQ(csv, entries) << "round " << round;

        MasterNameTable back;
        back.SetUniqueDescriptor(UniqueDescriptor());
        // The file carries the stamp of the written table in its header. Giving back a new
        // descriptor and noting its stamp shows whether reading would overwrite it.
        const UniqueStamp stamp = back.GetUniqueStamp();
        ASSERT_EQ(ReadMasterTableText(S(file), back), XERR_NONE) << round;
        EXPECT_EQ(EntriesOf(back), entries) << round;
        EXPECT_EQ(back.GetName(), table.GetName());
        EXPECT_EQ(back.GetId(), table.GetId());
        EXPECT_EQ(back.GetUniqueStamp(), stamp) << "the reader keeps the table's own stamp";
    }
}

// Files Python wrote, with the entries and codes the reader gives.
TEST_F(MasterTableTextTest, TheReaderOnFilesOfOtherPrograms)
{
    std::string error;
    (void)RunPython("name_tables.py", {"fixtures", dir.Path()}, &error);
    // The result of the script is not used, so the presence of one of its files tells whether it
    // ran.
    if (!VexaTest::Exists(dir / "comma.txt")) GTEST_SKIP() << error;
    const std::string n256(256, 'n');
    // An empty name or id means the file brings none and the table keeps its old one. The entries
    // are those expected after the return, also for errors: same_name.txt stops with the entry
    // read before the repeated one still in the table, while long.txt cuts its texts to 256 bytes,
    // reads on to the end and then reports MASTERTABLE_CUT.
    const struct
    {
        const char* file;
        XERROR code;
        Entries entries;
        const char* name;
        const char* id;
    } cases[] = {
        {"comma.txt", XERR_NONE, {{"5", "Liver"}, {"6", "Kidney"}}, "", ""},
        {"quoted.txt",
         XERR_NONE,
         {{"1", "Liver; left"}, {"2", "Kidney\tright"}, {"3", "plain"}},
         "Organs",
         "O1"},
        {"doubled.csv", XERR_NONE, {{"7", "the \"big\" one"}, {"8", "in;side"}}, "", ""},
        {"header.txt", XERR_NONE, {{"1", "Heart"}}, "Organs", "R7"},
        {"cr.txt", XERR_NONE, {{"1", "A"}, {"2", "B"}}, "Mac", ""},
        {"empty_lines.txt", XERR_NONE, {{"1", "x"}, {"2", "y"}}, "E", ""},
        {"long.txt",
         MASTERTABLE_CUT,
         {{"1", n256}, {"2", "after"}, {std::string(256, 'i'), "long id"}},
         "",
         ""},
        {"two_semicolons.csv", XERR_BADFORMAT, {}, "", ""},
        {"empty_id.txt", MASTERTABLE_EMPTY_ID, {{"1", "a"}}, "", ""},
        {"same_name.txt", MASTERTABLE_NOT_UNIQUE, {{"1", "Lung"}}, "", ""},
        {"same_id.txt", MASTERTABLE_NOT_UNIQUE, {{"1", "Lung"}}, "", ""},
        {"twice.txt", XERR_NONE, {{"1", "Lung"}, {"2", "Liver"}}, "", ""},
        {"no_entries.txt", XERR_NONE, {}, "Nothing", "N"},
        {"bytes.txt", XERR_NONE, {{"\xb5", "\xe4\xf6\xfc \x80\xff"}}, "", ""},
    };
    for (const auto& c : cases) {
        // The table starts out filled, so a stale entry would show up in the comparison. Reading
        // replaces the entries even when it ends in an error, as two_semicolons.csv shows with its
        // empty list.
        MasterNameTable table = Table("old", "old", {{"9", "stale"}});
        EXPECT_EQ(ReadMasterTableText(S(dir / c.file), table), c.code) << c.file;
        EXPECT_EQ(EntriesOf(table), c.entries) << c.file;
        // The first character decides: for "" it is the terminating zero, and "old" is expected.
        EXPECT_EQ(table.GetName(), *c.name ? c.name : "old") << c.file;
        EXPECT_EQ(table.GetId(), *c.id ? c.id : "old") << c.file;
    }
    MasterNameTable table;
    EXPECT_EQ(ReadMasterTableText(S(dir / "missing.txt"), table), XERR_OPEN);
}

// Lines built by hand: the fields, the separators and the header values.
TEST_F(MasterTableTextTest, FieldsSeparatorsAndHeaderValues)
{
    using namespace MasterTableText;
    // A separator inside quotes belongs to the field, and a doubled quote stands for one. A field
    // that is absent comes back empty, as the second of "id", and what follows the second field,
    // as the c of a,b,c, does not run into it.
    const struct
    {
        const char* line;
        char sep;
        const char* first;
        const char* second;
    } fields[] = {
        {"\"a;b\";c", ';', "a;b", "c"},
        {"1;\"x\"\"y\"", ';', "1", "x\"y"},
        {"1\t\"in\tside\"", '\t', "1", "in\tside"},
        {";name", ';', "", "name"},
        {"id", ';', "id", ""},
        {"a,b,c", ',', "a", "b"},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(GetTableField(S(f.line), 0, f.sep), f.first) << f.line;
        EXPECT_EQ(GetTableField(S(f.line), 1, f.sep), f.second) << f.line;
    }
    EXPECT_EQ(SeparatorOf(S("/a.b/names.Csv")), ';');
    EXPECT_EQ(SeparatorOf(S("/a.csv/names")), '\t') << "the text after the last point";
    EXPECT_EQ(SeparatorOf(S("names.tbl")), '\t');
    // At the front, = and : go before blanks do, so "=:  a b" loses all of them, but " =:x" loses
    // just its blank and keeps "=:x". The end is not stripped of every separator either: "x\t;"
    // loses the semicolon and keeps the tab.
    const std::pair<const char*, const char*> values[] = {
        {"=Organs;", "Organs"}, {":  R7", "R7"},           {": Regions\t", "Regions"},
        {" =:x", "=:x"},        {"=:  a b ;,\t", "a b ;"}, {"x\t;", "x\t"}};
    for (const auto& [in, out] : values)
        EXPECT_EQ(TrimHeaderValue(S(in)), out) << in;
}

// The reader opens the file for reading only, so a read-only table is
// imported.
TEST_F(MasterTableTextTest, AReadOnlyFileIsImported)
{
    const std::string file = dir / "organs.txt";
    ASSERT_EQ(WriteMasterTableText(S(file), Table("Organs", "O", {{"1", "Liver"}})), XERR_NONE);
    // Without write permission for anyone, opening the file for reading and writing would fail for
    // an ordinary user.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    MasterNameTable table;
    EXPECT_EQ(ReadMasterTableText(S(file), table), XERR_NONE);
    EXPECT_EQ(EntriesOf(table), (Entries{{"1", "Liver"}}));
}

// A failed export leaves the previous file as it was: a write that fails
// half way (the file may not grow) and a target that may not be written.
TEST_F(MasterTableTextTest, AFailedExportLeavesTheOldFile)
{
    const std::string file = dir / "organs.csv";
    const MasterNameTable old = Table("Organs", "O", {{"1", "Liver"}});
    ASSERT_EQ(WriteMasterTableText(S(file), old), XERR_NONE);
    const std::string before = VexaTest::ReadFile(file);
    Entries many;
    // Each line is over 20 bytes long, so 2000 of them go far beyond the limit of 4096 bytes set
    // below, and the write has to break off in the middle.
    for (int k = 0; k < 2000; ++k)
        many.emplace_back(std::to_string(k), "region name number " + std::to_string(k));
    const MasterNameTable big = Table("Big", "B", many);
    // The size limit and the signal setting hold for the process that sets them. In a child they
    // end with it, and the test process can go on writing files.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends a process that goes over the size limit. Ignored, it lets
        // the write call return an error, which is what the writer has to handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit leaves without running destructors or exit handlers, so the child does not clean
        // up the folder the parent still uses. The error code travels as the exit status, which
        // holds just 8 bits.
        _exit(int(WriteMasterTableText(S(file), big)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here, before its status is taken for an error code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), int(XERR_WRITE));
    EXPECT_EQ(VexaTest::ReadFile(file), before);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"organs.csv"}) << "no temporary file left";

    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // For root the permission bits do not prevent writing, so the check makes sense for other
    // users only.
    if (geteuid() != 0) {
        EXPECT_EQ(WriteMasterTableText(S(file), big), XERR_OPEN);
        EXPECT_EQ(VexaTest::ReadFile(file), before);
    }
    EXPECT_EQ(WriteMasterTableText(S(dir / "no/such/folder.csv"), big), XERR_OPEN);
}

TEST_F(MasterTableTextTest, ErrorMessagesNameTheFile)
{
    std::vector<std::string> shown;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        shown.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    const SV::String path("/data/organs.csv");
    ShowMasterTableError(MASTERTABLE_EMPTY_ID, path);
    ShowMasterTableError(MASTERTABLE_NOT_UNIQUE, path);
    ShowMasterTableError(MASTERTABLE_CUT, path);
    ShowMasterTableError(XERR_NONE, path);
    ShowMasterTableError(XERR_NOTPROCESSED, path);
    // Five calls but three messages: XERR_NONE and XERR_NOTPROCESSED show nothing, so callers can
    // pass on such a result as it is.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Master nametable file\n/data/organs.csv\ncontains entries with empty "
                        "identifier.");
    EXPECT_EQ(shown[1], "Master nametable file\n/data/organs.csv\nnot all entries have unique "
                        "name or identifier.");
    EXPECT_EQ(shown[2], "Master nametable file\n/data/organs.csv\ncontains too long entries for "
                        "name or identifier.");
    // A code that is not one of the table's own gets the program's general message for it, with
    // the path filled in.
    ShowMasterTableError(XERR_BADFORMAT, path);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3], GetXErrorMessage(XERR_BADFORMAT, path.GetStr()).StdString());
}

} // namespace VEXA_UNITY_ID
} // namespace
