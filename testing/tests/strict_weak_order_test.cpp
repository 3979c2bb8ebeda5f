// The check of three-way comparisons that sorts rely on: a proper order
// passes, and each rule it may break is named.

#include "testing/strict_weak_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StrictWeakOrder, AcceptsOrdersAndNamesTheBrokenRule)
{
    // Unsorted, with a negative value and 3 three times, so that equal items at different
    // positions are compared too.
    const std::vector<int> items{5, 3, 3, 8, -1, 0, 3};
    auto byValue = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    EXPECT_EQ(VexaTest::StrictWeakOrderViolation(items, byValue), "");
    // Integer division truncates toward zero, so every item here, -1 included, gives 0 and all
    // pairs tie.
    auto byTens = [](int a, int b) { return a / 10 - b / 10; };
    EXPECT_EQ(VexaTest::StrictWeakOrderViolation(items, byTens), "") << "ties are allowed";

    struct Case
    {
        const char* what;
        int (*compare)(int, int);
        const char* rule;
    };
    // Over 0, 1, 2: the first gives -1 for (1, 1); the second gives -1 for (0, 1) but 0 for (1,
    // 0); the third runs in a circle, 0 before 1, 1 before 2, 2 before 0; the last ties 0 with 1
    // and 1 with 2, yet puts 0 before 2.
    const Case cases[] = {
        {"less or equal", [](int a, int b) { return a <= b ? -1 : 1; }, "not equivalent to itself"},
        {"one-sided", [](int a, int b) { return a == b ? 0 : (a < b ? -1 : 0); }, "compare"},
        {"rock, paper, scissors",
         [](int a, int b) { return a == b ? 0 : ((a - b + 3) % 3 == 1 ? 1 : -1); }, "before"},
        {"near values tie", [](int a, int b) { return a - b > 1 ? 1 : (b - a > 1 ? -1 : 0); },
         "equivalence"},
    };
    // Three values are needed for the last two cases, whose broken rules show only across three
    // items.
    const std::vector<int> small{0, 1, 2};
    for (const Case& c : cases) {
        const std::string violation = VexaTest::StrictWeakOrderViolation(small, c.compare);
        EXPECT_NE(violation.find(c.rule), std::string::npos) << c.what << ": " << violation;
    }
}

} // namespace
