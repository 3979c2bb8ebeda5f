// The GenePix name pass against outside references: lists written by the
// Python generator (tests/scripts/gal_write.py), with and without a
// watermark that Python's hashlib computes over the lines as written; the
// placed template's spots carry the name and identifier that limma's
// readGAL gives for their block, row and column (tests/scripts/gal_names.R),
// also once the placement is accepted into the result table; the summary
// says "verfied" or "violated" as the lines were kept or changed.
#include "array/display/grid_template_overlay.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "modules/array-measurement/gal_import.h"
#include "modules/array-measurement/name_table_import.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "modules/array-measurement/tests/name_table_fixture.h"
#include "overlay/tests/editor_test_util.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <map>
#include <sstream>
#include <tuple>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

std::string Script(const std::string& name)
{
    return VexaTest::SourceDir() + "/modules/array-measurement/tests/scripts/" + name;
}

bool HaveLimma()
{
    if (VexaTest::FindProgram("Rscript").empty()) return false;
    return VexaTest::RunProgram({"Rscript", "--vanilla", "-e", "library(limma)"},
                                {.keepErrors = false})
               .exitCode == 0;
}

using SpotKey = std::tuple<int, int, int>; // block, row, column
using Texts = std::map<SpotKey, std::pair<std::string, std::string>>;

// What limma reads of each list: path -> spot -> (name, id).
std::map<std::string, Texts> NamesByLimma(const std::vector<std::string>& paths)
{
    std::vector<std::string> args{"Rscript", "--vanilla", Script("gal_names.R")};
    args.insert(args.end(), paths.begin(), paths.end());
    const VexaTest::ProgramResult r = VexaTest::RunProgram(args, {.keepErrors = false});
    EXPECT_TRUE(r.Succeeded()) << r.output;
    std::map<std::string, Texts> out;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            f.push_back(cell);
        if (f.size() < 6) continue;
        out[f[0]][{std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3])}] = {f[4], f[5]};
    }
    return out;
}

class GenePixNames : public ArrayTableTest
{
protected:
    void WriteGal(const std::string& path, const std::string& layout,
                  const std::vector<std::string>& options = {})
    {
        std::vector<std::string> args{"/usr/bin/python3", Script("gal_write.py"), path, layout};
        args.insert(args.end(), options.begin(), options.end());
        const VexaTest::ProgramResult r = VexaTest::RunProgram(args, {.keepErrors = false});
        ASSERT_TRUE(r.Succeeded()) << r.output;
    }

    // An evaluation whose image window is the master window, ready for the
    // placement of a template.
    XData* PlacementData()
    {
        XData* data = SpotData();
        edittest::EnsureDrawing();
        auto* window = new edittest::EditWindow(*data);
        data->SetWindow(XID_ARRAY_IMAGE, window, true);
        XOutput& output = ImageOf(data)->GetOutput();
        output.SetOutputDevice(window);
        const gridtest::LRect raw(0, 0, W - 1, H - 1);
        output.SetFullAreas(raw, raw);
        output.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, W - 1, H - 1), 0, 0);
        output.SetPixelSize(0.04);
        m_window = window;
        return data;
    }

    GridTemplateEditor* Editor() const
    {
        return dynamic_cast<GridTemplateEditor*>(m_window->GetXEditor());
    }

    // The placed template's spot texts by block, row and column.
    static Texts TextsOf(GridArray& array)
    {
        Texts texts;
        for (const auto& [d, s] : nametabletest::SpotsOf(array))
            texts[{s->GetInfo()->GetId(), s->row(d) + 1, s->col(d) + 1}] = {
                d->GetName().StdString(), d->GetIdentifier().StdString()};
        return texts;
    }

    XDocWin* m_window = nullptr;
};

