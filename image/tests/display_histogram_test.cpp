// Histogram statistics, auto range, shift test and the binary file form;
// the activity table's bisection and its shared vector.
#include "base/persist/file_io.h"
#include "base/persist/tests/persist_test_util.h"
#include "image/display/histogram.h"
#include "platform/sv/sv_string.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SmartActivityLookUp Table(std::initializer_list<double> values)
{
    SmartActivityLookUp t;
    t.Resize(int32_t(values.size()));
    std::copy(values.begin(), values.end(), t.begin());
    return t;
}

TEST(DisplayHistogram, AllZeroCountsPutThePeakAtTheLastLevel)
{
    // An empty histogram: lower and upper level 0, no pixels, peak at the
    // last level with count 0, smallest count 1e100.
    Histogram h(16);
    h.CalcStatistics(SmartActivityLookUp());
    const HistoStatistic& s = h.GetStatistics();
    EXPECT_EQ(s.GetLowerLevel(), 0);
    EXPECT_EQ(s.GetUpperLevel(), 0);
    EXPECT_EQ(s.GetTotalCount(), 0);
    EXPECT_EQ(s.GetPeakLevel(), 15);
    EXPECT_EQ(s.GetPeakCount(), 0);
    EXPECT_EQ(s.GetSmallestCount(), 1e100);
}

TEST(DisplayHistogram, SaturatedPixelsOnlyGiveNoMoments)
{
    // Counts only at the first and last level are left out of mean and
    // deviation (n = 0): both 0; the peak is the larger end.
    Histogram h(256);
    h[0] = 5;
    h[255] = 7;
    h.CalcStatistics(SmartActivityLookUp());
    const HistoStatistic& s = h.GetStatistics();
    EXPECT_EQ(s.GetMean(), 0);
    EXPECT_EQ(s.GetStdDev(), 0);
    EXPECT_EQ(s.GetTotalCount(), 12);
    EXPECT_EQ(s.GetPeakLevel(), 255);
    EXPECT_EQ(s.GetPeakCount(), 7);
    EXPECT_EQ(s.GetLowerLevel(), 0);
    EXPECT_EQ(s.GetUpperLevel(), 255);
}

TEST(DisplayHistogram, MomentsThroughTheActivityTable)
{
    // Mean and sample deviation of the activities of the inner levels;
    // the activity sum covers every level.
    Histogram h(4);
    h[0] = 1; // excluded from the moments
    h[1] = 2;
    h[2] = 2;
    SmartActivityLookUp t = Table({0.5, 10.0, 20.0, 30.0});
    h.CalcStatistics(t);
    const HistoStatistic& s = h.GetStatistics();
    EXPECT_DOUBLE_EQ(s.GetMean(), 15.0);
    EXPECT_NEAR(s.GetStdDev(), std::sqrt(100.0 / 3.0), 1e-12);
    EXPECT_DOUBLE_EQ(s.GetActivitySum(), 0.5 + 20 + 40);
    EXPECT_EQ(s.GetPeakLevel(), 1) << "the first of equal counts is the peak";
    EXPECT_EQ(s.GetSmallestCount(), 1);
    EXPECT_EQ(s.GetUpperLevel(), 2);
}

TEST(DisplayHistogram, AShortTableIsNotRead)
{
    // A table with fewer entries than levels must not be indexed past its
    // end: the levels themselves are the activities then.
    Histogram h(8);
    h[3] = 2;
    h[5] = 2;
    h.CalcStatistics(Table({1.0, 2.0}));
    EXPECT_DOUBLE_EQ(h.GetStatistics().GetMean(), 4.0);
}

TEST(DisplayHistogram, MedianActivityPositionFollowsTheTableEitherWay)
{
    // A light background (level 3, most pixels) with dark spots (level 1):
    // the median lies at the top of the range read straight, at the bottom
    // read inverted; no pixels or a single activity give -1.
    Histogram h(4);
    h[1] = 10;
    h[3] = 30;
    struct Case
    {
        SmartActivityLookUp table;
        double position;
    } cases[] = {
        {SmartActivityLookUp(), 1.0},
        {Table({0, 1, 2, 3}), 1.0},
        {Table({3, 2, 1, 0}), 0.0},
        {Table({1, 1, 1, 1}), -1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(h.MedianActivityPosition(c.table), c.position);
    h[2] = 25;
    EXPECT_DOUBLE_EQ(h.MedianActivityPosition(Table({0, 2, 3, 4})), 0.5)
        << "the median pixel at level 2 (activity 3), halfway from 2 to 4";
    EXPECT_DOUBLE_EQ(Histogram(8).MedianActivityPosition(SmartActivityLookUp()), -1.0);
}

TEST(DisplayHistogram, AutoRangeClipsPermilleOffBothEnds)
{
    // 1000 pixels one per level: 10 permille clips 10 from each end.
    Histogram h(1000);
    for (int i = 0; i < 1000; ++i)
        h[i] = 1;
    h.CalcStatistics(SmartActivityLookUp());
    int32_t low = 0, high = 0;
    h.GetAutoRangeLevels(low, high, 10);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 989);
    h.GetAutoRangeLevels(low, high, 0);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 999);
}

TEST(DisplayHistogram, ShiftRightOnlyWhenNoLevelIsLost)
{
    Histogram h(256);
    for (int i = 0; i < 256; i += 16)
        h[i] = 3;
    EXPECT_TRUE(h.CanShiftRight(4));
    h[17] = 1;
    EXPECT_FALSE(h.CanShiftRight(4));
    EXPECT_TRUE(h.CanShiftRight(0));
}

int OpenNew(const std::string& path)
{
    return createFile(SV::String(std::string_view(path)), XFILE_READ | XFILE_WRITE, "", "");
}

