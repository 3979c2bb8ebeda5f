// Spotting and field descriptions and their lists: spot geometry, tabs and
// their gap points, Check, common descriptions, and the array module's
// table files read and written back byte for byte.
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_dot.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/tests/array_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

TEST(SpottingInfo, SpotGeometry)
{
    // Diameters, the dot bound, scaling and resolution changes, and the
    // local background shapes.
    SpottingMatrixInfo info;
    EXPECT_EQ(info.GetSpotDiameter(), 10);
    EXPECT_EQ(info.GetMaxDiameter(), 10);
    // The dot supplies only the centre. The description supplies the extent, so the same dot is
    // measured again below after the diameter has changed.
    GridDot dot;
    dot.SetPosition(LPoint(50, 60));
    // The bounds include both ends: 45 to 54 is 10 pixels, with 5 to the left of the centre at 50
    // and only 4 to the right. An odd diameter of 7 reaches 3 to each side, giving 47 to 53
    // further down.
    EXPECT_EQ(info.GetDotBound(dot), LRect(45, 55, 54, 64)) << "an even diameter loses a pixel";
    EXPECT_EQ(info.GetDotArea(), info.GetShape().GetArea());
    EXPECT_GT(info.GetDotArea(), 60);

    // The two arguments are the spot's own diameter and the largest one. Radii are halved
    // downwards, so 7 gives 3 and 9 gives 4, and the bound that follows uses the 7, not the 9.
    info.SetDiameter(7, 9);
    EXPECT_EQ(info.GetSpotRadius(), 3);
    EXPECT_EQ(info.GetMaxRadius(), 4);
    EXPECT_EQ(info.GetSpotDiameter(), 7);
    EXPECT_EQ(info.GetDotBound(dot), LRect(47, 57, 53, 63));

    SpottingMatrixInfo half;
    // 10 pixels halved are 5, whose radius rounds down to 2.
    half.Scale(0.5, 0.5);
    EXPECT_EQ(half.GetSpotDiameter(), 5);
    EXPECT_EQ(half.GetSpotRadius(), 2);

    SpottingMatrixInfo fine;
    // Halving the pixel width doubles the pixel count. 20 pixels of 0.05 mm are 1 mm, the same as
    // the default 10 pixels at 0.1 mm.
    fine.SetResUnit(ResUnit(XUNIT_MM, 0.05, 0.05));
    EXPECT_EQ(fine.GetSpotDiameter(), 20) << "the spot keeps its size in millimetres";
    EXPECT_EQ(fine.GetResUnit().GetWidth(), 0.05);
    SpottingMatrixInfo fromNothing;
    // With an old resolution of 0 there is no ratio from which to convert the diameter, so it has
    // to stay at 10 while the new unit is still accepted.
    fromNothing.SetResolution(XUNIT_PIXEL, 0, 0);
    fromNothing.SetResUnit(ResUnit(XUNIT_MM, 0.05, 0.05));
    EXPECT_EQ(fromNothing.GetSpotDiameter(), 10) << "from resolution 0 only the unit is taken";
    EXPECT_EQ(fromNothing.GetResUnit().GetUnit(), XUNIT_MM);

    SpottingMatrixInfo local;
    // The gap and the ring width each count on both sides of the spot: 10 + 2 * 2 = 14 for the
    // inflated circle, then 14 + 2 * 3 = 20 for the outer one.
    EXPECT_TRUE(local.InitLocalDotBkg(2, 3));
    EXPECT_EQ(local.GetInflatedDiameter(), 14);
    EXPECT_EQ(local.GetLocalDiameter(), 20);
    EXPECT_GT(local.GetOuterShape().GetArea(), local.GetInflatedShape().GetArea());
    // This call works on the object that already holds the dot background's shapes. The outer
    // circle must therefore be emptied and not left over from the call above; a width of -1 marks
    // that there is no ring around the single spot.
    local.InitLocalSpottingBkg(1, 4);
    EXPECT_EQ(local.GetOuterShape().GetArea(), 0);
    EXPECT_EQ(local.GetLocalBkgWidth(), -1);
    EXPECT_EQ(local.GetLocalRingWidth(), 4);
    local.ClearLocalInfo();
    EXPECT_EQ(local.GetInflatedShape().GetArea(), 0);
    EXPECT_TRUE(local.InitAlignInfo(0.5));
    EXPECT_GT(local.GetAlignShape().GetArea(), 0);

    // Out-of-range sizes are reported by the Init call's return value, not by SetDiameter. After
    // the failure the area is 0, so a caller that ignores the result measures no pixels.
    SpottingMatrixInfo huge;
    huge.SetDiameter(1e9, 1e9);
    EXPECT_FALSE(huge.InitShape()) << "no circle for a radius beyond a 16-bit diameter";
    EXPECT_EQ(huge.GetDotArea(), 0);
    // NaN compares false with everything, so a plain upper or lower limit test would not
    // necessarily catch it. It gets its own case for that reason.
    huge.SetDiameter(NAN, 3);
    EXPECT_FALSE(huge.InitInfo());
}

