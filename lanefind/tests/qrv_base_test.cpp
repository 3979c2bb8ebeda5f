// The QRV baseline finder: the background under a rolling disk equals the
// grey opening SciPy computes with the same element, nodes at its minima
// and every k * w / 2 samples along it, scaled back into the profile's
// values; flat profiles and disks of no radius give no nodes.
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/qrv/base_searcher_qrv.h"
#include "lanefind/tests/finder_test_util.h"

#include "base/persist/tests/persist_test_util.h"
#include "data1d/baseline/base_line.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

XERROR Search(const std::vector<double>& samples, BaseLine& line, double w, short k,
              SV::T_RANGE<int32_t> range = SV::T_RANGE<int32_t>(0, -1))
{
    return BaseSearcher_QRV(w, k).SearchBaseLine(samples, range, line);
}

// argv[1]: the profile (one value a line), argv[2]: the disk radius. Prints
// the grey opening of the normalised profile with the normalised half circle
// of that radius as the structuring function: an erosion and a dilation of
// the profile padded far above itself, so that the disk may hang over
// either end without being held by the padding.
const char* const kOpening = R"(
import sys, numpy, scipy.ndimage
f = numpy.loadtxt(sys.argv[1])
r = int(sys.argv[2])
f = (f - f.min()) / (f.max() - f.min())
i = numpy.arange(2 * r, dtype=float)
disk = numpy.sqrt(i * (2 * r - i))
disk = (disk - disk.min()) / (disk.max() - disk.min())
big = 1e6
padded = numpy.concatenate([numpy.full(2 * r, big), f, numpy.full(2 * r, big)])
eroded = scipy.ndimage.grey_erosion(padded, structure=disk, mode='constant', cval=big)
# Placements that cover no sample of the profile lift the disk to the
# padding's height: none of them counts.
eroded[eroded > big / 2] = -big
opened = scipy.ndimage.grey_dilation(eroded, structure=disk, mode='constant', cval=-big)
for v in opened[2 * r:2 * r + len(f)]:
    print(repr(float(v)))
)";

TEST(BaseSearcherQRV, TheRollingDiskIsSciPysGreyOpening)
{
    // Humps narrower than the disk on a sloped, curved background.
    const std::vector<double> p = findtest::Profile(
        400, {{80, 4, 900}, {150, 3, 600}, {260, 6, 1500}, {330, 2, 300}},
        [](double x) { return 50 + 0.2 * x + 3e-4 * (x - 200) * (x - 200); }, 0.5, 9);
    TempDir dir;
    std::ostringstream text;
    for (double v : p)
        text << v << '\n';
    WriteBytes(dir / "profile.txt", text.str());
    // Written to 6 digits: the profile the test uses is the one SciPy reads.
    std::vector<double> q;
    {
        std::istringstream in(text.str());
        double v;
        while (in >> v)
            q.push_back(v);
    }
    const double w = 10, k = 2; // radius 20, a node every 10 samples
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({"/usr/bin/python3", "-c", kOpening, dir / "profile.txt", "20"});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::vector<double> opening;
    std::istringstream out(r.output);
    double v;
    while (out >> v)
        opening.push_back(v);
    ASSERT_EQ(opening.size(), q.size());

    BaseLine line;
    ASSERT_EQ(Search(q, line, w, short(k)), XERR_NONE);
    const double lo = *std::min_element(q.begin(), q.end());
    const double hi = *std::max_element(q.begin(), q.end());
    // The regular nodes and the minima of the opening lie on it, scaled
    // back; the nodes that lower the line under the smoothed profile lie
    // strictly between them.
    std::vector<size_t> want;
    for (size_t x = 0; x < opening.size(); ++x) {
        const bool regular = x % 10 == 0 || x + 1 == opening.size();
        const bool minimum = x > 0 && x + 1 < opening.size() && opening[x] < opening[x - 1] &&
                             opening[x] < opening[x + 1];
        if (regular || minimum) want.push_back(x);
    }
    for (size_t x : want) {
        const auto it =
            std::find_if(line.GetNodeList().Nodes().begin(), line.GetNodeList().Nodes().end(),
                         [&](const DNode& n) { return n.X() == double(x); });
        ASSERT_TRUE(it != line.GetNodeList().Nodes().end()) << "a node at " << x;
        EXPECT_NEAR(it->Y(), opening[x] * (hi - lo) + lo, 1e-6 * (hi - lo)) << "node at " << x;
    }
    EXPECT_GT(want.size(), 40u);
    // Under the narrow humps the background follows the disk, not the hump.
    for (const DNode& n : line.GetNodeList().Nodes())
        if (std::fabs(n.X() - 260) < 3) {
            EXPECT_LT(n.Y(), q[260] - 50);
        }
}

TEST(BaseSearcherQRV, NodesFlatProfilesAndDisksOfNoRadius)
{
    const std::vector<double> p =
        findtest::Profile(101, {{50, 3, 300}}, [](double x) { return x; });
    BaseLine line(DPoint(0, 0), DPoint(1, 1), 1, 5);
    // k * w / 2 below 1: a node at every sample.
    ASSERT_EQ(Search(p, line, 1.5, 1), XERR_NONE);
    EXPECT_EQ(line.GetNodeList().GetCount(), 101);
    EXPECT_EQ(line.GetId(), 5) << "the line keeps its lane";
    // A wider disk spaces the regular nodes: every 5 samples (k = 1).
    ASSERT_EQ(Search(p, line, 10, 1), XERR_NONE);
    const auto hasNode = [&](double x) {
        for (const DNode& n : line.GetNodeList().Nodes())
            if (n.X() == x) return true;
        return false;
    };
    for (int x = 0; x <= 100; x += 5)
        EXPECT_TRUE(hasNode(x)) << x;
    EXPECT_LT(line.GetNodeList().GetCount(), 101);
    const BaseLine first = line;
    ASSERT_EQ(Search(p, line, 10, 1, SV::T_RANGE<int32_t>(20, 30)), XERR_NONE);
    EXPECT_EQ(line, first) << "the range has no effect";
    EXPECT_EQ(line.GetNodeList().NodeX(0), 0);
    EXPECT_EQ(line.GetNodeList().NodeX(line.GetNodeList().GetCount() - 1), 100);

    // A flat profile and a disk of no radius: no nodes, not processed.
    EXPECT_EQ(Search(std::vector<double>(50, 3.0), line, 10, 1), XERR_NOTPROCESSED);
    EXPECT_EQ(line.GetNodeList().GetCount(), 0);
    EXPECT_EQ(Search(p, line, 0.9, 1), XERR_NOTPROCESSED) << "R = trunc(0.9) = 0";
    EXPECT_EQ(Search(p, line, 10, 0), XERR_NOTPROCESSED);
    EXPECT_EQ(Search({}, line, 10, 1), XERR_NOTPROCESSED);
    EXPECT_EQ(line.GetNodeList().GetCount(), 0);
    // Through the parameter set.
    BaseSearchInfo_QRV info;
    info.SetParameter(SV::String("BaseFinder0300 10 1"), true);
    ASSERT_EQ(info.SearchBaseLine(p, SV::T_RANGE<int32_t>(0, -1), line), XERR_NONE);
    EXPECT_EQ(line, first);
}

} // namespace VEXA_UNITY_ID
} // namespace
