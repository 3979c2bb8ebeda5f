// The GenePix array list import against outside references: lists written
// by a Python generator of known layout (tests/scripts/gal_write.py) and
// read by limma's readGAL, getLayout and getLayout2 in R
// (tests/scripts/gal_layout.R); the template's blocks, their outlines in
// micrometres, their rows and columns and the arrangement of the blocks
// into field matrices agree with both. The placed template's spots lie
// where the generator put them on an image of known pixel size. Damaged
// lists give their errors and import nothing.
#include "array/display/grid_entry_editor.h"
#include "array/display/grid_template_overlay.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/spotting_matrix_info.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/lines/line_list_util.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/gal_import.h"
#include "modules/array-measurement/template_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "overlay/tests/editor_test_util.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

std::string Script(const std::string& name)
{
    return VexaTest::SourceDir() + "/modules/array-measurement/tests/scripts/" + name;
}

struct Block
{
    int number, left, top, right, bottom, rows, cols;
};

struct Written
{
    std::vector<Block> blocks;
    int spots = 0;
};

// The generator's list at the path and the layout it printed.
Written WriteGal(const std::string& path, const std::string& layout,
                 const std::vector<std::string>& options = {})
{
    std::vector<std::string> args{"/usr/bin/python3", Script("gal_write.py"), path, layout};
    args.insert(args.end(), options.begin(), options.end());
    const VexaTest::ProgramResult r = VexaTest::RunProgram(args, {.keepErrors = false});
    EXPECT_TRUE(r.Succeeded()) << r.output;
    Written w;
    std::istringstream in(r.output);
    std::string word;
    while (in >> word) {
        if (word == "block") {
            Block b{};
            in >> b.number >> b.left >> b.top >> b.right >> b.bottom >> b.rows >> b.cols;
            w.blocks.push_back(b);
        } else if (word == "spots") {
            in >> w.spots;
        }
    }
    return w;
}

struct Limma
{
    int gridRows = 0, gridCols = 0, spotRows = 0, spotCols = 0;
    int headerRows = 0, headerCols = 0;
    // Per block: rows, columns, spot lines.
    std::map<int, std::array<int, 3>> blocks;
};

// What limma reads from each list, by path; one R run for all.
std::map<std::string, Limma> ReadWithLimma(const std::vector<std::string>& paths)
{
    std::map<std::string, Limma> out;
    std::vector<std::string> args{"Rscript", "--vanilla", Script("gal_layout.R")};
    args.insert(args.end(), paths.begin(), paths.end());
    const VexaTest::ProgramResult r = VexaTest::RunProgram(args, {.keepErrors = false});
    EXPECT_TRUE(r.Succeeded()) << r.output;
    std::istringstream in(r.output);
    std::string word;
    Limma* l = nullptr;
    while (in >> word) {
        if (word == "file") {
            std::string path;
            in >> path;
            l = &out[path];
        } else if (!l) {
            break;
        } else if (word == "layout") {
            in >> l->gridRows >> l->gridCols >> l->spotRows >> l->spotCols;
        } else if (word == "layout2") {
            int sr, sc;
            in >> l->headerRows >> l->headerCols >> sr >> sc;
        } else if (word == "block") {
            int b;
            std::array<int, 3> v{};
            in >> b >> v[0] >> v[1] >> v[2];
            l->blocks[b] = v;
        }
    }
    return out;
}

bool HaveLimma()
{
    if (VexaTest::FindProgram("Rscript").empty()) return false;
    return VexaTest::RunProgram({"Rscript", "--vanilla", "-e", "library(limma)"},
                                {.keepErrors = false})
               .exitCode == 0;
}

// The template's tree: every block (spotting id) with the path of cells
// leading to it, "r,c/r,c"; the matrices' sizes per level.
struct Tree
{
    std::map<int, std::string> cellOf;
    std::vector<std::string> matrices;
    int blockCount = 0;
};

void Walk(const GridField& field, const std::string& path, Tree& tree)
{
    const std::shared_ptr<GridRefEntry>& child = field.GetEntry();
    if (!child) return;
    if (child->GetType() == GridEntry::SPOTTING_MATRIX) {
        ++tree.blockCount;
        const auto& info = static_cast<const GridSpottingMatrix&>(*child).GetInfo();
        tree.cellOf[info ? info->GetId() : -1] = path;
        return;
    }
    if (child->GetType() != GridEntry::FIELD_MATRIX) return;
    const auto& matrix = static_cast<const GridFieldMatrix&>(*child);
    const short cols = matrix.GetInfo()->GetCols();
    tree.matrices.push_back(path + "=" + std::to_string(matrix.GetInfo()->GetRows()) + "x" +
                            std::to_string(cols));
    for (int32_t u = 0; u < matrix.GetSize(); ++u)
        Walk(*matrix.begin(u),
             path + (path.empty() ? "" : "/") + std::to_string(u / cols) + "," +
                 std::to_string(u % cols),
             tree);
}

class GenePixImport : public ArrayTableTest
{
protected:
    // The source's examples folder, with its trailing slash.
    static std::string examples() { return VexaTest::SourceDir() + "/examples/"; }
    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir / name;
        WriteBytes(path, text);
        return path;
    }
    static XERROR Read(const std::string& path, GridTemplateData& data)
    {
        GenePixArrayListReader reader;
        return reader.ReadTemplate(S(path), data);
    }
};

