// Background regions against numpy on the same pixels of a 16-bit image,
// their list in evaluation files and under a deformed outline, the circle
// overlay and its editor's sizes, and the linear fit against R's lm.
#include "array/display/bkg_overlay.h"
#include "array/display/circle_overlay.h"
#include "array/display/edge_form.h"
#include "array/display/linear_approximation.h"
#include "array/quantify/image_calc_area.h"
#include "array/tests/array_test_util.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/tests/raw_data_fixture.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

class BkgRegions : public imagetest::RawDataTest
{
protected:
    // A w x h image of seeded 16-bit values, loaded as grey data; the
    // values are kept for numpy.
    void LoadImage(int32_t w, int32_t h, uint32_t seed)
    {
        m_w = w;
        m_h = h;
        Random random(seed);
        m_values.assign(size_t(w) * size_t(h), 0);
        for (uint16_t& v : m_values)
            v = uint16_t(random.Next() >> 16);
        SmartImageFileAccess a = Image("img.raw", Header(w, h, 16), imagetest::Words(m_values));
        ASSERT_EQ(m_image.LoadRawData(a), XERR_NONE);
        std::string bytes(reinterpret_cast<const char*>(m_values.data()), m_values.size() * 2);
        WriteBytes(Path("img.u2"), bytes);
        const auto raw = m_image.GetImageRawData();
        std::string act;
        for (int32_t l = 0; l <= raw->GetMaxLevel(); ++l) {
            const double v = raw->GetLevelActivity(l);
            act.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        WriteBytes(Path("act.f8"), act);
    }

    // numpy's count, sum and standard deviation over the region's runs.
    void Check(BkgOverlay& region, const std::string& what)
    {
        ImageLineList list;
        region.BuildLineList(list);
        ASSERT_GT(list.GetArea(), 0) << what;
        std::ostringstream runs;
        for (const ImageLineSegment& s : list)
            runs << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
        WriteBytes(Path("runs.txt"), runs.str());
        ASSERT_TRUE(region.Integrate(m_image)) << what;
        std::ostringstream args;
        args << Path("img.u2") << ' ' << m_w << ' ' << m_h << ' ' << Path("act.f8") << ' '
             << Path("runs.txt");
        const auto rows = Rows(RunScript("region_stats.py", args.str()));
        ASSERT_EQ(rows.size(), 1u) << what;
        ASSERT_EQ(rows[0].size(), 3u) << what;
        EXPECT_EQ(region.GetCount(), std::stol(rows[0][0])) << what;
        EXPECT_EQ(region.GetSum(), std::stod(rows[0][1]))
            << "the sum of whole levels is exact, " << what;
        const double sd = std::stod(rows[0][2]);
        EXPECT_NEAR(region.GetStdDev(), sd, sd * 1e-12) << what;
    }

    GrayScaleData m_image;
    std::vector<uint16_t> m_values;
    int32_t m_w = 0, m_h = 0;
};

TEST_F(BkgRegions, IntegrationAgainstNumpyOnTheSamePixels)
{
    // Count and sum exact, the sample deviation within 1e-12 relative, for
    // a rectangle, one reaching out of the image and a region that followed
    // a deformed outline.
    LoadImage(211, 157, 4242);
    BkgOverlay rect(LRect(12, 9, 140, 101));
    Check(rect, "rectangle");
    BkgOverlay outside(LRect(180, 120, 260, 200));
    Check(outside, "rectangle partly outside the image");
    BkgOverlay turned(LRect(30, 30, 90, 70));
    EdgeForm form(DPoint(0, 0), DPoint(0, 150), DPoint(200, 150), DPoint(200, 0));
    form.Edge(2) = DPoint(230, 160);
    form.Edge(3) = DPoint(190, -10);
    form.InitForm();
    turned.TransformX(form);
    Check(turned, "region under a deformed outline");
}

TEST_F(BkgRegions, SmallRegionsAndAnImageWithoutData)
{
    // One pixel: count 1, deviation 0; two pixels 1 and 3: sqrt(2); an image
    // that cannot be read reports failure, not success.
    m_values = {1, 3, 5, 7, 9, 11};
    SmartImageFileAccess a = Image("small.raw", Header(3, 2, 16), imagetest::Words(m_values));
    ASSERT_EQ(m_image.LoadRawData(a), XERR_NONE);
    BkgOverlay one(LRect(2, 1, 2, 1));
    EXPECT_TRUE(one.Integrate(m_image));
    EXPECT_EQ(one.GetCount(), 1);
    EXPECT_EQ(one.GetSum(), 11);
    EXPECT_EQ(one.GetStdDev(), 0);
    BkgOverlay pair(LRect(0, 0, 1, 0));
    EXPECT_TRUE(pair.Integrate(m_image));
    EXPECT_EQ(pair.GetCount(), 2);
    EXPECT_DOUBLE_EQ(pair.GetStdDev(), std::sqrt(2.0));
    EXPECT_EQ(pair.GetSumOfSquares(), 10);

    GrayScaleData empty;
    BkgOverlay none(LRect(0, 0, 2, 1));
    EXPECT_FALSE(none.Integrate(empty)) << "no image to read is a failure";
    EXPECT_EQ(none.GetCount(), 0);

    ImageLineList list;
    list.AddLine(0, 0, 2);
    list.AddLine(1, 0, 0);
    ImageCalcLineBuffer buffer(list);
    ASSERT_TRUE(m_image.ProcessCalcArea(buffer));
    EXPECT_EQ(buffer.GetCount(), 4);
    EXPECT_EQ(buffer.GetMedian(), 4) << "the mean of the two middle values 3 and 5";
    ImageLineList odd;
    odd.AddLine(1, 0, 2);
    ImageCalcLineBuffer middle(odd);
    ASSERT_TRUE(m_image.ProcessCalcArea(middle));
    EXPECT_EQ(middle.GetMedian(), 9);
    ImageCalcLineBuffer nothing{ImageLineList()};
    ASSERT_TRUE(m_image.ProcessCalcArea(nothing));
    EXPECT_EQ(nothing.GetMedian(), 0);
}

TEST_F(BkgRegions, ChannelsOfAMultiChannelImage)
{
    // A region is measured in the common frame on the channel asked for;
    // a channel that does not exist fails.
    SV::TestSupport::EnsureApplication();
    MultiGrayScaleImage image;
    for (int c = 0; c < 2; ++c) {
        std::vector<uint8_t> data(8 * 4);
        for (int i = 0; i < 32; ++i)
            data[size_t(i)] = uint8_t(c * 100 + i);
        SmartImageFileAccess a = Image("c" + std::to_string(c) + ".raw", Header(8, 4, 8), data);
        ASSERT_EQ(image.LoadChannel(a, MultiGrayScaleImage::ChannelParameter(), false), XERR_NONE);
    }
    BkgOverlay region(LRect(1, 1, 2, 1));
    EXPECT_TRUE(region.Integrate(image, 1));
    EXPECT_EQ(region.GetCount(), 2);
    const auto raw = image.GetChannel(1)->GetImageRawData();
    EXPECT_EQ(region.GetSum(), raw->GetLevelActivity(109) + raw->GetLevelActivity(110));
    EXPECT_FALSE(region.Integrate(image, 5));
    EXPECT_FALSE(region.Integrate(image, -1));
}

TEST(BkgOverlay, PlacedOnRectanglesAndStoredInTheList)
{
    // A region of a rectangle has the rectangle's corners; one of a single
    // pixel collapses onto it; the list stores regions under tag 10 and
    // skips other entries; a deformed outline moves every region.
    BkgOverlay region(LRect(10, 20, 49, 39));
    EXPECT_EQ(region.GetBounds(false), LRect(10, 20, 49, 39));
    EXPECT_EQ(region.Points()[2], LPoint(49, 39));
    EXPECT_EQ(region.GetOvrLabel().GetText(), "Bkg");
    EXPECT_TRUE(region.IsA(510) && region.IsA(OVRKIND_POLYBASE));
    EXPECT_EQ(region.GetFamilyString(), "background region");
    BkgOverlay pixel(LRect(7, 8, 7, 8));
    EXPECT_TRUE(pixel.GetTransformator().BXZero() && pixel.GetTransformator().BYZero());
    for (const LPoint& p : pixel.Points())
        EXPECT_EQ(p, LPoint(7, 8));

    BkgOverlayList list;
    list.push_back(std::make_shared<BkgOverlay>(region));
    list.push_back(std::make_shared<BkgOverlay>(LRect(100, 100, 120, 110)));
    list[1]->SetSelected(true);
    EXPECT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.CreateOverlay(4500), nullptr);
    TempDir dir;
    BkgOverlayList back;
    ovrtest::Holder out = ovrtest::ListBlock(list), in = ovrtest::ListBlock(back);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "r.vdx", out, in), XERR_NONE);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->GetBounds(false), LRect(100, 100, 120, 110));

    EdgeForm shift(DPoint(0, 0), DPoint(0, 200), DPoint(200, 200), DPoint(200, 0));
    shift.MoveBy(5, -3);
    back.Transform(shift);
    EXPECT_EQ(back[0]->GetBounds(false), LRect(15, 17, 54, 36));

    auto copy = std::dynamic_pointer_cast<BkgOverlay>(region.clone(false));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetBounds(false), region.GetBounds(false));
}