TEST(SpottingInfo, SetSizeResizesPatterns)
{
    // Starts at 2 x 2 with only a repeat pattern, so the resize has to grow one pattern from 4 to
    // 15 entries and must not create the label pattern that was never there.
    SpottingMatrixInfo info(2, 2);
    info.InitRepeatPattern(true);
    info.SetSize(3, 5);
    EXPECT_EQ(info.GetRepeatPattern().GetCount(), 15);
    EXPECT_FALSE(info.HasLabelPattern());
}

TEST(FieldInfo, SetSizeResizesPatterns)
{
    // Regression: a field description kept its patterns at the old count,
    // so that cells beyond it had no entry and surplus entries stayed.
    struct Case
    {
        bool repeat, label;
        short rows, cols;
    };
    // The cases cover each pattern alone, both together and neither. All but the last grow the
    // cell count beyond the 4 cells of the 2 x 2 start, and the last checks that resizing creates
    // nothing.
    const Case cases[] = {
        {true, false, 3, 5}, {false, true, 1, 7}, {true, true, 4, 4}, {false, false, 6, 2}};
    for (const Case& c : cases) {
        FieldMatrixInfo info(2, 2);
        if (c.repeat) info.InitRepeatPattern(true);
        if (c.label) {
            PatternInfo label;
            ASSERT_TRUE(label.Size(4));
            // Marks the last of the four old cells. Index 3 also exists in the larger sizes, so
            // the check for default entries below fails if a resize carries old entries over: cell
            // 3 of a 2 x 2 field is a different place in a 1 x 7 one.
            label.At(3)->SetNumber(9);
            info.SetLabelPattern(label);
        }
        info.SetSize(c.rows, c.cols);
        const int32_t cells = int32_t(c.rows) * c.cols;
        EXPECT_EQ(info.HasRepeatPattern(), c.repeat);
        EXPECT_EQ(info.HasLabelPattern(), c.label) << "no pattern is made where there was none";
        if (c.repeat) {
            EXPECT_EQ(info.GetRepeatPattern().GetCount(), cells);
        }
        if (c.label) {
            ASSERT_EQ(info.GetLabelPattern().GetCount(), cells);
            for (int32_t k = 0; k < cells; ++k)
                EXPECT_EQ(*info.GetLabelPattern().At(k), PatternEntry()) << "default entries";
        }
        // The tab lists must follow the size as well, one tab per row and one per column,
        // whichever patterns the case has.
        EXPECT_EQ(info.GetRowTips().GetCount(), c.rows);
        EXPECT_EQ(info.GetColTips().GetCount(), c.cols);
    }
}

