/*
 * Exercises XYArray, a series of points in which the x or y vector may be absent, and the search,
 * sort and merge functions on plain vectors. Flags tell which vectors and ranges a series has, and
 * Dim and SetInitialData change them along with the data. The storage test sends a series through
 * XLoader by way of Owner and compares the copy with the source. The last test covers XFlags, the
 * word of flag bits and its setters.
 */
#include "base/geometry/tests/geometry_test_util.h"
#include "base/geometry/x_flags.h"
#include "base/geometry/xy_array.h"

#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(XYArray, ImplicitCoordinatesAndRanges)
{
    const XYArray a(5u, 0);
    EXPECT_EQ(a.GetCount(), 5u);
    EXPECT_FALSE(a.HasXValues());
    // A coordinate without a vector is the index itself, so point 3 is (3, 3).
    EXPECT_EQ(a.Value(3).x, 3);
    EXPECT_EQ(a.Value(3).y, 3);
    EXPECT_EQ(a.XMax(), 0) << "no vector and no range";
    XYArray b({1, 5, 3}, 0);
    // An index past the end is held at the last point, also for the implicit x: three points give
    // x = 2 and y = 3.
    EXPECT_EQ(b.Value(0xFFFFFFFF).x, 2);
    EXPECT_EQ(b.Value(0xFFFFFFFF).y, 3);
    EXPECT_EQ(b.YMax(), 5);
    // Both bounds are included, so the least of 5 and 3 is taken.
    EXPECT_EQ(b.YMin(1, 2), 3);
    EXPECT_EQ(b.YMin(2, 1), 0) << "empty range";
    // No x vector is created; XMin and XMax are answered from the range given here.
    b.SetX(0, 10, 0.5);
    EXPECT_EQ(b.XMin(), 0);
    EXPECT_EQ(b.XMax(), 10);
    EXPECT_TRUE(b.HasAllFlags(XY_X_RANGE));
    // The y values are summed over both bounds without using the x gap of 0.5: 1 + 5 = 6. In the
    // next call 99 is held at the last index: 5 + 3 = 8.
    EXPECT_EQ(b.Integrate(0, 1), 6);
    EXPECT_EQ(b.Integrate(1, 99), 8);

    XYArray c(2u, XY_X_VALUES | XY_Y_VALUES);
    c.X(1) = 4;
    c.Redim(4);
    EXPECT_EQ(c.GetX(), (std::vector<double>{0, 4, 0, 0})) << "leading values kept";
    // Unlike Redim, Dim takes flags that decide which vectors exist, so the x vector is gone and
    // XValues returns null.
    c.Dim(3, XY_Y_VALUES);
    EXPECT_FALSE(c.HasXValues());
    EXPECT_EQ(c.GetY().size(), 3u);
    EXPECT_EQ(c.XValues(0), nullptr);
    const double xs[] = {1, 2}, ys[] = {3, 4};
    // A null source leaves the series without that vector and its flag, so y at index 1 is the
    // index again.
    c.SetInitialData(xs, nullptr, 2);
    EXPECT_TRUE(c.HasAllFlags(XY_X_VALUES));
    EXPECT_FALSE(c.HasAllFlags(XY_Y_VALUES));
    EXPECT_EQ(c.Value(1).y, 1);
    c.SetInitialData(xs, ys, 2);
    EXPECT_EQ(*c.YValues(1), 4);
    EXPECT_EQ(XYArray(std::vector<double>{1, 2}, std::vector<double>{3, 4}, 0), c);
}

