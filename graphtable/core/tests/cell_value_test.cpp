// Cell values convert, compare and format as result tables show them.
#include "graphtable/core/cell_value.h"

#include "base/tests/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

// The constructor sets type and precision, the assignment the value. Assigning 1e100 or -1e100
// makes the cell invalid, so the result does not always stay TYPE_DOUBLE.
CellValue Double(double v, int precision = 2)
{
    CellValue c(CellValue::TYPE_DOUBLE, precision, 0);
    c = v;
    return c;
}

CellValue Long(long v)
{
    CellValue c(CellValue::TYPE_LONG, 0, 0);
    c = v;
    return c;
}

CellValue Text(const char* s)
{
    CellValue c(CellValue::TYPE_STRING, 0, 0);
    c = SV::String(s);
    return c;
}

TEST(CellValue, ConversionsOfEveryKind)
{
    // Each kind turns into long, short, double and text as a table shows it.
    const struct
    {
        CellValue cell;
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Text is read as an integer
        // up to the first character that does not fit, so " -3.5e2x" gives -3. 3e9 exceeds 32 bits
        // and is expected as the smallest 32-bit value.
        long asLong;
        // Halves go upwards here, unlike for long: 2.5 gives 3 but -2.5 gives -2. An integer cell
        // keeps its low 16 bits, so 70000 becomes 70000 - 65536 = 4464.
        short asShort;
        // Not rounded to the decimals shown: -0.34 at no decimals reads "0" but still converts to
        // -0.34. Text is read with its exponent, so " -3.5e2x" gives -350. A value beyond the
        // marker comes back as the marker's: 5e100 gives 1e100.
        double asDouble;
        // A precision of -1 prints six decimals. The minus sign goes only when every digit shown
        // is zero: -0.004 gives "0.00", but -0.006 gives "-0.01".
        const char* text;
        short type;
    } cases[] = {
        {Double(1e100), 0, 0, 1e100, "--", CellValue::TYPE_INVALID},
        {Double(5e100), 0, 0, 1e100, "--", CellValue::TYPE_INVALID},
        {Double(-1e100), 0, 0, -1e100, "not def.", CellValue::TYPE_INVALID},
        {Double(2.0, 3), 2, 2, 2.0, "2.000", CellValue::TYPE_DOUBLE},
        {Double(2.0, 0), 2, 2, 2.0, "2", CellValue::TYPE_DOUBLE},
        {Double(2.0, -1), 2, 2, 2.0, "2.000000", CellValue::TYPE_DOUBLE},
        {Double(2.5), 3, 3, 2.5, "2.50", CellValue::TYPE_DOUBLE},
        {Double(-2.5), -3, -2, -2.5, "-2.50", CellValue::TYPE_DOUBLE},
        // Regression: a value that rounds to zero at the decimals shown
        // read "-0" (a probe's log ratio of -0.34 at no decimals).
        {Double(-0.34, 0), 0, 0, -0.34, "0", CellValue::TYPE_DOUBLE},
        {Double(-0.004), 0, 0, -0.004, "0.00", CellValue::TYPE_DOUBLE},
        {Double(-0.0, 1), 0, 0, -0.0, "0.0", CellValue::TYPE_DOUBLE},
        {Double(-0.6, 0), -1, -1, -0.6, "-1", CellValue::TYPE_DOUBLE},
        {Double(-0.006), 0, 0, -0.006, "-0.01", CellValue::TYPE_DOUBLE},
        {Double(3e9), -2147483647 - 1, 0, 3e9, "3000000000.00", CellValue::TYPE_DOUBLE},
        {Long(70000), 70000, 4464, 70000.0, "70000", CellValue::TYPE_LONG},
        {Long(-7), -7, -7, -7.0, "-7", CellValue::TYPE_LONG},
        {Text("12abc"), 12, 12, 12.0, "12abc", CellValue::TYPE_STRING},
        {Text("abc"), 0, 0, 0.0, "abc", CellValue::TYPE_STRING},
        {Text(" -3.5e2x"), -3, -3, -350.0, " -3.5e2x", CellValue::TYPE_STRING},
        {CellValue(CellValue::TYPE_DOUBLE, 2, 0), 0, 0, 0.0, "", CellValue::TYPE_DOUBLE},
    };
    for (const auto& c : cases) {
        const std::string what = std::string("cell ") + c.text;
        EXPECT_EQ(long(c.cell), c.asLong) << what;
        EXPECT_EQ(short(c.cell), c.asShort) << what;
        EXPECT_EQ(double(c.cell), c.asDouble) << what;
        EXPECT_EQ(c.cell.GetText(), SV::String(c.text)) << what;
        EXPECT_EQ(c.cell.GetCellType(), c.type) << what;
    }
}

