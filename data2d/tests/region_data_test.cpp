// The region record: descriptions, derived values, flag rules and
// predicates, and its tags through an evaluation file (old 16-bit flags
// included).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "data2d/list/region_list.h"
#include "data2d/region/region_data.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A record whose measured values a test sets.
class Record : public RegionData
{
public:
    // Only integral, area and position vary between tests; the other three measured values stay
    // fixed because no expectation on this class depends on them.
    void Measure(double integral, double area, double x = 0, double y = 0)
    {
        SetMeasured(integral, 1, 9, area, 0.5, DPair(x, y));
    }
};

TEST(RegionDataDescription, TextsByNumberNameOwnerAndStandard)
{
    // The line closes with ")" after a name or value, loses " (" when the
    // bracket stays empty, and shows values with the owner's units.
    RegionList owner;
    // Activity, distance, calibration and area get their own unit texts, so a description that
    // picks the wrong one shows up in the strings below.
    owner.SetActivityUnit(SV::String("cts"));
    owner.SetDistUnit(SV::String("mm"));
    owner.SetCalibrationUnit(SV::String("ng"));
    owner.SetAreaUnit(SV::String("mm2"));

    Record plain;
    // A record without a number prints no "R" part, so the text starts with the blank that would
    // otherwise follow the number. Group 0 is still printed.
    EXPECT_EQ(plain.GetDescription(), " in group 0");

    Record named;
    named.SetName(SV::String("A"), SV::String());
    EXPECT_EQ(named.GetDescription(), " in group 0 (A)");

    Record owned;
    owned.SetRegionNumber(5);
    owned.SetGroupNumber(2);
    owned.SetName(SV::String("A"), SV::String("id"));
    // With the background of 2 per pixel set next, the description shows 100 - 2 * 10 = 80, not
    // the raw integral of 100.
    owned.Measure(100, 10, 3, 4);
    owned.SetBkgValue(2);
    owned.SetOwner(&owner);
    EXPECT_EQ(owned.GetDescription(), "R5 in group 2 (A 80 cts on position(3 mm, 4 mm))");

    // The standard's text follows the closing bracket of the position without a blank, and its
    // unit is the owner's calibration unit.
    owned.SetStd(7);
    EXPECT_EQ(owned.GetDescription(), "R5 in group 2 (A 80 cts on position(3 mm, 4 mm)std. 7 ng)");

    Record recalculated;
    recalculated.SetOwner(&owner);
    recalculated.Measure(50, 5);
    recalculated.SetCalibration(1.5, false, false);
    // Mode and factor are changed on the owner after the record was measured, so the description
    // has to take them from the owner when it is asked. A distance factor of 0.5 makes one pixel
    // 0.5 * 0.5 = 0.25 mm2, the divisor in the sum below.
    owner.SetCalibrationMode(1);
    owner.SetDistanceFactor(0.5);
    // Per area: (50 / 5 - 0) / 0.25 = 40 in cts/mm2.
    EXPECT_EQ(recalculated.GetDescription(),
              " in group 0 (40 cts/mm2 on position(0 mm, 0 mm)recalc. 1.5 ng)");

    Record numbers;
    // A negative number prints no "R" part, just like a missing one. The group wraps: 40000 -
    // 65536 = -25536.
    numbers.SetRegionNumber(-3);
    numbers.SetGroupNumber(40000);
    EXPECT_EQ(numbers.GetDescription(), " in group -25536") << "numbers print as signed 16 bits";
}

