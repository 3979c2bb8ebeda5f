// The straight, radial and angle profile kinds: normalisation to the
// image's reference axis, Rf positions between a TLC start and front,
// bands that follow a changed or merged lane, copies and stored forms.
#include "data1d/profile/ellipse_img_profiles.h"
#include "data1d/tests/data1d_test_util.h"

#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using d1test::StraightLane;

std::vector<double> Ramp(size_t n, double from = 0, double step = 1)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = from + step * double(i);
    return v;
}

XColumn Column(unsigned short id)
{
    return XColumn(id, CellValue::TYPE_DOUBLE, SV::String("c"), 3, 0, 10, 0);
}

TEST(LineImgProfile, NormalizeResamplesAlongTheReferenceAxis)
{
    // A vertical lane from y 20 down to y 119: the view runs over the
    // reference positions 20 to 119 and the map converts through the lane.
    StraightLane lane({10, 20}, {10, 119});
    lane.SetReference(-20, 79);
    lane.Fill(Ramp(100, 5));
    LineImgProfile& p = lane.P();
    ASSERT_EQ(p.Normalize(), XERR_NONE);
    const ProfileData& view = p.GetViewData();
    EXPECT_EQ(view.GetXMin(), 20.0);
    EXPECT_EQ(view.GetXMax(), 119.0);
    EXPECT_EQ(view.Y(), p.GetWorkData().Y());
    EXPECT_EQ(p.GetSmoothData().Y(), view.Y());
    EXPECT_FALSE(p.GetMap().IsInverted());
    EXPECT_TRUE(p.GetMap().HasOwner());
    EXPECT_EQ(p.GetMap().ProfileToReference(5), 25.0);
    EXPECT_EQ(p.GetMap().ReferenceToProfile(25), 5.0);
    EXPECT_EQ(p.GetMap().ProfileToNormal(5), 5.0);
}

TEST(LineImgProfile, ALaneDrawnAgainstTheAxisIsInverted)
{
    // Drawn from bottom to top: the resampled view runs top to bottom of
    // the image, so it is the profile read backwards.
    StraightLane lane({10, 119}, {10, 20});
    lane.SetReference(119, 20);
    const std::vector<double> samples = Ramp(100, 5);
    lane.Fill(samples);
    LineImgProfile& p = lane.P();
    ASSERT_EQ(p.Normalize(), XERR_NONE);
    const ProfileData& view = p.GetViewData();
    EXPECT_EQ(view.GetXMin(), 20.0);
    EXPECT_EQ(view.GetXMax(), 119.0);
    EXPECT_EQ(view.Y(), std::vector<double>(samples.rbegin(), samples.rend()));
    EXPECT_TRUE(p.GetMap().IsInverted());
    EXPECT_EQ(p.GetMap().ProfileToReference(0), 119.0);
    EXPECT_EQ(p.GetMap().ProfileToNormal(0), 99.0) << "the inverse position";
}

TEST(LineImgProfile, regressionEachChannelKeepsItsOwnView)
{
    // The channels are normalised one after the other; each keeps the view
    // of its own samples, not the last channel's.
    StraightLane lane({10, 0}, {10, 49}, 2);
    lane.GetProfileList()[0] = std::make_shared<LineImgProfile>(&lane, Ramp(50, 0));
    lane.GetProfileList()[1] = std::make_shared<LineImgProfile>(&lane, Ramp(50, 100, 2));
    for (auto& p : lane.GetProfileList())
        ASSERT_EQ(p->Normalize(), XERR_NONE);
    EXPECT_EQ(lane.P(0).GetViewData().Y(), Ramp(50, 0));
    EXPECT_EQ(lane.P(1).GetViewData().Y(), Ramp(50, 100, 2));
}