TEST(FieldInfo, TabsAndTheirGapPoints)
{
    // The sums of the spacings and the middle of the gap after each field;
    // a zero-length segment and the last field give the segment's ends.
    FieldMatrixInfo info(3, 4);
    // The second argument is the tab to change, and -1 means all of them. Tab 0 still keeps
    // spacing 0, because a spacing is the gap before its tab; three rows with a spacing of 5 thus
    // have two gaps, 10 in total.
    info.SetRowSpacing(5, -1);
    const FieldMatrixInfo::FieldTips& rows = info.GetRowTips();
    ASSERT_EQ(rows.GetCount(), 3);
    EXPECT_EQ(rows.SpacingSum(0), 0);
    EXPECT_EQ(rows.SpacingSum(1), 5);
    EXPECT_EQ(rows.SpacingSum(2), 10);
    // Index -1 asks for the sum over the whole list, which is the amount taken off a segment
    // before the fields share the rest.
    EXPECT_EQ(rows.SpacingSum(-1), 10);
    EXPECT_DOUBLE_EQ(rows.PositionAt(1), 2.0 / 3);
    EXPECT_EQ(rows.SpacingAt(0), 0) << "tab 0 has no gap before it";
    // The 110 long segment loses the 10 of gaps, leaving 100 for three equal fields. The first
    // field ends at 100 / 3, and half of the following gap of 5 adds 2.5.
    const DPoint p0 = rows.GetTipPoint(0, LPoint(0, 0), LPoint(110, 0));
    EXPECT_NEAR(p0.X(), 100.0 / 3 + 2.5, 1e-12);
    EXPECT_EQ(p0.Y(), 0);
    // Two fields take 200 / 3, the gap already passed adds 5, and half of the next one adds 2.5.
    // The segment is vertical here, so the result appears in y.
    const DPoint p1 = rows.GetTipPoint(1, LPoint(0, 0), LPoint(0, 110));
    EXPECT_NEAR(p1.Y(), 200.0 / 3 + 5 + 2.5, 1e-12);
    EXPECT_EQ(rows.GetTipPoint(2, LPoint(0, 0), LPoint(110, 0)), DPoint(110, 0))
        << "the last field ends at the segment's end";
    EXPECT_EQ(rows.GetTipPoint(0, LPoint(7, 9), LPoint(7, 9)), DPoint(7, 9))
        << "a segment without length gives its start, never a division by zero";
    // An index below the first tab yields the segment's start, so callers need no range check of
    // their own before asking for a point.
    EXPECT_EQ(rows.GetTipPoint(-3, LPoint(7, 9), LPoint(20, 9)), DPoint(7, 9));

    info.SetRowSpacing(7, 10);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(info.GetRowTips().SpacingAt(k), k ? 7 : 0) << "an index outside sets every tab";
    EXPECT_EQ(info.GetRowSpacing(), 7);
    // An index inside the list changes that tab alone: tab 1 gets 2 while tab 2 stays at 0.
    info.SetColSpacing(2, 1);
    EXPECT_EQ(info.GetColTips()[1].GetSpacing(), 2);
    EXPECT_EQ(info.GetColTips()[2].GetSpacing(), 0);

    // Positions are laid out afresh for the new count, so the first of two rows ends at 0.5, while
    // the row gap of 7 survives.
    info.SetSize(2, 4);
    EXPECT_EQ(info.GetRowTips().GetCount(), 2);
    EXPECT_EQ(info.GetRowTips()[1].GetSpacing(), 7) << "the first tab's spacing is kept";
    EXPECT_EQ(info.GetRowTips()[0].GetPosition(), 0.5);

    // Two rows match the two of info, but three columns do not match its four, so only the row
    // tabs can be copied. The row spacing of 1 differs from 7 on purpose, to show that just the
    // position moves across.
    FieldMatrixInfo other(2, 3);
    other.SetRowSpacing(1, -1);
    // The list is edited as a copy and handed back through SetRowTips; a change to the copy alone
    // would not reach the description.
    FieldMatrixInfo::FieldTips tips = other.GetRowTips();
    tips.SetAt(0, FieldMatrixInfo::Tip(0.4, 1));
    other.SetRowTips(tips);
    EXPECT_TRUE(info.CopyTips(other)) << "the rows match";
    EXPECT_EQ(info.GetRowTips()[0].GetPosition(), 0.4);
    EXPECT_EQ(info.GetRowTips()[0].GetSpacing(), 7) << "spacings are not copied";
    EXPECT_FALSE(info.CopyTips(info));

    EXPECT_EQ(info.GetColSpacing(), 0) << "a new size lays out every tab with the first's gap";
    info.SetColSpacing(2, -1);
    // The factors are for x and y in this order. Rows are stacked along y, so their gap becomes 7
    // * 3 = 21, and the column gap becomes 2 * 2 = 4.
    info.Scale(2, 3);
    EXPECT_EQ(info.GetRowTips()[1].GetSpacing(), 21) << "row gaps lie along y";
    EXPECT_EQ(info.GetColTips()[1].GetSpacing(), 4) << "column gaps lie along x";
    // Copied by value because the turn below replaces the row tabs of info. The 2 x 4 field
    // becomes 4 x 2, and its old row tabs reappear as column tabs.
    const FieldMatrixInfo::FieldTips before = info.GetRowTips();
    info.OpRot(6);
    EXPECT_EQ(info.GetColTips(), before) << "a turn of the axes exchanges the tab lists";
    EXPECT_EQ(info.GetRows(), 4);
}