TEST_F(GenePixNames, NamesAndIdentifiersAgreeWithLimma)
{
    // Every layout, line end and column set: each placed spot's name and
    // identifier are limma's for its block, row and column; without a
    // watermark no summary is shown.
    if (!HaveLimma()) GTEST_SKIP() << "r-bioc-limma is installed by scripts/install-deps";
    struct Case
    {
        const char* layout;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases{{"raster", {}},           {"raster", {"lf", "noquotes"}},
                                  {"tabs", {"extra"}},      {"decimal", {"url"}},
                                  {"twofields", {}},        {"uneven", {"lf"}}};
    std::vector<std::string> paths;
    for (size_t k = 0; k < cases.size(); ++k) {
        paths.push_back(m_dir / ("list" + std::to_string(k) + ".gal"));
        WriteGal(paths.back(), cases[k].layout, cases[k].options);
    }
    const std::map<std::string, Texts> limma = NamesByLimma(paths);
    for (size_t k = 0; k < cases.size(); ++k) {
        XData* data = PlacementData();
        messages.clear();
        EXPECT_FALSE(doc->ImportDoc(*data, S(paths[k]), S("GenePix Array List")));
        EXPECT_TRUE(messages.empty()) << cases[k].layout << ": " << messages.front();
        GridTemplateEditor* editor = Editor();
        ASSERT_NE(editor, nullptr);
        GridArray& placed = *editor->GetTemplateOverlay()->GetArray();
        const Texts texts = TextsOf(placed);
        ASSERT_EQ(limma.count(paths[k]), 1u);
        EXPECT_EQ(texts, limma.at(paths[k])) << cases[k].layout;
        EXPECT_EQ(placed.GetUrlLink(1).GetName().StdString(), "Name");
        EXPECT_EQ(placed.GetUrlLink(2).GetName().StdString(), "ID");
        if (std::find(cases[k].options.begin(), cases[k].options.end(), "extra") !=
            cases[k].options.end()) {
            EXPECT_EQ(placed.GetUrlLink(3).GetName().StdString(), "Annotation");
        }
        if (std::find(cases[k].options.begin(), cases[k].options.end(), "url") !=
            cases[k].options.end()) {
            EXPECT_EQ(placed.GetUrlLink(2).GetLink().StdString(),
                      "http://genes.example/find?db=1&id=%1")
                << "the ID's place holder and what follows replaced by %1";
            EXPECT_EQ(placed.GetUrlLink(1).GetLink().StdString(), "") << "no [Name] in the URL";
        }
        editor->End(false);
    }
}

TEST_F(GenePixNames, TheResultTableShowsTheListsNames)
{
    // The placed template taken into the evaluation's grid (as accepting
    // the placement does): the result table's "Name" and "ID" cells of
    // each spot are limma's for its block, row and column.
    if (!HaveLimma()) GTEST_SKIP() << "r-bioc-limma is installed by scripts/install-deps";
    const std::string path = m_dir / "raster.gal";
    WriteGal(path, "raster");
    const Texts limma = NamesByLimma({path}).at(path);
    XData* data = PlacementData();
    EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")));
    GridTemplateEditor* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->GetTemplateOverlay()->TransformOverlay();
    GridDocData& table = Table(data);
    static_cast<GridArray&>(table.GetArrayData()) = *editor->GetTemplateOverlay()->GetArray();
    editor->End(false);
    table.GetArrayData().InitGrid(15);
    table.InitHeaderUrl();
    table.UpdateChanges(GridDocData::CHG_OVERLAY);
    ASSERT_EQ(table.GetRowCount(), int32_t(limma.size()));
    const std::vector<std::string> lines = TableTexts(table);
    std::vector<std::string> head;
    {
        std::istringstream cells(lines.front());
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            head.push_back(cell);
    }
    const auto name = std::find(head.begin(), head.end(), "Name");
    const auto id = std::find(head.begin(), head.end(), "ID");
    ASSERT_NE(name, head.end()) << lines.front();
    ASSERT_NE(id, head.end()) << lines.front();
    // The spot of each row by its block, row and column.
    std::map<const GridDot*, SpotKey> keys;
    for (const auto& [d, s] : nametabletest::SpotsOf(table.GetArrayData()))
        keys[d] = {s->GetInfo()->GetId(), s->row(d) + 1, s->col(d) + 1};
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        std::vector<std::string> cells;
        std::istringstream in(lines[size_t(r) + 1]);
        std::string cell;
        while (std::getline(in, cell, '\t'))
            cells.push_back(cell);
        cells.resize(head.size());
        const SpotKey key = keys.at(table.GetRowDot(r));
        EXPECT_EQ(cells[size_t(name - head.begin())], limma.at(key).first) << "row " << r;
        EXPECT_EQ(cells[size_t(id - head.begin())], limma.at(key).second) << "row " << r;
    }
}