TEST(RegionDataValues, EmptyAreaBackgroundsAndCircularity)
{
    // With area 0 the two per-area values cannot be divided and answer REG_UNDEFINED, while the
    // integral less its background is plainly 0.
    Record empty;
    EXPECT_EQ(empty.GetIntegralMinusBkg(), 0);
    EXPECT_EQ(empty.GetIntegralPerArea(), REG_UNDEFINED);
    EXPECT_EQ(empty.GetIntegralPerAreaMinusBkg(), REG_UNDEFINED);

    Record r;
    // Worked through: the background takes 3 * 20 = 60 of the integral, leaving 100 - 60 = 40; per
    // area that is 100 / 20 = 5, and 5 - 3 = 2 after the background.
    r.Measure(100, 20);
    r.SetBkgValue(3);
    EXPECT_EQ(r.GetIntegralMinusBkg(), 40);
    EXPECT_EQ(r.GetIntegralPerArea(), 5);
    EXPECT_EQ(r.GetIntegralPerAreaMinusBkg(), 2);
    EXPECT_EQ(r.GetIntegralBkg(), 60);

    // Rows with their own background ignore the one set from outside.
    for (uint32_t own : {REGFLAG_AVERAGE, REGFLAG_SUM, REGFLAG_LOCAL_BKG}) {
        Record o;
        o.Measure(100, 20);
        // This value is set before the flag, so all three kinds accept it. The 4 set after the
        // flag replaces it on average and sum rows, while a local-background record still holds 3.
        o.SetBkgValue(3);
        o.AddFlags(own);
        // The record's own background is kept apart from the outside one: GetBkg answers with this
        // 1 whichever value GetBkgValue holds.
        o.SetOwnBkg(1);
        o.SetBkgValue(4);
        EXPECT_EQ(o.GetBkg(), 1) << own;
        EXPECT_EQ(o.GetBkgValue(), own == REGFLAG_LOCAL_BKG ? 3 : 4)
            << "only a local-background region refuses an outside background";
    }

    Record c;
    // A value set beforehand shows that a calculation without a perimeter returns 0 but does not
    // write that 0 into the record.
    c.SetCircularity(0.25);
    EXPECT_EQ(c.CalcCircularity(), 0) << "no perimeter";
    EXPECT_EQ(c.GetCircularity(), 0.25) << "left unchanged";
    c.Measure(100, 13);
    // Circularity is 4 * pi * area / perimeter squared. This perimeter squared is 4 * pi * 10, so
    // an area of 13 gives 13 / 10 = 1.3, which is above the cap.
    c.SetPerimeter(std::sqrt(12.566370614359172 * 10));
    EXPECT_EQ(c.CalcCircularity(), 1) << "1.3 is capped at 1";
    EXPECT_EQ(c.GetCircularity(), 1);
    // The second perimeter brings the result below the cap, about 0.41, so the formula itself is
    // compared here.
    c.SetPerimeter(20);
    EXPECT_DOUBLE_EQ(c.CalcCircularity(), 12.566370614359172 * 13 / 400);
}