// A minimal list: the header records given, one spot line.
std::string List(const std::vector<std::string>& records, const std::string& first = "ATF\t1.0")
{
    std::string text = first + "\r\n" + std::to_string(records.size()) + "\t5\r\n";
    for (const std::string& r : records)
        text += "\"" + r + "\"\r\n";
    return text + "Block\tColumn\tRow\tName\tID\r\n1\t1\t1\tgene\tID1\r\n";
}

const std::vector<std::string> kGood = {"Type=GenePix ArrayList V1.0", "BlockCount=1",
                                        "BlockType=0", "Block1=100, 200, 50, 3, 60, 2, 60"};

TEST_F(GenePixImport, TemplatesAgreeWithTheGeneratorAndLimma)
{
    if (!HaveLimma()) GTEST_SKIP() << "r-bioc-limma is installed by scripts/install-deps";
    struct Case
    {
        const char* layout;
        std::vector<std::string> options;
        // The arrangement: matrices as "path=rows x cols", first the root.
        std::vector<std::string> matrices;
    };
    const Case cases[] = {
        {"raster", {}, {"=2x2"}},
        {"tabs", {"lf"}, {"=2x2"}},
        {"decimal", {"noquotes", "extra"}, {"=2x2"}},
        {"raster", {"watermark", "url"}, {"=2x2"}},
        {"twofields", {}, {"=1x2", "0,0=4x6", "0,1=4x6"}},
        {"uneven", {}, {"=1x2", "0,0=2x2", "0,1=2x1"}},
        {"big", {}, {"=12x4"}},
    };
    std::vector<std::string> paths;
    std::vector<Written> written;
    for (const Case& c : cases) {
        const std::string dir = m_dir / std::to_string(paths.size());
        std::filesystem::create_directories(dir);
        paths.push_back(dir + "/" + c.layout + ".gal");
        written.push_back(WriteGal(paths.back(), c.layout, c.options));
    }
    const std::map<std::string, Limma> read = ReadWithLimma(paths);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const std::string label =
            std::string(c.layout) + " " + (c.options.empty() ? std::string() : c.options.front());
        SCOPED_TRACE(label);
        const std::string& path = paths[k];
        const Written& w = written[k];
        ASSERT_FALSE(w.blocks.empty());
        ASSERT_EQ(read.count(path), 1u);
        const Limma& limma = read.at(path);
        GridTemplateData data;
        ASSERT_EQ(Read(path, data), XERR_NONE);

        // Every block once, with the outline and size that the file gives
        // and that limma reads from the spot lines.
        const GridFieldList& blocks = data.GetSpottingMatrixList();
        ASSERT_EQ(blocks.GetCount(), int32_t(w.blocks.size()));
        ASSERT_EQ(limma.blocks.size(), w.blocks.size());
        int spots = 0;
        for (int32_t i = 0; i < blocks.GetCount(); ++i) {
            const Block& b = w.blocks[size_t(i)];
            const GridRefEntry::Rect r = blocks[i]->GetBound();
            EXPECT_EQ((std::vector<int>{r.Left(), r.Top(), r.Right(), r.Bottom()}),
                      (std::vector<int>{b.left, b.top, b.right, b.bottom}))
                << "block " << b.number;
            const auto& info =
                static_cast<const GridSpottingMatrix&>(*blocks[i]->GetEntry()).GetInfo();
            ASSERT_TRUE(info);
            EXPECT_EQ(info->GetId(), b.number);
            const std::array<int, 3> fromLimma = limma.blocks.at(b.number);
            EXPECT_EQ((std::vector<int>{info->GetRows(), info->GetCols()}),
                      (std::vector<int>{fromLimma[0], fromLimma[1]}))
                << "block " << b.number;
            EXPECT_EQ(fromLimma[2], b.rows * b.cols);
            spots += info->GetRows() * info->GetCols();
            EXPECT_EQ(limma.spotRows, b.rows);
            EXPECT_EQ(limma.spotCols, b.cols);
        }
        EXPECT_EQ(spots, w.spots);

        Tree tree;
        Walk(data.GetArrayData(), "", tree);
        EXPECT_EQ(tree.blockCount, int(w.blocks.size())) << "no block lost, none twice";
        EXPECT_EQ(tree.cellOf.size(), w.blocks.size());
        if (!c.matrices.empty()) {
            EXPECT_EQ(tree.matrices, c.matrices);
            // The block rows and columns over the whole template are those
            // that limma reads from the header.
            int rows = 0, cols = 0, firstCols = 0;
            for (const std::string& m : tree.matrices)
                if (m.rfind("0,0=", 0) == 0) firstCols = std::stoi(m.substr(m.find('x') + 1));
            for (const auto& [block, cell] : tree.cellOf) {
                int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
                if (std::sscanf(cell.c_str(), "%d,%d/%d,%d", &r0, &c0, &r1, &c1) == 4) {
                    rows = std::max(rows, r1 + 1);
                    cols = std::max(cols, c0 * firstCols + c1 + 1);
                } else {
                    rows = std::max(rows, r0 + 1);
                    cols = std::max(cols, c0 + 1);
                }
            }
            EXPECT_EQ(rows, limma.headerRows);
            EXPECT_EQ(cols, limma.headerCols);
            if (std::string(c.layout) == "big") {
                // getLayout guesses four block columns from the list alone.
                EXPECT_EQ(rows, limma.gridRows);
                EXPECT_EQ(cols, limma.gridCols);
            }
        }
        // The blocks in reading order: block n in the root's cell n - 1.
        if (c.matrices.size() == 1)
            for (const auto& [block, cell] : tree.cellOf) {
                const int cols = std::stoi(c.matrices[0].substr(c.matrices[0].find('x') + 1));
                EXPECT_EQ(cell, std::to_string((block - 1) / cols) + "," +
                                    std::to_string((block - 1) % cols));
            }
        // The slide settings in micrometres.
        const SlideAlignmentParameter& slide = data.GetSlideAlignmentParameter();
        const int d = std::string(c.layout) == "twofields" ? 90
                      : std::string(c.layout) == "big"     ? 40
                      : std::string(c.layout) == "uneven"  ? 80
                                                           : 100;
        EXPECT_EQ(slide.GetSpotDiameter(), d);
        EXPECT_EQ(slide.GetMaxDiameter(), (3 * d + 1) / 2);
        EXPECT_EQ(slide.GetMinDiameter(), d / 4);
        EXPECT_EQ(data.GetResUnit().GetUnit(), XUNIT_MM);
        EXPECT_DOUBLE_EQ(data.GetResUnit().GetWidth(), 0.001);
        EXPECT_EQ(data.GetArrayName().StdString().rfind(std::string(c.layout) + ".gal (", 0), 0u)
            << data.GetArrayName().StdString();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(GenePixImport, DamagedListsGiveTheirErrorAndImportNothing)
{
    // The good records with one replaced, or with one more.
    auto with = [](size_t at, const std::string& record) {
        std::vector<std::string> records = kGood;
        records[at] = record;
        return List(records);
    };
    auto plus = [](const std::string& record, const std::string& replacing = std::string()) {
        std::vector<std::string> records = kGood;
        if (!replacing.empty()) records[3] = replacing;
        records.push_back(record);
        return List(records);
    };
    struct Case
    {
        const char* what;
        std::string text;
        XERROR error;
    };
    const Case cases[] = {
        {"ATF alone", "ATF\r\n", XERR_BADFORMAT},
        {"no second line", "ATF\t1.0\r\n", XERR_BADFORMAT},
        {"not ATF", "ABF\t1.0\r\n2\t5\r\n", XERR_BADFORMAT},
        {"a newer version", List(kGood, "ATF\t2.0"), XERR_NEWERVERSION},
        {"no counts", "ATF\t1.0\r\nsome\tthing\r\n", XERR_BADFORMAT},
        {"one count", "ATF\t1.0\r\n4\r\n", XERR_BADFORMAT},
        {"six block numbers", with(3, "Block1=100, 200, 50, 3, 60, 2"), XERR_BADDATA},
        {"eight block numbers", with(3, "Block1=100, 200, 50, 3, 60, 2, 60, 1"), XERR_BADDATA},
        {"another Type", with(0, "Type=GenePix Results 3"), XERR_BADDATA},
        {"another block type", with(2, "BlockType=1"), XERR_BADFORMAT},
        {"a zero spacing", with(3, "Block1=100, 200, 50, 3, 0, 2, 60"), XERR_BADDATA},
        {"a negative position", with(3, "Block1=-100, 200, 50, 3, 60, 2, 60"), XERR_BADDATA},
        {"a word for a number", with(3, "Block1=100, 200, fifty, 3, 60, 2, 60"), XERR_BADDATA},
        {"a number with a tail", with(3, "Block1=100, 200, 50, 3x, 60, 2, 60"), XERR_BADDATA},
        {"half a row", with(3, "Block1=100, 200, 50, 3, 60, 2.5, 60"), XERR_BADDATA},
        {"no blocks", List({"Type=GenePix ArrayList V1.0", "BlockType=0"}), XERR_BADDATA},
        {"a header cut short", "ATF\t1.0\r\n6\t5\r\n\"Type=GenePix ArrayList V1.0\"\r\n",
         XERR_BADDATA},
        {"more than a million spots", with(3, "Block1=100, 200, 5, 1000, 6, 1001, 6"), XERR_MEMORY},
        {"a row of 40,000 spots", with(3, "Block1=100, 200, 5, 40000, 6, 1, 6"), XERR_MEMORY},
        {"a spot beyond the largest shape", with(3, "Block1=100, 200, 40000, 3, 60, 2, 60"),
         XERR_MEMORY},
        {"a position beyond reach", with(3, "Block1=2000000000, 200, 50, 3, 60, 2, 60"),
         XERR_MEMORY},
        {"a spacing beyond reach", with(3, "Block1=100, 200, 50, 30000, 60000, 2, 60"),
         XERR_MEMORY},
        {"a line of more than 16 MiB",
         plus("ArrayName=" + std::string(GenePixArrayListReader::MAX_LINE, 'n')), XERR_BADDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("bad.gal", c.text);
        GridTemplateData data;
        EXPECT_EQ(Read(path, data), c.error);
        // Shown with the file's name, nothing returned.
        GenePixArrayListReader reader;
        messages.clear();
        EXPECT_EQ(reader.ReadTemplate(S(path)), nullptr);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("bad.gal"), std::string::npos) << messages[0];
    }
    GridTemplateData data;
    EXPECT_EQ(Read(m_dir / "missing.gal", data), XERR_OPEN);
    messages.clear();
    EXPECT_EQ(GenePixArrayListReader().ReadTemplate(S(m_dir / "bad.gal")), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Bad data in file "), std::string::npos) << messages[0];
}

TEST_F(GenePixImport, BlockValuesBecomeTheBlocksDescription)
{
    // A real diameter keeps its real radius; the local widths are a third
    // of the smaller spacing, cut where the background shape would outgrow
    // the largest spot shape.
    std::vector<std::string> records = kGood;
    records[3] = "Block1=100.5, 200, 50.5, 3, 90, 2, 60";
    records.push_back("Block2=20000, 200, 101, 2, 60000, 1, 90000");
    GridTemplateData data;
    ASSERT_EQ(Read(File("values.gal", List(records)), data), XERR_NONE);
    const GridFieldList& blocks = data.GetSpottingMatrixList();
    ASSERT_EQ(blocks.GetCount(), 2);
    auto info = [&](int i) {
        return static_cast<const GridSpottingMatrix&>(*blocks[i]->GetEntry()).GetInfo();
    };
    EXPECT_DOUBLE_EQ(info(0)->GetSpotRadius(), 24.75);
    EXPECT_DOUBLE_EQ(info(0)->GetMaxRadius(), 24.75);
    EXPECT_DOUBLE_EQ(info(0)->GetLocalInflateWidth(), 20.0);
    EXPECT_DOUBLE_EQ(info(0)->GetLocalBkgWidth(), 20.0);
    EXPECT_EQ(info(0)->GetNumeration().GetLabelCode(), 0x1101);
    EXPECT_EQ(info(0)->GetNumeration().GetPrefix().StdString(), "-;,");
    // 100.5 rounds to 101, 90 / 2 = 45: left 56, right 101 + 45 + 2 * 90.
    const GridRefEntry::Rect r = blocks[0]->GetBound();
    EXPECT_EQ((std::vector<int>{r.Left(), r.Top(), r.Right(), r.Bottom()}),
              (std::vector<int>{56, 170, 326, 290}));
    EXPECT_DOUBLE_EQ(info(1)->GetLocalBkgWidth(), (SpottingMatrixInfo::MAX_RADIUS - 50) / 2);
    EXPECT_EQ(data.GetSpotDiameter(), 101) << "the last block's diameter";
}

TEST_F(GenePixImport, TheExampleSlidesListGivesItsFourBlocks)
{
    // examples/slide-two-channel.gal: 2 x 2 blocks of 8 x 8 spots, 150
    // micrometres apart from their first spots at 600 and 2100.
    const std::string path = VexaTest::SourceDir() + "/examples/slide-two-channel.gal";
    GridTemplateData data;
    ASSERT_EQ(Read(path, data), XERR_NONE);
    const GridFieldList& blocks = data.GetSpottingMatrixList();
    ASSERT_EQ(blocks.GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& info = static_cast<const GridSpottingMatrix&>(*blocks[i]->GetEntry()).GetInfo();
        EXPECT_EQ(info->GetRows(), 8);
        EXPECT_EQ(info->GetCols(), 8);
        const int left = 600 + 1500 * (i % 2) - 75, top = 600 + 1500 * (i / 2) - 75;
        const GridRefEntry::Rect r = blocks[i]->GetBound();
        EXPECT_EQ((std::vector<int>{r.Left(), r.Top(), r.Right(), r.Bottom()}),
                  (std::vector<int>{left, top, left + 1200, top + 1200}));
    }
    EXPECT_EQ(data.GetArrayData().GetEntryCount(3, 0), 256);
    EXPECT_EQ(data.GetSpotDiameter(), 80);
}

TEST_F(GenePixImport, LongLinesAreReadWhole)
{
    // A header record of 3,000 characters is one record: the blocks after
    // it are still read as records, none of its tail is taken for one.
    std::vector<std::string> records = kGood;
    records.insert(records.begin() + 1, "ArrayName=" + std::string(3000, 'a'));
    records.push_back("Block2=400, 200, 50, 3, 60, 2, 60");
    GridTemplateData data;
    ASSERT_EQ(Read(File("long.gal", List(records)), data), XERR_NONE);
    EXPECT_EQ(data.GetSpottingMatrixList().GetCount(), 2);
    GenePixArrayListReader reader;
    ASSERT_EQ(reader.Open(S(m_dir / "long.gal"), false), XERR_NONE);
    GridTemplateData again;
    ASSERT_EQ(reader.ReadHeader(again), XERR_NONE);
    EXPECT_EQ(reader.GetDescription().GetArrayName().StdString(), std::string(3000, 'a'));
}

TEST_F(GenePixImport, ThePlacedTemplateLiesWhereTheGeneratorPutItsSpots)
{
    // 40 micrometres a pixel: the raster's spots 200 micrometres apart lie
    // 5 pixels apart, every spot where the file puts it relative to the
    // first one.
    const std::string path = m_dir / "raster.gal";
    const Written w = WriteGal(path, "raster");
    XData* data = SpotData();
    const int32_t spots = Table(data).GetArrayData().GetEntryCount(3, 0);
    EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")));
    edittest::EnsureDrawing();
    auto* window = new edittest::EditWindow(*data);
    data->SetWindow(XID_ARRAY_IMAGE, window, true);
    XOutput& output = ImageOf(data)->GetOutput();
    output.SetOutputDevice(window);
    const gridtest::LRect raw(0, 0, W - 1, H - 1);
    output.SetFullAreas(raw, raw);
    output.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, W - 1, H - 1), 0, 0);
    const double pixel = 0.04;
    output.SetPixelSize(pixel);
    EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")))
        << "nothing is imported until the placement is accepted";
    auto* editor = dynamic_cast<GridTemplateEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr) << "the placement runs";
    ASSERT_NE(editor->GetTemplateOverlay(), nullptr);
    // The outline's scaling and placement applied to the spots, as
    // accepting the placement does.
    editor->GetTemplateOverlay()->TransformOverlay();
    GridArray& placed = *editor->GetTemplateOverlay()->GetArray();
    EXPECT_EQ(Table(data).GetArrayData().GetEntryCount(3, 0), spots) << "not yet taken over";

    // The generator's spot centres in micrometres, block by block.
    std::vector<std::pair<double, double>> centres;
    for (const Block& b : w.blocks) {
        const double hs = double(b.right - b.left) / b.cols, vs = double(b.bottom - b.top) / b.rows;
        for (int r = 0; r < b.rows; ++r)
            for (int c = 0; c < b.cols; ++c)
                centres.emplace_back(b.left + hs / 2 + c * hs, b.top + vs / 2 + r * vs);
    }
    const std::vector<GridDot*> dots = gridtest::Dots(placed);
    ASSERT_EQ(dots.size(), centres.size());
    ASSERT_EQ(int(dots.size()), w.spots);
    // The first spot is block 1's first; every other lies at its offset.
    const auto origin = dots.front()->GetPosition();
    std::vector<bool> matched(centres.size(), false);
    for (const GridDot* dot : dots) {
        const double x = dot->GetPosition().X() - origin.X();
        const double y = dot->GetPosition().Y() - origin.Y();
        size_t best = 0;
        double distance = 1e30;
        for (size_t k = 0; k < centres.size(); ++k) {
            const double ex = (centres[k].first - centres[0].first) * 0.001 / pixel;
            const double ey = (centres[k].second - centres[0].second) * 0.001 / pixel;
            const double d = std::hypot(x - ex, y - ey);
            if (d < distance) {
                distance = d;
                best = k;
            }
        }
        EXPECT_LE(distance, 1.0) << "spot at " << x << "," << y;
        EXPECT_FALSE(matched[best]) << "two spots on one centre";
        matched[best] = true;
    }
    editor->End(false);
    EXPECT_TRUE(messages.empty());

    // A damaged list: its error with the file's name, nothing placed.
    const std::string bad = File("bad.gal", List(kGood, "ATF\t3.0"));
    EXPECT_FALSE(doc->ImportDoc(*data, S(bad), S("GenePix Array List")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("bad.gal"), std::string::npos) << messages[0];
    EXPECT_EQ(dynamic_cast<GridTemplateEditor*>(window->GetXEditor()), nullptr);
}

