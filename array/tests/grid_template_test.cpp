// Array templates: the template list and the template records of the array
// module's table file, the grid a record assembles, the errors of bad
// placements, and templates gathered from an existing grid.
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/grid_template_list.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using gridtest::LPoint;

// The list and the records of a table file, read in one pass.
XERROR ReadTable(const std::string& path, GridTemplateList& list, GridTemplateData& record,
                 const char* id = "T1")
{
    return ReadText(path, [&](TLoadList* l, int a) {
        list.RegistrateNameList(l, a, nullptr);
        record.RegistrateTemplate(l, a, id);
    });
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A record T1 with one spotting description (id 1, 2 x 2) and a block
// description (id 1, 2 x 2), then the given items.
std::string Record(const std::string& items)
{
    return "T1\n{\nSpottingInfo\n{\nIdentifier=1;\nRows=2;\nColumns=2;\n}\n"
           "FieldMatrixInfo\n{\nIdentifier=1;\nRows=2;\nColumns=2;\n}\n" +
           items + "}\n";
}

const char* const kSquare = "Edge_0=0,0;\nEdge_1=0,100;\nEdge_2=100,100;\nEdge_3=100,0;\n";

TEST(GridTemplateList, EntriesByNameAndKind)
{
    TempDir dir;
    GridTemplateList list;
    GridTemplateData record;
    ASSERT_EQ(ReadTable(DataPath("arr-grid.tbl"), list, record), XERR_NONE);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetEntryWithName("Imported slide"), list.GetEntry(1));
    EXPECT_EQ(list.GetEntryWithName("imported slide"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(list.GetEntry(2), nullptr);
    const auto intern = list.GetEntry(0);
    EXPECT_EQ(intern->GetIdentifier(), "T1");
    EXPECT_TRUE(intern->IsInternTemplate());
    EXPECT_FALSE(intern->IsExternTemplate());
    EXPECT_FALSE(list.GetEntry(1)->IsInternTemplate());
    EXPECT_TRUE(list.GetEntry(1)->IsExternTemplate());
    EXPECT_EQ(list.GetEntry(1)->GetFile(), "templates/slide.vtf");

    // Copies share the entries; the list is written back in its own form.
    GridTemplateList copy(list);
    EXPECT_EQ(copy.GetEntry(0), list.GetEntry(0));
    const std::string path = dir / "list.tbl";
    ASSERT_EQ(WriteText(path, [&](TLoadList* l, int a) { list.RegistrateNameList(l, a, nullptr); }),
              XERR_NONE);
    GridTemplateList back;
    ASSERT_EQ(ReadText(path, [&](TLoadList* l, int a) { back.RegistrateNameList(l, a, nullptr); }),
              XERR_NONE);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetEntry(1)->GetName(), "Imported slide");
    EXPECT_EQ(back.GetEntry(0)->GetIdentifier(), "T1");
}

TEST(GridTemplateList, TruncatedListKeepsTheEntriesReadBefore)
{
    TempDir dir;
    const std::string path =
        WriteFile(dir, "cut.tbl",
                  "ArrayTemplates\n{\nTemplate\n{\nName=\"A\";\nIdentifier=\"T1\";\n}\n"
                  "Template\n{\nName=\"B\";\nIdent");
    GridTemplateList list;
    EXPECT_NE(ReadText(path, [&](TLoadList* l, int a) { list.RegistrateNameList(l, a, nullptr); }),
              XERR_NONE)
        << "a cut file is an error, not a success";
    ASSERT_EQ(list.GetCount(), 1) << "the cut entry is dropped";
    EXPECT_EQ(list.GetEntry(0)->GetName(), "A");
}

TEST(GridTemplateData, RecordAssemblesItsGrid)
{
    GridTemplateList list;
    GridTemplateData t;
    ASSERT_EQ(ReadTable(DataPath("arr-grid.tbl"), list, t), XERR_NONE);
    EXPECT_EQ(t.GetArrayName(), "Filter 2x2");
    EXPECT_EQ(t.GetResUnit().GetUnit(), XUNIT_MM);
    EXPECT_DOUBLE_EQ(t.GetResUnit().GetWidth(), 0.1);
    EXPECT_DOUBLE_EQ(t.GetResUnit().GetHeight(), 0.1);
    ASSERT_EQ(t.GetSpottingMatrixInfoList().GetCount(), 2);
    ASSERT_EQ(t.GetFieldMatrixInfoList().GetCount(), 1);

    // The empty "LabelInfo" gives its defaults; "GlobalLabel" its prefix
    // tokens and global labelling.
    EXPECT_EQ(t.GetDrawLabelParameter().GetMode(), 0x2F);
    EXPECT_EQ(t.GetDrawLabelParameter().GetFontSize().Height(), 6);
    EXPECT_EQ(t.GetDrawLabelParameter().GetFontSize().Width(), 0);
    EXPECT_EQ(t.GetGlobalLabel().GetNumeration().GetRowPrefix(), "Row");
    EXPECT_EQ(t.GetGlobalLabel().GetNumeration().GetColPrefix(), "Col");
    EXPECT_EQ(t.GetGlobalLabel().GetNumeration().GetLabelCode(), 4353);
    EXPECT_TRUE(t.GetGlobalLabel().IsGlobalLabeling());
    EXPECT_EQ(t.GetGlobalLabel().GetGlobalLabeling(), &t.GetGlobalLabel());

    // Two spotting placements, selected, laid out in their edges.
    ASSERT_EQ(t.GetSpottingMatrixList().GetCount(), 2);
    const GridField& first = *t.GetSpottingMatrixList()[0];
    EXPECT_EQ(first.Edge(2), LPoint(60, 40));
    ASSERT_TRUE(first.GetEntry());
    EXPECT_EQ(first.GetEntry()->GetType(), GridEntry::SPOTTING_MATRIX);
    EXPECT_TRUE(first.IsSelected());

    // "FieldMatrix" and "GridMatrix" are the two field-matrix placements;
    // field 3 of the first is the guide placement moved 10 pixels right.
    ASSERT_EQ(t.GetFieldMatrixList().GetCount(), 2);
    const auto& blocks =
        static_cast<const GridFieldMatrix&>(*t.GetFieldMatrixList()[0]->GetEntry());
    const GridField& moved = *blocks.begin(SV::T_PAIR<short>(1, 1));
    EXPECT_EQ(moved.Edge(0), LPoint(310, 300));
    EXPECT_EQ(moved.Edge(2), LPoint(330, 320));
    ASSERT_TRUE(moved.GetEntry());
    EXPECT_NE(moved.GetEntry(), t.GetSpottingMatrixList()[1]->GetEntry())
        << "the field holds a clone, not the library placement's matrix";
    EXPECT_EQ(t.GetSpottingMatrixList()[1]->Edge(0), LPoint(300, 300))
        << "the library placement stays where it is";

    // The array's top field matrix holds the described fields, each with
    // the 3 x 4 spotting of "Spotting".
    const GridField& array = t.GetArrayData();
    EXPECT_EQ(array.Edge(2), LPoint(200, 200));
    EXPECT_EQ(array.GetFlags() & GridEntry::EMPTY, 0) << "a template's root is not empty";
    ASSERT_TRUE(array.GetEntry());
    ASSERT_EQ(array.GetEntry()->GetType(), GridEntry::FIELD_MATRIX);
    EXPECT_TRUE(array.HasLevel(0, true));
    const auto& top = static_cast<const GridFieldMatrix&>(*array.GetEntry());
    ASSERT_EQ(top.GetSize(), 4);
    for (const GridField* f = top.begin(); f != top.end(); ++f) {
        ASSERT_TRUE(f->GetEntry());
        ASSERT_EQ(f->GetEntry()->GetType(), GridEntry::SPOTTING_MATRIX);
        const auto& s = static_cast<const GridSpottingMatrix&>(*f->GetEntry());
        EXPECT_EQ(s.GetRows(), 3);
        EXPECT_EQ(s.GetCols(), 4);
        EXPECT_TRUE(s.IsSelected());
    }
    EXPECT_EQ(top.begin()->GetLevel(), 1);

    // A copy owns its global label.
    GridTemplateData copy(t);
    EXPECT_EQ(copy.GetGlobalLabel().GetGlobalLabeling(), &copy.GetGlobalLabel());
    EXPECT_EQ(copy.GetSpottingMatrixList()[0], t.GetSpottingMatrixList()[0]);
}

TEST(GridTemplateData, BadPlacementsAreRefused)
{
    // Each record's error and the spotting and field-matrix placements left.
    struct Case
    {
        const char* what;
        std::string items;
        XERROR error;
        int spottings;
        int fieldMatrices;
    };
    const std::string sq = kSquare;
    const Case cases[] = {
        {"only a name", "Name=\"Bare\";\n", XERR_NONE, 0, 0},
        {"known spotting", "SpottingMatrix\n{\nIdentifier=1;\n" + sq + "}\n", XERR_NONE, 1, 0},
        {"unknown spotting id", "SpottingMatrix\n{\nIdentifier=9;\n" + sq + "}\n", XERR_BADDATA, 0,
         0},
        {"unknown field id", "FieldMatrix\n{\nIdentifier=9;\n" + sq + "}\n", XERR_BADDATA, 0, 0},
        {"unknown grid field id", "GridMatrix\n{\nIdentifier=5;\n" + sq + "}\n", XERR_BADDATA, 0,
         0},
        {"matrix child without a library placement",
         "FieldMatrix\n{\nIdentifier=1;\n" + sq +
             "Matrix\n{\nSpottingMatrix\n{\nIdentifier=1;\nIndex=0;\n}\n}\n}\n",
         XERR_BADDATA, 0, 1},
        {"matrix child index outside the matrix",
         "SpottingMatrix\n{\nIdentifier=1;\n" + sq + "}\nFieldMatrix\n{\nIdentifier=1;\n" + sq +
             "Matrix\n{\nSpottingMatrix\n{\nIdentifier=1;\nIndex=4;\n}\n}\n}\n",
         XERR_BADDATA, 1, 1},
        {"matrix child of a field matrix",
         "FieldMatrix\n{\nIdentifier=1;\n" + sq + "}\nGridMatrix\n{\nIdentifier=1;\n" + sq +
             "Matrix\n{\nFieldMatrix\n{\nIdentifier=1;\nIndex=2;\nOffset=0,5;\n}\n}\n}\n",
         XERR_NONE, 0, 2},
        {"cut inside a placement", "SpottingMatrix\n{\nIdentifier=1;\nEdge_0=0,", XERR_EOF, 0, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = WriteFile(dir, "t.tbl", Record(c.items));
        GridTemplateList list;
        GridTemplateData t;
        EXPECT_EQ(ReadTable(path, list, t), c.error) << c.what;
        EXPECT_EQ(t.GetSpottingMatrixList().GetCount(), c.spottings) << c.what;
        EXPECT_EQ(t.GetFieldMatrixList().GetCount(), c.fieldMatrices) << c.what;
    }

    // Regression: an index that is no whole number read as 0, a sound
    // index, with error 0. Every one is refused at its line, as indexes
    // outside the matrix are.
    for (const char* index : {"nan", "0.5", "inf", "abc", "", "1e300", "0x1", "-1", "4", "0"}) {
        SCOPED_TRACE(index);
        const std::string text = Record(
            "SpottingMatrix\n{\nIdentifier=1;\n" + sq + "}\nFieldMatrix\n{\nIdentifier=1;\n" + sq +
            "Matrix\n{\nSpottingMatrix\n{\nIdentifier=1;\nIndex=" + index + ";\n}\n}\n}\n");
        const int line =
            1 + int(std::count(text.begin(), text.begin() + text.find("Index="), '\n'));
        const std::string path = WriteFile(dir, "index.tbl", text);
        GridTemplateList list;
        GridTemplateData t;
        TLoader reader(path.c_str(), TLOADER_READ);
        const XERROR e = reader.Read(TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                                         t.RegistrateTemplate(l, a, "T1");
                                     }),
                                     nullptr);
        const bool sound = std::string(index) == "0";
        EXPECT_EQ(e, sound ? XERR_NONE : XERR_BADDATA);
        // Whole numbers outside the matrix are refused where it is placed.
        const bool whole = std::string(index) == "4" || std::string(index) == "-1";
        if (!sound && !whole) {
            EXPECT_EQ(reader.GetErrorLine(), line);
        }
    }

    // A description of no cells (which no field could hold) is refused as
    // it is read, at the line of its size, before any placement uses it.
    const std::string path = WriteFile(
        dir, "zero.tbl",
        "T1\n{\nSpottingInfo\n{\nIdentifier=1;\nRows=0;\nColumns=0;\n}\nSpottingMatrix\n{\n"
        "Identifier=1;\n" +
            sq + "}\n}\n");
    GridTemplateList list;
    GridTemplateData t;
    TLoader reader(path.c_str(), TLOADER_READ);
    EXPECT_EQ(reader.Read(TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                              t.RegistrateTemplate(l, a, "T1");
                          }),
                          nullptr),
              XERR_BADDATA);
    EXPECT_EQ(reader.GetErrorLine(), 6) << "the line of \"Rows=0\"";
    EXPECT_EQ(t.GetSpottingMatrixList().GetCount(), 0);
}