TEST(FieldInfo, DamagedTabItems)
{
    // A binary tab count beyond its item's bytes is refused with error 17;
    // a text tab without its ';' ends the reading with error 11.
    TempDir dir;
    ByteBuilder b;
    b.Header();
    ByteBuilder tabs;
    // The count claims 1000 tabs but only two pairs of doubles follow, 32 bytes where 16000 would
    // be needed. The reader must compare the count with the item's size before it relies on it,
    // and must leave the list empty.
    tabs.U32(1000).F64(0.5).F64(1).F64(1).F64(2);
    b.Entry(11, XLT_LOADER, tabs);
    b.End();
    WriteBytes(dir / "t.bin", b.Bytes());
    FieldMatrixInfo::FieldTips read;
    EXPECT_EQ(ReadBinary(dir / "t.bin",
                         [&](XLoadList* l, short) {
                             l->Registrate(11, XLoadList::LoaderLink(
                                                   [&](XLoader* x, void*) { read.XRead(x); }));
                         }),
              XERR_BADDATA);
    EXPECT_EQ(read.GetCount(), 0);

    // The two forms differ on failure: the binary reader above keeps nothing, whereas the text
    // reader adds tab by tab and so still has the two complete ones when the input ends inside the
    // third.
    WriteBytes(dir / "t.txt", "ROWTABS{TAB=0.5,1;TAB=1,2;TAB=3");
    FieldMatrixInfo info;
    EXPECT_EQ(
        ReadText(dir / "t.txt", [&](TLoadList* l, int a) { info.TRegistrate(l, a, nullptr); }),
        XERR_EOF);
    EXPECT_EQ(info.GetRowTips().GetCount(), 2) << "the tabs read before stay";
}