// Regression: with no array control shown, the import started the
// placement with its fields nowhere to be seen until Array Definition was
// chosen. The import opens the definition control, whose edit panel shows
// the placement.
TEST_F(GenePixImport, TheImportShowsThePlacementsFieldsInTheDefinitionControl)
{
    auto* control =
        new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", ArrayDefinitionControl::NAME);
    app.GetXCtlList()->Append(control);
    (void)control->InitMenuIds(9100);
    const std::string path = m_dir / "raster.gal";
    (void)WriteGal(path, "raster");
    XData* data = SpotData();
    ShowImage(data);
    ImageOf(data)->GetOutput().SetPixelSize(0.04);
    ASSERT_NE(app.ActiveXCtl(), control);
    EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")));
    auto* window = data->GetDocWindow(XID_ARRAY_IMAGE);
    auto* editor = dynamic_cast<GridTemplateEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr) << "the placement runs";
    EXPECT_EQ(app.ActiveXCtl(), control) << "the definition control opened";
    EXPECT_TRUE(control->IsVisible());
    PanelEditTemplate* edit = nullptr;
    for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
        if (auto* p = dynamic_cast<PanelEditTemplate*>(control->GetEditPanels().GetPanel(i)))
            edit = p;
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsVisible()) << "the placement's fields are shown";
    EXPECT_EQ(edit->GetEditor(), editor);
    editor->End(false);
    control->Terminate();
}