TEST(LineImgProfile, RfPositionsBetweenStartAndFront)
{
    StraightLane lane({10, 0}, {10, 199});
    lane.Fill(Ramp(200));
    LineImgProfile& p = lane.P();
    EXPECT_EQ(p.RFNormalize(), XERR_NOTPROCESSED) << "no marks yet";
    EXPECT_FALSE(p.GetMap().HasOwner());
    lane.Region().SetRFStartFront(20, 120);
    lane.Region().RFLength() = 100;
    EXPECT_DOUBLE_EQ(p.ProfileToRFReference(70), 50.0);
    EXPECT_DOUBLE_EQ(p.RFReferenceToProfile(50), 70.0);
    EXPECT_DOUBLE_EQ(p.ProfileToRFReference(20), 0.0) << "0 at the origin";
    EXPECT_DOUBLE_EQ(p.ProfileToRFReference(120), 100.0) << "L at the front";
    // A front twice as far: each Rf unit is two samples.
    lane.Region().SetRFStartFront(20, 220);
    EXPECT_DOUBLE_EQ(p.ProfileToRFNormal(100), 50.0);
    EXPECT_DOUBLE_EQ(p.RFNormalToProfile(50), 100.0);
    lane.Region().SetRFStartFront(20, 120);

    ASSERT_EQ(p.RFNormalize(), XERR_NONE);
    EXPECT_EQ(p.GetMap().ProfileToReference(70), 50.0);
    EXPECT_EQ(p.GetMap().ReferenceToProfile(50), 70.0);

    Peak front(115, 125, 120);
    EXPECT_DOUBLE_EQ(p.GetRFValue(&front), 1.0);
    Peak half(65, 75, 70);
    EXPECT_DOUBLE_EQ(p.GetRFValue(&half), 0.5);
    const XColumn rf = Column(30);
    CellValue cell;
    p.GetCellValue(&rf, &half, cell);
    EXPECT_DOUBLE_EQ(double(cell), 0.5);
    lane.Region().SetRFStartFront(20, 1e100);
    EXPECT_EQ(p.GetRFValue(&front), 1e100);
    CellValue unset;
    p.GetCellValue(&rf, &front, unset);
    EXPECT_EQ(unset.GetText(), SV::String("--"));
    CellValue empty;
    const Peak none;
    p.GetCellValue(&rf, &none, empty);
    EXPECT_EQ(empty.GetText(), SV::String("--"));
}

TEST(LineImgProfile, RfNormalizeResamplesTheViewOntoTheRfAxis)
{
    // Regression: only the map was converted, so the aligned graph drew
    // the curve at its profile positions while its bands, labels and the
    // origin and front marks stood at their Rf positions. Origin at 20,
    // front at 220, Rf length 100: each Rf unit is two samples, the view
    // runs from reference -10 (profile 0) to 89 (profile 199), and view
    // sample i is profile sample 2i.
    StraightLane lane({10, 0}, {10, 199});
    lane.Fill(Ramp(200, 1000, 3));
    LineImgProfile& p = lane.P();
    lane.Region().SetRFStartFront(20, 220);
    lane.Region().RFLength() = 100;
    ASSERT_EQ(p.RFNormalize(), XERR_NONE);
    const ProfileData& view = p.GetViewData();
    EXPECT_EQ(view.GetXMin(), -10.0);
    EXPECT_EQ(view.GetXMax(), 89.0);
    ASSERT_EQ(view.GetCount(), 100u);
    for (size_t i = 0; i < view.GetCount(); ++i)
        EXPECT_EQ(view.Y(i), 1000 + 3 * 2 * double(i)) << i;
    EXPECT_EQ(p.GetSmoothData().Y(), view.Y());
    EXPECT_EQ(p.GetWorkData().Y(), Ramp(200, 1000, 3)) << "the samples stay";
    // The map set after the view: the origin at 0, the front at L, and a
    // band's maximum is the view sample of its normal position.
    ASSERT_TRUE(p.GetMap().HasOwner());
    EXPECT_EQ(p.GetMap().ProfileToReference(20), 0.0);
    EXPECT_EQ(p.GetMap().ProfileToReference(220), 100.0);
    EXPECT_EQ(view.Y(size_t(p.GetMap().ProfileToNormal(120))), p.GetWorkData().Y(120));

    // An origin and a front a thousandth of a sample apart would stretch
    // the 200 samples to 20 million: refused, view and map as they were.
    StraightLane close({10, 0}, {10, 199});
    close.Fill(Ramp(200));
    close.Region().SetRFStartFront(20, 20.001);
    close.Region().RFLength() = 100;
    EXPECT_EQ(close.P().RFNormalize(), XERR_MEMORY);
    EXPECT_FALSE(close.P().GetMap().HasOwner());
    EXPECT_EQ(close.P().GetViewData().Y(), Ramp(200));

    // Reversed marks leave view and map alone.
    StraightLane other({10, 0}, {10, 199});
    other.Fill(Ramp(200));
    other.Region().SetRFStartFront(180, 20);
    other.Region().RFLength() = 160;
    EXPECT_EQ(other.P().RFNormalize(), XERR_NOTPROCESSED);
    EXPECT_FALSE(other.P().GetMap().HasOwner());
    EXPECT_EQ(other.P().GetViewData().GetXMin(), 0.0);
    EXPECT_EQ(other.P().GetViewData().Y(), Ramp(200));
}