TEST(RegionDataFlags, LimitsCalibrationStdAndPredicates)
{
    Record r;
    // Limits that span the whole range from 0 to the given maximum count as no limits. Narrowing
    // either end by one, as in the next two calls, is enough to set them.
    r.SetLimits(SV::T_RANGE<int32_t>(0, 255), 255);
    EXPECT_FALSE(r.HasLimits());
    r.SetLimits(SV::T_RANGE<int32_t>(1, 255), 255);
    EXPECT_TRUE(r.HasLimits());
    EXPECT_EQ(r.GetLimits(), SV::T_RANGE<int32_t>(1, 255));
    r.SetLimits(SV::T_RANGE<int32_t>(0, 254), 255);
    EXPECT_TRUE(r.HasLimits());

    r.SetCalibration(2, true, true);
    // The values add up, 2 + 3 = 5, and passing false leaves flags set earlier in place.
    // SetCalibration, by contrast, replaces the value and both flags, so it can clear them.
    r.AddCalibration(3, false, false);
    EXPECT_EQ(r.GetCalibrated(), 5);
    EXPECT_TRUE(r.IsExtrapolated() && r.IsCaliNotOk()) << "AddCalibration only sets the flags";
    r.SetCalibration(1, false, false);
    EXPECT_FALSE(r.IsExtrapolated() || r.IsCaliNotOk());
    r.SetCalibration(1, true, true);
    r.ClearCalibration();
    EXPECT_FALSE(r.IsCalibrated());
    EXPECT_FALSE(r.IsExtrapolated() || r.IsCaliNotOk());

    r.SetStd(4);
    EXPECT_TRUE(r.IsStd());
    EXPECT_EQ(r.GetStd(), 4);

    // One row of the table: the flags and group a record is given, then the answers expected from
    // the six predicates in the order they are checked.
    struct Case
    {
        uint32_t flags;
        uint16_t group;
        bool regular, bkg, limits, local, total, isTotal;
    };
    // Sum and header rows refuse everything. Background, limits and local background exclude one
    // another, and a standard can take limits or a local background but cannot become a background
    // or a total. The group matters for totals alone: the same REGFLAG_TOTAL_REGION counts as a
    // total in group 1 and not in group 0.
    const Case cases[] = {
        {0, 0, true, true, true, true, false, false},
        {0, 1, true, true, true, true, true, false},
        {REGFLAG_SUM, 1, false, false, false, false, false, false},
        {REGFLAG_HEADER2, 1, false, false, false, false, false, false},
        {REGFLAG_BKG, 1, true, true, false, false, false, false},
        {REGFLAG_LIMITS, 1, true, false, true, false, true, false},
        {REGFLAG_LOCAL_BKG, 1, true, false, false, true, true, false},
        {REGFLAG_STD, 1, true, false, true, true, false, false},
        {REGFLAG_TOTAL_REGION, 1, true, false, true, true, true, true},
        {REGFLAG_TOTAL_REGION, 0, true, false, true, true, false, false},
        {REGFLAG_PERCENT_REF, 1, true, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        // AddFlags adds to what is there, so each case needs a new record to keep the flags of the
        // previous one out.
        Record x;
        x.AddFlags(c.flags);
        x.SetGroupNumber(c.group);
        EXPECT_EQ(x.IsRegular(), c.regular) << std::hex << c.flags;
        EXPECT_EQ(x.CanSetBkg(), c.bkg) << std::hex << c.flags;
        EXPECT_EQ(x.CanSetLimits(), c.limits) << std::hex << c.flags;
        EXPECT_EQ(x.CanSetLocalBkg(), c.local) << std::hex << c.flags;
        EXPECT_EQ(x.CanSetTotal(), c.total) << std::hex << c.flags;
        EXPECT_EQ(x.IsTotal(), c.isTotal) << std::hex << c.flags;
    }
}

TEST(RegionDataFlags, RegionTypeTextFirstMatch)
{
    // The pairs fix the order of the tests: limits and local background win over background,
    // background over sum, sum over remainder, and average over standard. Changing that order
    // changes the text of records with several flags. Flags that name no type give an empty text.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, ""},
        {REGFLAG_LIMITS | REGFLAG_BKG, "IntLim"},
        {REGFLAG_LOCAL_BKG | REGFLAG_BKG, "LclBkg"},
        {REGFLAG_BKG | REGFLAG_SUM, "Bkg"},
        {REGFLAG_SUM | REGFLAG_REMAINDER, "Sum"},
        {REGFLAG_REMAINDER, "Rem"},
        {REGFLAG_TOTAL_REGION, "Ttl"},
        {REGFLAG_TOTAL, "Ttl"},
        {REGFLAG_AVERAGE | REGFLAG_STD, "Average"},
        {REGFLAG_STD, "Standard"},
        {REGFLAG_MEASURED | REGFLAG_PERCENT_REF, ""},
    };
    for (const auto& [flags, text] : cases) {
        Record r;
        r.AddFlags(flags);
        EXPECT_EQ(r.GetRegionType(), text) << std::hex << flags;
    }
}