// A record with a 2 x 2 spotting description (id 1) and three 1 x 1 field
// descriptions (ids 1 to 3), a spotting placement, a field-matrix
// placement of id 1 holding it, and then the given items.
std::string NestedRecord(const std::string& items)
{
    std::string r = "T1\n{\nSpottingInfo\n{\nIdentifier=1;\nRows=2;\nColumns=2;\n}\n";
    for (int id = 1; id <= 3; ++id)
        r += "FieldMatrixInfo\n{\nIdentifier=" + std::to_string(id) + ";\nRows=1;\nColumns=1;\n}\n";
    r += "SpottingMatrix\n{\nIdentifier=1;\n" + std::string(kSquare) + "}\n";
    r += "FieldMatrix\n{\nIdentifier=1;\n" + std::string(kSquare) +
         "Matrix\n{\nSpottingMatrix\n{\nIdentifier=1;\nIndex=0;\n}\n}\n}\n";
    return r + items + "}\n";
}

// A field-matrix placement of the id whose one field is a copy of the
// field-matrix placement of the other id, moved by the offset.
std::string Holding(const char* item, int id, int inner, const char* offset = "0,0")
{
    return std::string(item) + "\n{\nIdentifier=" + std::to_string(id) + ";\n" + kSquare +
           "Matrix\n{\nFieldMatrix\n{\nIdentifier=" + std::to_string(inner) +
           ";\nIndex=0;\nOffset=" + offset + ";\n}\n}\n}\n";
}