TEST_F(GenePixNames, WatermarkVerifiedOrViolated)
{
    // hashlib's watermark over the lines as written verifies; any changed
    // character of a spot line, or one CR LF made LF, violates it; the
    // watermark's own value in other letter case still verifies. Names are
    // imported in every case.
    const std::string good = m_dir / "good.gal";
    WriteGal(good, "raster", {"watermark"});
    const std::string text = ReadBytes(good);
    const size_t mark = text.find("Watermark=") + 10;
    const size_t spot = text.find("gene 2-1-3");
    ASSERT_NE(spot, std::string::npos);
    const size_t crlf = text.find("\r\n", spot);
    struct Case
    {
        const char* what;
        std::function<std::string(std::string)> change;
        const char* summary;
    };
    const std::vector<Case> cases{
        {"as written", [](std::string t) { return t; }, "verfied"},
        {"a character of a spot line",
         [spot](std::string t) {
             t[spot + 5] = '9';
             return t;
         },
         "violated"},
        {"a CR LF turned into LF", [crlf](std::string t) { return t.erase(crlf, 1); }, "violated"},
        {"the watermark in capitals",
         [mark](std::string t) {
             for (size_t i = mark; i < mark + 32; ++i)
                 t[i] = char(std::toupper(static_cast<unsigned char>(t[i])));
             return t;
         },
         "verfied"},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir / "changed.gal";
        WriteBytes(path, c.change(text));
        XData* data = PlacementData();
        std::vector<std::string> titles;
        answers.OnMessage([&](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            titles.push_back(m.aTitle.StdString());
            return short(SV::RET_OK);
        });
        messages.clear();
        EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")));
        ASSERT_EQ(messages.size(), 1u) << c.what;
        const std::string& summary = messages[0];
        EXPECT_NE(summary.find(path), std::string::npos) << summary;
        EXPECT_NE(summary.find("Supplier:\t\tVexa test spotter"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Array Name:\traster layout"), std::string::npos) << summary;
        EXPECT_NE(summary.find("\n\nWatermark:\t"), std::string::npos) << summary;
        const std::string tail = summary.substr(summary.rfind('\t') + 1);
        EXPECT_EQ(tail, c.summary) << c.what << "\n" << summary;
        EXPECT_EQ(titles[0], "GAL-File Template Import");
        GridTemplateEditor* editor = Editor();
        ASSERT_NE(editor, nullptr);
        const Texts texts = TextsOf(*editor->GetTemplateOverlay()->GetArray());
        EXPECT_EQ(texts.at({1, 1, 1}).first, "gene 1-1-1") << c.what;
        editor->End(false);
    }
}

TEST_F(GenePixNames, DamagedSpotLinesAndColumns)
{
    // Lines whose spot is not in the template are skipped; spots without a
    // line read "not spotted"; a list without its Row column is a bad
    // format with the file's name, the template placed without names.
    const std::string base = m_dir / "base.gal";
    WriteGal(base, "raster", {"lf"});
    std::string text = ReadBytes(base);
    // One spot line dropped, two of no spot added.
    const size_t at = text.find("1\t2\t1\t\"gene 1-1-2\"");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find('\n', at) - at + 1);
    text += "99\t1\t1\tghost\tIDX\n1\t99\t1\tghost\tIDY\n1\t0\t-4\tghost\tIDZ\n";
    const std::string path = m_dir / "damaged.gal";
    WriteBytes(path, text);
    XData* data = PlacementData();
    messages.clear();
    EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")));
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(Editor(), nullptr);
    const Texts texts = TextsOf(*Editor()->GetTemplateOverlay()->GetArray());
    EXPECT_EQ(texts.at({1, 1, 2}), std::make_pair(std::string("not spotted"),
                                                  std::string("not spotted")));
    EXPECT_EQ(texts.at({1, 1, 3}).first, "gene 1-1-3");
    for (const auto& [key, t] : texts)
        EXPECT_NE(t.first, "ghost");
    Editor()->End(false);

    std::string noRow = ReadBytes(base);
    const std::string columns = "\"Block\"\t\"Column\"\t\"Row\"";
    const size_t header = noRow.find(columns);
    ASSERT_NE(header, std::string::npos);
    noRow.replace(header, columns.size(), "\"Block\"\t\"Column\"\t\"Line\"");
    const std::string bad = m_dir / "norow.gal";
    WriteBytes(bad, noRow);
    data = PlacementData();
    messages.clear();
    EXPECT_FALSE(doc->ImportDoc(*data, S(bad), S("GenePix Array List")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("norow.gal"), std::string::npos) << messages[0];
    ASSERT_NE(Editor(), nullptr) << "the template stays placed";
    Editor()->End(false);
}

} // namespace VEXA_UNITY_ID
} // namespace