// Regression: a list mixing 100 and 150 µm spots was placed without a word
// while the last block's diameter set the whole slide's (52 of the 100 µm
// blocks' spots then segmented a pixel small). The import tells which
// diameters the blocks have and that the last one's holds for all; the
// placement's Spot Diam. stays empty for spots of no common diameter.
TEST_F(GenePixImport, BlocksOfDifferentSpotDiametersAreTold)
{
    const std::string mixed =
        File("mixed.gal",
             List({"Type=GenePix ArrayList V1.0", "BlockCount=3", "BlockType=0",
                   "Block1=100, 100, 100, 4, 200, 3, 200", "Block2=1100, 100, 150, 4, 200, 3, 200",
                   "Block3=2100, 100, 100, 4, 200, 3, 200"}));
    const std::string one =
        File("one.gal", List({"Type=GenePix ArrayList V1.0", "BlockCount=2", "BlockType=0",
                              "Block1=100, 100, 100, 4, 200, 3, 200",
                              "Block2=1100, 100, 100, 4, 200, 3, 200"}));
    {
        GenePixArrayListReader reader;
        GridTemplateData data;
        ASSERT_EQ(reader.ReadTemplate(S(mixed), data), XERR_NONE);
        EXPECT_EQ(reader.GetBlockDiameters(), (std::vector<double>{100, 150}));
        EXPECT_EQ(data.GetSpotDiameter(), 100) << "the last block's";
        GenePixArrayListReader plain;
        GridTemplateData same;
        ASSERT_EQ(plain.ReadTemplate(S(one), same), XERR_NONE);
        EXPECT_EQ(plain.GetBlockDiameters(), std::vector<double>{100});
    }
    const std::string text =
        ImportGenePixArrayListCommand::MixedDiametersText(S(mixed), {100, 150, 120}, 150)
            .StdString();
    EXPECT_NE(text.find("mixed.gal"), std::string::npos) << text;
    EXPECT_NE(text.find("100 \xB5m, 150 \xB5m and 120 \xB5m"), std::string::npos) << text;
    EXPECT_NE(text.find("last block's 150 \xB5m"), std::string::npos) << text;
    EXPECT_TRUE(ImportGenePixArrayListCommand::MixedDiametersText(S(one), {100}, 100).IsEmpty());

    // Imported: told once, after the placement started; a list of one
    // diameter says nothing.
    XData* data = SpotData();
    ShowImage(data);
    ImageOf(data)->GetOutput().SetPixelSize(0.02);
    auto* window = data->GetDocWindow(XID_ARRAY_IMAGE);
    messages.clear();
    EXPECT_FALSE(doc->ImportDoc(*data, S(one), S("GenePix Array List")));
    ASSERT_NE(dynamic_cast<GridTemplateEditor*>(window->GetXEditor()), nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front();
    window->GetXEditor()->End(false);
    EXPECT_FALSE(doc->ImportDoc(*data, S(mixed), S("GenePix Array List")));
    auto* editor = dynamic_cast<GridTemplateEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("100 \xB5m and 150 \xB5m"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("last block's 100 \xB5m"), std::string::npos)
        << "the diameter the slide takes: " << messages[0];
    const auto* info = static_cast<const TemplatePositionInfo*>(editor->GetData());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetSpotRadius(), -0.5) << "no common diameter";
    editor->End(false);
}