TEST(PseudoRegion, KindsNamesResetAndSelection)
{
    // The constructor derives the name from the kind flag, and a header kind gets an empty one.
    // These long names differ from the short texts of GetRegionType, "Rem" and "Ttl".
    EXPECT_EQ(PseudoRegion(REGFLAG_SUM).GetName(), "Sum");
    EXPECT_EQ(PseudoRegion(REGFLAG_REMAINDER).GetName(), "Remainder");
    EXPECT_EQ(PseudoRegion(REGFLAG_TOTAL).GetName(), "Total");
    PseudoRegion header(REGFLAG_HEADER1);
    EXPECT_EQ(header.GetName(), "");
    EXPECT_EQ(header.GetRegionType(), "");
    EXPECT_EQ(header.GetFlags(), REGFLAG_HEADER1);
    EXPECT_EQ(header.GetCalibrated(), REG_UNDEFINED);

    PseudoRegion sum(REGFLAG_SUM);
    // Values, calibration flags and time stamp are all filled first, so that Reset has something
    // to clear in each of them.
    sum.SetValues(10, 1, 5, 4, 2);
    sum.SetCalibration(3, true, true);
    sum.SetTimeStamp(SV::String("u"), SV::String("c"), TimeStamp());
    EXPECT_TRUE(sum.HasTimeStamp());
    sum.Reset();
    EXPECT_EQ(sum.GetIntegral(), 0);
    EXPECT_EQ(sum.GetArea(), 0);
    EXPECT_EQ(sum.GetMaxActivity(), 0);
    EXPECT_EQ(sum.GetDeviation(), REG_UNDEFINED);
    EXPECT_EQ(sum.GetCalibrated(), 3) << "Reset keeps the calibrated value";
    EXPECT_FALSE(sum.IsExtrapolated() || sum.IsCaliNotOk());
    EXPECT_FALSE(sum.HasTimeStamp());
    EXPECT_EQ(sum.GetStampUser(), "");

    EXPECT_FALSE(sum.IsSelected());
    sum.Select(true);
    EXPECT_TRUE(sum.IsSelected());
    // Code that holds only a RegionData reference must see the same selection state as code that
    // holds the PseudoRegion.
    RegionData& base = sum;
    EXPECT_TRUE(base.IsSelected()) << "selection answers through the record";
}