TEST(CellValue, InvalidMarkers)
{
    // The three markers read as their texts and as ±1e100.
    const struct
    {
        CellValue::InvalidType kind;
        const char* text;
        // "--" and "-" share 1e100, so the number alone cannot tell these two markers apart; the
        // text can.
        double value;
    } cases[] = {
        {CellValue::INVALID_NOT_MEASURED, "--", 1e100},
        {CellValue::INVALID_NOT_DEFINED, "not def.", -1e100},
        {CellValue::INVALID_NOT_APPLICABLE, "-", 1e100},
    };
    for (const auto& c : cases) {
        CellValue cell(CellValue::TYPE_DOUBLE, 2, 0);
        cell = c.kind;
        EXPECT_EQ(cell.GetText(), SV::String(c.text));
        EXPECT_EQ(double(cell), c.value) << c.text;
        EXPECT_EQ(long(cell), 0) << c.text;
        EXPECT_TRUE(cell.Is(CellValue::TYPE_INVALID)) << c.text;
    }
    CellValue cell;
    cell.SetInvalid(5.0);
    EXPECT_EQ(cell.GetText(), SV::String("--")) << "any value above -1e100 is not measured";
    cell.SetInvalid(-2e100);
    EXPECT_EQ(cell.GetText(), SV::String("not def."));
}

TEST(CellValue, LongTextsAreNotCut)
{
    // 9e99 with two decimals prints all its 100 digits.
    const SV::String text = Double(9e99, 2).GetText();
    // 9e99 lies below the 1e100 marker, so it still prints as a number: 100 + 1 + 2 = 103
    // characters.
    EXPECT_EQ(text.Len(), 103) << "100 digits, point and two decimals";
    EXPECT_EQ(text.Copy(100), SV::String(".00"));
    EXPECT_TRUE(text.Copy(0, 100).IsNumeric()) << "all digits before the point";
}

TEST(CellValue, DecimalPointWhateverTheLocale)
{
    // Cell texts and text cells read with a point in any numeric locale.
    ScopedCommaLocale comma;
    // Skipped rather than passed, because with a decimal point in the locale the checks below
    // would prove nothing.
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    // In a comma locale plain printf would write "1,25", and strtod would stop at the point of
    // "2.5" and return 2.
    EXPECT_EQ(Double(1.25, 2).GetText(), SV::String("1.25"));
    EXPECT_EQ(double(Text("2.5")), 2.5);
}