TEST(XYArray, InterpolationSearchAndMonotony)
{
    const XYArray a({1, 2, 3, 4}, {10, 20, 30, 40}, 0);
    EXPECT_DOUBLE_EQ(a.YAtX(2.5, 0), 25);
    EXPECT_DOUBLE_EQ(a.YAtX(2, 0), 20);
    // The second argument is a starting index for the search and must not affect the result,
    // whether it is near, far or, as with the two-point series below, beyond the end.
    EXPECT_DOUBLE_EQ(a.YAtX(3.9, 3), 39);
    EXPECT_DOUBLE_EQ(a.YAtX(0, 2), 10) << "constant beyond the ends";
    EXPECT_DOUBLE_EQ(a.YAtX(9, 0), 40);
    EXPECT_DOUBLE_EQ(a.XAtY(35, 1), 3.5);
    const XYArray falling({4, 3, 2, 1}, {40, 30, 20, 10}, 0);
    EXPECT_DOUBLE_EQ(falling.YAtX(2.5, 0), 25);
    EXPECT_DOUBLE_EQ(falling.YAtX(1.25, 1), 12.5);

    // Two standards: linear between them; one standard: its value.
    const XYArray two({1, 3}, {10, 30}, 0);
    EXPECT_DOUBLE_EQ(two.YAtX(2, 0), 20);
    EXPECT_DOUBLE_EQ(two.YAtX(5, 7), 30);
    EXPECT_DOUBLE_EQ(two.XAtY(15, 0), 1.5);
    const XYArray one({2}, {7}, 0);
    EXPECT_DOUBLE_EQ(one.YAtX(100, 5), 7);
    EXPECT_EQ(XYArray().YAtX(1, 0), 0);

    unsigned i = 99;
    EXPECT_TRUE(a.SearchX(3, i));
    EXPECT_EQ(i, 2u);
    // Only a stored value is found; 25 lies between 20 and 30.
    EXPECT_FALSE(a.SearchY(25, i));

    // Both vectors have to be monotonic. Equal neighbours are allowed, and x may fall while y
    // rises, as the next two lines show.
    EXPECT_EQ(XYArray({1, 2, 3}, {1, 3, 2}, 0).IsMonoton(), 0);
    EXPECT_EQ(XYArray({1, 2, 3}, {1, 1, 2}, 0).IsMonoton(), 1);
    EXPECT_EQ(XYArray({3, 2, 1}, {1, 2, 3}, 0).IsMonoton(), 1);
}

TEST(XYArray, FloorAndCeilOfMonotonicVectors)
{
    const std::vector<double> v = {1, 2, 3, 4, 5};
    struct Case
    {
        double x;
        unsigned hint;
        int32_t floor, ceil;
    };
    // Each row is value, hint, Floor and Ceil. Below the first element both give -1. Above the
    // last, Floor gives the count, 5, but Ceil the last index, 4, so a caller must check Floor
    // before using it as an index.
    const Case cases[] = {
        {2.5, 0, 1, 2}, {2.5, 4, 1, 2}, {3, 0, 2, 2}, {0, 2, -1, -1}, {9, 1, 5, 4}, {4.2, 1, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Floor(v, c.x, c.hint), c.floor) << c.x << " hint " << c.hint;
        EXPECT_EQ(Ceil(v, c.x, c.hint), c.ceil) << c.x << " hint " << c.hint;
    }
    const std::vector<double> down = {5, 4, 3, 2, 1};
    // Floor means the neighbour with the lower value, not the lower index: 2.5 lies between 3 at
    // index 2 and 2 at index 3.
    EXPECT_EQ(Floor(down, 2.5, 0), 3);
    EXPECT_EQ(Ceil(down, 2.5, 0), 2);
    EXPECT_EQ(Floor(std::vector<double>{}, 1, 0), -1);
    EXPECT_EQ(Floor(std::vector<double>{1, 2}, 1.5, 7), 0) << "short vectors are safe";
    EXPECT_EQ(Ceil(std::vector<double>{1, 2}, 1.5, 7), 1);

    EXPECT_EQ(MinAbove(v, 2.5), 3);
    // With nothing above the limit each function has its own answer: MinAbove returns the limit,
    // FirstAbove the count and LastAbove -1.
    EXPECT_EQ(MinAbove(v, 7), 7);
    EXPECT_EQ(FirstAbove(v, 2.5), 2);
    EXPECT_EQ(FirstAbove(v, 7), 5);
    EXPECT_EQ(LastAbove(std::vector<double>{3, 1, 4, 1}, 2), 2);
    EXPECT_EQ(LastAbove(v, 7), -1);
}