// Regression: a tab's position or spacing of NaN, infinity, 1e300 or 1e12
// was kept, and the schematic display laid the fields out with it (casts of
// doubles beyond any integer). A value that is no coordinate is refused in
// both forms; positions and spacings within 2^28 read.
TEST(FieldInfo, TabsThatAreNoCoordinatesAreRefused)
{
    // The table tests the limit from both sides: 268435456 is 2^28 and is read, one more is
    // refused. Negative positions and positions far above 1 are accepted, so the rule limits the
    // magnitude and does not demand a fraction between 0 and 1.
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case
    {
        double position, spacing;
        bool coordinate;
    } cases[] = {{nan, 0, false},       {0.5, nan, false},   {inf, 0, false},  {-inf, 0, false},
                 {1e300, 0, false},     {-1e300, 0, false},  {1e12, 0, false}, {0.5, 1e12, false},
                 {268435457, 0, false}, {-3, 0, true},       {40000, 0, true}, {0.5, -3, true},
                 {0.5, 40000, true},    {268435456, 0, true}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + ", " + std::to_string(c.spacing));
        ByteBuilder b;
        b.Header();
        ByteBuilder tabs;
        // The first tab is valid in every case and only the second carries the tested values. A
        // count of 0 after a refusal therefore shows that the good tab before the bad one is
        // dropped too.
        tabs.U32(2).F64(0.5).F64(1).F64(c.position).F64(c.spacing);
        b.Entry(11, XLT_LOADER, tabs);
        b.End();
        WriteBytes(dir / "t.bin", b.Bytes());
        FieldMatrixInfo::FieldTips read;
        EXPECT_EQ(ReadBinary(dir / "t.bin",
                             [&](XLoadList* l, short) {
                                 l->Registrate(11, XLoadList::LoaderLink(
                                                       [&](XLoader* x, void*) { read.XRead(x); }));
                             }),
                  c.coordinate ? XERR_NONE : XERR_BADDATA);
        EXPECT_EQ(read.GetCount(), c.coordinate ? 2 : 0);

        char text[160];
        std::snprintf(text, sizeof text, "ROWTABS\n{\nTAB=0.5,1;\nTAB=%.17g,%.17g;\n}\n",
                      c.position, c.spacing);
        WriteBytes(dir / "t.txt", text);
        FieldMatrixInfo info;
        // The loader is used directly instead of through ReadText, because the error line has to
        // be asked of the loader after the reading has failed.
        TLoader reader((dir / "t.txt").c_str(), TLOADER_READ);
        const XERROR e = reader.Read(TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                                         info.TRegistrate(l, a, nullptr);
                                     }),
                                     nullptr);
        if (c.coordinate) {
            EXPECT_EQ(e, XERR_NONE);
        } else {
            EXPECT_EQ(e, XERR_BADDATA);
            EXPECT_EQ(reader.GetErrorLine(), 4);
        }
    }
}

// A list of n descriptions of the size, each used by a holder as well.
struct Used
{
    // Entries are shared pointers, and Check tells used from unused ones by whether somebody
    // besides the list holds them. The users vector plays that outside holder.
    SpottingMatrixInfoList list;
    std::vector<std::shared_ptr<SpottingMatrixInfo>> users;
    // The returned pointer is a holder too. A caller that stores it keeps the entry in use even
    // with used set to false, so tests of unused entries must discard the result.
    std::shared_ptr<SpottingMatrixInfo> Add(short rows, short cols, bool used)
    {
        auto e = std::make_shared<SpottingMatrixInfo>(rows, cols);
        list.AddEntry(e);
        if (used) users.push_back(e);
        return e;
    }
};