TEST(LineImgProfile, regressionTheRfViewReadsEachReferencePositionBetweenItsSamples)
{
    // Regression: view sample i was read at the profile position of the
    // normal position i, not of its reference position a + i, and from the
    // sample below it: with an origin or an Rf unit that is no whole number
    // of samples the curves stood up to a sample off their bands. Origin at
    // 17.3, front at 137.9, Rf length 100: an Rf unit is 1.206 samples, the
    // view runs from reference -14 (profile 0 is -14.3) to 150, and view
    // sample i lies at profile 1.206 (i - 14) + 17.3. On a ramp the line
    // between two samples is the truth.
    StraightLane lane({10, 0}, {10, 199});
    lane.Fill(Ramp(200, 1000, 3));
    LineImgProfile& p = lane.P();
    lane.Region().SetRFStartFront(17.3, 137.9);
    lane.Region().RFLength() = 100;
    ASSERT_EQ(p.RFNormalize(), XERR_NONE);
    const ProfileData& view = p.GetViewData();
    EXPECT_EQ(view.GetXMin(), -14.0);
    EXPECT_EQ(view.GetXMax(), 150.0);
    ASSERT_EQ(view.GetCount(), 165u);
    const double e = (137.9 - 17.3) / 100;
    for (size_t i = 0; i < view.GetCount(); ++i) {
        const double at = e * (-14.0 + double(i)) + 17.3;
        if (at < 0 || at > 199) {
            EXPECT_EQ(view.Y(i), 0.0) << "beyond the samples: " << i;
            continue;
        }
        EXPECT_NEAR(view.Y(i), 1000 + 3 * at, 1e-9) << i;
        // The map puts that profile position at the view's reference.
        EXPECT_NEAR(p.GetMap().ProfileToReference(at), view.GetXMin() + double(i), 1e-9) << i;
    }
}

TEST(LineImgProfile, BandsFollowAChangedLane)
{
    // The lane's start moves 10 samples along it: every band's position
    // drops by 10 so that it stays at its image point; a band left off the
    // lane is removed.
    StraightLane lane({10, 0}, {10, 99});
    lane.Fill(Ramp(100));
    LineImgProfile& p = lane.P();
    p.AddPeak(Peak(2, 8, 5), ADD_OVERLAP);
    p.AddPeak(Peak(40, 60, 50), ADD_OVERLAP);
    PeakList list = p.GetPeakList();
    const double pos = list.GetPeakAt(1).GetPos();
    const LineLaneRegion moved({10, 10}, {10, 99}, 2, 255, LANE_VERTICAL);
    p.MovePeaksDuringUpdate(moved, &list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.GetPeakAt(0).GetPos(), pos - 10);
    EXPECT_EQ(list.GetPeakAt(0).GetStart(), 30);
}

