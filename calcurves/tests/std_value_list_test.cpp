// Standard value lists: the current position and the values that lanes'
// standard tables bring as references.
#include "base/geometry/xy_array.h"
#include "calcurves/std_value_list.h"

#include <gtest/gtest.h>

TEST(StdValueList, CurrentAndNextValue)
{
    // The current index walks forward and stops at the last value.
    StdValueList l;
    double v = -1;
    EXPECT_FALSE(l.GetCurrentValue(v));
    EXPECT_FALSE(l.GetNextValue(v));
    EXPECT_EQ(l.GetCurrentIndex(), -1);
    l.Add(0.5);
    l.Add(1.0);
    ASSERT_TRUE(l.GetNextValue(v)) << "from no current value to the first";
    EXPECT_EQ(v, 0.5);
    ASSERT_TRUE(l.GetNextValue(v));
    EXPECT_EQ(v, 1.0);
    EXPECT_FALSE(l.GetNextValue(v)) << "the end";
    EXPECT_EQ(l.GetCurrentIndex(), 1) << "the index stays on the last value";
    l.SetCurrentIndex(5);
    EXPECT_EQ(l.GetCurrentIndex(), -1) << "an invalid index means none";
    double out[2] = {};
    EXPECT_EQ(l.GetValues(out), 2);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(l.GetValues(nullptr), 2);
    l.SetCurrentIndex(1);
    l.RemoveAt(0);
    EXPECT_EQ(l.GetCurrentIndex(), 0) << "the current value moves down with the list";
    l.RemoveAt(0);
    EXPECT_EQ(l.GetCurrentIndex(), -1);
}

TEST(StdValueList, ReferencesComeAndGo)
{
    // Values of the list stay when references are cleared; values that only
    // references brought go, and the current index keeps its value.
    StdValueList l;
    l.Add(100);
    XYArray a(std::vector<double>{100, 200}, std::vector<double>{5, 4}, XY_X_VALUES | XY_Y_VALUES);
    XYArray b(std::vector<double>{200, 300}, std::vector<double>{4, 3}, XY_X_VALUES | XY_Y_VALUES);
    l.AddReference(a);
    l.AddReference(b);
    ASSERT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l[0].mark, 1) << "the list's own value counts one table";
    EXPECT_EQ(l[1].mark, STDVALUE_REFERENCED | 2) << "200 is in two tables";
    EXPECT_EQ(l[2].value, 300);
    l.SetCurrentIndex(0);
    l.ClearReference();
    ASSERT_EQ(l.GetCount(), 1);
    EXPECT_EQ(l[0].value, 100);
    EXPECT_EQ(l[0].mark, 0);
    EXPECT_EQ(l.GetCurrentIndex(), 0);
    l.AddReference(a);
    l.SetCurrentIndex(1);
    l.ClearReference();
    EXPECT_EQ(l.GetCurrentIndex(), -1) << "the current value was a reference";
}