TEST(DisplayHistogram, BinaryFormRoundTripsAndChecksTheDimensions)
{
    // Short form (mark 256, 12-byte header) for small images, long form
    // (mark 257) when a side exceeds 32768; a side of exactly 32768 must
    // read back; a swapped pair of dimensions is refused.
    TempDir dir;
    struct Case
    {
        int32_t d1, d2;
        uint16_t mark;
        size_t header;
    } cases[] = {{640, 480, 256, 12}, {32768, 32768, 256, 12}, {40000, 100, 257, 16}};
    for (const Case& c : cases) {
        Histogram h(8);
        for (int i = 0; i < 8; ++i)
            h[i] = i * 1000 + 1;
        std::string path = dir / ("h" + std::to_string(c.d1));
        int f = OpenNew(path);
        ASSERT_GE(f, 0);
        ASSERT_TRUE(h.WriteBin(f, c.d1, c.d2));
        (void)closeFile(f);
        std::string bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size(), c.header + 32) << c.d1;
        EXPECT_EQ(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8), c.mark) << c.d1;
        EXPECT_EQ(uint8_t(bytes[4]), 8) << "number of levels";
        EXPECT_EQ(uint8_t(bytes[c.header + 4]), 0xE9) << "count of level 1 is 1001, little-endian";

        Histogram back(8);
        f = openFile(SV::String(std::string_view(path)), XFILE_READ);
        EXPECT_TRUE(back.ReadBin(f, c.d1, c.d2)) << c.d1;
        (void)closeFile(f);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(back[i], h[i]) << c.d1 << " level " << i;

        Histogram other(8);
        f = openFile(SV::String(std::string_view(path)), XFILE_READ);
        EXPECT_FALSE(other.ReadBin(f, c.d2, c.d1 + 1)) << "other dimensions are refused";
        (void)closeFile(f);
        Histogram wrongLevels(16);
        f = openFile(SV::String(std::string_view(path)), XFILE_READ);
        EXPECT_FALSE(wrongLevels.ReadBin(f, c.d1, c.d2)) << "other number of levels";
        (void)closeFile(f);
    }
}

TEST(DisplayHistogram, TruncatedBinaryFormFailsAndKeepsWhatWasRead)
{
    TempDir dir;
    std::string path = dir / "cut";
    ByteBuilder b;
    b.U16(256).U16(0).U32(4).U16(10).U16(20).U32(7).U32(8); // two of four counts
    WriteBytes(path, b.Bytes());
    Histogram h(4);
    int f = openFile(SV::String(std::string_view(path)), XFILE_READ);
    EXPECT_FALSE(h.ReadBin(f, 10, 20));
    (void)closeFile(f);
    EXPECT_EQ(h[0], 7);
    EXPECT_EQ(h[1], 8);
    EXPECT_EQ(h[2], 0);
}

TEST(DisplayHistogram, ColorHistogramRefusesABadChannel)
{
    ColorHistogram c;
    c.Resize(4);
    c[2][3] = 9;
    ASSERT_NE(c.GetChannel(2), nullptr);
    EXPECT_EQ((*c.GetChannel(2))[3], 9);
    EXPECT_EQ(c.GetChannel(3), nullptr);
    EXPECT_EQ(c.GetChannel(-1), nullptr);
}

TEST(DisplayActivityLookUp, BisectionEndsOnTheNearerNeighbour)
{
    // Falling table 10, 8, 6, 4 and activity 7: lo 1 and hi 2 are both 1
    // away and a tie gives hi.
    SmartActivityLookUp falling = Table({10, 8, 6, 4});
    EXPECT_EQ(falling.GetIndex(7), 2);
    EXPECT_EQ(falling.GetIndex(8), 1);
    EXPECT_EQ(falling.GetIndex(100), 0);
    EXPECT_EQ(falling.GetMonotony(), SmartActivityLookUp::FALLING);
    SmartActivityLookUp rising = Table({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(rising.GetIndex(4.4), 4);
    EXPECT_EQ(rising.GetIndex(4.6), 5);
    EXPECT_EQ(rising.GetIndex(-3), 0);
    EXPECT_EQ(rising.GetIndex(99), 7);
    EXPECT_EQ(rising.GetMonotony(), SmartActivityLookUp::RISING);
    EXPECT_EQ(rising.GetMaxValue(), 7);
    EXPECT_EQ(falling.GetMinValue(), 4);
    EXPECT_EQ(SmartActivityLookUp().GetMonotony(), SmartActivityLookUp::CONSTANT);
    EXPECT_EQ(SmartActivityLookUp().GetMaxValue(), 0);
}

TEST(DisplayActivityLookUp, CopiesShareTheVectorAndColourPixelsReadTheirGreyValue)
{
    SmartActivityLookUp a;
    SmartActivityLookUp b = a;
    b.Resize(256);
    EXPECT_EQ(a.GetCount(), 256) << "a resize through a copy is seen by every copy";
    for (int i = 0; i < 256; ++i)
        a.begin()[i] = i * 2.0;
    EXPECT_EQ(b[(BYTE_RGB{255, 255, 255})], 510.0);
    EXPECT_EQ(b[(BYTE_RGB{10, 20, 30})], 36.0) << "grey value 18";
    EXPECT_EQ(a.Reserve(0x20000000), XERR_MEMORY);
    EXPECT_EQ(a.GetCount(), 256) << "a refused reservation leaves the table";
    EXPECT_EQ(a.Reserve(1024), XERR_NONE);
    EXPECT_FALSE(SmartActivityLookUp().Shares(SmartActivityLookUp()));
}

} // namespace