TEST(LineImgProfile, RedimAndMerge)
{
    StraightLane lane({10, 0}, {10, 59});
    lane.Fill(Ramp(60));
    LineImgProfile& p = lane.P();
    p.AddPeak(Peak(40, 58, 50), ADD_OVERLAP);
    const ProfileData before = p.GetRawData();
    EXPECT_EQ(p.Redim(), 60) << "an unchanged length leaves the profile";
    EXPECT_TRUE(p.GetRawData() == before);

    // A lane without bands merged into this one: its bands stay and are
    // bounded to the new length.
    StraightLane other({10, 60}, {10, 99});
    other.Fill(Ramp(40));
    p.Merge(&other.P());
    const long n = long(p.GetRawData().GetCount());
    EXPECT_EQ(n, long(lane.Region().InitLength(nullptr)));
    ASSERT_EQ(p.GetPeakCount(), 1);
    EXPECT_EQ(p.GetPeakList().GetPeakAt(0).GetStart(), 40);
    EXPECT_LE(p.GetPeakList().GetPeakAt(0).GetEnd(), n - 1);
    EXPECT_EQ(p.GetWorkData().GetCount(), size_t(n));
}

TEST(ProfileKinds, ResolutionOfCopiesAndClones)
{
    StraightLane lane({10, 0}, {10, 49});
    lane.Fill(Ramp(50));
    LineImgProfile& p = lane.P();
    p.SetResolution(0.25);
    EXPECT_EQ(LineImgProfile(&lane, p).GetResolution(), 0.25);
    RadialImgProfile radial(&lane);
    EXPECT_EQ(radial.GetResolution(), 1.0);
    radial.SetResolution(0.5);
    EXPECT_EQ(RadialImgProfile(radial).GetResolution(), 0.5);
    AngleImgProfile angle(&lane);
    angle.SetResolution(0.5);
    EXPECT_EQ(AngleImgProfile(angle).GetResolution(), 1.0) << "the angle copy starts at 1";
    EXPECT_EQ(AngleImgProfile(angle).GetParent(), &lane) << "same lane";
}

TEST(ProfileKinds, regressionCloneMapOutlivesTheOriginal)
{
    // The clone's map converts through the clone: deleting the original
    // (under ASan) leaves it working.
    StraightLane lane({10, 20}, {10, 119});
    lane.SetReference(-20, 79);
    lane.Fill(Ramp(100));
    ASSERT_EQ(lane.P().Normalize(), XERR_NONE);
    std::shared_ptr<ImgProfile> copy = lane.P().Clone();
    lane.GetProfileList()[0].reset();
    EXPECT_TRUE(copy->GetMap().HasOwner());
    EXPECT_EQ(copy->GetMap().ProfileToReference(5), 25.0);
}

TEST(RadialImgProfile, regressionResolutionAndDistanceKeepTheirOwnEntries)
{
    // Resolution and distance share tag 503: the first entry is the
    // resolution, the second the distance, and both come back.
    RadialImgProfile p(nullptr);
    p.SetResolution(0.125);
    p.SetWaveLength(RPhysicalQuantity(1.5418, -10, 1, 1));
    p.SetDistanceCrystalIp(RPhysicalQuantity(120, -3, 1, 1));
    RadialImgProfile back(nullptr);
    ASSERT_EQ(d1test::RoundTrip(p, back), XERR_NONE);
    EXPECT_EQ(back.GetResolution(), 0.125);
    EXPECT_DOUBLE_EQ(back.GetWaveLength().GetValTimesExp(), 1.5418e-10);
    EXPECT_DOUBLE_EQ(back.GetDistanceCrystalIp().GetValTimesExp(), 0.12);

    LineImgProfile line(nullptr);
    line.SetResolution(0.75);
    LineImgProfile lineBack(nullptr);
    ASSERT_EQ(d1test::RoundTrip(line, lineBack), XERR_NONE);
    EXPECT_EQ(lineBack.GetResolution(), 0.75);
}

} // namespace VEXA_UNITY_ID
} // namespace
