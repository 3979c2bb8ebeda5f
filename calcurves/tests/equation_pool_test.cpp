// The equation pool and the calibration parameters: stable names, what each
// equation can do, descriptions and settings keys.
#include "calcurves/calibration_param.h"
#include "calcurves/equation_curve.h"
#include "calcurves/equation_pool.h"

#include <gtest/gtest.h>

// Pins down the fixed facts about calibration equations that stored files and settings rely on.
// The pool tests look equations up by id and by name, then check what the returned entry reports,
// including how the chosen options change the number of standards needed. The parameter tests take
// the same ids together with flags and a weight, and check the text, the copy behaviour and the
// item names built from them. Each test makes its own parameter objects, so the tests can run in
// any order.
TEST(EquationPool, NamesAndCapabilitiesStayAsStored)
{
    // The names are stored in .std files and settings: each id keeps its
    // name, its options and the standards it needs.
    struct Row
    {
        short id;
        const char* name;
        // Compared as a whole mask, so an equation that gains an option fails just like one that
        // loses it.
        unsigned short caps;
        short minStds;
        bool interpolating;
    };
    // Names are compared letter for letter, so the spelling "Polynominal" is part of the stored
    // name and must stay.
    const Row rows[] = {
        {0, "None", 0, 0, false},
        {1, "Linear Interpolation", 0x2, 2, true},
        {2, "Linear Regression", 0x6, 2, false},
        {3, "Hyperbolic Interpolation", 0x0, 2, true},
        {4, "Hyperbolic Regression", 0x4, 2, false},
        {5, "Polynominal Approximation 2nd Degree", 0x7, 3, false},
        {6, "Hyperbolic Regression 3 Parameters", 0x4, 3, false},
        {7, "Polynominal Approximation 3rd Degree", 0x7, 4, false},
        {8, "Spline Interpolation Natural", 0x2, 2, true},
        {9, "Spline Interpolation Monotone", 0x2, 2, true},
        {10, "Spline Interpolation FMM", 0x2, 2, true},
        {11, "Polynominal Approximation 4th Degree", 0x7, 5, false},
    };
    // Ids run from 0 to 11 without a gap. A new equation needs a row here, a higher count, and new
    // values for the checks below that use 12 as the first unused id.
    ASSERT_EQ(EquationPool::GetCount(), 12);
    for (const Row& r : rows) {
        const EquationInfo* info = EquationPool::GetEquation(r.id);
        ASSERT_NE(info, nullptr) << r.id;
        EXPECT_STREQ(info->GetName(), r.name);
        EXPECT_EQ(EquationPool::GetNameById(r.id), r.name);
        EXPECT_EQ(EquationPool::GetIdByName(SV::String(r.name).Upper()), r.id)
            << "names are found without regard to case";
        EXPECT_EQ(info->GetFlags(), r.caps) << r.name;
        EXPECT_EQ(info->GetMinStdCount(), r.minStds) << r.name;
        EXPECT_EQ(info->IsInterpolating(), r.interpolating) << r.name;
        // "None" is a real entry with a name, but it creates no curve, so a non-null entry does
        // not promise a non-null curve.
        EXPECT_EQ(info->CreateCurve() != nullptr, r.id != 0) << r.name;
    }
    EXPECT_EQ(EquationPool::GetEquation(12), nullptr);
    EXPECT_EQ(EquationPool::GetEquation(-1), nullptr);
    // An unknown id gives an empty name, not "None", while an unknown name gives id 0.
    EXPECT_EQ(EquationPool::GetNameById(12), "");
}

TEST(EquationPool, UnknownAndFamilyNames)
{
    // An unknown name gives "None"; the panels' family names find their
    // principal member.
    EXPECT_EQ(EquationPool::GetIdByName("Cubic Fit"), 0);
    EXPECT_EQ(EquationPool::GetIdByName(""), 0);
    EXPECT_EQ(EquationPool::GetIdByName("Polynominal Approximation"), 5);
    // Lookup also accepts the spelling "polynomial", although the stored name differs.
    EXPECT_EQ(EquationPool::GetIdByName("polynomial approximation 3rd degree"), 7);
    EXPECT_EQ(EquationPool::GetIdByName("Spline Interpolation"), 8);
}