// A spotting placement of id 1 with the given third and fourth edges.
std::string Placed(const std::string& edge2, const std::string& edge3)
{
    return "SpottingMatrix\n{\nIdentifier=1;\nEdge_0=0,0;\nEdge_1=0,100;\nEdge_2=" + edge2 +
           ";\nEdge_3=" + edge3 + ";\n}\n";
}

// A field-matrix placement of id 2 whose field is a copy of the spotting
// placement moved by the offset.
std::string MovedSpotting(const std::string& offset)
{
    return "FieldMatrix\n{\nIdentifier=2;\n" + std::string(kSquare) +
           "Matrix\n{\nSpottingMatrix\n{\nIdentifier=1;\nIndex=0;\nOffset=" + offset +
           ";\n}\n}\n}\n";
}

// Regression: "Matrix" children nested field matrices without limit (five
// deep, or a matrix inside itself, read with error 0 into a grid that
// counted 16 entries for 4 spots and saved as an evaluation that could not
// be read again), and moved placements by offsets that wrapped x.
TEST(GridTemplateData, NestingAndCornersBeyondTheGridsLimitsAreRefused)
{
    struct Case
    {
        const char* what;
        std::string items;
        XERROR error;
    };
    const Case cases[] = {
        {"two deep", Holding("GridMatrix", 2, 1), XERR_NONE},
        {"two deep, then one deeper", Holding("FieldMatrix", 2, 1) + Holding("GridMatrix", 3, 2),
         XERR_BADDATA},
        {"five deep",
         Holding("FieldMatrix", 2, 1) + Holding("FieldMatrix", 3, 2) +
             Holding("FieldMatrix", 1, 3) + Holding("GridMatrix", 2, 1),
         XERR_BADDATA},
        {"a matrix inside itself", Holding("FieldMatrix", 2, 2), XERR_BADDATA},
        {"the grid matrix inside itself", Holding("GridMatrix", 3, 3), XERR_BADDATA},
        {"an offset within range", Holding("GridMatrix", 2, 1, "10,-20"), XERR_NONE},
        {"an offset that wraps x", Holding("GridMatrix", 2, 1, "2147483000,0"), XERR_BADDATA},
        {"an offset beyond the range", Holding("GridMatrix", 2, 1, "0,-16777300"), XERR_BADDATA},
        {"an edge beyond the range", Placed("100,100", "16777217,0"), XERR_BADDATA},
        // Regression: offsets were weighed against the corners of the
        // field they move, not against what it holds: two of 16,000,000
        // over two levels put a spot at x = 32,000,050. "nan" read as 0,
        // "1e300" as 1 and "2.5" as 2.
        {"offsets whose sum over two levels passes the range",
         MovedSpotting("16000000,0") + Holding("GridMatrix", 3, 2, "16000000,0"), XERR_BADDATA},
        {"offsets whose sum stays in range",
         MovedSpotting("20,0") + Holding("GridMatrix", 3, 2, "20,0"), XERR_NONE},
        {"an offset of nan", Holding("GridMatrix", 2, 1, "nan"), XERR_BADDATA},
        {"an offset of nan, 0", Holding("GridMatrix", 2, 1, "nan,0"), XERR_BADDATA},
        {"an offset of 2.5, 0", Holding("GridMatrix", 2, 1, "2.5,0"), XERR_BADDATA},
        {"an offset of three numbers", Holding("GridMatrix", 2, 1, "1,2,3"), XERR_BADDATA},
        {"an edge of 1e300", Placed("1e300,100", "100,0"), XERR_BADDATA},
        {"an edge of 1e300 alone", Placed("1e300", "100,0"), XERR_BADDATA},
        {"an offset with signs", Holding("GridMatrix", 2, 1, "+10,-20"), XERR_NONE},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteFile(dir, "t.tbl", NestedRecord(c.items));
        GridTemplateList list;
        GridTemplateData t;
        ASSERT_EQ(ReadTable(path, list, t), c.error);
        if (c.error != XERR_NONE) {
            EXPECT_FALSE(t.GetArrayData().GetEntry()) << "no grid is made of a refused record";
            continue;
        }
        // The grid counts its four spots, selects them all and finds each.
        GridField& array = t.GetArrayData();
        ASSERT_TRUE(array.HasLevel(0, true));
        EXPECT_EQ(array.GetEntryCount(3, 0), 4);
        array.UnselectAll();
        array.SelectAll();
        EXPECT_EQ(array.SelCount(3), 4);
        int found = 0;
        for (const GridDot* d : gridtest::Dots(array))
            found += array.GetDotAt(d->GetPosition(), GridEntry::Size(1, 1), true) == d;
        EXPECT_EQ(found, 4);
    }
}

