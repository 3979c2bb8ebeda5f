// What the image documents share: the status text of a cut rectangle (in
// pixels alone, or with lengths and size), and the histogram counts as a
// text file, one histogram or several.
#include "base/x_unit.h"
#include "image/display/histogram.h"
#include "image/output/display/histogram_plot.h"
#include "image/output/window/cut_image_area.h"
#include "platform/sv/application.h"
#include "platform/sv/international.h"
#include "platform/sv/sv_string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
constexpr int32_t E = LRect::EMPTY;

std::string Num(int32_t tenths)
{
    return SV::Application::GetAppInternational().GetNum(tenths, 1).StdString();
}

std::string Text(const LRect& rect, short rotOp, const ImageCutUtil::CutMeasures* measures)
{
    return ImageCutUtil::CutStatusText(rect, rotOp, measures).StdString();
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CutStatusTextTest, PositionAndSizeFollowTheViewsOrientation)
{
    // Codes 2, 3, 6 and 7 are quarter turns: x with y and w with h change.
    struct Case
    {
        short rotOp;
        const char* text;
    };
    const Case cases[] = {
        {0, "(5, 7) - (10 * 20) pixel"}, {1, "(5, 7) - (10 * 20) pixel"},
        {2, "(7, 5) - (20 * 10) pixel"}, {3, "(7, 5) - (20 * 10) pixel"},
        {4, "(5, 7) - (10 * 20) pixel"}, {5, "(5, 7) - (10 * 20) pixel"},
        {6, "(7, 5) - (20 * 10) pixel"}, {7, "(7, 5) - (20 * 10) pixel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(LRect(5, 7, 14, 26), c.rotOp, nullptr), c.text) << "code " << c.rotOp;
}

TEST(CutStatusTextTest, SidesCountInclusivelyAndAwayFromZero)
{
    // An empty edge has no pixels; a backwards side counts as many pixels
    // as the forward one, with its sign.
    EXPECT_EQ(Text(LRect(0, 0, 0, 0), 0, nullptr), "(0, 0) - (1 * 1) pixel");
    EXPECT_EQ(Text(LRect(5, 5, E, E), 0, nullptr), "(5, 5) - (0 * 0) pixel");
    EXPECT_EQ(Text(LRect(9, 9, 0, 0), 0, nullptr), "(9, 9) - (-10 * -10) pixel");
    ImageCutUtil::CutMeasures bytes;
    EXPECT_EQ(Text(LRect(9, 9, 0, 0), 0, &bytes), "(9, 9) - (-10 * -10) pixel, approx. 100 bytes")
        << "the size of a backwards rectangle is positive";
}

TEST(CutStatusTextTest, MeasuresGiveLengthsAndTheSize)
{
    ImageCutUtil::CutMeasures measures;
    measures.bytesPerPixel = 2;
    struct Case
    {
        LRect rect;
        std::string size;
    };
    const Case cases[] = {
        {LRect(0, 0, 9, 49), "1000 bytes"},          // 500 pixels of 2 bytes
        {LRect(0, 0, 0, 500), Num(10) + " KB"},      // 1002 bytes
        {LRect(0, 0, 999, 999), Num(20) + " MB"},    // 2,000,000 bytes
        {LRect(0, 0, 9999, 9999), Num(2000) + " MB"} // a 10,000 x 10,000 16-bit image
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.rect, 0, &measures).substr(Text(c.rect, 0, nullptr).size()),
                  ", approx. " + c.size);
    // Lengths only in a unit other than pixels and with a pixel size.
    measures.unit = XUNIT_MM;
    EXPECT_EQ(Text(LRect(0, 0, 9, 49), 0, &measures),
              "(0, 0) - (10 * 50) pixel, approx. 1000 bytes")
        << "no lengths without a pixel size";
    measures.pixelSize = 0.1;
    EXPECT_EQ(Text(LRect(10, 20, 109, 69), 0, &measures),
              "(10, 20) - (100 * 50) pixel, (" + Num(10) + ", " + Num(20) + ") - (" + Num(100) +
                  " * " + Num(50) + ") mm, approx. " + Num(100) + " KB");
}

TEST(HistogramPlotTest, WriteCountsGivesALineALevelAndReplacesTheFile)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("vlim_counts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "counts.txt";
    {
        std::ofstream old(file, std::ios::binary);
        old << "previous content that is longer than the new one\n";
    }
    Histogram a(3), b(2);
    a[0] = 4;
    a[2] = 70000;
    b[1] = 1;
    const SV::String name(file.string().c_str());
    ASSERT_EQ(HistogramPlot::WriteCounts(name, {&a}, false), XERR_NONE);
    EXPECT_EQ(ReadFile(file), "0\t4\r\n1\t0\r\n2\t70000\r\n") << "the old content is gone";
    ASSERT_EQ(HistogramPlot::WriteCounts(name, {&a, &b}, true), XERR_NONE);
    EXPECT_EQ(ReadFile(file), "0\t4\r\n1\t0\r\n2\t70000\r\n\r\n0\t0\r\n1\t1\r\n\r\n")
        << "an empty line after each histogram";
    EXPECT_EQ(HistogramPlot::WriteCounts(SV::String((dir / "no" / "such.txt").string().c_str()),
                                         {&a}, false),
              XERR_OPEN);
    std::filesystem::remove_all(dir);
}

} // namespace
