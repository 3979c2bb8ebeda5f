// Region labels are built from report columns with their flags and font,
// and kept in the evaluation file and in the module's ini keys.
#include "report_test_util.h"

#include "framework/extension/x_app_extension.h"
#include "graphtable/core/region_label_format.h"
#include "platform/sv/config.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using gttest::ReportFixture;

// The name "Regions" matters: IniKeys selects the ini group of that name to find the keys this
// extension wrote.
struct Ext : XAppExtension
{
    Ext() : XAppExtension(DynamicLibrary(), "", "Regions") { SetName("Regions"); }
    short XId() const override { return 7; }
};

// The sample report with a unit on the area column.
struct LabelFixture : ReportFixture
{
    // Units are set here so the expected texts don't depend on the sample report's own. \xB2 is
    // one byte, and a hex digit placed right after it in a literal would be read as part of the
    // escape.
    LabelFixture()
    {
        report.GetColumns().ColumnById(gttest::COL_AREA)->SetUnit("mm\xB2", 1.0);
        report.GetColumns().ColumnById(gttest::COL_COUNT)->SetUnit("", 1.0);
    }
    // Builds a fresh format for each call, so nothing carries over between cases and its own label
    // flags are still the default 242. The default row 1 is band "b".
    SV::String Label(std::vector<unsigned short> ids, long flags, int32_t row = 1)
    {
        RegionLabelFormat f;
        f.SetColumnSelection(ids);
        return f.GetLabelText(row, report.GetColumns(), iface.get(), flags);
    }
};

TEST(RegionLabelFormat, Defaults)
{
    // A new format has no label, label flags 242, draw flags 0x1000 and a
    // transparent Arial font.
    RegionLabelFormat f;
    EXPECT_FALSE(f.HasLabel());
    // 242 is 0xF2, the bits 0x80, 0x40, 0x20, 0x10 and 0x02.
    EXPECT_EQ(f.GetLabelFlags(), 242);
    EXPECT_EQ(f.GetDrawFlags(), 0x1000);
    EXPECT_EQ(f.GetFont().GetName(), SV::String("Arial"));
    EXPECT_EQ(f.GetFont().GetSize(), SV::T_SIZE<short>(0, 100));
    EXPECT_TRUE(f.GetFont().IsTransparent());
    // Ids are separated by blanks, and the blank after the last one belongs to the text: the
    // getter below returns it too.
    f.SetColumnsAsString("4 2 ");
    EXPECT_TRUE(f.HasLabel());
    EXPECT_TRUE(f.HasColumn(2));
    EXPECT_FALSE(f.HasColumn(3));
    EXPECT_EQ(f.GetColumnsAsString(), SV::String("4 2 "));
}

