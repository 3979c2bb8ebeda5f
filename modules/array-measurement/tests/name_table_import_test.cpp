// The name-table import: the settings and their keys, the line's tokens
// and numbers, the edge cases of the matching, the index held to
// the walk over every spot for every mode on grids of several layouts,
// undo and redo, and the fixtures Python's csv writes in four delimiters
// and four modes, imported through the dialog and read back from the
// result table's text export by csv.
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_matrix_info.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "framework/data/x_command.h"
#include "modules/array-measurement/dlg_name_table_import.h"
#include "modules/array-measurement/name_table_import.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "modules/array-measurement/tests/name_table_fixture.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;
using namespace nametabletest;
using Info = ImportNameTableInfo;

std::string Script(const std::string& name)
{
    return VexaTest::SourceDir() + "/modules/array-measurement/tests/scripts/" + name;
}

// The spots a line finds, recorded instead of named.
class RecordingNames : public SetNameVisitor
{
public:
    // The flags go to the base, which uses them to decide whether a spot matches. Recording
    // changes nothing in the grid, so the same grid can serve one line after another.
    explicit RecordingNames(uint16_t flags) : SetNameVisitor(flags) {}
    int32_t VisitDot(GridDot& dot) override
    {
        found.push_back(&dot);
        return 1;
    }
    // Hands over the spots and leaves the list empty for the next run. They are sorted by address
    // because the walk and the index need not reach them in the same order. Duplicates stay in, so
    // a spot named twice by only one of the two shows up as a difference.
    std::vector<GridDot*> Take()
    {
        std::vector<GridDot*> out;
        out.swap(found);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<GridDot*> found;
};

// Searches all spots of the grid for the one with this address, and gives null when the spot
// belongs to another grid. The list of spots is built anew on each call, which is acceptable for
// the small test grids.
GridSpottingMatrix* MatrixOf(GridArray& grid, const GridDot* dot)
{
    for (const auto& [d, m] : SpotsOf(grid))
        if (d == dot) return m;
    return nullptr;
}

std::string Label(GridSpottingMatrix* m, const GridDot* dot)
{
    return m ? m->GetLabel(dot).StdString() : std::string();
}

SV::String BlockLabel(const GridSpottingMatrix& m)
{
    // The cast chooses the overload for grid entries, which gives the label of the block. A bare
    // nullptr would fit the overload for spots just as well.
    return m.GetLabel(static_cast<const GridRefEntry*>(nullptr));
}

// The labels and positions a line may give for each spot, and some that
// find nothing or whole blocks, for every mode.
struct Candidate
{
    // Slot 2 belongs to the spot within its block, and LevelSlot gives the slots for the levels
    // above it. Labels and positions use the same numbering, so one candidate can serve the modes
    // that read labels and those that read positions.
    std::array<std::string, 3> labels;
    std::array<SetNameVisitor::Position, 3> positions;
};

// Builds five lines for each spot, two mixed ones for each spot and six that belong to no spot in
// particular. A single block of 4 x 5 spots gives 20 * 7 + 6 = 146 candidates.
std::vector<Candidate> CandidatesOf(GridArray& grid)
{
    std::vector<Candidate> out;
    std::vector<Candidate> own;
    for (const auto& [dot, m] : SpotsOf(grid)) {
        Candidate c;
        // Slot 0 starts with the position of the spot in the whole grid. If a level above the
        // block maps to slot 0, the loop below overwrites it with the position of that level.
        c.positions[0] = m->GetTotalLogicIndex(dot);
        SetNameVisitor::Position spot(m->row(dot), m->col(dot));
        // Converts in place from the stored row and column to the position a line would give. On
        // grids with turned or swapped spots the two differ, so leaving this out would spoil the
        // candidates there.
        m->GetInfo()->MatrixToLogic(spot);
        c.positions[2] = spot;
        c.labels[2] = m->GetInfo()->GetLabelText(m->row(dot), m->col(dot), true, true).StdString();
        // Up the tree: the field label and position of each level.
        GridRefEntry* owner = m->GetOwner();
        GridRefEntry* container = m->GetContainer();
        // The climb ends at the top or at a container that is not a field matrix. A grid with its
        // only block at the root has no such level: the labels of slots 0 and 1 stay empty, and
        // slot 0 keeps the position in the whole grid.
        while (owner && container && container->GetType() == GridEntry::FIELD_MATRIX) {
            auto* fm = static_cast<GridFieldMatrix*>(container);
            const size_t slot = size_t(SetNameVisitor::LevelSlot(fm->GetLevel()));
            const int32_t i = fm->IndexOf(owner);
            c.labels[slot] = fm->GetLabel(owner).StdString();
            // The index counts row by row, so division gives the row and the remainder the column.
            // With 4 columns, index 6 is row 6 / 4 = 1 and column 6 % 4 = 2, both counted from 0.
            // The result is then converted to the logical position, as for the spot.
            SetNameVisitor::Position cell(i / fm->GetCols(), i % fm->GetCols());
            fm->GetInfo()->MatrixToLogic(cell);
            c.positions[slot] = cell;
            // The matrix just handled now becomes the inner part: its owner is the entry to look
            // up in the next container.
            owner = fm->GetOwner();
            container = fm->GetContainer();
        }
        // The unchanged candidates are kept apart, because the mixed lines at the end combine the
        // levels of two different spots.
        own.push_back(c);
        // The spot's global label in two letter cases (as label 1), its
        // block's label, the label in quotes.
        Candidate global = c;
        global.labels[0] = Label(m, dot);
        out.push_back(global);
        std::string lower = Label(m, dot);
        // The cast to unsigned char is needed because tolower is not defined for negative values,
        // which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char x) { return char(std::tolower(static_cast<unsigned char>(x))); });
        Candidate lowered = c;
        lowered.labels[0] = lower;
        std::transform(lowered.labels[2].begin(), lowered.labels[2].end(),
                       lowered.labels[2].begin(),
                       [](char x) { return char(std::tolower(static_cast<unsigned char>(x))); });
        out.push_back(lowered);
        // In the modes that compare label 0, this line is meant to reach all spots of a block at
        // once and not a single one.
        Candidate block = c;
        block.labels[0] = BlockLabel(*m).StdString();
        out.push_back(block);
        Candidate quoted = c;
        quoted.labels[0] = "\"" + Label(m, dot) + "\"";
        quoted.labels[2] = "\"" + c.labels[2] + "\"";
        out.push_back(quoted);
        // Also goes in unchanged, so label 0 is here the label of an outer level, or empty where
        // no level uses that slot.
        out.push_back(c);
    }
    // Mixed: one spot's levels with another's spot.
    for (size_t i = 0; i < own.size(); ++i) {
        // Pairs each spot with a distant one. With 20 spots, 0 goes with 3, 1 with 10 and 5 with
        // 38 % 20 = 18. No spot meets itself as long as the number of spots is even: j equals i
        // only if that number divides 6 * i + 3, which is odd. The grids used here have 20, 72 or
        // 96 spots.
        const size_t j = (i * 7 + 3) % own.size();
        // The first of the pair keeps its own levels and takes the other's spot. The second keeps
        // its own spot, takes level 1 from the other and joins two labels into a label 0. Such
        // lines catch an index that looks up one part and forgets to compare the rest.
        Candidate a = own[i], b = own[i];
        a.labels[2] = own[j].labels[2];
        a.positions[2] = own[j].positions[2];
        b.labels[1] = own[j].labels[1];
        b.positions[1] = own[j].positions[1];
        b.labels[0] = own[i].labels[0] + own[j].labels[2];
        out.push_back(a);
        out.push_back(b);
    }
    using P = SetNameVisitor::Position;
    const char* junkLabels[] = {"", "A", "1", "X99", "a1", "B2"};
    const P junkPositions[] = {P(-1, -1), P(0, 0), P(0, 1000), P(2, 1), P(-5, 3), P(999999, 1)};
    // The two arrays are read with the same counter, so they have to keep the same length. All
    // three slots of a candidate get the same value, among them negative positions and positions
    // far outside the grid.
    for (size_t k = 0; k < std::size(junkLabels); ++k) {
        Candidate c;
        c.labels = {junkLabels[k], junkLabels[k], junkLabels[k]};
        c.positions = {junkPositions[k], junkPositions[k], junkPositions[k]};
        out.push_back(c);
    }
    return out;
}

// -------------------------------------------------------------- text

TEST(NameTableText, TokensNumbersAndSubstrings)
{
    // Tokens between separators count from 0, empty ones too; numbers
    // are leading decimal digits, bounded.
    struct TokenCase
    {
        const char* line;
        int n;
        const char* token;
    };
    // A number before the first token or past the last gives an empty text and no error. Quotes do
    // not protect a separator: the last line is cut inside its quotes, into a quote with q and a
    // lone quote, which is token 1.
    for (const TokenCase& c : std::vector<TokenCase>{{"a;b;c", 0, "a"},
                                                     {"a;b;c", 2, "c"},
                                                     {"a;b;c", 3, ""},
                                                     {";;x", 2, "x"},
                                                     {";;x", 1, ""},
                                                     {"abc", -1, ""},
                                                     {"", 0, ""},
                                                     {"\"q;\"", 1, "\""}})
        EXPECT_EQ(NameTableText::Token(c.line, c.n, ';'), c.token) << c.line << " #" << c.n;
    // Text without leading digits counts as 0 and is no failure; only a number above 1,000,000,000
    // is refused. Leading space and a sign are accepted.
    struct NumberCase
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    for (const NumberCase& c : std::vector<NumberCase>{{"12", true, 12},
                                                       {" 7x", true, 7},
                                                       {"-3", true, -3},
                                                       {"+4", true, 4},
                                                       {"abc", true, 0},
                                                       {"", true, 0},
                                                       {"1000000000", true, 1000000000},
                                                       {"1000000001", false, 0},
                                                       {"99999999999999999999", false, 0}}) {
        // The odd start value shows up if a call reports success without writing a number. After a
        // refusal the value is not compared, so nothing is promised about it.
        int32_t v = -77;
        EXPECT_EQ(NameTableText::LeadingNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // The first text is looked for anywhere inside the second, and an empty first text always
    // passes.
    EXPECT_TRUE(NameTableText::EmptyOrOccurs("", "x"));
    EXPECT_TRUE(NameTableText::EmptyOrOccurs("B1", "AB1C"));
    EXPECT_FALSE(NameTableText::EmptyOrOccurs("b1", "AB1C")) << "letter case counts";
    // Each quote goes, also those in the middle, and not just a pair around the text.
    EXPECT_EQ(NameTableText::WithoutQuotes("\"a\"b\"\""), "ab");
}

// ------------------------------------------------------ index and walk

TEST(NameTableIndex, FindsTheSpotsTheWalkFinds)
{
    // For every layout, mode and candidate line the index names exactly
    // the spots the walk over the whole grid names.
    struct Layout
    {
        const char* name;
        std::function<std::unique_ptr<GridData>()> make;
        bool global;
    };
    // The last layout is the same grid as the second, but relabelled across the whole grid before
    // use, so the two differ only in their labels.
    const std::vector<Layout> layouts{
        {"single block", [] { return SingleBlock(4, 5); }, false},
        {"fields and blocks", FieldsAndBlocks, false},
        {"numbered blocks", [] { return NumberedBlocks(NumerationInfo::DEFAULT_CODE); }, false},
        {"turned spots", [] { return NumberedBlocks(NumerationInfo::DEFAULT_CODE | 0x40); }, false},
        {"swapped spots", [] { return NumberedBlocks(NumerationInfo::DEFAULT_CODE | 0x20); }, false},
        {"global labels", FieldsAndBlocks, true},
    };
    for (const Layout& layout : layouts) {
        std::unique_ptr<GridData> grid = layout.make();
        if (layout.global) {
            // Has to come before the candidates and the index are made, since both are built from
            // the labels that are valid at that moment.
            ASSERT_TRUE(grid->SetNumerationInfo(NumerationInfo(NumerationInfo::DEFAULT_CODE),
                                                true, true));
        }
        const std::vector<Candidate> candidates = CandidatesOf(*grid);
        std::vector<uint16_t> modes;
        // The first four are the flags the importer itself uses for its modes on this grid. The
        // sets added after them go to the visitor and the index directly, to cover combinations
        // that these four calls may not give.
        for (short m : {0, 1, 2, 3})
            modes.push_back(NameTableImporter::ModeFlags(*grid, m));
        // Takes over the 0x60 bits that the importer sets for mode 2 on this grid, so the combined
        // mode below works with the same ones.
        const uint16_t levels = uint16_t(NameTableImporter::ModeFlags(*grid, 2) & 0x60);
        modes.push_back(uint16_t(SetNameVisitor::MODE_LABELS_AND_POSITION | levels));
        modes.push_back(SetNameVisitor::MODE_EVERY_SPOT);
        modes.push_back(uint16_t(SetNameVisitor::MODE_GLOBAL_LABEL)); // without global flag
        for (uint16_t flags : modes) {
            // Built once for each set of flags and then asked for each candidate. This holds
            // because the recording visitor leaves names and labels of the grid alone.
            const NameTableIndex index(*grid, flags);
            RecordingNames visitor(flags);
            size_t lines = 0, found = 0;
            auto check = [&](const std::string& what) {
                // The walk and the index run with the same visitor and so with the same line.
                // Take() between them empties the list, otherwise the second result would contain
                // the first. The return values are compared too, not only the spots.
                const int32_t walked = grid->Accept(visitor);
                const std::vector<GridDot*> byWalk = visitor.Take();
                const int32_t indexed = index.Apply(visitor);
                const std::vector<GridDot*> byIndex = visitor.Take();
                EXPECT_EQ(byIndex, byWalk) << layout.name << " flags " << std::hex << flags
                                           << std::dec << " line " << what;
                EXPECT_EQ(indexed, walked);
                ++lines;
                // Counts lines that found something and not the spots they found, so a line that
                // names a whole block adds 1.
                found += byWalk.empty() ? 0 : 1;
            };
            for (const Candidate& c : candidates) {
                // All three labels and positions are set for each candidate, whatever the mode
                // reads. Nothing of the line before can stay behind in the visitor.
                for (int k = 0; k < 3; ++k) {
                    visitor.SetLabel(k, S(c.labels[size_t(k)]));
                    visitor.SetPosition(k, c.positions[size_t(k)]);
                }
                std::string what;
                for (int k = 0; k < 3; ++k)
                    what += c.labels[size_t(k)] + "@" + std::to_string(c.positions[size_t(k)].A()) +
                            "," + std::to_string(c.positions[size_t(k)].B()) + " ";
                check(what);
            }
            // Two empty results agree as well, so the comparison alone could pass without having
            // tested anything. Of 146 lines more than 146 / 8 = 18 have to find a spot.
            EXPECT_GT(found, lines / 8) << layout.name << " flags " << std::hex << flags
                                        << ": the candidates find spots";
            // The mode for every spot finds something with any line, so only the others can be
            // asked for lines that find nothing.
            if (flags != SetNameVisitor::MODE_EVERY_SPOT) {
                EXPECT_LT(found, lines) << layout.name << " flags " << std::hex << flags
                                        << ": some candidates find nothing";
            }
        }
    }
}

// ------------------------------------------------------------ imports

class NameTableImport : public ArrayTableTest
{
protected:
    // The file with the lines.
    std::string File(const std::string& name, const std::string& text)
    {
        // A second call with the same name replaces the file, which the cases in a loop make use
        // of. Binary mode keeps the line ends exactly as the test wrote them, with or without a
        // carriage return.
        const std::string path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The import without its dialog; the lines that named spots.
    int32_t Import(XData* data, const std::string& path, const Info& info,
                   NameTableImporter::Matching matching = NameTableImporter::Matching::INDEX)
    {
        std::array<UrlLink, 5> saved;
        // Works straight on the grid of the table. With no ImportDoc in between, the settings come
        // from the caller alone and not from the document.
        NameTableImporter importer(Table(data).GetArrayData(), info);
        const NameTableImportResult r = importer.Run(S(path), saved, {}, nullptr, matching);
        EXPECT_EQ(r.error, XERR_NONE);
        return r.lines;
    }

    // Gives the names by spot label and leaves out spots without a name. Comparing the whole map
    // thus also proves that no other spot was named. Spots with equal labels would share one
    // entry, so it suits grids whose labels all differ.
    static std::map<std::string, std::string> Names(XData* data)
    {
        std::map<std::string, std::string> names;
        for (const auto& [dot, m] : SpotsOf(Table(data).GetArrayData()))
            if (dot->HasName()) names[Label(m, dot)] = dot->GetName().StdString();
        return names;
    }

    // Answers the import dialog with the settings given in the dialog's
    // own terms, OK pressed.
    void AnswerDialog(std::function<void(DlgImportNameTable&)> set)
    {
        // The callback is copied into the handler, because the dialog opens only after this
        // function has returned. OK is pressed last, when all fields have their values.
        answers.OnDialog([set](SV::ModalDialog& d) {
            auto* dialog = dynamic_cast<DlgImportNameTable*>(&d);
            ASSERT_NE(dialog, nullptr);
            set(*dialog);
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
    }
};

TEST_F(NameTableImport, SettingsKeepTheirKeysAndDefaults)
{
    // The stored defaults, the keys of the document's settings, and a
    // round trip through them (the spot label column under a key of its
    // own).
    Info info;
    EXPECT_EQ(info.GetMode(), 0);
    EXPECT_EQ(info.GetDelimiter(), 0);
    // One value for each column, in the order of Info::Column. A column added there needs its
    // default here too, or the loop would read past the end of the array.
    const short defaults[] = {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 4, 5};
    for (int c = 0; c < Info::COLUMN_COUNT; ++c)
        EXPECT_EQ(info.GetColumn(Info::Column(c)), defaults[c]) << c;
    EXPECT_EQ(info.GetLink(Info::LINK_NAME).column, 1);
    EXPECT_EQ(info.GetLink(Info::LINK_NAME).header.StdString(), "Name");
    // A link that is not in use has column -1, since 0 is already the first column of a line.
    for (Info::Link l : {Info::LINK_ID, Info::LINK_3, Info::LINK_4}) {
        EXPECT_EQ(info.GetLink(l).column, -1);
        EXPECT_EQ(info.GetLink(l).header.StdString(), "<unused>");
    }
    info.SetMode(3);
    info.SetDelimiter(Info::DELIMITER_SEMICOLON);
    info.SetColumn(Info::COL_SPOT_LABEL, 9);
    info.SetColumn(Info::COL_BLOCK_LABEL, 8);
    info.SetLink(Info::LINK_ID, {4, S("ID"), S("http://x/%1")});
    info.SaveConfig(*doc);
    // The label columns of spot and block have to land under different keys. Giving them the
    // different values 9 and 8 shows that neither overwrites the other.
    EXPECT_EQ(doc->ReadKey(S("NameTableImportColLabel_3"), S("")).StdString(), "9");
    EXPECT_EQ(doc->ReadKey(S("NameTableImportColLabel_2"), S("")).StdString(), "8");
    EXPECT_EQ(doc->ReadKey(S("NameTableImportListSep"), S("")).StdString(), "3");
    EXPECT_EQ(doc->ReadKey(S("NameTableImportColUse"), S("")).StdString(), "3");
    EXPECT_EQ(doc->ReadKey(S("NameTableImportIdCol"), S("")).StdString(), "4");
    EXPECT_EQ(doc->ReadKey(S("NameTableImportIdName"), S("")).StdString(), "ID");
    EXPECT_EQ(doc->ReadKey(S("NameTableImportIdLink"), S("")).StdString(), "http://x/%1");
    // A fresh object with the defaults, so the values below can only have come through the keys of
    // the document.
    Info back;
    back.LoadConfig(*doc);
    EXPECT_EQ(back.GetMode(), 3);
    EXPECT_EQ(back.GetDelimiter(), 3);
    EXPECT_EQ(back.GetColumn(Info::COL_SPOT_LABEL), 9);
    EXPECT_EQ(back.GetLink(Info::LINK_ID).column, 4);
    EXPECT_EQ(back.GetLink(Info::LINK_ID).pattern.StdString(), "http://x/%1");
    // The document keeps its own settings object through its config.
    doc->WriteKey(S("NameTableImportColLabel"), S("6"));
    // The key was written past the settings object, so the 6 can get into it only by this call
    // reading the configuration.
    doc->LoadConfig(*NewData(std::vector<uint16_t>(size_t(W) * H, 100)), -1);
    EXPECT_EQ(doc->GetNameTableInfo().GetColumn(Info::COL_LABEL), 6);
}

TEST_F(NameTableImport, LinesFindTheirSpotsByEveryMatchingMode)
{
    // Each case: the grid, the settings, the lines, the spots named and
    // their names, with the index and with the walk.
    XData* data = SpotData();
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<GridData>()> grid;
        short mode;
        short delimiter;
        short labelColumn;
        std::string lines;
        std::map<std::string, std::string> named;
    };
    auto single = [] { return SingleBlock(3, 4); };
    // Quotes are treated differently by column: they are removed from a name, but kept in a label,
    // which then matches no spot. The second case also has line ends with a carriage return, which
    // must not end up in the name.
    const std::vector<Case> cases{
        {"label A1 and a quoted name, any case", single, 0, Info::DELIMITER_SEMICOLON, 0,
         "a1;\"gene x\"\n", {{"A1", "gene x"}}},
        {"quotes around a label prevent the match", single, 0, Info::DELIMITER_SEMICOLON, 0,
         "\"A1\";gene\n", {}},
        {"label in the second column", single, 0, Info::DELIMITER_COMMA, 1,
         "x,B3,third\r\nx,C4,last\r\n", {{"B3", "third"}, {"C4", "last"}}},
        {"an empty label names nothing", single, 0, Info::DELIMITER_TAB, 0, "\tnobody\n", {}},
        {"positions are 1-based", single, 1, Info::DELIMITER_TAB, 0,
         "1\t1\tfirst\n4\t3\tlast\n0\t1\tnone\n5\t1\tbeyond\n1\t4\tbeyond\n", {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GridData> grid = c.grid();
        // Each case runs once through the index and once through the walk. The grid is put in anew
        // each time, as the names of the first run would otherwise hide a second run that finds
        // nothing.
        for (auto matching : {NameTableImporter::Matching::INDEX, NameTableImporter::Matching::WALK}) {
            UseGrid(data, *grid);
            Info info;
            info.SetMode(c.mode);
            info.SetDelimiter(c.delimiter);
            info.SetColumn(Info::COL_LABEL, c.labelColumn);
            // The name stands right after the label, so label column 1 puts it in column 2. Lines
            // with positions use columns 0 and 1 for the position, which puts the name in column 2
            // as well.
            info.SetLink(Info::LINK_NAME, {short(c.mode == 1 ? 2 : c.labelColumn + 1), S("Name"),
                                            S("")});
            const int32_t lines = Import(data, File("t.txt", c.lines), info, matching);
            std::map<std::string, std::string> expected = c.named;
            // Replaces the empty map of the position case. The grid has 3 rows and 4 columns, and
            // a line gives the column first: 4 and 3 is the last spot, C4. Column 0, column 5 and
            // row 4 lie outside and name nothing.
            if (c.mode == 1) expected = {{"A1", "first"}, {"C4", "last"}};
            EXPECT_EQ(Names(data), expected) << c.what;
            // Each matching line here names one spot, so the number of lines equals the number of
            // names. Of the five position lines two count.
            EXPECT_EQ(lines, int32_t(expected.size())) << c.what;
        }
    }
}

TEST_F(NameTableImport, BlocksAndGlobalLabels)
{
    // A line equal to a block's label names the whole block; with global
    // labelling only the first spot of each block whose global label is
    // the line's.
    XData* data = SpotData();
    std::unique_ptr<GridData> grid = NumberedBlocks(NumerationInfo::DEFAULT_CODE);
    UseGrid(data, *grid);
    Info info;
    info.SetLink(Info::LINK_NAME, {1, S("Name"), S("")});
    // The result is 1 because it counts lines, although this one line names six spots.
    EXPECT_EQ(Import(data, File("b.txt", "11\tblock eleven\n"), info), 1);
    size_t named = 0;
    for (const auto& [dot, m] : SpotsOf(Table(data).GetArrayData()))
        if (dot->HasName()) {
            ++named;
            // A match on part of a label would also reach block 1, whose label occurs in 11. The
            // label of the block is therefore checked for each named spot.
            EXPECT_EQ(BlockLabel(*m).StdString(), "11");
        }
    EXPECT_EQ(named, 6u) << "the six spots of block 11, not those of 1";

    ASSERT_TRUE(Table(data).GetArrayData().SetNumerationInfo(
        NumerationInfo(NumerationInfo::SCHEME_SEQUENTIAL | NumerationInfo::SIGN_NUMBERS), true,
        true));
    // Removes the names of the first import, so that those found below come from the second one
    // alone.
    for (GridDot* dot : Spots(data))
        dot->SetName(SV::String());
    // Under the numbering before, 7 was the label of a whole block. With labels that run through
    // the whole grid the same text has to name a single spot.
    EXPECT_EQ(Import(data, File("g.txt", "7\tseventh\n"), info), 1);
    std::vector<std::string> labels;
    for (const auto& [dot, m] : SpotsOf(Table(data).GetArrayData()))
        if (dot->HasName()) labels.push_back(Label(m, dot));
    EXPECT_EQ(labels, std::vector<std::string>{"7"});
}

TEST_F(NameTableImport, LongLinesAreReadWholeAndUndoRestoresEverything)
{
    // A line of 3,000 characters whose tail reads like a line of its own
    // names no second spot; undo gives back the old names, link headers
    // and patterns, redo the imported ones; an import that names nothing
    // leaves the links as they were and no undo entry.
    XData* data = SpotData();
    std::unique_ptr<GridData> grid = SingleBlock(3, 4);
    UseGrid(data, *grid);
    GridData& array = Table(data).GetArrayData();
    // Links 1 and 2 get recognisable old values, because the import replaces them together with
    // the names and undo has to bring back both.
    array.SetUrlLink(1, UrlLink(S("Old"), S("old/%1")));
    array.SetUrlLink(2, UrlLink(S("OldId"), S("")));
    for (const auto& [dot, m] : SpotsOf(array))
        dot->SetName(S("old " + Label(m, dot)));
    const std::string tail = std::string(1100, 'x') + "\nB2\tevil\n";
    // The file is one line with its only line end at the very end. After 1,008 characters comes
    // text that would name B2 if reading started afresh there, as it could with a buffer of
    // limited length.
    const std::string path = File("long.txt", "A1\tgood\t" + std::string(1000, 'y') +
                                                  "B2\tevil\t" + tail.substr(0, 1100) + "\n");
    answers.OnDialog([](SV::ModalDialog& d) {
        auto* dialog = dynamic_cast<DlgImportNameTable*>(&d);
        ASSERT_NE(dialog, nullptr);
        // The dialog counts columns from 1, while the settings count from 0: the 2 means the
        // second column, the one with the name. The first page belongs to link 1 and the second to
        // link 2.
        dialog->GetUrlPage(0).GetColumnField().SetValue(2);
        dialog->GetUrlPage(0).GetHeaderEdit().SetText(S("Gene"));
        dialog->GetUrlPage(0).GetLinkEdit().SetText(S("http://genes/%1"));
        dialog->GetUrlPage(1).GetColumnField().SetValue(3);
        dialog->GetUrlPage(1).GetHeaderEdit().SetText(S("Note"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_TRUE(doc->ImportDoc(*data, S(path), S("Array Name Table")));
    // Kept as a copy, so that the state after redo can be compared with it spot by spot.
    const std::map<std::string, std::string> imported = Names(data);
    EXPECT_EQ(imported.at("A1"), "good");
    EXPECT_EQ(imported.at("B2"), "old B2") << "the tail of a long line is no line";
    EXPECT_EQ(array.GetUrlLink(1).GetName().StdString(), "Gene");
    EXPECT_EQ(array.GetUrlLink(1).GetLink().StdString(), "http://genes/%1");
    EXPECT_EQ(array.GetUrlLink(2).GetName().StdString(), "Note");
    UndoBuffer& undo = data->GetUndoBuffer();
    ASSERT_TRUE(undo.CanUndo());
    // Position 0 means that the undo text begins with these words; what follows them is left open.
    EXPECT_EQ(undo.GetUndoGUIName().StdString().find("Import name table"), 0u)
        << undo.GetUndoGUIName().StdString();
    undo.Undo();
    // Fetched again after the undo, so the checks do not depend on the earlier reference still
    // being valid.
    GridData& restored = Table(data).GetArrayData();
    EXPECT_EQ(Names(data).at("A1"), "old A1");
    EXPECT_EQ(restored.GetUrlLink(1).GetName().StdString(), "Old");
    EXPECT_EQ(restored.GetUrlLink(1).GetLink().StdString(), "old/%1");
    EXPECT_EQ(restored.GetUrlLink(2).GetName().StdString(), "OldId");
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    EXPECT_EQ(Names(data), imported);
    EXPECT_EQ(Table(data).GetArrayData().GetUrlLink(1).GetName().StdString(), "Gene");
    // Back to the old names and links, so that the failing import below starts from a known state.
    // The number of undo entries is taken after this step for the same reason.
    undo.Undo();
    const size_t past = undo.PastSize();

    // Nothing matches: the message, the links as before, no new entry.
    messages.clear();
    // Presses OK without changing a field. The grid has only the rows A to C, so the label Z9 in
    // the file fits no spot.
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    EXPECT_FALSE(doc->ImportDoc(*data, S(File("none.txt", "Z9\tnobody\n")),
                                S("Array Name Table")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Import name table doesn't fit in the array result table.");
    EXPECT_EQ(Table(data).GetArrayData().GetUrlLink(1).GetName().StdString(), "Old");
    EXPECT_EQ(Table(data).GetArrayData().GetUrlLink(2).GetName().StdString(), "OldId");
    EXPECT_EQ(undo.PastSize(), past) << "the failed import left no undo entry";

    // A file that cannot be opened: its error, no dialog.
    messages.clear();
    bool asked = false;
    // Takes the place of the handler before it. A dialog that opens against expectation is
    // recorded and closed, so the test fails at the check and does not wait for an answer.
    answers.OnDialog([&asked](SV::ModalDialog& d) {
        asked = true;
        d.EndDialog(0);
    });
    EXPECT_FALSE(doc->ImportDoc(*data, S(m_dir / "missing.txt"), S("Array Name Table")));
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages.size(), 1u);
    // Only the file name is looked for, which leaves the wording of the message open.
    EXPECT_NE(messages[0].find("missing.txt"), std::string::npos) << messages[0];
}

TEST_F(NameTableImport, CsvFixturesInFourDelimitersAndFourModes)
{
    // Python's csv writes the fixtures; the import through the dialog; the
    // result table's text export read by csv gives every spot the
    // fixture's name and identifier, the spots without a line their old
    // ones.
    XData* data = SpotData();
    std::unique_ptr<GridData> grid = FieldsAndBlocks();
    // The order has to follow the delimiter numbers of the settings, since d serves both as an
    // index here and as the number compared after the import.
    const char* kinds[] = {"tab", "space", "comma", "semicolon"};
    for (short mode = 0; mode < 4; ++mode)
        for (short d = 0; d < 4; ++d) {
            // Starts each of the 16 runs from the same unnamed grid, so that no name of an earlier
            // run can pass for an imported one.
            UseGrid(data, *grid);
            GridDocData& table = Table(data);
            // The spots in table order with their labels and positions.
            const std::string spots = m_dir / "spots.tsv";
            {
                // The stream lives in a block of its own, so the file is written out and closed
                // before the script opens it.
                std::ofstream out(spots, std::ios::binary);
                for (int32_t r = 0; r < table.GetRowCount(); ++r) {
                    GridDot* dot = table.GetRowDot(r);
                    ASSERT_NE(dot, nullptr);
                    // The old names count from 0, while the index column of the file counts from
                    // 1. The spot with index 1 is thus old0, which is why the check in Python
                    // subtracts 1.
                    dot->SetName(S("old" + std::to_string(r)));
                    dot->SetIdentifier(S("oldid" + std::to_string(r)));
                    GridSpottingMatrix* m = MatrixOf(table.GetArrayData(), dot);
                    ASSERT_NE(m, nullptr);
                    const auto total = m->GetTotalLogicIndex(dot);
                    SetNameVisitor::Position spot(m->row(dot), m->col(dot));
                    m->GetInfo()->MatrixToLogic(spot);
                    std::string levels[2];
                    SetNameVisitor::Position cells[2];
                    GridRefEntry* owner = m->GetOwner();
                    GridRefEntry* container = m->GetContainer();
                    // The same climb as in CandidatesOf: each field matrix above the block adds
                    // the label and the position of its level to the slot of that level.
                    while (owner && container &&
                           container->GetType() == GridEntry::FIELD_MATRIX) {
                        auto* fm = static_cast<GridFieldMatrix*>(container);
                        const int slot = SetNameVisitor::LevelSlot(fm->GetLevel());
                        const int32_t i = fm->IndexOf(owner);
                        levels[slot] = fm->GetLabel(owner).StdString();
                        cells[slot] = SetNameVisitor::Position(i / fm->GetCols(), i % fm->GetCols());
                        fm->GetInfo()->MatrixToLogic(cells[slot]);
                        owner = fm->GetOwner();
                        container = fm->GetContainer();
                    }
                    // Writes 13 columns: index, global label, the labels of the two levels and the
                    // spot, then four positions of two numbers each. Positions count from 0 in the
                    // grid and from 1 in a name table, hence the + 1.
                    out << (r + 1) << '\t' << Label(m, dot) << '\t' << levels[0] << '\t'
                        << levels[1] << '\t'
                        << m->GetInfo()->GetLabelText(m->row(dot), m->col(dot), true, true).StdString()
                        << '\t' << total.A() + 1 << '\t' << total.B() + 1 << '\t'
                        << cells[0].A() + 1 << '\t' << cells[0].B() + 1 << '\t'
                        << cells[1].A() + 1 << '\t' << cells[1].B() + 1 << '\t' << spot.A() + 1
                        << '\t' << spot.B() + 1 << '\n';
                }
            }
            const std::string fixture = m_dir / "names.txt", expected = m_dir / "expected.tsv";
            // Besides the fixture in the wanted delimiter and mode, the script writes the names it
            // expects, which the check below reads. The error output is kept so that the assertion
            // can show why a run failed.
            const VexaTest::ProgramResult written = VexaTest::RunProgram(
                {"/usr/bin/python3", Script("name_table_write.py"), spots, fixture, kinds[d],
                 std::to_string(mode), expected},
                {.keepErrors = true});
            ASSERT_TRUE(written.Succeeded()) << written.output;
            // Columns (1-based): the keys, a note, the name and the id.
            const int keys[] = {1, 2, 3, 6};
            // The callback refers to variables of this pass of the loop, so the import that
            // triggers it has to run before the pass ends.
            AnswerDialog([&](DlgImportNameTable& dialog) {
                // The delimiter is translated into its place in the list, while the mode number is
                // used as the place directly.
                dialog.GetDelimiterBox().SelectEntryPos(DlgImportNameTable::EntryOfDelimiter(d));
                dialog.GetModeBox().SelectEntryPos(uint16_t(mode));
                static const std::vector<Info::Column> columns[4] = {
                    {Info::COL_LABEL},
                    {Info::COL_COLUMN_INDEX, Info::COL_ROW_INDEX},
                    {Info::COL_FIELD_LABEL, Info::COL_BLOCK_LABEL, Info::COL_SPOT_LABEL},
                    {Info::COL_FIELD_COLUMN, Info::COL_FIELD_ROW, Info::COL_BLOCK_COLUMN,
                     Info::COL_BLOCK_ROW, Info::COL_SPOT_COLUMN, Info::COL_SPOT_ROW}};
                // The key columns come first in the file, in the order of the list for the mode.
                // Mode 3 has six of them in columns 1 to 6, then the note in 7, the name in 6 + 2
                // = 8 and the identifier in 9. In mode 0 the name is in column 3 and the
                // identifier in 4.
                int n = 1;
                for (Info::Column c : columns[mode])
                    dialog.GetColumnField(c).SetValue(n++);
                dialog.GetUrlPage(0).GetColumnField().SetValue(keys[mode] + 2);
                dialog.GetUrlPage(0).GetHeaderEdit().SetText(S("Name"));
                dialog.GetUrlPage(1).GetColumnField().SetValue(keys[mode] + 3);
                dialog.GetUrlPage(1).GetHeaderEdit().SetText(S("ID"));
            });
            ASSERT_TRUE(doc->ImportDoc(*data, S(fixture), S("Array Name Table")))
                << kinds[d] << " mode " << mode;
            EXPECT_EQ(doc->GetNameTableInfo().GetDelimiter(), d);
            EXPECT_EQ(doc->GetNameTableInfo().GetMode(), mode);

            const std::string txt = m_dir / "export.txt";
            // Replaces the answer for the import dialog, because the export opens a dialog of its
            // own, which is accepted as it stands.
            answers.OnDialog([](SV::ModalDialog& dlg) { dlg.PressButton(SV::RSC_OKBUTTON, 1); });
            ASSERT_TRUE(doc->ExportDoc(*data, S(txt), S("Table ASCII File")));
            // The script looks for the row that begins with Index and finds the name and
            // identifier columns by their headers, so lines above it and other columns do not
            // matter. A spot without an expected line has to carry its old name and identifier.
            const std::string check = Python(R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), delimiter='\t'))
start = next(i for i, r in enumerate(rows) if r and r[0] == 'Index')
head = [c.strip() for c in rows[start]]
name, ident = head.index('Name'), head.index('ID')
got = {}
for r in rows[start + 1:]:
    if r:
        got[r[0].strip()] = (r[name], r[ident])
want = {}
for line in open(sys.argv[2], encoding='cp1252', newline=''):
    parts = line.rstrip('\n').split('\t')
    if len(parts) == 3:
        want[parts[0]] = (parts[1], parts[2])
bad = []
for index, (n, i) in sorted(got.items(), key=lambda kv: int(kv[0])):
    expect = want.get(index, ('old%d' % (int(index) - 1), 'oldid%d' % (int(index) - 1)))
    if (n, i) != expect:
        bad.append('%s: %r != %r' % (index, (n, i), expect))
print('rows', len(got), 'named', len(want), 'bad', len(bad))
print('\n'.join(bad[:5]))
)",
                                             "'" + txt + "' '" + expected + "'");
            // The grid has 2 fields of 4 blocks with 12 spots, 96 in all. The fixture names 87 of
            // them, so 9 spots test that old values survive. Only the first line of the output is
            // compared; the rest lists up to five wrong spots for the failure message.
            EXPECT_EQ(check.substr(0, check.find('\n')), "rows 96 named 87 bad 0")
                << kinds[d] << " mode " << mode << "\n"
                << check;
        }
}

} // namespace VEXA_UNITY_ID
} // namespace
