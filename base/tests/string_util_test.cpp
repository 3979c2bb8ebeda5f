// String utilities, id maps, number helpers and primes.
#include "base/primes.h"
#include "base/string_id_map.h"
#include "base/string_util.h"

#include <gtest/gtest.h>

using namespace StringUtil;

TEST(StringUtil, TextHelpers)
{
    EXPECT_TRUE(StringIsNumber("1.5e-3"));
    // Blank and empty texts pass as numbers, so a caller who needs a value must test for them
    // separately.
    EXPECT_TRUE(StringIsNumber("  "));
    EXPECT_TRUE(StringIsNumber(""));
    EXPECT_FALSE(StringIsNumber("1,5"));
    EXPECT_EQ(UnSpacedString("a b", '_'), "a_b");
    EXPECT_EQ(SpacedString("a_b", '_'), "a b");
    EXPECT_EQ(StringGetRest("one two three", ' '), "two three");
    EXPECT_EQ(StringGetRest("one", ' '), "");
    // Pads to 4 places before the decimal point and 3 after it. Without a point its place is
    // filled with a blank too, so both results are 8 wide and line up in a column.
    EXPECT_EQ(StringBlowUpNumber("12.5", 4, 3), "  12.5  ");
    EXPECT_EQ(StringBlowUpNumber("12", 4, 3), "  12    ");
    // The last argument 1 puts the padding in front and 0 puts it behind; text longer than the
    // width is not cut.
    EXPECT_EQ(StringBlowUp("ab", 4, 1), "  ab");
    EXPECT_EQ(StringBlowUp("ab", 4, 0), "ab  ");
    EXPECT_EQ(StringBlowUp("abcdef", 4, 0), "abcdef");
    EXPECT_EQ(StringEraseDoubleSeparators(";a;;b;", ';'), "a;b");
    SV::String kg("kg");
    StringParenthesesAdd(kg, '[');
    EXPECT_EQ(kg, "[kg]");
    StringParenthesesDelete(kg, '[');
    EXPECT_EQ(kg, "kg");
    EXPECT_EQ(RightFromLeftParenthese('}'), '{');
    EXPECT_EQ(RightFromLeftParenthese('x'), 'x');
    // All parts lose the same number of characters, the smallest found in any of them. The zeros
    // at the end number 2, 1 and 3, so one is cut from each and the decimals stay equal in number.
    EXPECT_EQ(CutEndingChars("1.500;2.250;3.000", '0', ';'), "1.50;2.25;3.00");
    EXPECT_EQ(CutLeadingChars("001;02;0003", '0', ';'), "01;2;003");
    EXPECT_EQ(CountEndingChars("aaa", 'a'), 3);
    EXPECT_EQ(DeleteLineEnd("a\r\nb\r\n"), "a\nb");
    EXPECT_EQ(CreateString(1.5), "         1.5");
    std::vector<SV::String> parts;
    SplitToStringList(parts, "a;;b", ';');
    // The empty text between two separators is kept as a part of its own.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], "");
    std::vector<SV::String> combined;
    // The longer list sets the length; a missing partner counts as empty text.
    Combine(combined, {"x", "y"}, {"1"}, "=");
    ASSERT_EQ(combined.size(), 2u);
    EXPECT_EQ(combined[1], "y=");
}

TEST(StringUtil, PrintfLongResultIsCut)
{
    SV::String s = StringPrintf("%s", std::string(20000, 'x').c_str());
    EXPECT_EQ(s.Len(), 16383);
}

TEST(StringUtil, UpperCaseKeepsWholeText)
{
    // The explicit length of 4 keeps the zero byte inside the text, and the conversion must go
    // past it to turn \xe4 into \xc4.
    SV::String s(std::string_view("ab\0\xe4", 4));
    XAnsiUpper(s);
    EXPECT_EQ(s.StdString(), std::string("AB\0\xc4", 4));
}

TEST(StringIdMap, IdsAreSixteenBit)
{
    StringIdMap map;
    // Only the low 16 bits of an id are kept: 70000 - 65536 = 4464. Looking up 70000 therefore
    // finds nothing, while text lookup ignores case.
    map.Add("Alpha", 70000);
    map.Add(5, "beta");
    int id = 0;
    EXPECT_TRUE(map.GetInt(&id, "ALPHA"));
    EXPECT_EQ(id, 4464);
    SV::String text;
    EXPECT_FALSE(map.GetString(&text, 70000));
    EXPECT_TRUE(map.GetString(&text, 5));
    EXPECT_EQ(text, "beta");
    EXPECT_FALSE(map.GetInt(&id, "gamma"));
    EXPECT_EQ(map.GetCount(), 2);
}

TEST(NumberHelpers, ScaledIntegersAndDecimals)
{
    // The second argument is the number of decimals kept: 1.25 becomes 12.5, and halves round away
    // from zero on both sides.
    EXPECT_EQ(DoubleToLong(1.25, 1), 13);
    EXPECT_EQ(DoubleToLong(-1.25, 1), -13);
    EXPECT_EQ(DoubleToLong(1e20, 0), INT32_MAX) << "out of range is clamped";
    EXPECT_DOUBLE_EQ(LongToDouble(13, 1), 1.3);
    struct Case
    {
        double x;
        int minimum, expected;
    };
    // Smaller numbers get more decimals, and the minimum wins where it is larger, as 9 does over
    // the 5 for 0.5.
    const Case cases[] = {{5.0, 0, 5}, {0.5, 0, 5}, {0.05, 0, 7}, {0.005, 0, 8},
                          {50, 2, 2},  {-1, 1, 1},  {0.5, 9, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(PrecisionToKomma(c.x, c.minimum), c.expected) << c.x;
}

TEST(Primes, PrimesAndFactors)
{
    // Zero, one and negative numbers are also reported as prime here, so callers must exclude them
    // where that matters.
    for (int32_t n : {0, 1, -7, 2, 3, 97})
        EXPECT_TRUE(Primes::IsPrime(n)) << n;
    for (int32_t n : {4, 9, 91})
        EXPECT_FALSE(Primes::IsPrime(n)) << n;
    std::vector<int32_t> f;
    // The sign is dropped before factoring, and repeated factors are listed as often as they
    // occur.
    Primes::GetFactors(f, -12);
    EXPECT_EQ(f, (std::vector<int32_t>{2, 2, 3}));
    const auto& all = Primes::GetAllTo(30);
    EXPECT_EQ(all[9], 29);
}

TEST(Primes, LargeNumberFromAFileIsFactoredQuickly)
{
    // Factoring a large numerator must not grow the cache to the number.
    std::vector<int32_t> f;
    Primes::GetFactors(f, 2147483647); // a prime
    EXPECT_EQ(f, std::vector<int32_t>{2147483647});
    f.clear();
    // The magnitude 2^31 does not fit into int32_t, so negating the number in that type would
    // overflow; the result must be 31 twos.
    Primes::GetFactors(f, INT32_MIN);
    EXPECT_EQ(f.size(), 31u);
    // GetAllTo(0) asks for no further primes and so shows the size of the cache. Divisors up to
    // about 46340, the square root of the number, suffice, which is fewer than 5000 primes.
    EXPECT_LT(Primes::GetAllTo(0).size(), 6000u);
}

TEST(Paths, PatternAndNameOfAPath)
{
    // The name is replaced by a star while folder and extension stay, and XSetPath puts a name
    // back in place of the star.
    EXPECT_EQ(XGetPath("/data/a.gel"), "/data/*.gel");
    EXPECT_EQ(XSetPath("/data/*.gel", "b"), "/data/b.gel");
}