TEST(DescriptionLists, CheckNumbersTheUsedEntries)
{
    // An entry used by nobody but the list goes; the others get ids 1, 2...
    // and the list as owner; the most used becomes the default.
    Used u;
    auto a = u.Add(2, 2, true);
    // The result is dropped, so the list is the only holder and Check has to remove this entry.
    // That is why the 4 x 4 one moves up to index 1 and gets id 2.
    u.Add(3, 3, false);
    auto c = u.Add(4, 4, true);
    // A second use of the same entry puts it ahead of a, which makes the choice of the default
    // unambiguous.
    u.users.push_back(c);
    u.list.AddEntry(a);
    EXPECT_EQ(u.list.GetCount(), 3) << "an object already listed is not added twice";
    u.list.Check();
    ASSERT_EQ(u.list.GetCount(), 2);
    EXPECT_EQ(u.list[0]->GetId(), 1);
    EXPECT_EQ(u.list[1]->GetId(), 2);
    EXPECT_EQ(u.list[1]->GetOwner(), &u.list);
    EXPECT_EQ(u.list.GetDefault(), c);
    EXPECT_EQ(u.list.SpottingById(2), c);
    EXPECT_EQ(u.list.SpottingById(9), nullptr);
    EXPECT_EQ(u.list.GetMaxDimension(), SV::T_PAIR<short>(4, 4));
    // Removing the entry that is the default must clear the default as well, and must reset the
    // entry's owner, since c lives on in its other holders.
    u.list.RemoveEntry(c);
    EXPECT_EQ(u.list.GetDefault(), nullptr);
    EXPECT_EQ(c->GetOwner(), nullptr);
    EXPECT_EQ(u.list[5], nullptr);
    {
        // The inner scope ends the list's life while c is still held outside. The owner is a plain
        // back pointer, so the list has to clear it on destruction or c would be left pointing at
        // a destroyed list.
        SpottingMatrixInfoList gone;
        gone.AddEntry(c);
        gone.Check();
        EXPECT_EQ(c->GetOwner(), &gone);
    }
    EXPECT_EQ(c->GetOwner(), nullptr) << "a list that goes leaves no owner behind";
}

TEST(DescriptionLists, NamesAndPatternNumbers)
{
    // Lookups by name ignore an empty name; the largest pattern number of
    // the list pads the labels of every entry.
    Used u;
    auto a = u.Add(1, 2, true);
    auto b = u.Add(1, 2, true);
    b->SetName("Block");
    // Entry a has no name, so a plain comparison would return it for an empty search text.
    EXPECT_EQ(u.list.SpottingByName(SV::String()), nullptr);
    EXPECT_EQ(u.list.SpottingByName("Block"), b);
    EXPECT_EQ(u.list.SpottingByName("block"), nullptr) << "names compare byte for byte";
    // The name alone matches b, but 1 x 3 is not 1 x 2; the lookup succeeds only once the probe's
    // size agrees as well.
    SpottingMatrixInfo probe(1, 3);
    probe.SetName("Block");
    EXPECT_EQ(u.list.SpottingByNameEqualSize(probe), nullptr);
    probe.SetSize(1, 2);
    EXPECT_EQ(u.list.SpottingByNameEqualSize(probe), b);

    a->InitRepeatPattern(true);
    a->SetRepeatPatternEntry(0, 0, PatternEntry(0, 3, -1), true);
    b->InitRepeatPattern(true);
    // The large number is placed in b, not in a, so that the label of a can show where its width
    // comes from: 250 has three digits, and the 3 in a becomes 003.
    b->SetRepeatPatternEntry(0, 1, PatternEntry(0, 250, -1), true);
    a->SetNumeration(NumerationInfo(0x0204));
    // Check has to run before the label is asked for, as it makes the list the owner of a, and the
    // padding depends on the other entries of that list.
    u.list.Check();
    EXPECT_EQ(u.list.GetMaxPatternNumber(), 250);
    EXPECT_EQ(a->GetLabelText(0, 0, true, true), "003") << "padded to the list's largest number";
    EXPECT_TRUE(u.list.HasPatternInfo());
    EXPECT_FALSE(u.list.HasSomePatternFlags(PatternEntry::FLAG_REF));

    FieldMatrixInfoList fields;
    auto f = std::make_shared<FieldMatrixInfo>(2, 2);
    fields.AddEntry(f);
    EXPECT_EQ(fields.FieldInfoByName(SV::String()), nullptr)
        << "an empty name never matches, also an entry without a name";
}