// Regression: a 1 kB record whose grid matrix gave each of its 30 x 30
// blocks a spotting of 100 x 100 spots took 3.7 GB in 10 s (1000 x 1000
// blocks grew past 5 GB); copies of a placement had no bound either. The
// spots a record would build are counted first: past a million (the GenePix
// import's bound) the record is refused, before they are built.
TEST(GridTemplateData, TemplatesOfMoreThanAMillionSpotsAreRefusedBeforeTheyAreBuilt)
{
    // Spotting 1 of rows x columns spots, block description 2 of the
    // blocks given, then the placements.
    const auto record = [](int rows, int cols, int blockRows, int blockCols,
                           const std::string& items) {
        return "T1\n{\nSpottingInfo\n{\nIdentifier=1;\nRows=" + std::to_string(rows) +
               ";\nColumns=" + std::to_string(cols) +
               ";\n}\nFieldMatrixInfo\n{\nIdentifier=2;\nRows=" + std::to_string(blockRows) +
               ";\nColumns=" + std::to_string(blockCols) + ";\n}\n" + items + "}\n";
    };
    const std::string grid = "GridMatrix\n{\nIdentifier=2;\nSpotting=1;\n" + std::string(kSquare);
    // A placement of the spotting and n copies of it into the blocks.
    const auto copies = [](int n) {
        std::string items = "SpottingMatrix\n{\nIdentifier=1;\n" + std::string(kSquare) +
                            "}\nGridMatrix\n{\nIdentifier=2;\n" + kSquare + "Matrix\n{\n";
        for (int i = 0; i < n; ++i)
            items += "SpottingMatrix\n{\nIdentifier=1;\nIndex=" + std::to_string(i) + ";\n}\n";
        return items + "}\n}\n";
    };
    struct Case
    {
        const char* what;
        std::string text;
        XERROR error;
        int32_t spots;
    };
    const Case cases[] = {
        {"30 x 30 blocks of 100 x 100 spots", record(100, 100, 30, 30, grid + "}\n"), XERR_BADDATA,
         0},
        {"1000 x 1000 blocks of 2 x 2 spots", record(2, 2, 1000, 1000, grid + "}\n"), XERR_BADDATA,
         0},
        {"2 x 2 blocks of 100 x 100 spots", record(100, 100, 2, 2, grid + "}\n"), XERR_NONE, 40000},
        {"a copy of 600,000 spots after its placement", record(600, 1000, 2, 2, copies(1)),
         XERR_BADDATA, 0},
        {"two copies of 10,000 spots after their placement", record(100, 100, 2, 2, copies(2)),
         XERR_NONE, 20000},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteFile(dir, "t.tbl", c.text);
        GridTemplateList list;
        GridTemplateData t;
        ASSERT_EQ(ReadTable(path, list, t), c.error);
        if (c.error != XERR_NONE)
            EXPECT_FALSE(t.GetArrayData().GetEntry()) << "no grid is made of a refused record";
        else
            EXPECT_EQ(t.GetArrayData().GetEntryCount(3, 0), c.spots);
    }
}