// Regression: a normalisation chosen before the import was back at the
// list's data range once the placement was taken. A list brings its
// normalisation for slides (a data range leaving out 10 % at each end)
// only where the user chose none; a loaded evaluation keeps its own.
TEST_F(GenePixImport, AChosenNormalisationStaysThroughTheImport)
{
    const std::string path = m_dir / "raster.gal";
    (void)WriteGal(path, "raster");
    const auto imported = [&](const std::function<void(XData&)>& before) {
        XData* data = SpotData();
        ShowImage(data);
        ImageOf(data)->GetOutput().SetPixelSize(0.04);
        before(*data);
        EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")));
        auto* editor =
            dynamic_cast<GridTemplateEditor*>(data->GetDocWindow(XID_ARRAY_IMAGE)->GetXEditor());
        EXPECT_NE(editor, nullptr);
        if (editor) (void)editor->End(true);
        return Table(data).GetArrayData().GetNormalisationParameter();
    };
    const NormalisationParameter list = imported([](XData&) {});
    EXPECT_EQ(list.GetMethod(), NormalisationParameter::METHOD_DATA_RANGE) << "the list's";
    EXPECT_EQ(list.GetDataRangeParameter().GetUpperLevel(), 0.1);
    EXPECT_EQ(list.GetDataRangeParameter().GetLowerLevel(), 0.1);

    const NormalisationParameter reference = imported([&](XData& data) {
        NormalisationParameter p = Table(&data).GetArrayData().GetNormalisationParameter();
        p.SetMethod(NormalisationParameter::METHOD_REFERENCE_DOTS);
        ASSERT_TRUE(ChangeNormalisationParameterCommand(data, &Table(&data), p).Do());
    });
    EXPECT_EQ(reference.GetMethod(), NormalisationParameter::METHOD_REFERENCE_DOTS);

    // "No Normalisation" chosen over the default: nothing to undo, but
    // chosen all the same.
    const NormalisationParameter none = imported([&](XData& data) {
        const NormalisationParameter p = Table(&data).GetArrayData().GetNormalisationParameter();
        EXPECT_FALSE(ChangeNormalisationParameterCommand(data, &Table(&data), p).Do());
    });
    EXPECT_EQ(none.GetMethod(), NormalisationParameter::METHOD_NONE);

    const NormalisationParameter loaded =
        imported([&](XData& data) { Table(&data).InitData(data, INITDATA_LOADED); });
    EXPECT_EQ(loaded.GetMethod(), NormalisationParameter::METHOD_NONE) << "the evaluation's own";
}