TEST(DescriptionLists, CommonDescriptions)
{
    // Merging marks the differing properties; applying the edited common
    // description keeps what differed and takes the rest.
    Used u;
    auto a = u.Add(8, 12, true);
    auto b = u.Add(8, 16, true);
    a->SetName("A");
    b->SetName("A");
    // One call changes both diameters, which is why two derived difference bits are expected below
    // besides the one for the columns.
    b->SetDiameter(12, 12);
    auto common = u.list.CreateCommonSpotting();
    EXPECT_EQ(common->GetRows(), 8);
    // Differing values are replaced by placeholders: 0 for the column count and -1 for the radius.
    // A dialog or caller must not take them for real sizes.
    EXPECT_EQ(common->GetCols(), 0);
    EXPECT_EQ(common->GetDifferenceMask(), GridMatrixInfo::DIFF_COLS |
                                               GridMatrixInfo::DIFF_DERIVED_2 |
                                               GridMatrixInfo::DIFF_DERIVED_3);
    EXPECT_EQ(common->GetSpotRadius(), -1);
    EXPECT_EQ(common->GetName(), "A");
    EXPECT_EQ(common->GetId(), -1);
    // The 0 passed for the columns keeps the placeholder, so applying the description changes the
    // rows of both entries to 10 and leaves 12 and 16 columns alone.
    common->SetSize(10, 0);
    common->SetNumeration(NumerationInfo(0x1302));
    u.list.SetCommonSpotting(common);
    EXPECT_EQ(a->GetRows(), 10);
    EXPECT_EQ(a->GetCols(), 12) << "each entry keeps its column count";
    EXPECT_EQ(b->GetCols(), 16);
    EXPECT_EQ(b->GetSpotDiameter(), 12) << "a differing radius stays";
    EXPECT_EQ(a->GetLabelText(0, 0, true, true), "1A");

    SpottingMatrixInfoList empty;
    empty.SetCommonSpotting(common);
    ASSERT_NE(empty.GetDefault(), nullptr) << "without entries the default is a copy";
    EXPECT_EQ(empty.GetDefault()->GetRows(), 10);

    FieldMatrixInfoList fields;
    std::vector<std::shared_ptr<FieldMatrixInfo>> users;
    // Both fields start out equal at 2 x 3, so the difference mask can only contain what is
    // changed on the second one below: its column gaps and its label pattern of 2 * 3 = 6 entries.
    for (short rows : {2, 2}) {
        users.push_back(std::make_shared<FieldMatrixInfo>(rows, 3));
        fields.AddEntry(users.back());
    }
    users[1]->SetColSpacing(4, -1);
    PatternInfo labels;
    labels.Size(6);
    users[1]->SetLabelPattern(labels);
    auto commonField = fields.CreateCommonFieldInfo();
    // The derived bits mean something else for each description type. DIFF_DERIVED_2 stood for a
    // diameter above and stands for the column tabs here, which is why the common field has no
    // column tabs.
    EXPECT_EQ(commonField->GetDifferenceMask(),
              GridMatrixInfo::DIFF_LABEL_PATTERN | GridMatrixInfo::DIFF_DERIVED_2);
    EXPECT_TRUE(commonField->HasLabelPattern()) << "a label pattern is taken when there is none";
    EXPECT_EQ(commonField->GetColTips().GetCount(), 0);
    commonField->SetRowSpacing(9, -1);
    fields.SetCommonFieldInfo(commonField);
    EXPECT_EQ(users[0]->GetRowSpacing(), 9);
    EXPECT_EQ(users[1]->GetColSpacing(), 4);
}

