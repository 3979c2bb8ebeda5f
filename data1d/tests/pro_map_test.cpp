// The raw-value transformations and the profile map: the five kinds and
// their inverses, clamped where the logarithm or the division has no value,
// and the map's conversions through an owner that may die before the map.
#include "data1d/profile/pro_map.h"
#include "data1d/profile/raw_transformation.h"

#include "base/geometry/d_rectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using RT = RawTransformation;

RT Make(std::shared_ptr<RT::Data> d)
{
    return RT(std::move(d));
}

TEST(RawTransformation, KindsAndTheirInverses)
{
    // Density and transmission with their inverses; the identity by default.
    const RT od = Make(std::make_shared<RT::RawToOpticalDensity>(255));
    const RT raw = Make(std::make_shared<RT::OpticalDensityToRaw>(255));
    EXPECT_EQ(od(0), 0.0);
    EXPECT_DOUBLE_EQ(od(255), std::log10(256.0));
    EXPECT_NEAR(raw(std::log10(256.0)), 255, 1e-9);
    for (double x : {0.0, 17.0, 128.5, 254.0})
        EXPECT_NEAR(raw(od(x)), x, 1e-9) << x;
    const RT tr = Make(std::make_shared<RT::RawToTransmission>(100));
    const RT back = Make(std::make_shared<RT::TransmissionToRaw>(100));
    EXPECT_EQ(tr(50), 0.5);
    EXPECT_EQ(back(0.5), 50);
    const RT id;
    EXPECT_TRUE(bool(id));
    EXPECT_EQ(id(3.25), 3.25);
    EXPECT_FALSE(bool(RT(nullptr)));
    EXPECT_EQ(RT(nullptr)(2.0), 2.0) << "no function: the value itself";
}

TEST(RawTransformation, ValuesBeyondTheMaximumStayFinite)
{
    // A raw value of M + 1 or more would have no density: it counts as M.
    // A maximum of 0 would divide by zero: the transmission takes 1.
    const RT od = Make(std::make_shared<RT::RawToOpticalDensity>(255));
    for (double x : {256.0, 300.0, 1e9})
        EXPECT_DOUBLE_EQ(od(x), std::log10(256.0)) << x;
    EXPECT_TRUE(std::isfinite(Make(std::make_shared<RT::RawToOpticalDensity>(-5))(3)));
    const RT tr = Make(std::make_shared<RT::RawToTransmission>(0));
    const RT back = Make(std::make_shared<RT::TransmissionToRaw>(0));
    EXPECT_EQ(tr(7), 7.0);
    EXPECT_EQ(back(tr(7)), 7.0) << "the pair stays inverse";
}

TEST(RawTransformation, CopiesShareOneFunction)
{
    // A copy holds the same function; giving one copy another leaves the other.
    RT a = Make(std::make_shared<RT::RawToTransmission>(10));
    RT b = a;
    EXPECT_EQ(b(5), 0.5);
    a = Make(std::make_shared<RT::TransmissionToRaw>(10));
    EXPECT_EQ(a(5), 50);
    EXPECT_EQ(b(5), 0.5);
}

// An owner of conversions, as a normalised profile is.
class Shifter : public SV::LinkHdl
{
public:
    explicit Shifter(double d) : m_d(d) {}
    double Forward(double x) const { return x + m_d; }
    double Backward(double x) const { return x - m_d; }

private:
    double m_d;
};

ProMap::Conversion Conv(double (Shifter::*f)(double) const)
{
    return static_cast<ProMap::Conversion>(f);
}

ProMap MakeMap()
{
    ProMap map;
    map.SetMapRectangle(SV::T_RECTANGLE<short>(0, 0, 100, 50),
                        DRectangle(DPoint(0, 10), DPoint(77, 0)));
    map.MapInit();
    return map;
}

void Install(ProMap& map, const std::shared_ptr<Shifter>& owner)
{
    map.SetMap(owner, Conv(&Shifter::Forward), Conv(&Shifter::Backward), Conv(&Shifter::Forward),
               Conv(&Shifter::Backward), true);
}

TEST(ProMap, WithoutOwnerTheMapIsPlain)
{
    // No owner: the plain map's x, and data positions are not rounded.
    ProMap map = MakeMap();
    EXPECT_FALSE(map.HasOwner());
    EXPECT_FALSE(map.IsInverted());
    EXPECT_EQ(map.DataToViewX(12.7), map.ToViewX(12.7));
    EXPECT_EQ(map.ProfileToReference(2.25), 2.25);
    EXPECT_EQ(map.ViewToDataX(33), map.ToDataX(33));
    EXPECT_NE(map.ViewToDataX(33), std::trunc(map.ViewToDataX(33)));
}

TEST(ProMap, OwnerConversionsRoundHalvesAwayFromZero)
{
    // With an owner every conversion lands on a whole position.
    auto owner = std::make_shared<Shifter>(0.5);
    ProMap map = MakeMap();
    Install(map, owner);
    EXPECT_TRUE(map.HasOwner());
    EXPECT_TRUE(map.IsInverted());
    EXPECT_EQ(map.ProfileToReference(2.0), 3.0);
    EXPECT_EQ(map.ProfileToReference(-2.0), -2.0) << "-1.5 rounds away from zero";
    EXPECT_EQ(map.ReferenceToProfile(2.0), 2.0);
    EXPECT_EQ(map.NormalToProfile(-3.0), -4.0);
    EXPECT_EQ(map.DataToViewX(40.0), map.ToViewX(41.0));
    const double ref = map.ToDataX(50) - 0.5;
    EXPECT_EQ(map.ViewToDataX(50), ref >= 0 ? std::trunc(ref + 0.5) : std::trunc(ref - 0.5));
    map.SetMap(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_FALSE(map.HasOwner());
    EXPECT_EQ(map.ProfileToReference(2.0), 2.0);
}

TEST(ProMap, regressionCopyOutlivesItsOwner)
{
    // A map copied with its profile, used after the profile is gone, maps
    // as the identity instead of calling into freed memory (ASan watches).
    ProMap copy;
    {
        auto owner = std::make_shared<Shifter>(10);
        ProMap map = MakeMap();
        Install(map, owner);
        copy = map;
        EXPECT_EQ(copy.ProfileToReference(1), 11.0);
    }
    EXPECT_FALSE(copy.HasOwner());
    EXPECT_EQ(copy.ProfileToReference(1), 1.0);
    EXPECT_EQ(copy.DataToViewX(20), copy.ToViewX(20));
    // The copy of a profile re-points the map to itself.
    auto second = std::make_shared<Shifter>(-3);
    copy.RePoint(second);
    EXPECT_EQ(copy.ProfileToReference(10), 7.0);
    ProMap plain = MakeMap();
    plain.RePoint(second);
    EXPECT_FALSE(plain.HasOwner()) << "re-pointing installs no conversions";
}

} // namespace
