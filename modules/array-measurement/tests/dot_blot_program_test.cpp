// The real dot blots of examples/ in the study
// "Array Quorix" as the program runs it: each opened through the open
// interface, a grid laid over a group of its dots, aligned, calculated,
// every spot's "Integral" compared with numpy's sum of the file's values
// (read by tifffile) over the spot's circle, saved as an evaluation, opened
// again with the same table. Neither picture is calibrated, so a pixel's
// activity is its stored level: the 8-bit blot is "black is zero" with dark
// dots (small integrals), the 16-bit one "white is zero" with its dots the
// high levels. With VEXA_ARRAY_TRIAL_DIR set, the evaluations are written
// there for a trial of the program.
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot_values.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "image/display/gray_scale_image.h"
#include "image/lines/line_list_util.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "modules/testing/module_test_support.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

struct Blot
{
    const char* file; // from the checkout's top folder
    const char* evaluation;
    uint32_t levels;
    // The frame of blocks and each block's spots over a group of dots.
    short fieldRows, fieldCols, rows, cols;
    double radius;
    gridtest::LRect outline;
    bool darkDots;
};

// The outlines put each spot's cell centre on a dot, as measured on the
// pictures: the 8-bit blot's four dark dots at x 206, 230 and y 303, 330;
// the 16-bit blot's two blocks of 4 x 2 dots at x 245, 273 and 303, 331
// and y 89, 118, 147, 177.
const Blot kBlots[] = {
    {"examples/dot-blot-8bit.tif", "dot-blot-8bit.vdx", 256, 1, 1, 2, 2, 8,
     gridtest::LRect(194, 289, 241, 343), true},
    {"examples/dot-blot-16bit-min-is-white.tif", "dot-blot-16bit.vdx", 65536, 1, 2, 4, 2, 9,
     gridtest::LRect(231, 74, 346, 191), false},
};

class DotBlotProgram : public arraymodtest::ArrayProgramTest
{
protected:
    // A cell's value as the table holds it (row index in table order).
    static double Value(GridDocData& table, unsigned short id, int32_t row)
    {
        const XColumn* c = table.GetColumns().ColumnById(id);
        if (!c || row < 0 || row >= table.GetRowCount()) return -1;
        c->SetSubId(0);
        CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
        c->GetCellValue(table.GetRowDataAtIndex(row), table.GetReportInterface(), cell);
        return double(cell);
    }
};

TEST_F(DotBlotProgram, RealBlotsMatchNumpyAndComeBackFromTheirEvaluation)
{
    const char* trial = std::getenv("VEXA_ARRAY_TRIAL_DIR");
    const std::string folder = trial && *trial ? std::string(trial) : std::string(dir.Path());
    for (const Blot& blot : kBlots) {
        SCOPED_TRACE(blot.file);
        const std::string picture = VexaTest::SourceDir() + "/" + blot.file;
        XData* data = Open(picture);
        ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
        GridDocData* table = GetGridDocData(data);
        ASSERT_NE(table, nullptr) << "the result table's part in the study";
        const auto* image = dynamic_cast<GrayScaleImage*>(data->GetDocData(XID_ARRAY_IMAGE));
        ASSERT_NE(image, nullptr) << "the grey image of the image module";
        const auto raw = image->GetImageRawData();
        ASSERT_TRUE(raw);
        ASSERT_EQ(uint32_t(raw->GetMaxLevel()) + 1, blot.levels);
        // The rule of an uncalibrated picture, whatever its photometric.
        for (int32_t l = 0; l <= raw->GetMaxLevel(); ++l)
            ASSERT_EQ(raw->GetLevelActivity(l), double(l)) << "level " << l;

        const double radius = blot.radius;
        table->GetArrayData() = *gridtest::OneLevel<GridData>(
            gridtest::Fields(blot.fieldRows, blot.fieldCols),
            [&](short, short) { return gridtest::Spotting(blot.rows, blot.cols, radius); },
            blot.outline);
        GridData& grid = table->GetArrayData();
        grid.InitGrid(15);
        arraymodtest::UseLocalRing(grid);
        table->ChangeEditLevel(3);
        table->UpdateChanges(GridDocData::CHG_OVERLAY);
        if (!blot.darkDots) {
            // The alignment seeks bright dots: on the 16-bit blot it keeps
            // every spot on its dot.
            ArrayFilterAlignmentCommand align(*data, table, grid.GetFilterAlignmentParameter());
            EXPECT_TRUE(align.Do());
        }
        ASSERT_TRUE(ArrayCalculateAllCommand(*data, table, false).Do());
        const int32_t spots = int32_t(blot.fieldRows * blot.fieldCols * blot.rows * blot.cols);
        ASSERT_EQ(table->GetRowCount(), spots);

        // numpy over each spot's circle, the picture read by tifffile.
        CircleLineListHashTable circles;
        std::ostringstream runs;
        for (int32_t r = 0; r < spots; ++r) {
            const GridDot* dot = table->GetRowDot(r);
            ImageLineList circle = circles.GetCircle(dot->GetValues(0).GetDiameter());
            circle.MoveBy(dot->GetPosition().X(), dot->GetPosition().Y());
            for (const ImageLineSegment& s : circle)
                runs << r << ' ' << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
        }
        const std::string runsFile = folder + "/runs.txt";
        std::ofstream(runsFile) << runs.str();
        const std::string out = imagetest::RunCommand(
            "/usr/bin/python3 -c \"import sys, numpy as np, tifffile\n"
            "img = tifffile.imread(sys.argv[1]).astype(np.float64)\n"
            "groups = {}\n"
            "for line in open(sys.argv[2]):\n"
            "    g, y, xs, xe = map(int, line.split())\n"
            "    groups.setdefault(g, []).extend(img[y, max(xs, 0):min(xe, img.shape[1] - 1) + 1])\n"
            "for g in sorted(groups):\n"
            "    a = np.array(groups[g]); print(g, a.size, repr(a.sum()), repr(np.median(a)))\n"
            "\" '" +
            picture + "' '" + runsFile + "'");
        const auto rows = arraytest::Rows(out);
        ASSERT_EQ(rows.size(), size_t(spots)) << "numpy and tifffile ran: " << out;
        for (int32_t r = 0; r < spots; ++r) {
            SCOPED_TRACE(r);
            const double count = std::stod(rows[size_t(r)][1]);
            const double sum = std::stod(rows[size_t(r)][2]);
            const double median = std::stod(rows[size_t(r)][3]);
            EXPECT_EQ(Value(*table, 4, r), sum) << "Integral";
            EXPECT_NEAR(Value(*table, 54, r), sum / count,
                        1e-9 * sum / count)
                << "Mean";
            EXPECT_NEAR(Value(*table, 51, r), median,
                        1e-9 * median)
                << "Median";
            // The grid lies on the dots: dark dots below their ring,
            // the dots of the "white is zero" blot (faint ones too) above.
            const double bkg = table->GetRowDot(r)->GetValues(0).GetBackground();
            if (blot.darkDots)
                EXPECT_LT(sum / count, bkg) << "a dark dot under the spot";
            else
                EXPECT_GT(sum / count, bkg) << "a bright dot under the spot";
        }

        const std::vector<std::string> before = arraymodtest::TableTexts(*table);
        const std::string file = folder + "/" + blot.evaluation;
        ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);
        XData* reopened = Open(file);
        ASSERT_NE(reopened, nullptr) << (messages.empty() ? "" : messages.front());
        ASSERT_NE(reopened, data);
        GridDocData* again = GetGridDocData(reopened);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(arraymodtest::TableTexts(*again), before);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