TEST(CellValue, CopiesShareUntilChanged)
{
    // A copy shares the record; changing the copy leaves the first cell alone.
    CellValue a(CellValue::TYPE_DOUBLE, 2, CellValue::ATTR_BOLD);
    a = 3.5;
    const struct
    {
        const char* what;
        void (*change)(CellValue&);
    } changes[] = {
        {"attribute", [](CellValue& c) { c.SetAttribute(CellValue::ATTR_ITALIC, true); }},
        {"precision", [](CellValue& c) { c.SetPrecision(4); }},
        {"text colour", [](CellValue& c) { c.SetTextColor(SV::Color(SV::COL_RED)); }},
        {"fill colour", [](CellValue& c) { c.SetFillInColor(SV::Color(SV::COL_BLUE)); }},
    };
    for (const auto& c : changes) {
        CellValue b = a;
        // Sharing must be shown first, or its absence after the change would prove nothing.
        EXPECT_TRUE(b.SharesDataWith(a)) << c.what;
        c.change(b);
        EXPECT_FALSE(b.SharesDataWith(a)) << c.what;
        EXPECT_EQ(double(b), 3.5) << "the copy keeps its value after a " << c.what << " change";
        // These four properties of the first cell are checked after each change, so a write that
        // reaches the wrong field of a shared record shows too. The expected colours are those of
        // a cell that was never given any.
        EXPECT_EQ(a.GetAttributes(), CellValue::ATTR_BOLD) << c.what;
        EXPECT_EQ(a.GetPrecision(), 2) << c.what;
        EXPECT_EQ(a.GetTextColor(), SV::Color(SV::COL_WINDOWTEXT)) << c.what;
        EXPECT_EQ(a.GetFillInColor(), SV::Color(SV::COL_DISPLAYBACKGROUND)) << c.what;
    }
    // Kept out of the table because the loop expects every changed copy to still hold 3.5.
    CellValue b = a;
    b = 7.0;
    EXPECT_EQ(double(a), 3.5) << "a new value in the copy is not the original's";
}

TEST(CellValue, MovedFromCellIsUsable)
{
    // A moved-from cell converts to nothing and takes new values.
    CellValue a = Double(1.5);
    CellValue b = std::move(a);
    EXPECT_EQ(double(b), 1.5);
    // Reading the moved-from cell is intended: it must give an empty text although its value has
    // gone to the other cell.
    EXPECT_EQ(a.GetText(), SV::String()); // NOLINT(bugprone-use-after-move)
    a = 4;
    EXPECT_EQ(long(a), 4);
}

