// The column kinds: percentages, calculations, values from another table,
// links and formatted angles and quantities; stored columns of any kind.
#include "report_test_util.h"

#include "graphtable/core/calculated_column.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/foreign_column.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/percent_column.h"
#include "graphtable/core/x_load_column.h"
#include "gui/x_pointer.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

namespace {

using gttest::Band;
using gttest::BandReport;
using gttest::ReportFixture;

// Takes the base class, so one helper reads every column kind. Rows count from 1 for the tests'
// bands, and iface may be null where a test asks for a cell without a report.
SV::String CellText(const XColumn& c, int32_t row, const ReportInterface* iface)
{
    return c.GetCellText(row, iface);
}

TEST(PercentColumn, IdUnitAndFlags)
{
    // The percent column of column 5 has id 0x4005, unit "%" and flag 0x0008.
    XColumn ref(5, CellValue::TYPE_DOUBLE, "Volume", 2, 0, 8, 0);
    // The 0x4 passed here must survive beside the 0x0008 the percent column sets itself, which
    // gives the 0x000C expected below. The id is built the same way: 0x4000 plus the reference
    // column's 5.
    PercentColumn p(ref, 1, 3, 9, 0x4);
    EXPECT_EQ(p.Id(), 0x4005);
    EXPECT_EQ(p.GetUnitWithoutBrackets(), SV::String("%"));
    EXPECT_EQ(p.GetFlags(), 0x000C);
    EXPECT_EQ(p.GetName(), SV::String("Volume"));
    EXPECT_EQ(p.GetCellType(), CellValue::TYPE_DOUBLE);
    EXPECT_EQ(p.Name(), SV::String("PercentColumn"));
    EXPECT_EQ(p.GetParameter().GetToken(0, ' '), SV::String("PercentColumn"));
    // The column keeps the address of ref, not a copy, so the reference column has to outlive the
    // percent column.
    EXPECT_EQ(p.GetReferenceColumn(), &ref);
    // The old variant shares the id but writes "XColumn" as the first token of its settings text,
    // so the two can be told apart by that token and not by id.
    OldPercentColumn old(ref, 1, 3, 9, 0);
    EXPECT_EQ(old.Id(), 0x4005);
    EXPECT_EQ(old.GetParameter().GetToken(0, ' '), SV::String("XColumn"));
}

TEST(PercentColumn, ValueOfTheReferenceRow)
{
    // v × 100 / r, with the markers for undefined and missing values.
    const struct
    {
        // v is the row's volume and r the reference row's. The values 1e100 and -1e100 are
        // markers, shown as "--" and "not def.", and they pass through from either operand. A zero
        // reference is undefined and a negative one gives "--", while a negative v is computed: -6
        // × 100 / 12 = -50.0.
        double v, r;
        const char* text;
    } cases[] = {
        {3, 12, "25.0"},          {3, 0, "not def."}, {3, -2, "--"},           {1e100, 12, "--"},
        {-1e100, 12, "not def."}, {3, 1e100, "--"},   {3, -1e100, "not def."}, {-6, 12, "-50.0"},
    };
    for (const auto& c : cases) {
        BandReport iface({{"ref", 0, c.r, 0}, {"row", 0, c.v, 0}});
        // Row 1 is the band "ref", so row 2 is measured against it: 3 × 100 / 12 = 25.0.
        iface.referenceRow = 1;
        DoubleColumn volume(gttest::COL_VOLUME, "Volume", 2, 0, 8, 0);
        // The single decimal in the expected texts is this column's own precision of 1; the volume
        // column it refers to has 2.
        PercentColumn p(volume, 1, 0, 8, 0);
        EXPECT_EQ(CellText(p, 2, &iface), SV::String(c.text)) << c.v << " of " << c.r;
    }
}

// Two rows to calculate on. Calculations address them by column id: $2 is the count (4 and 5), $3
// the volume (0 and 6) and $4 the area (8 and 3).
struct CalcFixture : ReportFixture
{
    CalcFixture() : ReportFixture({{"a", 4, 0.0, 8.0}, {"b", 5, 6.0, 3.0}}) {}
    // Adds the column to the report, so that other calculations can reach it as "$id". The
    // returned pointer shares ownership with the report. The precision of 3 is why results read
    // like "4.000".
    std::shared_ptr<CalculatedColumn> Add(unsigned short id, const char* calc)
    {
        auto c = std::make_shared<CalculatedColumn>(id, "Calc", 3, 9, 8, &report, calc, 0x4);
        report.GetColumns().AddEntry(c);
        return c;
    }
};

TEST(CalculatedColumn, PostfixExpressions)
{
    // Numbers, column references and the four operators on a stack; "--"
    // where the expression cannot be evaluated.
    const struct
    {
        // Tokens are separated by blanks, and an operator takes the deeper operand as its left
        // one. "$4 $2 / 100 *" in row 1 pushes 8 and 4, leaves 2, pushes 100 and ends at 200. "$2
        // $4 - 2 *" in row 2 is (5 - 3) × 2 = 4.
        const char* calc;
        int32_t row;
        const char* text;
    } cases[] = {
        {"$4 $2 / 100 *", 1, "200.000"}, // area as percent of count
        {"$3 $3 /", 1, "1.000"},         // 0 / 0 with equal operands
        {"$3 0 /", 2, "--"},             // division by zero
        {"$2 $4 - 2 *", 2, "4.000"},
        {"2.5 4 +", 1, "6.500"},
        {"1 -5", 1, "--"},        // -5 is an operator with one operand
        {"+", 1, "--"},           // stack underflow
        {"3 *", 1, "--"},         // stack underflow
        {"", 1, "--"},            // no token
        {"1 2", 1, "2.000"},      // the top of the stack
        {"$99 1 +", 1, "--"},     // no such column
        {"$x 1 +", 1, "--"},      // no column number
        {"$2 ? 3 +", 1, "7.000"}, // unknown tokens are skipped
        {"1e100 1 *", 1, "--"},
        {"0 1e100 -", 1, "not def."},
    };
    for (const auto& c : cases) {
        // A fresh report for each case, so that id 20 is added only once to any column list.
        CalcFixture f;
        auto calc = f.Add(20, c.calc);
        EXPECT_EQ(CellText(*calc, c.row, f.iface.get()), SV::String(c.text)) << c.calc;
    }
}

TEST(CalculatedColumn, InvalidReferencesAndCycles)
{
    // An invalid referenced cell is taken over; a column that reaches itself,
    // directly or through others, gives "--" instead of recursing.
    {
        CalcFixture f;
        // The bands are indexed from 0 and rows from 1, so bands[0] is the row 1 asked for below.
        f.iface->bands[0].volume = -1e100;
        auto calc = f.Add(20, "$3 1 +");
        EXPECT_EQ(CellText(*calc, 1, f.iface.get()), SV::String("not def."));
    }
    {
        CalcFixture f;
        auto self = f.Add(20, "$20 1 +");
        EXPECT_EQ(CellText(*self, 1, f.iface.get()), SV::String("--")) << "direct self-reference";
    }
    {
        CalcFixture f;
        auto a = f.Add(20, "$21 1 +");
        auto b = f.Add(21, "$22 1 +");
        auto c = f.Add(22, "$20 1 +");
        EXPECT_EQ(CellText(*a, 1, f.iface.get()), SV::String("--")) << "cycle of three";
        // The cycle is entered at another member and in another row, so the result doesn't depend
        // on which column the evaluation starts from.
        EXPECT_EQ(CellText(*b, 2, f.iface.get()), SV::String("--"));
    }
    {
        // A long chain that is no cycle is cut at the depth limit, a short
        // one computes.
        CalcFixture f;
        // Column 100 is the count plus 1, which is 5 in row 1. Each later id adds 1 to its
        // predecessor, so column 109 is the tenth link and gives 4 + 10 = 14.
        auto first = f.Add(100, "$2 1 +");
        for (unsigned short id = 101; id < 110; ++id)
            f.Add(id, ("$" + std::to_string(id - 1) + " 1 +").c_str());
        EXPECT_EQ(CellText(*f.report.GetColumns().ColumnById(109), 1, f.iface.get()),
                  SV::String("14.000"))
            << "4 + 10";
        // Extends the same chain to fifty links. Ten nested columns must compute and fifty must
        // not, so the depth limit has to lie between the two.
        for (unsigned short id = 110; id < 150; ++id)
            f.Add(id, ("$" + std::to_string(id - 1) + " 1 +").c_str());
        EXPECT_EQ(CellText(*f.report.GetColumns().ColumnById(149), 1, f.iface.get()),
                  SV::String("--"));
        // Asked right after the evaluation that was cut off. If that left its nesting count
        // raised, even this single-step calculation would give "--".
        EXPECT_EQ(CellText(*first, 1, f.iface.get()), SV::String("5.000"))
            << "the guard is released after each cell";
    }
    // "1 1 +" needs neither a column nor a row, yet without a table nothing is evaluated.
    CalculatedColumn none(20, "Calc", 2, 0, 8, nullptr, "1 1 +", 0);
    EXPECT_EQ(CellText(none, 1, nullptr), SV::String("--")) << "without a table";
    // The flags argument was 0, so the constructor itself sets this flag.
    EXPECT_TRUE(none.HasAllFlags(XColumn::COL_CALCULATED));
}

TEST(CalculatedColumn, ParameterTextKeepsTheCalculation)
{
    // The calculation follows the base fields, its blanks as character 1.
    CalculatedColumn c(20, "Ratio", 2, 1, 8, nullptr, "$3 $4 / 100 *", 0x4);
    const SV::String text = c.GetParameter();
    EXPECT_EQ(text.GetToken(0, ' '), SV::String("CalculatedColumn"));
    // Tokens 0 to 12 are the kind name and base fields. Blanks within the calculation would split
    // it into several tokens, hence character 1. The literal is broken before "100" because a hex
    // escape takes in every hex digit that follows it.
    EXPECT_EQ(text.GetToken(13, ' '), SV::String("$3\x01$4\x01/\x01"
                                                 "100\x01*"));
    CalculatedColumn r(0, "", 0, 0, 0, nullptr, "", 0);
    // Reading the text turns character 1 back into blanks; otherwise the calculation would no
    // longer split into its tokens.
    r.SetParameter(text);
    EXPECT_EQ(r.GetCalculation(), SV::String("$3 $4 / 100 *"));
    EXPECT_EQ(r.GetName(), SV::String("Ratio"));
}

TEST(ForeignColumn, ValueFromTheSimilarRowOfAnotherTable)
{
    // The foreign column shows the other table's value of the row with the
    // same name, "--" where there is none.
    ReportFixture other({{"c", 1, 70.5, 0}, {"a", 2, 10.26, 0}});
    // Set before the foreign column is built, which shows this unit and factor without a call of
    // InitUnit.
    other.report.GetColumns().ColumnById(gttest::COL_VOLUME)->SetUnit("cnts", 2.0);
    ReportFixture own({{"a", 0, 0, 0}, {"b", 0, 0, 0}});
    ForeignColumn f(30, CellValue::TYPE_DOUBLE, "Other volume", 1, 0, 8, &other.report,
                    gttest::COL_VOLUME, 0);
    EXPECT_TRUE(f.HasAllFlags(XColumn::COL_FOREIGN));
    EXPECT_EQ(f.GetUnitWithoutBrackets(), SV::String("cnts"));
    EXPECT_EQ(f.GetFactor(), 2.0);
    // Row 1 here is "a", which is row 2 of the other table. Matching by row number would give
    // 70.5; matching by name gives 10.26, shown with one decimal. The factor 2.0 does not change
    // the text.
    EXPECT_EQ(CellText(f, 1, own.iface.get()), SV::String("10.3")) << "row a";
    // A name without a partner gives an empty text, unlike row 0 of the own table or a null
    // interface, which give "--".
    EXPECT_EQ(CellText(f, 2, own.iface.get()), SV::String("")) << "b has no partner: row 0";
    EXPECT_EQ(CellText(f, 0, own.iface.get()), SV::String("--")) << "no row";
    EXPECT_EQ(CellText(f, 1, nullptr), SV::String("--")) << "no interface";

    // The other table has no column 77, so there is neither a value to show nor a unit for
    // InitUnit to take over.
    ForeignColumn missing(31, CellValue::TYPE_DOUBLE, "X", 1, 0, 8, &other.report, 77, 0);
    missing.SetUnit("mm", 1.0);
    missing.InitUnit();
    EXPECT_EQ(CellText(missing, 1, own.iface.get()), SV::String("--"));
    EXPECT_EQ(missing.GetUnitWithoutBrackets(), SV::String("mm")) << "keeps its own unit";

    // Token 13, the first after the base fields, holds the id of the column in the other table.
    EXPECT_EQ(f.GetParameter().GetToken(13, ' '), SV::String("3"));
}

TEST(URLColumn, LinksFromCellTexts)
{
    // The first "%1" of the template becomes the cell's text; cells show
    // underlined in blue; an empty cell changes no pointer.
    SV::TestSupport::EnsureApplication();
    // The link pointer compared below comes from XPointer, so Init has to precede the first
    // SetCellPointer and Terminate has to follow the last use.
    XPointer::Init();
    URLColumn url(gttest::COL_NAME, "Name", "https://db.example/?id=%1&q=%1", 0, 8, 0x10);
    EXPECT_EQ(url.MakeLink("42"), SV::String("https://db.example/?id=42&q=%1"));
    URLColumn plain(gttest::COL_NAME, "Name", "file:///data/sample.txt", 0, 8, 0);
    EXPECT_EQ(plain.MakeLink("42"), SV::String("file:///data/sample.txt"));

    // Into an address a cell's text goes percent-encoded as UTF-8, so that
    // "&", "#", "/" or a blank in a cell cannot change the address; a path
    // template takes the text as it is.
    const struct
    {
        // Whether a text is encoded depends on the template: those with http or https encode it,
        // "/data/%1.tif" and a bare "%1" don't. Letters, digits and "-._~" stay as they are. The
        // byte B5, the micro sign in Latin-1, becomes the two UTF-8 bytes C2 B5.
        const char* link;
        const char* cell;
        const char* expected;
    } cases[] = {
        {"https://db.example/?id=%1", "a&b=c#d", "https://db.example/?id=a%26b%3Dc%23d"},
        {"https://db.example/%1", "../x y", "https://db.example/..%2Fx%20y"},
        {"http://h/%1", "\xB5m-1._~", "http://h/%C2%B5m-1._~"},
        {"/data/%1.tif", "gel 1", "/data/gel 1.tif"},
        {"%1", "-n", "-n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLColumn(gttest::COL_NAME, "Name", c.link, 0, 8, 0).MakeLink(c.cell).StdString(),
                  c.expected)
            << c.link << " with " << c.cell;

    const CellValue cell = url.InitialCellValue();
    EXPECT_TRUE(cell.HasAttribute(CellValue::ATTR_UNDERLINE));
    EXPECT_TRUE(cell.HasAttribute(CellValue::ATTR_OWN_COLORS));
    EXPECT_EQ(cell.GetTextColor(), SV::Color(SV::COL_BLUE));
    // A column without a link template doesn't mark its cells as links.
    EXPECT_FALSE(URLColumn().InitialCellValue().HasAttribute(CellValue::ATTR_UNDERLINE));

    BandReport iface({{"42", 0, 0, 0}, {"", 0, 0, 0}});
    SV::WorkWindow win(nullptr);
    EXPECT_TRUE(url.SetCellPointer(1, &iface, &win));
    EXPECT_EQ(win.GetPointer(), XPointer::GetPointer(XPOINTER_LINK));
    // Resets the pointer, so that the check after row 2 can tell an untouched pointer from the
    // link pointer left by row 1.
    win.SetPointer(SV::Pointer());
    EXPECT_FALSE(url.SetCellPointer(2, &iface, &win)) << "empty cell text";
    EXPECT_EQ(win.GetPointer(), SV::Pointer());
    url.Click(2, &iface); // an empty text opens nothing
    EXPECT_FALSE(URLColumn().SetCellPointer(1, &iface, &win)) << "no template";
    XPointer::Terminate();
}

TEST(URLColumn, PasteTakesNameAndLink)
{
    // Pasting clears "no settings" and takes the link of a URL column or of
    // a stored column.
    URLColumn own(1, "Own", "", 0, 8, 0);
    URLColumn src(1, "Src", "http://x/%1", 2, 11, 0x14);
    own.Paste(src);
    EXPECT_EQ(own.GetName(), SV::String("Src"));
    EXPECT_EQ(own.GetUrlLink(), SV::String("http://x/%1"));
    EXPECT_FALSE(own.HasSomeFlags(XColumn::COL_NO_SETTINGS));
    EXPECT_EQ(own.GetFullWidth(), 11);
}

TEST(AngleColumn, FollowsItsFormatter)
{
    // Unit and precision of the column come from its formatter.
    AngleColumn a(6, "Angle", 2, 0, 8, 0);
    // The precision given to the constructor reaches both the column and its formatter.
    EXPECT_EQ(a.GetPrecision(), 2);
    EXPECT_EQ(a.GetFormatter().GetPrecision(), 2);
    EXPECT_EQ(a.GetFormatter().GetFormat(), AngleFormatter::FMT(6));
    EXPECT_EQ(a.GetUnitWithoutBrackets(), SV::String("\xB0"));
    EXPECT_TRUE(a.HasAllFlags(XColumn::COL_HEADER_CHANGED));
    EXPECT_EQ(a.Name(), SV::String("XColumnWithAngle"));
    // An angle column has no parameter text; its settings travel through ToColString and
    // FromColString.
    EXPECT_EQ(a.GetParameter(), SV::String());

    AngleColumn b;
    // The third field is the column's precision, here 0, but the formatter text says 3 and wins.
    // Writing the column again therefore gives "1;9;3;2" in place of "1;9;0;2".
    b.FromColString("1;9;0;2;AngleFormatter 3 9;");
    EXPECT_EQ(b.GetPrecision(), 3);
    EXPECT_EQ(b.GetFormatter().GetFormat(), AngleFormatter::FMT(9));
    EXPECT_EQ(b.GetUnitWithoutBrackets(), SV::String()) << "radians without a unit text";
    EXPECT_EQ(b.ToColString(), SV::String("1;9;3;2;AngleFormatter 3 9;"));

    a.Paste(b);
    EXPECT_EQ(a.GetFormatter(), b.GetFormatter());
    EXPECT_EQ(AngleColumn::GetAngleString(&a, XAngle()),
              a.GetFormatter().GetFormattedValueString(XAngle()));
    XColumn plain;
    // A column of another kind has no angle formatter and yields an empty text.
    EXPECT_EQ(AngleColumn::GetAngleString(&plain, XAngle()), SV::String());
}

TEST(PhysQuanColumn, FollowsItsFormatter)
{
    // Unit, precision and settings text follow the physical-quantity format.
    PhysQuanColumn p(8, "Length", 3, 0, 8, 0);
    EXPECT_EQ(p.GetPrecision(), 3);
    EXPECT_EQ(p.GetFormatter().GetPrecision(), 3);
    // Exponent -3 on metre gives the unit "mm". The formatter's precision of 2 replaces the
    // column's 3.
    p.SetFormatter(PhysQuanFormatter(-3, PQ_METRE, 1, 2));
    EXPECT_EQ(p.GetUnitWithoutBrackets(), SV::String("mm"));
    EXPECT_EQ(p.GetPrecision(), 2);
    EXPECT_EQ(p.ToColString(), SV::String("0;8;2;0;PhysQuanFormatter 2 -3 2 1;"));

    PhysQuanColumn r;
    r.FromColString(p.ToColString());
    EXPECT_EQ(r.GetFormatter(), p.GetFormatter());
    EXPECT_EQ(r.GetUnitWithoutBrackets(), SV::String("mm"));
    XColumn plain;
    EXPECT_EQ(PhysQuanColumn::GetPhysQuanString(&plain, RPhysicalQuantity()), SV::String());
}

// A stored column entry written by hand: base tags and the given extras.
std::string StoredColumnFile(bool angle, bool physQuan, bool url)
{
    // The entries carry what the load test checks: tag 1 the id 6, tag 2 the name, tag 4 the width
    // 13 and tag 12 the flags 0x44.
    ByteBuilder list;
    list.Entry(1, 4, ByteBuilder().U16(6));
    list.Entry(14, 4, ByteBuilder().U16(2));
    list.Entry(2, 3, ByteBuilder().Text("Stored"));
    list.Entry(3, 4, ByteBuilder().U16(4));
    list.Entry(4, 4, ByteBuilder().U16(13));
    list.Entry(12, 4, ByteBuilder().U16(0x44));
    if (angle) list.Entry(18, 3, ByteBuilder().Text("AngleFormatter 2 10"));
    if (physQuan) {
        // The quantity format is a list nested in the entry of tag 19: tag 1 holds the dimension
        // as the fraction 2/3, tag 2 the precision 1 and tag 3 the exponent 3.
        ByteBuilder pq;
        pq.Entry(1, 22, ByteBuilder().U32(2).U32(3));
        pq.Entry(2, 4, ByteBuilder().U16(1));
        pq.Entry(3, 4, ByteBuilder().U16(3));
        // Ends the nested list with a 12-byte entry of tag 0 (2 + 2 + 4 + 4 bytes); the outer list
        // ends the same way.
        pq.U16(0).U16(1).U32(12).U32(0);
        list.Entry(19, 13, pq);
    }
    // Has to stay after tags 18 and 19, since the later tag decides the kind.
    if (url) list.Entry(20, 3, ByteBuilder().Text("http://lims/%1"));
    list.U16(0).U16(1).U32(12).U32(0);
    ByteBuilder file;
    file.U16(0x4949).U16(11).U32(12).U32(0).Raw(list.Bytes());
    return file.Bytes();
}

TEST(XLoadColumn, CreatesTheKindItsTagsShow)
{
    // Tags 18, 19 and 20 make angle, quantity and URL columns; the later tag wins.
    const struct
    {
        bool angle, pq, url;
        // "URL" is only a label for the branch below, which tests the type by a cast; the other
        // entries are compared with Name().
        const char* kind;
    } cases[] = {
        {false, false, false, "XColumn"},
        {true, false, false, "XColumnWithAngle"},
        {false, true, false, "XColumnWithPhysQuan"},
        {false, true, true, "URL"},
        {true, true, false, "XColumnWithPhysQuan"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "col.vdx";
        WriteBytes(path, StoredColumnFile(c.angle, c.pq, c.url));
        // A new object for each file, so that no formatter or link from the previous case can
        // influence the kind.
        XLoadColumn stored;
        ASSERT_EQ(gttest::ReadObject(path, stored), XERR_NONE) << c.kind;
        EXPECT_EQ(stored.Id(), 6) << c.kind;
        EXPECT_EQ(stored.GetName(), SV::String("Stored")) << c.kind;
        const auto made = stored.CreateColumn();
        ASSERT_TRUE(made) << c.kind;
        EXPECT_EQ(made->GetFullWidth(), 13) << c.kind;
        // Only the low byte, where the stored 0x44 lies, is compared; higher bits are left out.
        EXPECT_EQ(made->GetFlags() & 0xFF, 0x44) << c.kind;
        if (std::string(c.kind) == "URL") {
            auto* u = dynamic_cast<URLColumn*>(made.get());
            ASSERT_NE(u, nullptr) << "tag 20 after 19 makes a URL column";
            EXPECT_EQ(u->GetUrlLink(), SV::String("http://lims/%1"));
            EXPECT_EQ(u->GetName(), SV::String("Stored"));
        } else {
            EXPECT_EQ(made->Name(), SV::String(c.kind));
        }
        // The cast gives null for the other kinds, so these checks run only for the case that made
        // an angle column.
        if (auto* a = dynamic_cast<AngleColumn*>(made.get())) {
            EXPECT_EQ(a->GetFormatter().GetFormat(), AngleFormatter::FMT(10));
            EXPECT_EQ(a->GetPrecision(), 2);
        }
        if (auto* p = dynamic_cast<PhysQuanColumn*>(made.get())) {
            EXPECT_EQ(p->GetFormatter().GetExponent(), 3);
            EXPECT_EQ(p->GetFormatter().GetDimension(), SV::Fraction(2, 3));
            EXPECT_EQ(p->GetPrecision(), 1);
        }
    }
}

TEST(FormatterColumns, StoredFormatterRoundTrips)
{
    // Angle and quantity columns write their formatters and read them back.
    TempDir dir;
    AngleColumn a(6, "Angle", 1, 0, 8, 0x4);
    // The precision 3 differs from the constructor's 1, so the value read back shows that the
    // formatter's precision was stored.
    a.SetFormatter(AngleFormatter(AngleFormatter::FMT(5), 3));
    ASSERT_EQ(gttest::WriteObject(dir / "a.vdx", a), XERR_NONE);
    AngleColumn ra;
    ASSERT_EQ(gttest::ReadObject(dir / "a.vdx", ra), XERR_NONE);
    EXPECT_EQ(ra.GetFormatter(), a.GetFormatter());
    EXPECT_EQ(ra.GetPrecision(), 3);

    PhysQuanColumn p(8, "Length", 1, 0, 8, 0x4);
    p.SetFormatter(PhysQuanFormatter(-6, PQ_METRE, PQ_SECOND, 4));
    ASSERT_EQ(gttest::WriteObject(dir / "p.vdx", p), XERR_NONE);
    PhysQuanColumn rp;
    ASSERT_EQ(gttest::ReadObject(dir / "p.vdx", rp), XERR_NONE);
    EXPECT_EQ(rp.GetFormatter(), p.GetFormatter());
    EXPECT_EQ(rp.GetUnitWithoutBrackets(), p.GetUnitWithoutBrackets());

    // Reads the quantity column's file without naming its kind beforehand. The formatter is handed
    // out as a pointer, so it is checked for null before it is dereferenced.
    XLoadColumn any;
    ASSERT_EQ(gttest::ReadObject(dir / "p.vdx", any), XERR_NONE);
    ASSERT_NE(any.GetPhysQuanFormatter(), nullptr);
    EXPECT_EQ(*any.GetPhysQuanFormatter(), p.GetFormatter());
}

} // namespace