TEST(GridTemplateData, RecordWithOnlyANameHasTheDefaults)
{
    TempDir dir;
    const std::string path = WriteFile(dir, "t.tbl", "T1\n{\nName=\"Bare\";\n}\n");
    GridTemplateList list;
    GridTemplateData t;
    ASSERT_EQ(ReadTable(path, list, t), XERR_NONE);
    EXPECT_EQ(t.GetArrayName(), "Bare");
    EXPECT_EQ(t.GetSpotDiameter(), 10.0);
    EXPECT_EQ(t.GetResUnit().GetUnit(), XUNIT_PIXEL);
    EXPECT_EQ(t.GetResUnit().GetWidth(), 0.0);
    EXPECT_FALSE(t.GetArrayData().GetEntry());
    EXPECT_EQ(t.GetArrayData().GetFlags(), 0);
    EXPECT_FALSE(t.GetGlobalLabel().IsGlobalLabeling());
    EXPECT_EQ(t.GetDrawLabelParameter().GetMode(), DrawLabelParameter().GetMode())
        << "without a \"LabelInfo\" item the draw-label settings keep their defaults";
}

// Regression: a table that names a template whose record is not in it read
// as an empty template with error 0, and the template panel then placed
// and edited that empty record.
TEST(GridTemplateData, ATableWithoutTheNamedRecordIsBadData)
{
    TempDir dir;
    const std::string list = "ArrayTemplates\n{\nTemplate\n{\nName=\"Gone\";\nIdentifier=\"T1\";\n"
                             "File=\"\";\n}\n}\n";
    struct Case
    {
        const char* what;
        std::string text;
        XERROR error;
    } cases[] = {
        {"the list alone", list, XERR_BADDATA},
        {"another record", list + "T2\n{\nName=\"Other\";\n}\n", XERR_BADDATA},
        {"nothing at all", "", XERR_BADDATA},
        {"the record", list + "T1\n{\nName=\"Here\";\n}\n", XERR_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridTemplateList names;
        GridTemplateData t;
        EXPECT_EQ(ReadTable(WriteFile(dir, "t.tbl", c.text), names, t), c.error);
    }
}

TEST(GridTemplateData, WritingKeepsTheRecordAndReadsBack)
{
    GridTemplateList list;
    GridTemplateData t;
    ASSERT_EQ(ReadTable(DataPath("arr-grid.tbl"), list, t), XERR_NONE);
    TempDir dir;
    const std::string path = dir / "out.tbl";
    ASSERT_EQ(WriteText(path, [&](TLoadList* l, int a) { t.RegistrateTemplate(l, a, "T7"); }),
              XERR_NONE);
    EXPECT_EQ(t.GetSpottingMatrixInfoList().GetCount(), 2) << "writing changes nothing";
    EXPECT_EQ(t.GetSpottingMatrixList().GetCount(), 2);
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.find("SPOTTINGMATRIX"), std::string::npos) << "placements have no writer";

    GridTemplateData back;
    ASSERT_EQ(ReadTable(path, list, back, "T7"), XERR_NONE);
    EXPECT_EQ(back.GetArrayName(), "Filter 2x2");
    EXPECT_EQ(back.GetResUnit(), t.GetResUnit());
    ASSERT_EQ(back.GetSpottingMatrixInfoList().GetCount(), 2);
    EXPECT_EQ(back.GetSpottingMatrixInfoList()[1]->GetName(), "Guides 2x2");
    EXPECT_EQ(back.GetSpottingMatrixInfoList()[1]->GetSpotDiameter(), 5);
    EXPECT_EQ(back.GetFieldMatrixInfoList().GetCount(), 1);
}