TEST(CellValue, CompareAsSortingNeeds)
{
    // "--" comes before every number, "not def." equals everything.
    CellValue notDef(CellValue::TYPE_INVALID, 0, 0);
    notDef = CellValue::INVALID_NOT_DEFINED;
    CellValue dash(CellValue::TYPE_INVALID, 0, 0);
    dash = CellValue::INVALID_NOT_MEASURED;
    const struct
    {
        // The right cell is read as the kind of the left one, so the order matters: 2.9 against
        // integer 3 compares 2.9 with 3.0 and gives -1, while integer 3 against 2.9 compares 3
        // with 2.9 rounded to 3 and gives 0.
        CellValue a, b;
        int result;
        const char* what;
    } cases[] = {
        {notDef, Double(3.0), 0, "not def. with a number"},
        {Double(3.0), notDef, 0, "a number with not def."},
        {notDef, dash, 0, "not def. with --"},
        {Double(3.0), dash, 1, "3.0 with --"},
        {dash, Double(3.0), -1, "-- with 3.0"},
        {dash, dash, 0, "two --"},
        {Double(2.0), Double(3.0), -1, "2 with 3"},
        {Double(3.0), Double(2.0), 1, "3 with 2"},
        {Double(3.0), Long(3), 0, "3.0 with integer 3"},
        {Double(2.9), Long(3), -1, "2.9 with integer 3"},
        {Long(3), Double(2.9), 0, "integer 3 with 2.9 read as long 3"},
        {Long(-5), Long(4), -1, "integers"},
        {Double(std::nan("")), Double(1.0), 0, "NaN"},
        // Text: the other text is the object of the platform comparison.
        {Text("a"), Text("b"), 1, "text a with b"},
        {Text("b"), Text("a"), -1, "text b with a"},
        {Text("a"), Text("a"), 0, "equal texts"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.compare(c.b), c.result) << c.what;
}

TEST(CellValue, FixedWidthText)
{
    // Numbers line up at their point; markers and texts are right-aligned.
    const struct
    {
        // The arguments 6 and 3 below mean six places before the point, the point and three after
        // it, 10 in all. 12.5 becomes four blanks, "12.5" and two blanks; the integer 42 ends at
        // the sixth place and leaves the last four blank.
        CellValue cell;
        const char* text;
    } cases[] = {
        {Double(12.5, 1), "    12.5  "}, {Long(42), "    42    "},   {Double(1e100), "        --"},
        {Double(-1e100), "  not def."},  {Text("ab"), "        ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cell.GetTextBlownUp(6, 3), SV::String(c.text)) << c.text;
}

TEST(CellValue, ModifyFontWritesEveryStyle)
{
    // The attributes decide weight, italic, strike-out and underline; own
    // colours go to the font only with 0x080.
    SV::Font bold;
    // Bold and italic from the start, so the rows that expect normal weight or upright text show
    // that ModifyFont also clears styles and does not only add them.
    bold.ChangeWeight(SV::WEIGHT_BOLD);
    bold.ChangeItalic(true);
    const struct
    {
        // Where two bits of one style meet, one wins: 0x003 gives bold over the light of 0x002,
        // 0x018 a single underline over the double of 0x010, and 0x060 a single strike-out over
        // the double of 0x040.
        long attributes;
        SV::FontWeight weight;
        bool italic;
        SV::FontStrikeout strike;
        SV::FontUnderline underline;
    } cases[] = {
        {0, SV::WEIGHT_NORMAL, false, SV::STRIKEOUT_NONE, SV::UNDERLINE_NONE},
        {0x001, SV::WEIGHT_BOLD, false, SV::STRIKEOUT_NONE, SV::UNDERLINE_NONE},
        {0x003, SV::WEIGHT_BOLD, false, SV::STRIKEOUT_NONE, SV::UNDERLINE_NONE},
        {0x002, SV::WEIGHT_LIGHT, false, SV::STRIKEOUT_NONE, SV::UNDERLINE_NONE},
        {0x004, SV::WEIGHT_NORMAL, true, SV::STRIKEOUT_NONE, SV::UNDERLINE_NONE},
        {0x018, SV::WEIGHT_NORMAL, false, SV::STRIKEOUT_NONE, SV::UNDERLINE_SINGLE},
        {0x010, SV::WEIGHT_NORMAL, false, SV::STRIKEOUT_NONE, SV::UNDERLINE_DOUBLE},
        {0x060, SV::WEIGHT_NORMAL, false, SV::STRIKEOUT_SINGLE, SV::UNDERLINE_NONE},
        {0x040, SV::WEIGHT_NORMAL, false, SV::STRIKEOUT_DOUBLE, SV::UNDERLINE_NONE},
    };
    for (const auto& c : cases) {
        const SV::Font f = CellValue(CellValue::TYPE_STRING, 0, c.attributes).ModifyFont(bold);
        EXPECT_EQ(f.GetWeight(), c.weight) << c.attributes;
        EXPECT_EQ(f.IsItalic(), c.italic) << c.attributes;
        EXPECT_EQ(f.GetStrikeout(), c.strike) << c.attributes;
        EXPECT_EQ(f.GetUnderline(), c.underline) << c.attributes;
        EXPECT_EQ(f.GetColor(), bold.GetColor()) << "no own colours without 0x080";
    }
    CellValue own(CellValue::TYPE_STRING, 0, CellValue::ATTR_OWN_COLORS);
    // Text and fill get different colours, so mixing up the two would fail the checks.
    own.SetTextColor(SV::Color(SV::COL_RED));
    own.SetFillInColor(SV::Color(SV::COL_YELLOW));
    const SV::Font f = own.ModifyFont(bold);
    EXPECT_EQ(f.GetColor(), SV::Color(SV::COL_RED));
    EXPECT_EQ(f.GetFillColor(), SV::Color(SV::COL_YELLOW));
}

} // namespace