TEST(CircleOverlay, BoundsDiameterAndCentre)
{
    // Bounds of diameter d around the centre; the diameter of 11 x 10
    // bounds is 10; SetDiameter keeps the centre through the editor's moves.
    CircleOverlay circle(4504, 10, LPoint(50, 50));
    EXPECT_EQ(circle.GetBounds(false), LRect(45, 45, 54, 54));
    EXPECT_EQ(circle.GetDiameter(), 10);
    EXPECT_EQ(CircleOverlay::DiameterOf(LRect(0, 0, 10, 9)), 10);
    EXPECT_EQ(circle.GetCenter(), LPoint(49, 49));
    circle.MoveBy(LPoint(10, -5));
    EXPECT_EQ(circle.GetBounds(false), LRect(55, 40, 64, 49));
    circle.ScaleBy(2, 1, false, false);
    EXPECT_EQ(circle.GetBounds(false), LRect(50, 40, 69, 49)) << "the transform scales the extent";
    circle.SetDiameter(6);
    circle.recalcBounds();
    EXPECT_EQ(circle.GetBounds(false), LRect(57, 42, 62, 47));
    EXPECT_EQ(circle.GetEdgeCount(), 0u);
    EXPECT_TRUE(circle.HasFixedRatio());
    CircleOverlay dot(4504, 0, LPoint(3, 4));
    EXPECT_EQ(dot.GetBounds(false), LRect(3, 4, 3, 4))
        << "an empty extent collapses onto the centre";

    ovrtest::EnsureDrawing();
    ovrtest::Canvas canvas(100, 100, 0);
    auto shared = std::make_shared<CircleOverlay>(4504, 21, LPoint(40, 40));
    shared->Draw(canvas.out);
    EXPECT_TRUE(canvas.IsMarked(40, 30)) << "the circle's top";
    EXPECT_FALSE(canvas.IsMarked(40, 40)) << "drawn without a fill";
    std::unique_ptr<XOverlayEditor> editor(shared->CreateEditor(canvas.out, shared));
    auto* circleEditor = dynamic_cast<CircleOverlayEditor*>(editor.get());
    ASSERT_TRUE(circleEditor);
    EXPECT_EQ(circleEditor->Id(), 4504);
    EXPECT_EQ(circleEditor->GetOriginalDiameter(), 21);
}