TEST(RegionDataStorage, EveryTagRoundTripsAndOldFlagsLoad)
{
    // Every stored field comes back; owner, backgrounds and calibrated do not
    // travel; a file of now holds flags under tag 133 only.
    TempDir dir;
    // The bits of 0x12340000 lie above the low 16, so they come back only if the flags are stored
    // at full width.
    PseudoRegion out(REGFLAG_SUM | REGFLAG_LOCAL_BKG | 0x12340000u);
    out.SetRegionNumber(-7);
    // 65000 is beyond the signed 16-bit range and must come back unsigned, although descriptions
    // print it signed.
    out.SetGroupNumber(65000);
    out.SetName(SV::String("spot"), SV::String("n1"));
    out.SetRegionInfo(SV::String("info"));
    out.SetValues(123.5, -1.25, 99, 17, 0.75);
    out.SetPerimeter(33);
    out.SetCircularity(0.5);
    out.SetStd(8);
    // The range is narrower than 0 to 65535, so it counts as limits, and its upper end of 60000
    // would not fit a signed 16-bit value.
    out.SetLimits(SV::T_RANGE<int32_t>(12, 60000), 65535);
    out.SetRFPoint(DPair(0.25, 0.5));
    out.SetTransformedPosition(DPoint(7.5, -2));
    const TimeStamp stamp(SV::Date(3, 4, 2024), SV::Time(5, 6, 7), TimeZone(60));
    out.SetTimeStamp(SV::String("anna"), SV::String("moved"), stamp);
    out.SetBkgValue(5);
    out.SetOwnBkg(6);

    PseudoRegion in(0);
    int ok102 = -1;
    unsigned short old = 0;
    // Writer and reader register their record under the same tag 1; a different tag on one side
    // would leave the loaded record empty.
    ovrtest::Holder a([&](XLoadList* l, short) { l->Registrate(1, &out); });
    ovrtest::Holder b([&](XLoadList* l, short) { l->Registrate(1, &in); });
    ASSERT_EQ(ovrtest::RoundTrip(dir / "rec", a, b), XERR_NONE);
    EXPECT_EQ(in.GetFlags(), out.GetFlags());
    EXPECT_EQ(in.GetRegionNumber(), -7);
    EXPECT_EQ(in.GetGroupNumber(), 65000);
    EXPECT_EQ(in.GetName(), "spot");
    EXPECT_EQ(in.GetNameId(), "n1");
    EXPECT_EQ(in.GetRegionInfo(), "info");
    EXPECT_EQ(in.GetIntegral(), 123.5);
    EXPECT_EQ(in.GetMinActivity(), -1.25);
    EXPECT_EQ(in.GetMaxActivity(), 99);
    EXPECT_EQ(in.GetArea(), 17);
    EXPECT_EQ(in.GetDeviation(), 0.75);
    EXPECT_EQ(in.GetPerimeter(), 33);
    EXPECT_EQ(in.GetCircularity(), 0.5);
    EXPECT_EQ(in.GetStd(), 8);
    EXPECT_EQ(in.GetLimits(), SV::T_RANGE<int32_t>(12, 60000));
    EXPECT_EQ(in.GetRFPoint(), DPair(0.25, 0.5));
    EXPECT_EQ(in.GetTransformedPosition(), DPoint(7.5, -2));
    EXPECT_EQ(in.GetStampUser(), "anna");
    EXPECT_EQ(in.GetStampComment(), "moved");
    EXPECT_EQ(in.GetTimeStamp(), stamp);
    EXPECT_EQ(in.GetBkgValue(), 0) << "the background is computed again, not stored";
    EXPECT_EQ(in.GetOwnBkg(), 0);

    // No tag 102 in a file of now.
    ovrtest::Holder probe([&](XLoadList* l, short) {
        // The probe opens tag 1 itself and asks for nothing but tag 102 inside it. A tag that is
        // asked for but absent is no error, so the read succeeds and ok102 tells whether the tag
        // was found.
        l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          n->Registrate(102, &old, 1, &ok102);
                      }));
    });
    XLoader r((dir / "rec").c_str(), XLOAD_LOAD);
    ASSERT_EQ(r.Read(&probe), XERR_NONE);
    EXPECT_NE(ok102, 1) << "flags are written under tag 133 only";

    // An old file: 16-bit flags under tag 102, no tag 133.
    uint16_t oldFlags = 0x8021;
    short number = 4;
    ovrtest::Holder oldFile([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          n->Registrate(102, &oldFlags);
                          n->Registrate(100, &number);
                      }));
    });
    // The record starts with a bit above the low 16. Loading replaces only the low half, so
    // 0x40000 stays and 0x8021 is added: 0x48021.
    PseudoRegion back(0x40000);
    ovrtest::Holder c([&](XLoadList* l, short) { l->Registrate(1, &back); });
    ASSERT_EQ(ovrtest::RoundTrip(dir / "old", oldFile, c), XERR_NONE);
    EXPECT_EQ(back.GetFlags(), 0x48021u) << "the low 16 bits come from tag 102";
    EXPECT_EQ(back.GetRegionNumber(), 4);
}

TEST(RegionDataStorage, TruncatedRecordFailsWithoutCrash)
{
    // Every cut of a written record reads back with an error or a partial
    // record, never a crash or a read past the data.
    TempDir dir;
    PseudoRegion out(REGFLAG_SUM);
    out.SetName(SV::String("abc"), SV::String("x"));
    ovrtest::Holder a([&](XLoadList* l, short) { l->Registrate(1, &out); });
    {
        // The inner scope destroys the writer before the file's bytes are read.
        XLoader w((dir / "full").c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&a), XERR_NONE);
    }
    const std::string bytes = ReadBytes(dir / "full");
    // The cuts are 0, 7, 14 and so on, all shorter than the file, so the complete record is not
    // among them. Cut 0 is an empty file and must fail as well.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        WriteBytes(dir / "cut", bytes.substr(0, cut));
        PseudoRegion in(0);
        ovrtest::Holder b([&](XLoadList* l, short) { l->Registrate(1, &in); });
        XLoader r((dir / "cut").c_str(), XLOAD_LOAD);
        EXPECT_NE(r.Read(&b), XERR_NONE) << "cut at " << cut;
    }
}

} // namespace