TEST(RegionLabelFormat, LabelLines)
{
    // Each flag adds its part; band "b" has count 30, volume 12.50, area 4.0 mm².
    LabelFixture f;
    const struct
    {
        // An id without a column, here 99, leaves an empty line between two others but none at the
        // start of the label.
        std::vector<unsigned short> ids;
        // As the cases show, 0x01 appends the unit, 0x02 the value, 0x04 puts the column title
        // first and 0x08 brackets the unit. Without 0x10 the numbers are padded to ten characters.
        // 0x40 strips the leading blank of the whole text only, so the second line keeps its own.
        // Volume has no unit, yet 0x13 still leaves the separating blank: " 12.50 ".
        long flags;
        const char* text;
    } cases[] = {
        {{2, 3}, 0x12, " 30\n 12.50"},
        {{2, 3}, 0x52, "30\n 12.50"},
        {{2, 3}, 0x02, "    30    \n    12.50 "},
        {{2, 1}, 0x22, " 30\n b"},
        {{2, 3}, 0x22, "    30    \n    12.50 "},
        {{4}, 0x17, "Area  4.0 mm\xB2"},
        {{4}, 0x1F, "Area  4.0 [mm\xB2]"},
        {{4}, 0x13, " 4.0 mm\xB2"},
        {{1}, 0x13, " b"},
        {{3}, 0x13, " 12.50 "},
        {{4, 99, 2}, 0x12, " 4.0\n\n 30"},
        {{99, 2}, 0x12, " 30"},
        {{4}, 0x55, "Area mm\xB2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.Label(c.ids, c.flags), SV::String(c.text))
            << "flags " << std::hex << c.flags << " first id " << c.ids[0];
    // 242 contains 0x40, hence "30" and not " 30" as with 0x12.
    EXPECT_EQ(f.Label({2}, 0), SV::String("30")) << "flags 0: the format's own (242, trimmed)";
}

TEST(RegionLabelFormat, Legend)
{
    // The legend names every listed column with its bracketed unit.
    LabelFixture f;
    RegionLabelFormat format;
    format.SetColumnSelection({4, 1, 3});
    // Lines follow the selection order 4, 1, 3. Columns without a unit keep the blank after their
    // name, and no line break follows the last one.
    EXPECT_EQ(format.GetLegendText(f.report.GetColumns(), f.iface.get()),
              SV::String("Area [mm\xB2]\nName \nVolume "));
}

TEST(RegionLabelFormat, DrawFlagsFollowTheFont)
{
    // Draw flag 0x1000 and the font's transparency stay in step.
    RegionLabelFormat f;
    // Here the flag drives the font; the SetFont calls below go the other way, from font to flag.
    f.SetDrawFlags(0);
    EXPECT_FALSE(f.GetFont().IsTransparent());
    SV::Font font("Courier", SV::T_SIZE<short>(0, 80));
    font.ChangeTransparent(true);
    f.SetFont(font);
    EXPECT_TRUE(f.HasDrawFlags(0x1000));
    font.ChangeTransparent(false);
    f.SetFont(font);
    EXPECT_FALSE(f.HasDrawFlags(0x1000));
    // The opaque font has just cleared 0x1000, so the flags start from 0 and exactly 0x2 is left
    // after the clear below.
    f.AddDrawFlags(0x3);
    EXPECT_TRUE(f.HasDrawFlags(0x3));
    // Every bit asked for must be set: 0x3 lacks the 0x4 of 0x7.
    EXPECT_FALSE(f.HasDrawFlags(0x7));
    f.ClearDrawFlags(0x1);
    EXPECT_EQ(f.GetDrawFlags(), 0x2);
    // Passing false clears the bits: 0xF2 without 0x40 is 0xB2. Adding 0x1 gives 0xB3, which
    // contains 0x31.
    f.SetLabelFlags(0x40, false);
    EXPECT_EQ(f.GetLabelFlags(), 0xB2);
    f.AddLabelFlags(0x1);
    EXPECT_TRUE(f.HasLabelFlags(0x31));
}

TEST(RegionLabelFormat, EvaluationFileRoundTrip)
{
    // Font, flags and the column list come back from the evaluation file.
    TempDir dir;
    RegionLabelFormat saved;
    // The ids are unsorted, so sorting would show, and 40000 lies above 32767, so a signed 16-bit
    // id would not survive.
    saved.SetColumnSelection({12, 3, 40000});
    saved.SetLabelFlags(0x17);
    SV::Font font("Liberation Mono", SV::T_SIZE<short>(0, 90));
    font.ChangeLineOrientation(450);
    saved.SetFont(font);
    saved.AddDrawFlags(0x20);
    ASSERT_EQ(gttest::WriteObject(dir / "label.vdx", saved), XERR_NONE);
    RegionLabelFormat read;
    ASSERT_EQ(gttest::ReadObject(dir / "label.vdx", read), XERR_NONE);
    EXPECT_EQ(read, saved);
    EXPECT_EQ(read.GetColumnSelection(), (std::vector<unsigned short>{12, 3, 40000}));
    RegionLabelFormat other = read;
    other.SetColumnSelection({3, 12, 40000});
    EXPECT_NE(other, saved) << "the order of the columns counts";
}

TEST(RegionLabelFormat, IniKeys)
{
    // The five keys are written under the prefix and read back; missing
    // keys leave every field as it is.
    const std::string path =
        std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/label-keys.ini";
    // Keys left by an earlier run would break the "no keys" check.
    std::remove(path.c_str());
    SV::Config ini(SV::String(path.c_str()));
    // The preferences now refer to the local ini, so they must be reset to null before it goes out
    // of scope. The checks in between are EXPECTs, which let the test run on to that reset.
    XAppExtension::SetPreferences(&ini);
    Ext ext;

    RegionLabelFormat untouched;
    // Values that differ from the defaults, so a read that reset fields to their defaults would be
    // noticed.
    untouched.SetColumnSelection({5});
    untouched.SetDrawFlags(0x1004);
    const RegionLabelFormat before = untouched;
    untouched.ReadKeys(&ext, "Spot");
    EXPECT_EQ(untouched, before) << "no keys: unchanged";

    RegionLabelFormat saved;
    saved.SetColumnSelection({3, 7});
    SV::Font font("Liberation Serif", SV::T_SIZE<short>(0, 140));
    font.ChangeLineOrientation(900);
    saved.SetFont(font); // opaque: draw flag 0x1000 cleared
    // Must follow SetFont, which changes 0x1000; together they leave 0x8, written as decimal "8".
    saved.AddDrawFlags(0x8);
    saved.WriteKeys(&ext, "Spot");
    ini.SetGroup("Regions");
    EXPECT_EQ(ini.ReadKey("Spot.Label"), SV::String("3 7 ")) << "the value as it was written";
    EXPECT_EQ(ini.ReadKey("Spot.Escape"), SV::String("900"));
    EXPECT_EQ(ini.ReadKey("Spot.Size"), SV::String("140"));
    EXPECT_EQ(ini.ReadKey("Spot.FontMode"), SV::String("8"));
    EXPECT_EQ(ini.ReadKey("Spot.Name"), SV::String("Liberation Serif"));

    // A new format is transparent with 0x1000 set, so the opaque result below can only come from
    // the keys read.
    RegionLabelFormat read;
    read.ReadKeys(&ext, "Spot");
    EXPECT_EQ(read.GetColumnSelection(), (std::vector<unsigned short>{3, 7}));
    EXPECT_EQ(read.GetFont().GetName(), SV::String("Liberation Serif"));
    EXPECT_EQ(read.GetFont().GetSize(), SV::T_SIZE<short>(0, 140));
    EXPECT_EQ(read.GetFont().GetLineOrientation(), 900);
    EXPECT_EQ(read.GetDrawFlags(), 0x8);
    EXPECT_FALSE(read.GetFont().IsTransparent()) << "transparency from draw flag 0x1000";
    EXPECT_EQ(read.GetLabelFlags(), 242) << "label flags are not kept in the ini";
    XAppExtension::SetPreferences(nullptr);
    std::remove(path.c_str());
}

TEST(RegionLabelFormat, AValueInOneOfItsColumns)
{
    // Rows 2 and 3 have no volume ("--", "not def."); every row has a count.
    LabelFixture f;
    const struct
    {
        // One listed column with a value is enough: {3, 2} holds in row 2 through the count.
        // Unknown ids and an empty list give no value.
        std::vector<unsigned short> ids;
        int32_t row;
        bool value;
    } cases[] = {
        {{3}, 1, true},      {{3}, 2, false},  {{3}, 3, false}, {{3, 2}, 2, true},
        {{99, 3}, 3, false}, {{99}, 1, false}, {{}, 1, false},  {{1, 3}, 2, true},
    };
    for (const auto& c : cases) {
        RegionLabelFormat format;
        format.SetColumnSelection(c.ids);
        EXPECT_EQ(format.HasValueIn(c.row, f.report.GetColumns(), f.iface.get()), c.value)
            << ::testing::PrintToString(c.ids) << ", row " << c.row;
    }
    RegionLabelFormat format;
    format.SetColumnSelection({3});
    // The same column and row give true with an interface, in the first case above.
    EXPECT_FALSE(format.HasValueIn(1, f.report.GetColumns(), nullptr)) << "no interface";
}

} // namespace