TEST(CircleOverlay, BoundsOfATurnedOrShearedCircle)
{
    // Radius 10 around (50, 50) through transforms that turn or shear: the
    // bounds are the box of the transformed circle, as numpy finds it from
    // 200001 points of the circle (rounded by the same rule). Mapping the
    // corner (r, r) gave a box of width 0 at 45 degrees (collapsed onto the
    // centre) and 30 wide for the x shear of 0.5.
    const double r45 = std::sqrt(0.5);
    LinXForm scaledAndTurned;
    scaledAndTurned.ScaleBy(2, 1, false, false);
    scaledAndTurned.RotateBy(std::acos(-1.0) / 6);
    struct Case
    {
        const char* name;
        LinXForm xform;
        LRect bounds;
    };
    const Case cases[] = {
        {"identity", LinXForm(1, 0, 0, 0, 1, 0), LRect(40, 40, 59, 59)},
        {"turned 45", LinXForm(r45, -r45, 0, r45, r45, 0), LRect(40, 40, 59, 59)},
        {"turned 90", LinXForm(0, -1, 0, 1, 0, 0), LRect(40, 40, 59, 59)},
        {"scaled 2 x, turned 30", scaledAndTurned, LRect(32, 37, 67, 62)},
        {"x shear 0.5", LinXForm(1, 0.5, 0, 0, 1, 0), LRect(39, 40, 60, 59)},
        {"y shear 0.75, y scale 2", LinXForm(1, 0, 0, 0.75, 2, 0), LRect(40, 29, 59, 71)},
        {"translation left to the centre", LinXForm(1, 0, 7, 0, 1, -3), LRect(40, 40, 59, 59)},
    };
    for (const Case& c : cases) {
        CircleOverlay circle(4504, 20, LPoint(50, 50));
        circle.SetTransformator(c.xform);
        circle.recalcBounds();
        EXPECT_EQ(circle.GetBounds(false), c.bounds) << c.name;
    }
    // An axis the transform collapses has no extent: the bounds collapse.
    CircleOverlay flat(4504, 20, LPoint(50, 50));
    LinXForm collapsed;
    collapsed.ScaleBy(1, 3, false, true);
    flat.SetTransformator(collapsed);
    flat.recalcBounds();
    EXPECT_EQ(flat.GetBounds(false), LRect(50, 50, 50, 50));
}