// A slide's channels as the multi-channel image part of an evaluation.
class SlidePart : public MultiGrayScaleImage, public XDocData
{
public:
    explicit SlidePart(XData* data) : XDocData(nullptr, XID_ARRAY_MULTI_IMAGE, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return static_cast<MultiGrayScaleImage*>(this); }
    bool HasData() const override { return true; }
};

// One spot as measured: position, then per channel diameter, area and
// integral.
using Measured = std::vector<double>;

// Regression: a slide image with no stored resolution was laid at 1 µm a
// pixel without a word, and the pixel size typed into Image Res. kept the
// circles at the list's micrometres as pixels and set the slide's
// diameters from them (280/280/188 pixels; after Alignment & Calculation
// every spot some 300,000 pixels). Now the import asks for the pixel size,
// and the pixel size given there, or typed into Image Res. afterwards,
// gives the grid what a stored one gives: on the example slide (its two
// channels, 10 µm pixels, and its list) the same spots, each channel's area
// and integral those of numpy's disc at the spot.
TEST_F(GenePixImport, ASlideWithoutResolutionMeasuresAsWithItOnceItsPixelSizeIsGiven)
{
    UseStudy(STUDY_MICROARRAY);
    const std::string examples = GenePixImport::examples();
    const std::string out = Python(R"(
import sys, tifffile, numpy as np
with tifffile.TiffFile(sys.argv[1]) as t:
    for i, p in enumerate(t.pages):
        p.asarray().astype("<u2").tofile("%s/ch%d.raw" % (sys.argv[2], i))
        print(p.shape[1], p.shape[0])
)",
                                   examples + "slide-two-channel.tif " + m_dir.Path());
    std::istringstream sizes(out);
    int w = 0, h = 0;
    ASSERT_TRUE(sizes >> w >> h) << out;
    std::vector<std::string> channels;
    for (int c = 0; c < 2; ++c) {
        std::ifstream raw(std::string(m_dir / ("ch" + std::to_string(c) + ".raw")),
                          std::ios::binary);
        channels.emplace_back(std::istreambuf_iterator<char>(raw),
                              std::istreambuf_iterator<char>());
        ASSERT_EQ(channels.back().size(), size_t(w) * size_t(h) * 2);
    }
    int asked = 0;
    std::string pixel; // what the user types into the question
    answers.OnDialog([&](SV::ModalDialog& d) {
        ++asked;
        EXPECT_EQ(d.GetText().StdString(), "Image Pixel Size");
        auto* field = d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 1);
        ASSERT_NE(field, nullptr);
        field->SetText(S(pixel));
        field->Modify();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    auto* control =
        new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", ArrayDefinitionControl::NAME);
    app.GetXCtlList()->Append(control);
    (void)control->InitMenuIds(9100);
    const std::string gal = examples + "slide-two-channel.gal";

    // stored: the image's resolution; given: none, the question answered;
    // typed: none, the question answered wrong and Image Res. typed.
    const auto measure = [&](const char* how, double stored, const char* given, const char* typed) {
        SCOPED_TRACE(how);
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        auto part = std::make_unique<SlidePart>(data);
        for (const std::string& words : channels) {
            SmartImageFileAccess access =
                Image("slide" + std::to_string(++images) + ".raw", Header(w, h, 16),
                      std::vector<uint8_t>(words.begin(), words.end()));
            EXPECT_EQ(part->LoadChannel(access, MultiGrayScaleImage::ChannelParameter(), false),
                      XERR_NONE);
        }
        if (stored > 0) part->SetViewResolution(ResUnit(XUNIT_MM, stored, stored));
        SlidePart* image = part.get();
        data->AddDocData(part.release(), true);
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        data->InitData(INITDATA_NEW);
        auto* window = new ImageWindow(*data);
        window->SetXId(XID_ARRAY_MULTI_IMAGE);
        (void)data->SetWindow(XID_ARRAY_MULTI_IMAGE, window, true);
        window->SetOutputSizePixel(SV::T_SIZE<short>(short(w), short(h)));
        XOutput& output = image->GetOutput();
        const gridtest::LRect all(0, 0, w - 1, h - 1);
        output.SetupWorkArea(all, SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)), 1, 0);
        output.SetFullAreas(all, all);
        output.SetOutputDevice(window);
        output.SetPixelSize(stored);
        window->Show();
        app.ActivateData(data);

        asked = 0;
        pixel = given ? given : "";
        EXPECT_FALSE(doc->ImportDoc(*data, S(gal), S("GenePix Array List")));
        EXPECT_EQ(asked, given ? 1 : 0) << "asked for the pixel size";
        auto* editor = dynamic_cast<GridTemplateEditor*>(window->GetXEditor());
        EXPECT_NE(editor, nullptr);
        if (!editor) return std::vector<Measured>();
        if (typed) {
            PanelEditTemplate* edit = nullptr;
            for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
                if (auto* p =
                        dynamic_cast<PanelEditTemplate*>(control->GetEditPanels().GetPanel(i)))
                    edit = p;
            EXPECT_TRUE(edit && edit->IsVisible());
            if (!edit) return std::vector<Measured>();
            // Typed as a user types, key by key.
            SubPanelTemplate::TemplateField* res =
                edit->GetSubPanel()->GetField(SubPanelTemplate::FIELD_IMAGE_RES);
            app.window->ToTop();
            EXPECT_TRUE(
                SV::TestSupport::ProcessEventsUntil([&] { return app.window->IsActive(); }, 3000));
            res->GrabFocus();
            EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return res->HasFocus(); }, 3000));
            res->SetSelection(SV::Selection(0, 32767));
            EXPECT_TRUE(SV::TestSupport::TypeText(typed));
            SV::TestSupport::ProcessEvents();
        }
        (void)editor->End(true);
        GridDocData& table = Table(data);
        EXPECT_TRUE(RunAlignmentAndCalculation(*data));
        const GridData& grid = table.GetArrayData();
        EXPECT_NEAR(GridData::PixelSizeInMillimetres(grid.GetResUnit()), 0.01, 1e-15);
        const SlideAlignmentParameter& slide = grid.GetSlideAlignmentParameter();
        EXPECT_EQ(slide.GetSpotDiameter(), 80) << "micrometres, the list's";
        EXPECT_EQ(slide.GetMaxDiameter(), 120);
        EXPECT_EQ(slide.GetMinDiameter(), 20);
        std::vector<Measured> spots;
        for (const GridDot* d : gridtest::Dots(const_cast<GridData&>(grid))) {
            Measured m{double(d->GetPosition().X()), double(d->GetPosition().Y())};
            for (short c = 0; c < 2; ++c) {
                const GridDotValues& v = d->GetValues(c);
                m.insert(m.end(), {double(v.GetDiameter()), double(v.GetArea()), v.GetIntegral()});
            }
            spots.push_back(m);
        }
        return spots;
    };
    const std::vector<Measured> stored = measure("stored", 0.01, nullptr, nullptr);
    ASSERT_EQ(stored.size(), 256u);
    const std::vector<Measured> given = measure("given", 0, "10.0", nullptr);
    const std::vector<Measured> typed = measure("typed", 0, "20.0", "10.0");
    EXPECT_EQ(given, stored) << "the pixel size given on import";
    EXPECT_EQ(typed, stored) << "the pixel size typed into Image Res.";

    // numpy: each channel's count and sum over the spot's circle (the
    // runs of the circle of its diameter at its place, within the image).
    std::ostringstream runs;
    CircleLineListHashTable circles;
    for (size_t k = 0; k < stored.size(); ++k)
        for (int c = 0; c < 2; ++c) {
            ImageLineList circle = circles.GetCircle(short(stored[k][2 + 3 * c]));
            circle.MoveBy(int32_t(stored[k][0]), int32_t(stored[k][1]));
            for (const ImageLineSegment& r : circle)
                runs << k << ' ' << c << ' ' << r.GetY() << ' ' << r.GetXs() << ' ' << r.GetXe()
                     << '\n';
        }
    WriteBytes(m_dir / "runs.txt", runs.str());
    const std::string sums = Python(R"(
import sys, numpy as np
w, h, n = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ch = [np.fromfile("%s/ch%d.raw" % (sys.argv[1], c), dtype="<u2").reshape(h, w).astype(float) for c in (0, 1)]
masks = {}
for line in open(sys.argv[1] + "/runs.txt"):
    k, c, y, xs, xe = (int(v) for v in line.split())
    m = masks.setdefault((k, c), np.zeros((h, w), bool))
    if 0 <= y < h:
        m[y, max(xs, 0):min(xe, w - 1) + 1] = True
for k in range(n):
    out = []
    for c in (0, 1):
        m = masks[(k, c)]
        out += [int(m.sum()), repr(float(ch[c][m].sum()))]
    print(*out)
)",
                                    m_dir.Path() + " " + std::to_string(w) + " " +
                                        std::to_string(h) + " " + std::to_string(stored.size()));
    std::istringstream rows(sums);
    size_t k = 0;
    double a0, s0, a1, s1;
    while (rows >> a0 >> s0 >> a1 >> s1 && k < stored.size()) {
        const Measured& m = stored[k++];
        EXPECT_EQ(m[3], a0) << "area, spot " << k;
        EXPECT_EQ(m[4], s0) << "integral, spot " << k;
        EXPECT_EQ(m[6], a1) << "area, channel 2, spot " << k;
        EXPECT_EQ(m[7], s1) << "integral, channel 2, spot " << k;
        EXPECT_LE(m[3], 145) << "no larger than a disc of the largest diameter, 12 pixels";
    }
    EXPECT_EQ(k, stored.size()) << sums.substr(0, 200);
    control->Terminate();
}