TEST(GridTemplateData, BuildTemplateFromAGrid)
{
    // One spot diameter (radius 4.5: 10) or two (10 and 12: -1).
    struct Case
    {
        double radiusA, radiusB, diameter;
    };
    for (const Case c : {Case{4.5, 4.5, 10}, Case{4.5, 5.5, -1}}) {
        auto a = gridtest::Spotting(2, 3, c.radiusA);
        auto b = gridtest::Spotting(2, 3, c.radiusB);
        auto grid = gridtest::OneLevel(gridtest::Fields(1, 2),
                                       [&](short, short col) { return col == 0 ? a : b; });
        GridTemplateData t;
        t.AddSpottingMatrixInfo(gridtest::Spotting(1, 1));
        EXPECT_TRUE(t.BuildTemplate(grid->GetField()));
        EXPECT_EQ(t.GetSpotDiameter(), c.diameter) << c.radiusB;
        EXPECT_EQ(t.GetSpottingMatrixInfoList().GetCount(), 2) << "the lists start empty";
        EXPECT_EQ(t.GetSpottingMatrixList().GetCount(), 2);
        EXPECT_EQ(t.GetFieldMatrixList().GetCount(), 1) << "the top field holds the frame";
        EXPECT_EQ(t.GetFieldMatrixInfoList().GetCount(), 1);
        EXPECT_EQ(t.GetArrayData().GetEntry(), grid->GetField().GetEntry());
    }
    // A field without a child leaves nothing of what the template held.
    GridTemplateData empty;
    empty.AddSpottingMatrixInfo(gridtest::Spotting(1, 1));
    empty.AddSpottingMatrix(std::make_shared<GridField>(0));
    (void)empty.BuildTemplate(GridField(0));
    EXPECT_EQ(empty.GetSpottingMatrixInfoList().GetCount(), 0);
    EXPECT_EQ(empty.GetSpottingMatrixList().GetCount(), 0);
    EXPECT_EQ(empty.GetSpotDiameter(), 10.0) << "no common spotting, no new diameter";
}

} // namespace VEXA_UNITY_ID
} // namespace