TEST(LinearApproximation, FitsAsRsLm)
{
    // The full fit of random point pairs equals R's lm coefficients within
    // 1e-9; the translation fit is the mean offset; a column without spread
    // is fitted row by row.
    const auto rows = Rows(RunScript("linear_fit.R"));
    ASSERT_GT(rows.size(), 20u) << "R (Rscript) must be installed";
    LinearApproximation fit;
    int sets = 0;
    for (const auto& row : rows) {
        if (row[0] == "P") {
            fit.AddApproxValue(std::stod(row[1]), std::stod(row[2]), std::stod(row[3]),
                               std::stod(row[4]));
            continue;
        }
        ASSERT_EQ(row[0], "F");
        const LinXForm m = fit.BuildLinearApproximation();
        const double* c = m.GetMatrix();
        const double want[6] = {std::stod(row[2]), std::stod(row[3]), std::stod(row[1]),
                                std::stod(row[5]), std::stod(row[6]), std::stod(row[4])};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(c[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i])))
                << "set " << sets << " coefficient " << i;
        fit.Reset();
        ++sets;
    }
    EXPECT_EQ(sets, 4);

    LinearApproximation shift;
    EXPECT_EQ(shift.BuildLinearApproximation(), LinXForm()) << "no pairs give the identity";
    shift.AddApproxValue(0, 0, 5, 7);
    shift.AddApproxValue(10, 0, 15, 7);
    const LinXForm t = shift.BuildLinearTranslation();
    EXPECT_EQ(t, LinXForm(1, 0, 5, 0, 1, 7));

    LinearApproximation flat;
    for (int i = 0; i < 5; ++i)
        flat.AddApproxValue(3, i, 4 + 2 * i, 10 + 3 * i);
    const LinXForm f = flat.BuildLinearApproximation();
    EXPECT_EQ(f.GetMatrix()[0], 1) << "no spread in a: the row is a translation";
    EXPECT_DOUBLE_EQ(f.GetMatrix()[2], 5) << "the mean offset of c from a";
    EXPECT_DOUBLE_EQ(f.GetMatrix()[4], 3);
    EXPECT_DOUBLE_EQ(f.GetMatrix()[5], 10);

    LinearApproximation scale;
    LinearApproximation swapped;
    for (int i = 0; i < 6; ++i) {
        const double a = i, b = (i * 7) % 5;
        scale.AddApproxValue(a, b, 2 * a + 1, 3 * b - 2);
        swapped.AddApproxValue(a, b, 4 * b + 1, -a + 9);
    }
    const LinXForm s = scale.BuildLinearScale();
    EXPECT_DOUBLE_EQ(s.GetMatrix()[0], 2);
    EXPECT_DOUBLE_EQ(s.GetMatrix()[4], 3);
    EXPECT_NEAR(s.GetMatrix()[5], -2, 1e-12);
    const LinXForm w = swapped.BuildLinearScale();
    EXPECT_EQ(w.GetMatrix()[0], 0) << "the axes exchanged";
    EXPECT_DOUBLE_EQ(w.GetMatrix()[1], 4);
    EXPECT_DOUBLE_EQ(w.GetMatrix()[3], -1);
    EXPECT_NEAR(w.GetMatrix()[5], 9, 1e-12);
}

} // namespace VEXA_UNITY_ID
} // namespace