TEST(EquationPool, OptionsChangeTheStandardsNeeded)
{
    // Forcing a polynomial linear or through the origin lowers what it needs.
    const EquationInfo& poly3 = *EquationPool::GetEquation(7);
    // A cubic has four coefficients. Dropping the constant leaves three, a straight line has two,
    // and a line through the origin has only its slope, hence 4, 3, 2 and 1.
    EXPECT_EQ(poly3.GetMinStdCount(0), 4);
    EXPECT_EQ(poly3.GetMinStdCount(EQUATION_FORCE_ZERO), 3);
    EXPECT_EQ(poly3.GetMinStdCount(EQUATION_FORCE_LINEAR), 2);
    EXPECT_EQ(poly3.GetMinStdCount(EQUATION_FORCE_LINEAR | EQUATION_FORCE_ZERO), 1);
    EXPECT_EQ(EquationPool::GetEquation(2)->GetMinStdCount(EQUATION_FORCE_ZERO), 1);
    EXPECT_EQ(EquationPool::GetEquation(4)->GetMinStdCount(EQUATION_FORCE_ZERO), 2)
        << "an option the equation cannot apply changes nothing";
}

TEST(EquationParam, DescriptionsNameOnlyTheOptionsThatApply)
{
    // The audit texts describe the curve as it is fitted.
    EXPECT_EQ(EquationParam(2).GetDescription(), "Linear Regression");
    // Weight 1 selects 1/X², and weight 0 below selects 1/X. The superscript two is the single
    // byte B2, so a UTF-8 encoded character would not match.
    EXPECT_EQ(EquationParam(2, EQUATION_FORCE_ZERO | EQUATION_WEIGHTED, 1).GetDescription(),
              "Linear Regression, (0,0) origin, weighted 1/X\xB2");
    EXPECT_EQ(EquationParam(5, EQUATION_FORCE_LINEAR | EQUATION_WEIGHTED, 0).GetDescription(),
              "Polynominal Approximation 2nd Degree, linear fit, weighted 1/X");
    EXPECT_EQ(EquationParam(4, EQUATION_FORCE_ZERO).GetDescription(), "Hyperbolic Regression");
    EXPECT_EQ(EquationParam(0).GetDescription(), "None");
    // An id outside the pool still gets a text that shows its number, so it cannot be mistaken for
    // "None".
    EXPECT_EQ(EquationParam(40).GetDescription(), "Equation 40");
}

TEST(EquationParam, ItemsComparesAndCopiesOnWrite)
{
    // Items by index as the callers use them; copies share until one changes.
    EquationParam a(2, EQUATION_WEIGHTED, 1);
    EquationParam b = a;
    EXPECT_TRUE(a == b);
    b.setLongParameterValue(EquationParam::ITEM_FLAGS, 0);
    EXPECT_EQ(a.GetFlags(), EQUATION_WEIGHTED) << "the copy changed on its own data";
    EXPECT_FALSE(a == b);
    // The write to the flags must leave the copied equation id alone.
    EXPECT_EQ(b.getShortParameterValue(EquationParam::ITEM_EQUATION, -1), 2);
    b.SetFlag(EQUATION_FORCE_ZERO, true);
    EXPECT_TRUE(b.HasFlags(EQUATION_FORCE_ZERO));
    b.SetFlag(EQUATION_FORCE_ZERO, false);
    EXPECT_EQ(b.GetFlags(), 0);
}

TEST(CalibrationParams, SettingsNames)
{
    // The settings keys are collection name + "." + item name.
    EquationParam e;
    StdParam s;
    EXPECT_EQ(e.GetName(), "EquationParameter");
    EXPECT_EQ(s.GetName(), "StdParameter");
    // The loop checks order as well as spelling, so a new item needs its name here at the same
    // position.
    const char* eItems[] = {"EquationId", "Flags", "Weight"};
    int i = 0;
    for (const Parameter& p : e)
        EXPECT_EQ(p.GetName(), eItems[i++]);
    const char* sItems[] = {"MethodName", "StdList", "Unit", "Digits"};
    i = 0;
    for (const Parameter& p : s)
        EXPECT_EQ(p.GetName(), sItems[i++]);
    EXPECT_TRUE(s.IsUserDefined());
    s.SetStdName("Std A");
    s.SetDigits(3);
    EXPECT_FALSE(s.IsUserDefined());
    EXPECT_EQ(s.GetDigits(), 3);
    EXPECT_EQ(EquationCurve::getSquareChar()[0], '\xB2');
}