// Regression: a pixel size typed key by key ("7.5" over "10.0" passes 7.0)
// rescaled the spots at every key, rounding them each time: 80 µm spots
// became 10 pixels where 7.5 µm pixels from the start give 11. The spots
// are scaled once from their own micrometres, and the template lies where
// a stored pixel size puts it.
TEST_F(GenePixImport, APixelSizeTypedKeyByKeyScalesTheSpotsOnce)
{
    const std::string path = examples() + "slide-two-channel.gal";
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* field = d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 1);
        ASSERT_NE(field, nullptr);
        field->SetText(S("10.0"));
        field->Modify();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    auto* control =
        new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", ArrayDefinitionControl::NAME);
    app.GetXCtlList()->Append(control);
    (void)control->InitMenuIds(9100);
    // The placed template: its spots' diameters and the first spot's place.
    const auto placed = [&](double pixel, const char* typed) {
        XData* data = SpotData();
        ShowImage(data);
        ImageOf(data)->GetOutput().SetPixelSize(pixel);
        app.ActivateData(data);
        EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("GenePix Array List")));
        auto* editor =
            dynamic_cast<GridTemplateEditor*>(data->GetDocWindow(XID_ARRAY_IMAGE)->GetXEditor());
        EXPECT_NE(editor, nullptr);
        if (!editor) return std::string();
        if (typed) {
            PanelEditTemplate* edit = nullptr;
            for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
                if (auto* p =
                        dynamic_cast<PanelEditTemplate*>(control->GetEditPanels().GetPanel(i)))
                    edit = p;
            EXPECT_NE(edit, nullptr);
            if (!edit) return std::string();
            SubPanelTemplate::TemplateField* res =
                edit->GetSubPanel()->GetField(SubPanelTemplate::FIELD_IMAGE_RES);
            app.window->ToTop();
            EXPECT_TRUE(
                SV::TestSupport::ProcessEventsUntil([&] { return app.window->IsActive(); }, 3000));
            res->GrabFocus();
            EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return res->HasFocus(); }, 3000));
            res->SetSelection(SV::Selection(0, 32767));
            EXPECT_TRUE(SV::TestSupport::TypeText(typed));
            SV::TestSupport::ProcessEvents();
            // "525.00" µm once showed as "25.00" in too narrow a field.
            for (const std::string& finding : SV::TestSupport::FindUnreadable(*edit->GetSubPanel()))
                ADD_FAILURE() << finding;
        }
        editor->GetTemplateOverlay()->TransformOverlay();
        const std::vector<GridDot*> dots =
            gridtest::Dots(*editor->GetTemplateOverlay()->GetArray());
        std::ostringstream out;
        out << dots.front()->GetPosition().X() << ',' << dots.front()->GetPosition().Y();
        for (const GridDot* d : dots)
            out << ' ' << d->GetDiameter();
        (void)editor->End(false);
        return out.str();
    };
    const std::string stored = placed(0.0075, nullptr);
    EXPECT_NE(stored.find(" 11 "), std::string::npos) << "80 µm at 7.5 µm: 11 pixels";
    EXPECT_EQ(placed(0, "7.5"), stored);
    control->Terminate();
}

} // namespace VEXA_UNITY_ID
} // namespace
