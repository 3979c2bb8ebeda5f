// Report columns describe, store and find themselves; column selections
// turn into id lists and back.
#include "report_test_util.h"

#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"

#include <gtest/gtest.h>

namespace {

using gttest::Canvas;

std::shared_ptr<XColumn> Column(unsigned short id, short aliasId = -1, unsigned short flags = 0x4)
{
    auto c = std::make_shared<XColumn>(id, CellValue::TYPE_DOUBLE, "Col", 2, 0, 10, flags);
    c->SetAlias(SV::String(), aliasId);
    return c;
}

TEST(XColumn, DefaultsAndWidths)
{
    // A new column has one sub-column; widths follow the sub count.
    XColumn c(7, CellValue::TYPE_DOUBLE, "Volume", 3, 2, 12, 0x4);
    EXPECT_EQ(c.GetSubCount(), 1);
    EXPECT_EQ(c.GetAliasId(), -1);
    EXPECT_EQ(c.GetFullWidth(), 12);
    EXPECT_EQ(c.GetSubWidth(), 12);
    EXPECT_EQ(c.GetFactor(), 1.0);
    c.SetSubCount(3);
    EXPECT_EQ(c.GetFullWidth(), 36) << "three sub-columns of 12";
    c.SetFullWidth(31);
    EXPECT_EQ(c.GetSubWidth(), 10) << "integer division";
    c.SetSubWidth(5);
    EXPECT_EQ(c.GetFullWidth(), 15);
    EXPECT_EQ(c.GetAlias(), SV::String("Volume")) << "without alias the name";
    c.SetAlias("vol", 12);
    EXPECT_EQ(c.GetAlias(), SV::String("vol"));
}

TEST(XColumn, HeaderAndUnit)
{
    // The header shows the unit in brackets only when there is one.
    XColumn c(1, CellValue::TYPE_DOUBLE, "Area", 2, 0, 8, 0);
    EXPECT_EQ(c.GetHeader(), SV::String("Area"));
    EXPECT_EQ(c.GetUnit(), SV::String());
    c.SetUnit("mm\xB2", 0.01);
    EXPECT_EQ(c.GetHeader(), SV::String("Area [mm\xB2]"));
    EXPECT_EQ(c.GetUnit(), SV::String("[mm\xB2]"));
    EXPECT_EQ(c.GetFactor(), 0.01);
    EXPECT_TRUE(c.HasAllFlags(XColumn::COL_HEADER_CHANGED)) << "a new unit changes the header";
}

TEST(XColumn, ShownNeedsVisibleAndNotDisabled)
{
    // 0x0104 is not shown although 0x0004 is set.
    const struct
    {
        unsigned short flags;
        bool shown;
    } cases[] = {{0x0004, true}, {0x0104, false}, {0x0000, false}, {0x0044, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Column(1, -1, c.flags)->IsVisible(), c.shown) << c.flags;
}

TEST(XColumn, ParameterTextRoundTrip)
{
    // A column whose texts hold blanks reads back from its parameter text.
    XColumn c(65000, CellValue::TYPE_DOUBLE, "Band volume", 3, 4, 11, 0x8064);
    c.SetUnit("counts per mm", 0.125);
    c.SetAlias("band vol", 17);
    c.SetPos(9);
    const SV::String text = c.GetParameter();
    EXPECT_EQ(text.GetToken(0, ' '), SV::String("XColumn"));
    EXPECT_EQ(text.GetToken(3, ' '), SV::String("Band\x01volume")) << "blanks become character 1";
    EXPECT_EQ(text.GetToken(11, ' '), SV::String("0.125")) << "factor without leading blanks";
    EXPECT_EQ(text.Copy(text.Len() - 1), SV::String(" ")) << "every token ends with a blank";

    for (bool withName : {true, false}) {
        XColumn r;
        r.SetParameter(withName ? text : text.Copy(8));
        EXPECT_EQ(r.Id(), 65000) << withName;
        EXPECT_EQ(r.GetCellType(), CellValue::TYPE_DOUBLE) << withName;
        EXPECT_EQ(r.GetName(), SV::String("Band volume")) << withName;
        EXPECT_EQ(r.GetUnitWithoutBrackets(), SV::String("counts per mm")) << withName;
        EXPECT_EQ(r.GetAlias(), SV::String("band vol")) << withName;
        EXPECT_EQ(r.GetAliasId(), 17) << withName;
        EXPECT_EQ(r.GetPrecision(), 3) << withName;
        EXPECT_EQ(r.GetPos(), 9) << withName;
        EXPECT_EQ(r.GetSubWidth(), 11) << withName;
        EXPECT_EQ(r.GetFullWidth(), 11) << withName;
        EXPECT_EQ(r.GetIndex(), 4) << withName;
        EXPECT_EQ(r.GetFactor(), 0.125) << withName;
        EXPECT_EQ(r.GetFlags(), c.GetFlags()) << withName;
    }
}

TEST(XColumn, SettingsText)
{
    // The settings text is code;sub width;precision;index; and reads back
    // only with four fields.
    XColumn c(1, CellValue::TYPE_DOUBLE, "A", 2, 3, 12, 0x4);
    c.SetForExport(true);
    EXPECT_EQ(c.ToColString(), SV::String("5;12;2;3;"));

    const struct
    {
        const char* text;
        bool visible, exported, fixed;
        int width, precision, index;
    } cases[] = {
        {"2;9;1;0", true, true, true, 9, 1, 0},   {"1;7;0;5;", true, false, true, 7, 0, 5},
        {"4;6;3;1;", false, true, true, 6, 3, 1}, {"0;8;4;2;", false, false, true, 8, 4, 2},
        {"1;9;1", false, false, false, 10, 2, 7},
    };
    for (const auto& k : cases) {
        XColumn r(1, CellValue::TYPE_DOUBLE, "A", 2, 7, 10, 0);
        r.FromColString(k.text);
        EXPECT_EQ(r.IsVisible(), k.visible) << k.text;
        EXPECT_EQ(r.IsForExport(), k.exported) << k.text;
        EXPECT_EQ(r.HasAllFlags(XColumn::COL_FIXED_WIDTH), k.fixed) << k.text;
        EXPECT_EQ(r.GetFullWidth(), k.width) << k.text;
        EXPECT_EQ(r.GetPrecision(), k.precision) << k.text;
        EXPECT_EQ(r.GetIndex(), k.index) << k.text;
    }
}

TEST(XColumn, RecalcWidthKeepsAFixedWiderWidth)
{
    // A width fixed by the user is only widened.
    Canvas cv(40, 40);
    const int cw = cv.dev.GetTextWidth("0");
    ASSERT_GT(cw, 0);
    // A header keeps two pixels clear of the column line at either edge.
    auto needed = [&](const SV::String& t) { return (cv.dev.GetTextWidth(t) + 4 + cw - 1) / cw; };

    XColumn c(1, CellValue::TYPE_DOUBLE, "Volume", 2, 0, 20, XColumn::COL_FIXED_WIDTH);
    c.SetUnit("cnts", 1.0);
    c.SetWidestValue(short(0)); // the header alone
    const int header = needed(c.GetHeader());
    ASSERT_LT(header, 20);
    c.RecalcWidth(cv.dev, cw, 1);
    EXPECT_EQ(c.GetFullWidth(), 20) << "the user's wider width stays";
    EXPECT_TRUE(c.HasAllFlags(XColumn::COL_FIXED_WIDTH));
    EXPECT_FALSE(c.HasAllFlags(XColumn::COL_HEADER_CHANGED));

    c.SetFullWidth(2);
    c.RecalcWidth(cv.dev, cw, 1);
    EXPECT_EQ(c.GetFullWidth(), header) << "a header that needs more widens the column";
    EXPECT_FALSE(c.HasAllFlags(XColumn::COL_FIXED_WIDTH));

    c.RecalcWidth(cv.dev, cw, 2);
    EXPECT_EQ(c.GetFullWidth(), std::max(needed("Volume"), needed("[cnts]")))
        << "two header rows: name and unit on their own lines";
    c.SetSubCount(2);
    c.RecalcWidth(cv.dev, cw, 1);
    EXPECT_EQ(c.GetSubWidth(), c.GetFullWidth() / 2);
}

TEST(XColumn, AHeaderStaysClearOfTheColumnLines)
{
    // A header of whole characters ("00000000" in characters of "0") filled
    // its column to the pixel: the column lines (two pixels at either edge)
    // covered its first and last pixels. Each header keeps four pixels more.
    Canvas cv(40, 40);
    const int cw = cv.dev.GetTextWidth("0");
    ASSERT_GT(cw, 4);
    for (const char* header : {"00000000", "0", "Flaechennormalenwinkel"}) {
        XColumn c(1, CellValue::TYPE_STRING, header, 0, 0, 1, 0);
        c.SetWidestValue(short(0));
        c.RecalcWidth(cv.dev, cw, 1);
        EXPECT_GE(c.GetFullWidth() * cw, cv.dev.GetTextWidth(header) + 4) << header;
        EXPECT_LT(c.GetFullWidth() * cw, cv.dev.GetTextWidth(header) + 4 + cw) << header;
    }
}

TEST(XColumn, RegressionValueColumnsHoldTheirWidestValuesWhenFittedToTheirHeaders)
{
    // Fitted to its header, a value column cut the leading digits off its
    // values ("3384.0" for 2268384.0 under "Integral", "2.5" under "Bkg"):
    // every column now keeps room for its widest value, measured on the
    // device with half a character free at either edge, as cells draw.
    Canvas cv(40, 40);
    const int cw = cv.dev.GetTextWidth("x"); // the table's character unit
    ASSERT_GT(cw, 0);
    struct Case
    {
        const char* what;
        short type;
        const char* name;
        short precision;
        short subCount;
        short digits;       // -1: the column's default
        const char* text;   // a widest text instead of digits
        const char* widest; // what must fit in each sub-column
    } cases[] = {
        {"a double column holds a whole integral", CellValue::TYPE_DOUBLE, "Bkg", 1, 1, -1, nullptr,
         "-6553500000000.0"},
        {"an integer column too", CellValue::TYPE_LONG, "No", 0, 1, -1, nullptr, "-6553500000000"},
        {"a narrowed column its own digits", CellValue::TYPE_DOUBLE, "Pos", 3, 1, 4, nullptr,
         "-0000.000"},
        {"and the invalid mark", CellValue::TYPE_DOUBLE, "Pos", 0, 1, 2, nullptr, "not def."},
        {"a text column its widest text", CellValue::TYPE_STRING, "Type", 0, 1, -1,
         "Bkg, QCtrl, RCtrl", "Bkg, QCtrl, RCtrl"},
        {"each of three sub-columns", CellValue::TYPE_DOUBLE, "Integral", 1, 3, -1, nullptr,
         "-6553500000000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XColumn column(1, c.type, c.name, c.precision, 0, 2, XColumn::COL_FIXED_WIDTH);
        column.SetSubCount(c.subCount);
        if (c.text)
            column.SetWidestValue(SV::String(c.text));
        else if (c.digits >= 0)
            column.SetWidestValue(c.digits);
        column.RecalcWidth(cv.dev, cw, 1);
        EXPECT_GE(column.GetSubWidth() * cw, cv.dev.GetTextWidth(c.widest) + cw)
            << column.GetSubWidth() << " characters";
        EXPECT_FALSE(column.HasSomeFlags(XColumn::COL_FIXED_WIDTH))
            << "a user's width too narrow for the values is widened";
    }

    // A text column without a widest text is as wide as its header with
    // the column lines beside it; a higher precision widens a value column.
    XColumn name(2, CellValue::TYPE_STRING, "Name", 0, 0, 2, 0);
    name.RecalcWidth(cv.dev, cw, 1);
    EXPECT_EQ(name.GetFullWidth(), (cv.dev.GetTextWidth("Name") + 4 + cw - 1) / cw);
    XColumn volume(3, CellValue::TYPE_DOUBLE, "Volume", 1, 0, 2, 0);
    volume.RecalcWidth(cv.dev, cw, 1);
    const short one = volume.GetFullWidth();
    volume.ChangePrecision(6);
    volume.RecalcWidth(cv.dev, cw, 1);
    EXPECT_GT(volume.GetFullWidth(), one);
    EXPECT_GE(volume.GetFullWidth() * cw, cv.dev.GetTextWidth("-6553500000000.000000") + cw);
    // Copies keep the widest value.
    volume.SetWidestValue(short(3));
    EXPECT_EQ(volume.Clone()->GetWidestValue(), SV::String("-000.000000"));
}

TEST(ReportColumns, ColumnByIdTriesIdThenAliasPerColumn)
{
    // Id and alias id of one column are tested before the next column.
    ReportColumns cols;
    cols.AddEntry(Column(3, 7));
    cols.AddEntry(Column(7, 12));
    EXPECT_EQ(cols.ColumnById(7), cols.GetEntry(0).get()) << "the earlier column's alias id wins";
    EXPECT_EQ(cols.ColumnById(12), cols.GetEntry(1).get());
    EXPECT_EQ(cols.IndexOfId(12), 1);
    EXPECT_EQ(cols.ColumnById(5), nullptr);
    EXPECT_EQ(cols.IndexOfId(5), ReportColumns::npos);
    EXPECT_EQ(cols.ColumnById(0xFFFF), nullptr) << "no alias (-1) never matches";

    ReportColumns named;
    auto a = std::make_shared<XColumn>(1, 0, "Lane", 0, 0, 5, 4);
    a->SetAlias("L", 9);
    named.AddEntry(a);
    EXPECT_EQ(named.ColumnByName("Lane"), a.get());
    EXPECT_EQ(named.ColumnByName("L"), a.get());
    EXPECT_EQ(named.ColumnByName("lane"), nullptr) << "names compare exactly";
}

TEST(ReportColumns, CopySharesOrClones)
{
    // Copies of a list share its columns; Copy clones them.
    ReportColumns cols;
    cols.Add(Column(1), true);
    cols.Add(Column(2), false);
    ReportColumns shared(cols);
    EXPECT_EQ(shared.GetEntry(0).get(), cols.GetEntry(0).get());

    ReportColumns all, shown;
    all.Copy(cols, true);
    shown.Copy(cols, false);
    ASSERT_EQ(all.GetCount(), 2);
    ASSERT_EQ(shown.GetCount(), 1);
    EXPECT_NE(all.GetEntry(0).get(), cols.GetEntry(0).get());
    EXPECT_EQ(shown.GetEntry(0)->Id(), 1);

    EXPECT_EQ(cols.ActivateAt(1), cols.GetEntry(1).get());
    EXPECT_EQ(cols.ActivateAt(5), nullptr);
    EXPECT_EQ(cols.GetActive(), nullptr);

    EXPECT_TRUE(cols.ChangePrecision(2, 4));
    EXPECT_FALSE(cols.ChangePrecision(2, 4)) << "already that precision";
    EXPECT_FALSE(cols.ChangePrecision(9, 1)) << "no such column";

    cols.RemoveEntry(cols.GetEntry(0).get());
    EXPECT_EQ(cols.GetCount(), 1);
}

TEST(ReportColumns, PasteTakesSettingsOfPartners)
{
    // Each own column takes the settings of the source column with its id
    // or alias id; the others stay.
    ReportColumns own, src;
    own.AddEntry(Column(1));
    own.AddEntry(Column(2));
    auto s = std::make_shared<XColumn>(9, 1, "Other", 5, 3, 22, 0x40);
    s->SetAlias("", 2);
    src.AddEntry(s);
    own.Paste(src);
    EXPECT_EQ(own.GetEntry(1)->GetPrecision(), 5);
    EXPECT_EQ(own.GetEntry(1)->GetFullWidth(), 22);
    EXPECT_EQ(own.GetEntry(1)->GetFlags(), 0x40);
    EXPECT_EQ(own.GetEntry(1)->GetName(), SV::String("Col")) << "the name is not pasted";
    EXPECT_EQ(own.GetEntry(0)->GetPrecision(), 2) << "without partner unchanged";
}

TEST(ColumnSelection, ShownIdsAndTheirText)
{
    // The shown ids in list order; text with a blank after every id.
    ReportColumns cols;
    cols.AddEntry(Column(3));
    cols.AddEntry(Column(4, -1, 0x104));
    cols.AddEntry(Column(7));
    cols.AddEntry(Column(12));
    const auto ids = GetColumnSelection(cols);
    EXPECT_EQ(ids, (std::vector<unsigned short>{3, 7, 12}));
    EXPECT_EQ(GetColumnSelectionAsString(ids), SV::String("3 7 12 "));
    EXPECT_EQ(GetColumnSelectionAsString({}), SV::String());

    const struct
    {
        const char* text;
        std::vector<unsigned short> ids;
    } cases[] = {
        {"3 7 12 ", {3, 7, 12}},
        {"  3\t7\n12", {3, 7, 12}},
        {"3 7 x 12", {3, 7}},
        {"3 7y 12", {3}},
        {"", {}},
        {"65535 65536", {65535}},
    };
    for (const auto& c : cases) {
        std::vector<unsigned short> out = {99};
        SetColumnSelectionFromString(c.text, out);
        EXPECT_EQ(out, c.ids) << c.text;
    }
}

TEST(ColumnSelection, ApplyOrdersHidesAndNotifies)
{
    // Ids 9 and 4 on columns 4, 5, 9: indexes 1, 2, 0, column 5 hidden, the
    // list sorted to 9, 4, 5, and the interface told of each change.
    gttest::BandReport iface;
    ReportColumns cols;
    cols.AddEntry(Column(4, -1, 0));
    cols.AddEntry(Column(5));
    cols.AddEntry(Column(9));
    ApplyColumnSelection(&iface, cols, {9, 4});
    ASSERT_EQ(cols.GetCount(), 3);
    EXPECT_EQ(cols.GetEntry(0)->Id(), 9);
    EXPECT_EQ(cols.GetEntry(1)->Id(), 4);
    EXPECT_EQ(cols.GetEntry(2)->Id(), 5);
    EXPECT_EQ(cols.GetEntry(0)->GetIndex(), 0);
    EXPECT_EQ(cols.GetEntry(1)->GetIndex(), 1);
    EXPECT_EQ(cols.GetEntry(2)->GetIndex(), 2);
    EXPECT_FALSE(cols.GetEntry(2)->IsVisible());
    EXPECT_EQ(iface.changedColumns, (std::vector<unsigned short>{4, 5}))
        << "4 shown anew, 5 hidden, 9 unchanged";
    ApplyColumnSelection(nullptr, cols, {5});
    EXPECT_EQ(cols.GetEntry(0)->Id(), 5) << "works without an interface";
}

} // namespace