TEST(DescriptionLists, TableFilesReadAndWrittenBackByteForByte)
{
    // The array module's description tables: every item read, and the
    // list written back gives the same bytes.
    TempDir dir;
    for (const char* name : {"arr-spot.tbl", "arr-field.tbl"}) {
        const std::string original = ReadBytes(DataPath(name));
        ASSERT_FALSE(original.empty()) << name;
        const bool spot = std::string(name) == "arr-spot.tbl";
        SpottingMatrixInfoList spots;
        FieldMatrixInfoList fields;
        // The same function serves reading and writing, since the registration mode passed in
        // tells the list which way the data goes. It captures both lists by reference, so what the
        // reading filled is what the writing puts out.
        auto fill = [&](TLoadList* l, int a) {
            if (spot)
                spots.TRegistrate(l, a);
            else
                fields.TRegistrate(l, a);
        };
        ASSERT_EQ(ReadText(DataPath(name), fill), XERR_NONE) << name;
        ASSERT_EQ(spot ? spots.GetCount() : fields.GetCount(), spot ? 3 : 2) << name;
        // Nobody but the list holds these entries, yet the text form must write all of them, or
        // the bytes would differ. The binary form, tested below, drops such entries.
        ASSERT_EQ(WriteText(dir / name, fill), XERR_NONE);
        EXPECT_EQ(ReadBytes(dir / name), original) << name;
    }

    SpottingMatrixInfoList spots;
    ASSERT_EQ(
        ReadText(DataPath("arr-spot.tbl"), [&](TLoadList* l, int a) { spots.TRegistrate(l, a); }),
        XERR_NONE);
    const SpottingMatrixInfo& guides = *spots[1];
    EXPECT_EQ(guides.GetName(), "Guides 2x3");
    EXPECT_EQ(guides.GetRepeatPatternText(0, 1), "1a");
    EXPECT_EQ(guides.GetFlagsText(0, 1), "(Bkg)");
    EXPECT_EQ(guides.GetLabelText(1, 2, true, true), "G3");
    EXPECT_EQ(guides.GetLocalDiameter(), 30);
    EXPECT_EQ(spots[2]->GetLabelText(0, 0, true, true), "S381")
        << "orientation 2 counts down the columns from the right";
}

TEST(DescriptionLists, BinaryListsKeepTheUsedEntries)
{
    // Writing checks the list first; reading adds each stored description.
    TempDir dir;
    Used u;
    auto a = u.Add(3, 4, true);
    // Held by the list alone, so it must be missing from the file; the single entry read back
    // proves it.
    u.Add(5, 5, false);
    a->SetName("kept");
    a->InitRepeatPattern(true);
    // Row 2, column 3 is the last cell of the 3 x 4 description, so a pattern cut short on either
    // way would show in the comparison.
    a->SetRepeatPatternEntry(2, 3, PatternEntry(PatternEntry::TYPE_CONTROL, 4, -1), true);
    ASSERT_EQ(WriteBinary(dir / "l.bin", [&](XLoadList* l, short m) { u.list.XRegistrate(l, m); }),
              XERR_NONE);
    SpottingMatrixInfoList back;
    ASSERT_EQ(ReadBinary(dir / "l.bin", [&](XLoadList* l, short m) { back.XRegistrate(l, m); }),
              XERR_NONE);
    // Reading does not apply the rule for unused entries: the description just read has no holder
    // but back and is still there. Calling Check on back before something uses the entry would
    // remove it.
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_TRUE(back[0]->IsEqualTo(*a, 0));
    EXPECT_EQ(back[0]->GetName(), "kept");
    EXPECT_EQ(back[0]->GetId(), 1);

    FieldMatrixInfoList fields;
    // The local pointer f counts as the outside use that lets the entry survive the check made
    // before writing.
    auto f = std::make_shared<FieldMatrixInfo>(2, 3);
    f->SetColSpacing(6.5, -1);
    fields.AddEntry(f);
    ASSERT_EQ(WriteBinary(dir / "f.bin", [&](XLoadList* l, short m) { fields.XRegistrate(l, m); }),
              XERR_NONE);
    FieldMatrixInfoList fieldsBack;
    ASSERT_EQ(
        ReadBinary(dir / "f.bin", [&](XLoadList* l, short m) { fieldsBack.XRegistrate(l, m); }),
        XERR_NONE);
    ASSERT_EQ(fieldsBack.GetCount(), 1);
    EXPECT_TRUE(fieldsBack[0]->IsEqualTo(*f, 0));
}

} // namespace VEXA_UNITY_ID
} // namespace