TEST(XYArray, SortAndMergeDuplicates)
{
    double keys[] = {1, 1, 2}, others[] = {4, 6, 8};
    // Neighbours with equal keys become one entry with the mean of the others, (4 + 6) / 2 = 5.
    // The return value is the number of entries left at the front of both arrays.
    EXPECT_EQ(MeanDuplicate(keys, others, 3), 2);
    EXPECT_EQ(keys[1], 2);
    EXPECT_EQ(others[0], 5);
    EXPECT_EQ(others[1], 8);

    XYArray a({3, 1, 2, 1}, {30, 10, 20, 12}, 0);
    // Sorting ascending brings the two points at x = 1 together, and merging then averages their y
    // values: (10 + 12) / 2 = 11.
    a.SortX(1);
    EXPECT_EQ(a.GetX(), (std::vector<double>{1, 1, 2, 3}));
    EXPECT_EQ(a.MeanDupX(), 3u);
    EXPECT_EQ(a.GetY(), (std::vector<double>{11, 20, 30}));
    EXPECT_EQ(a.GetCount(), 3u);
    a.SortY(0);
    EXPECT_EQ(a.GetX(), (std::vector<double>{3, 2, 1}));
    a.Reverse();
    EXPECT_EQ(a.GetY(), (std::vector<double>{11, 20, 30}));
    XYArray b({1, 2, 3}, {1, 1, 1}, 0);
    // Only y is subtracted; x stays as it was.
    a -= b;
    EXPECT_EQ(a.GetY(), (std::vector<double>{10, 19, 29}));
    a.Delete(0, 1);
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(a.GetX(), (std::vector<double>{2, 3}));

    double nk[] = {2, NAN, 1}, no[] = {0, 1, 2};
    // NaN compares false with every number, so a plain less-than is no valid order for a sort once
    // a key is NaN.
    SortValues(nk, no, 3, 1);
    EXPECT_EQ(nk[0], 1);
    EXPECT_TRUE(std::isnan(nk[2])) << "NaN keys sort last instead of breaking the sort";
}

// A document owning one series, stored as an owner-coded entry.
struct Owner : XLoadData
{
    XYArray series;
    // The callback returns nothing, so a failed read or write has to be reported through SetError.
    void Rw(XLoader* loader, void* user)
    {
        const int ok = loader->GetAccess() == XLOAD_SAVE ? series.Write(loader, user)
                                                         : series.Read(loader, user);
        if (!ok) loader->SetError(loader->GetAccess() == XLOAD_SAVE ? XERR_WRITE : XERR_READ, "xy");
    }
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, XLoadList::LoaderLink(this, &Owner::Rw));
    }
};

using geomtest::TempFile;

TEST(XYArray, StoredSeriesReadsBack)
{
    const std::string path = TempFile("xy-series");
    Owner out;
    out.series = XYArray({1, 2, 3.5}, {-1, 1e-300, 7}, XY_Y_RANGE | 0x100);
    // The range differs from the extremes of the vector, -1 and 7. YMin giving -5 after the read
    // therefore shows that the stored range came back.
    out.series.SetY(-5, 5, 0.25);
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
        ASSERT_EQ(w.Close(), XERR_NONE);
    }
    Owner in;
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&in), XERR_NONE);
    }
    EXPECT_EQ(in.series, out.series);
    EXPECT_EQ(in.series.GetFlags(), out.series.GetFlags());
    EXPECT_EQ(in.series.GetCount(), 3u);
    EXPECT_EQ(in.series.YMin(), -5);
    EXPECT_EQ(in.series.YGap(), 0.25);

    // Vectors of different lengths are written with the smaller count.
    Owner uneven;
    uneven.series = XYArray({1, 2, 3}, {4, 5}, 0);
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&uneven), XERR_NONE);
        ASSERT_EQ(w.Close(), XERR_NONE);
    }
    Owner back;
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&back), XERR_NONE);
    }
    EXPECT_EQ(back.series.GetX(), (std::vector<double>{1, 2}));
    EXPECT_EQ(back.series.GetY(), (std::vector<double>{4, 5}));
    std::filesystem::remove(path);
}

TEST(XFlags, ChangeReportingSetters)
{
    XFlags f(0x5);
    EXPECT_FALSE(f.XOrFlags(0x4));
    EXPECT_TRUE(f == 0x1);
    EXPECT_FALSE(f.SetFlag(0x1, 1)) << "already set: no change";
    EXPECT_TRUE(f.SetFlag(0x1, 0));
    EXPECT_TRUE(f.OrFlags(0x30));
    EXPECT_FALSE(f.AndFlags(0x30));
    // Only the bits in the first argument follow the second, so 0x30 becomes 0x3F and the high
    // bits of 0xFF are ignored.
    EXPECT_TRUE(f.SetFlagPattern(0x0F, 0xFF));
    EXPECT_EQ(f.GetFlags(), 0x3Fu);
    EXPECT_TRUE(f.HasAllFlags(0x21));
    EXPECT_TRUE(f.HasSomeFlags(0x41));
    EXPECT_FALSE(f.HasSomeFlags(0x40));
    // The return value is the word before the change; f itself is now 0x2.
    EXPECT_EQ(f.ChangeFlags(0x2), 0x3Fu);
    f |= XFlags(0x8);
    f ^= 0x2;
    EXPECT_EQ(f, XFlags(0x8));
    EXPECT_TRUE(f <= 0xF);
    EXPECT_FALSE(f <= 0x7);
}

} // namespace
