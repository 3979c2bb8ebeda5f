// Region finders: the point finder's parameter text, and its search on a
// Gaussian spot over noise against scipy's centre of mass, with a
// rectangle that does not start at the image's origin.
#include "data2d/list/region_finder.h"
#include "data2d/list/region_list.h"
#include "data2d/tests/region_test_util.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/image_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontest;

TEST(PointRegionFinder, ParameterText)
{
    // The defaults printed with "%.12g ", each followed by a blank.
    PointRegionFinder0900 finder(0.5, 3);
    EXPECT_EQ(finder.GetParam(), "PointRegionFinder0900 1e-10 3 2 2 0.001 1 ");
    EXPECT_EQ(finder.Name(), "PointRegionFinder0900");
    EXPECT_EQ(PointRegionFinder0900::ClassName(), "PointRegionFinder0900");
    EXPECT_EQ(finder.GetMode(), 3);
    EXPECT_EQ(finder.GetValue(), 0.5);
    EXPECT_EQ(finder.GetFlags(), 0u);

    // Texts that are taken and texts that leave every parameter as it was.
    struct Case
    {
        const char* text;
        const char* after;
    } cases[] = {
        {"POINTREGIONFINDER0900 1 2 3 4 5 6", "PointRegionFinder0900 1 2 3 4 5 6 "},
        {"pointregionfinder0900   7 8  9 10 11 12 13", "PointRegionFinder0900 7 8 9 10 11 12 "},
        {"  PointRegionFinder0900 2.5e3 x -1 0.125 1e-300 4", //
         "PointRegionFinder0900 2500 0 -1 0.125 1e-300 4 "},
        {"PointRegionFinder0900 1 2 3 4 5", "PointRegionFinder0900 1e-10 3 2 2 0.001 1 "},
        {"PointRegionFinder0901 1 2 3 4 5 6", "PointRegionFinder0900 1e-10 3 2 2 0.001 1 "},
        {"", "PointRegionFinder0900 1e-10 3 2 2 0.001 1 "},
    };
    for (const Case& c : cases) {
        PointRegionFinder0900 f(0, 1);
        f.SetParam(SV::String(c.text));
        EXPECT_EQ(f.GetParam(), c.after) << "'" << c.text << "'";
    }

    // GetParam of one finder set on another copies all six values; the text
    // constructor starts from the defaults; Clone copies every field.
    PointRegionFinder0900 source(SV::String("PointRegionFinder0900 0.1 0.2 0.3 0.4 0.5 0.6"));
    PointRegionFinder0900 target(0, 1);
    target.SetParam(source.GetParam());
    for (int i = 0; i < PointRegionFinder0900::ParamCount; ++i)
        EXPECT_EQ(target.GetParamValue(i), source.GetParamValue(i)) << i;
    source.SetSmoothPixel(2.5);
    std::unique_ptr<RegionFinder> clone(source.Clone());
    EXPECT_EQ(clone->GetParam(), source.GetParam());
    EXPECT_EQ(clone->GetSmoothPixel(), 2.5);
    EXPECT_EQ(clone->GetMode(), source.GetMode());
}

// scipy's centre of mass of the spot above the noise floor.
const char* kCentreScript = R"(
import sys
import numpy as np
from scipy import ndimage
w, h = int(sys.argv[2]), int(sys.argv[3])
img = np.fromfile(sys.argv[1], dtype='<u2').reshape(h, w).astype(np.float64)
x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8])
part = img[y0:y1 + 1, x0:x1 + 1]
spot = np.where(part > 200, part - 200, 0)
cy, cx = ndimage.center_of_mass(spot)
print(cx + x0, cy + y0)
)";

class PointFinder : public RegionRawTest
{
protected:
    std::unique_ptr<GrayScaleImage> LoadImage(const GreyValues& g)
    {
        SmartImageFileAccess access =
            Image("spot.raw", Header(g.w, g.h, 16), imagetest::Words(g.v));
        auto image = std::make_unique<GrayScaleImage>();
        EXPECT_EQ(image->LoadImage(access, false), XERR_NONE);
        return image;
    }
};

TEST_F(PointFinder, PointLiesOnTheSpotWithinOnePixelOfScipysCentreOfMass)
{
    // A Gaussian of peak 30000 at (61.3, 47.8) over noise of 0 to 150, in a
    // rectangle from (30, 20): the point region lands on the brightest
    // pixel, within a pixel of the centre of mass, and holds that pixel.
    GreyValues g = RandomImage(100, 80, 11);
    for (int32_t y = 0; y < g.h; ++y)
        for (int32_t x = 0; x < g.w; ++x) {
            const double r2 = (x - 61.3) * (x - 61.3) + (y - 47.8) * (y - 47.8);
            g.at(x, y) = uint16_t(g.at(x, y) % 151 + std::lround(30000 * std::exp(-r2 / 18)));
        }
    std::unique_ptr<GrayScaleImage> image = LoadImage(g);
    const LRect rect(30, 20, 95, 75);
    RegionList list;
    PointRegionFinder0900 finder(0, 1);
    ASSERT_EQ(finder.FindRegions(list, image.get(), rect), XERR_NONE);
    ASSERT_EQ(list.GetRegionCount(), 1u);
    RegionOverlay* point = list.GetRegionAt(0);
    EXPECT_TRUE(point->IsA(OVRTYPE_REG_POINT));
    const LPoint at = point->GetEdge(0);
    EXPECT_TRUE(point->HasAllFlags(REGFLAG_MEASURED)) << "integrated on the image";
    EXPECT_EQ(point->GetArea(), 1.0);
    EXPECT_EQ(point->GetIntegral(), image->GetImageRawData()->GetPixelActivity(at));

    WriteBytes(m_dir / "spot.u2",
               std::string(reinterpret_cast<const char*>(g.v.data()), g.v.size() * 2));
    std::ostringstream args;
    args << (m_dir / "spot.u2") << ' ' << g.w << ' ' << g.h << ' ' << rect.Left() << ' '
         << rect.Top() << ' ' << rect.Right() << ' ' << rect.Bottom();
    std::istringstream out(imagetest::Python(m_dir, kCentreScript, args.str()));
    double cx = -1, cy = -1;
    out >> cx >> cy;
    ASSERT_GT(cx, 0) << "scipy answered";
    EXPECT_LE(std::fabs(at.X() - cx), 1.0) << at.X() << " against " << cx;
    EXPECT_LE(std::fabs(at.Y() - cy), 1.0) << at.Y() << " against " << cy;
}

TEST_F(PointFinder, AFailedFilteringAddsNothing)
{
    // A rectangle beyond the image cannot be cut: its error, no region; no
    // image at all: the image error.
    std::unique_ptr<GrayScaleImage> image = LoadImage(ConstantImage(20, 10, 7));
    RegionList list;
    PointRegionFinder0900 finder(0, 1);
    EXPECT_NE(finder.FindRegions(list, image.get(), LRect(30, 30, 40, 40)), XERR_NONE);
    EXPECT_EQ(finder.FindRegions(list, nullptr, LRect(0, 0, 5, 5)), XERR_NOIMAGE);
    EXPECT_EQ(list.GetRegionCount(), 0u);

    // On a flat image the first pixel of the rectangle is the brightest.
    ASSERT_EQ(finder.FindRegions(list, image.get(), LRect(4, 3, 12, 8)), XERR_NONE);
    ASSERT_EQ(list.GetRegionCount(), 1u);
    EXPECT_EQ(list.GetRegionAt(0)->GetEdge(0), LPoint(4, 3));
}

} // namespace VEXA_UNITY_ID
} // namespace
