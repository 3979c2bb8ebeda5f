// The arithmetic of the automatic channel adjustment: the coefficient of two
// channels against numpy's over the same rows, the cases without a
// coefficient, the repeatable row sampling, the pair search against known
// shifts and scikit-image's phase correlation, and the application of the
// pairs, which must leave three and more channels consistent in every
// order of the pairs.
#include "modules/multi-channel/channel_correlation.h"
#include "modules/multi-channel/tests/texture_fixture.h"

#include "base/persist/tests/persist_test_util.h"
#include "image/access/image_format_list.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using texturetest::Texture;

class ChannelCorrelationTest : public ::testing::Test
{
protected:
    ChannelCorrelationTest()
    {
        WriteBytes(dir / "VexaImg.ini", "[ImageFormats]\ntif=vmtif510.dll\n");
        ImageFormatList::InitFormats(imagetest::S(dir / "VexaImg.ini"));
    }
    ~ChannelCorrelationTest() override
    {
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    // A channel of the levels, written to a TIFF and read back.
    ChannelCorrelation::Channel Channel(const std::string& name, int32_t w, int32_t h,
                                        const std::vector<uint16_t>& levels,
                                        LPoint offset = LPoint(0, 0))
    {
        const std::string file = dir / name;
        EXPECT_TRUE(texturetest::WriteLevels(file, w, h, levels)) << file;
        std::shared_ptr<GrayScaleImageRawData> raw = texturetest::LoadRaw(file);
        EXPECT_TRUE(raw) << file;
        raws.push_back(raw);
        files.push_back(file);
        ChannelCorrelation::Channel c;
        c.raw = raw.get();
        c.dataRect = LRect(0, 0, w - 1, h - 1);
        c.offset = offset;
        return c;
    }

    TempDir dir;
    std::vector<std::shared_ptr<GrayScaleImageRawData>> raws;
    std::vector<std::string> files;
};

// numpy's coefficient of channel a and channel b displaced by (dx, dy),
// both with offset 0, over every row of their overlap.
const char* const kNumpyCoefficient = R"(
import sys, numpy, tifffile
a = tifffile.imread(sys.argv[1]).astype(numpy.float64)
b = tifffile.imread(sys.argv[2]).astype(numpy.float64)
h, w = a.shape
for pair in sys.argv[3:]:
    dx, dy = (int(v) for v in pair.split(','))
    # View point p shows a[p] and b[p + d].
    x0, x1 = max(0, -dx), min(w, w - dx)
    y0, y1 = max(0, -dy), min(h, h - dy)
    va = a[y0:y1, x0:x1].ravel()
    vb = b[y0 + dy:y1 + dy, x0 + dx:x1 + dx].ravel()
    print('%.15f' % numpy.corrcoef(va, vb)[0, 1])
)";

TEST_F(ChannelCorrelationTest, CoefficientOverGivenRowsEqualsNumpys)
{
    // Every row of the overlap gives the full-sample coefficient that numpy
    // computes from the files.
    const std::string python = texturetest::ScientificPython();
    if (python.empty()) GTEST_SKIP() << "no Python with numpy, tifffile and scikit-image";
    const int32_t w = 70, h = 50;
    const Texture texture(w, h, 11);
    const auto a = Channel("a.tif", w, h, texture.Channel(w, h, 0, 0, 5));
    const auto b = Channel("b.tif", w, h, texture.Channel(w, h, 3, -2, 6));
    const std::vector<LPoint> shifts = {{0, 0}, {3, -2}, {-3, 2}, {7, 5}, {-12, -9}, {1, 0}};
    std::vector<std::string> args = {python, "-c", kNumpyCoefficient, files[0], files[1]};
    for (const LPoint& s : shifts)
        args.push_back(std::to_string(s.X()) + "," + std::to_string(s.Y()));
    const VexaTest::ProgramResult r = VexaTest::RunProgram(args);
    ASSERT_TRUE(r.Succeeded()) << r;
    std::istringstream lines(r.output);

    ChannelCorrelation correlation(LRect(0, 0, w - 1, h - 1));
    std::vector<int32_t> all(size_t(h) + 30);
    std::iota(all.begin(), all.end(), -15);
    for (const LPoint& s : shifts) {
        double expected = 0;
        ASSERT_TRUE(lines >> expected) << r;
        const std::optional<double> got = correlation.CalcRows(a, b, s.X(), s.Y(), all);
        ASSERT_TRUE(got) << s.X() << ", " << s.Y();
        EXPECT_NEAR(*got, expected, 1e-9) << "shift " << s.X() << ", " << s.Y();
    }
    // b sees the texture from (3, -2): adding (-3, 2) to its offset lays it
    // on a, far better than any other displacement.
    EXPECT_GT(*correlation.CalcRows(a, b, -3, 2, all), 0.95);
    EXPECT_LT(*correlation.CalcRows(a, b, 3, -2, all), 0.8);
}

TEST_F(ChannelCorrelationTest, AreasWithoutSpreadOrOverlapHaveNoCoefficient)
{
    // No overlap, a constant channel, a missing raw data or a single pixel
    // of overlap give no coefficient, never the 1 that would beat every
    // true match; identical and inverted channels give exactly 1 and -1.
    const int32_t w = 20, h = 16;
    const Texture texture(w, h, 3);
    const std::vector<uint16_t> levels = texture.Channel(w, h, 0, 0, 9);
    std::vector<uint16_t> inverted(levels.size());
    std::transform(levels.begin(), levels.end(), inverted.begin(),
                   [](uint16_t v) { return uint16_t(65535 - v); });
    const auto a = Channel("a.tif", w, h, levels);
    const auto same = Channel("same.tif", w, h, levels);
    const auto inv = Channel("inv.tif", w, h, inverted);
    const auto flat = Channel("flat.tif", w, h, std::vector<uint16_t>(size_t(w) * h, 777));
    ChannelCorrelation::Channel none = a;
    none.raw = nullptr;
    const auto moved = Channel("moved.tif", w, h, levels, LPoint(-100, 0));

    ChannelCorrelation c(LRect(-200, -200, 200, 200), 42);
    struct Case
    {
        const char* what;
        const ChannelCorrelation::Channel& b;
        LPoint shift;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"identical", same, {0, 0}, 1.0},
        {"inverted", inv, {0, 0}, -1.0},
        {"displaced beyond the channel", same, {w, 0}, std::nullopt},
        {"displaced below the channel", same, {0, -h}, std::nullopt},
        {"offset far away", moved, {0, 0}, std::nullopt},
        {"constant channel", flat, {0, 0}, std::nullopt},
        {"constant channel displaced", flat, {5, 3}, std::nullopt},
        {"no raw data", none, {0, 0}, std::nullopt},
        {"one pixel of overlap", same, {w - 1, h - 1}, std::nullopt},
    };
    for (const Case& k : cases) {
        const std::optional<double> got = c.Calc(a, k.b, k.shift.X(), k.shift.Y());
        ASSERT_EQ(got.has_value(), k.expected.has_value()) << k.what;
        if (got) {
            EXPECT_NEAR(*got, *k.expected, 1e-12) << k.what;
        }
    }
    EXPECT_TRUE(c.CommonArea(a, same, w, 0).IsEmpty());
    EXPECT_EQ(c.CommonArea(a, same, 3, -2), LRect(0, 2, w - 4, h - 1))
        << "b displaced by (3, -2) covers view columns up to w - 4 and rows from 2";
    EXPECT_EQ(ChannelCorrelation::SampleRows(10), 6);
    EXPECT_EQ(ChannelCorrelation::SampleRows(4000), 81);
}

TEST_F(ChannelCorrelationTest, SeededRowSamplingRepeats)
{
    // The same seed draws the same rows, so two adjustments of one image
    // give the same coefficients; another seed draws other rows.
    const int32_t w = 40, h = 400;
    const Texture texture(w, h, 17);
    const auto a = Channel("a.tif", w, h, texture.Channel(w, h, 0, 0, 1, 3000));
    const auto b = Channel("b.tif", w, h, texture.Channel(w, h, 2, 1, 2, 3000));
    const LRect frame(0, 0, w - 1, h - 1);
    ChannelCorrelation first(frame, 1234), second(frame, 1234), other(frame, 99);
    bool differs = false;
    for (int k = 0; k < 10; ++k) {
        const std::optional<double> x = first.Calc(a, b, k % 3, -k % 2);
        const std::optional<double> y = second.Calc(a, b, k % 3, -k % 2);
        const std::optional<double> z = other.Calc(a, b, k % 3, -k % 2);
        ASSERT_TRUE(x && y && z);
        EXPECT_EQ(*x, *y) << "call " << k;
        differs = differs || *x != *z;
    }
    EXPECT_TRUE(differs) << "another seed samples other rows";
    first.Seed(1234);
    second.Seed(1234);
    EXPECT_EQ(*first.Calc(a, b, 1, 1), *second.Calc(a, b, 1, 1)) << "re-seeded";
}

// scikit-image's displacement (dx, dy) of every channel file against the
// first: phase_cross_correlation(reference, moving) gives the (row, column)
// shift that lays moving on reference. The masked form (normalised cross
// correlation over the overlap) is used: the plain phase correlation of
// images that do not repeat at their borders peaks at (0, 0).
const char* const kPhaseShifts = R"(
import sys, numpy, tifffile
from skimage.registration import phase_cross_correlation
# Sets of files separated by '--', the first of each the reference.
for group in ' '.join(sys.argv[1:]).split(' -- '):
    names = group.split()
    ref = tifffile.imread(names[0]).astype(numpy.float64)
    mask = numpy.ones(ref.shape, bool)
    for f in names[1:]:
        mov = tifffile.imread(f).astype(numpy.float64)
        r = phase_cross_correlation(ref, mov, reference_mask=mask, moving_mask=mask)
        shift = r[0] if isinstance(r, tuple) else r
        print(int(round(shift[1])), int(round(shift[0])))
)";

TEST_F(ChannelCorrelationTest, ThreeChannelsAlignToTheirKnownShifts)
{
    // Channels that see one texture from known displacements end, after the
    // search and the application, at offsets that lay each exactly on the
    // first; scikit-image's phase correlation finds the same shifts.
    const std::string python = texturetest::ScientificPython();
    const int32_t w = 160, h = 120;
    struct Case
    {
        std::vector<LPoint> shifts; // of channels 1, 2, ... against channel 0
    };
    const Case cases[] = {
        {{{3, -5}, {-7, 11}}},
        {{{15, 15}, {-15, -15}}},
        {{{0, 0}, {9, -2}}},
        {{{-4, 6}, {12, 1}, {5, -13}}},
        {{{1, 2}, {-3, 4}, {5, -6}, {-7, -8}, {9, 10}}},
    };
    // The channels of every set, written first, so that one run of Python
    // checks them all.
    std::vector<std::vector<ChannelCorrelation::Channel>> sets;
    std::vector<std::string> args = {python, "-c", kPhaseShifts};
    int set = 0;
    for (const Case& k : cases) {
        ++set;
        const Texture texture(w, h, uint32_t(100 + set));
        std::vector<ChannelCorrelation::Channel>& channels = sets.emplace_back();
        if (set > 1) args.push_back("--");
        for (size_t i = 0; i <= k.shifts.size(); ++i) {
            const LPoint s = i == 0 ? LPoint(0, 0) : k.shifts[i - 1];
            channels.push_back(Channel("s" + std::to_string(set) + "c" + std::to_string(i) + ".tif",
                                       w, h, texture.Channel(w, h, s.X(), s.Y(), uint32_t(i + 1))));
            args.push_back(files.back());
        }
    }
    if (!python.empty()) {
        const VexaTest::ProgramResult r = VexaTest::RunProgram(args);
        ASSERT_TRUE(r.Succeeded()) << r;
        std::istringstream in(r.output);
        set = 0;
        for (const Case& k : cases) {
            ++set;
            for (const LPoint& s : k.shifts) {
                int32_t x = 0, y = 0;
                ASSERT_TRUE(in >> x >> y) << r;
                EXPECT_EQ(LPoint(x, y), s) << "scikit-image, set " << set;
            }
        }
    }

    set = 0;
    for (const Case& k : cases) {
        std::vector<ChannelCorrelation::Channel>& channels = sets[size_t(set++)];
        ChannelCorrelation correlation(LRect(0, 0, w - 1, h - 1), 7);
        const uint32_t n = uint32_t(channels.size());
        ChannelAlignment table(n);
        ASSERT_TRUE(table.Search(
            [&](uint32_t i, uint32_t j, int32_t dx, int32_t dy) {
                return correlation.Calc(channels[i], channels[j], dx, dy);
            },
            {}));
        table.Apply([&](uint32_t j, int32_t dx, int32_t dy) {
            channels[j].offset = LPoint(channels[j].offset.X() + dx, channels[j].offset.Y() + dy);
        });
        // Channel pixel q shows at q - offset: the texture at q + s lies on
        // channel 0's at the same view point when offset = offset0 - s.
        for (uint32_t i = 1; i < n; ++i) {
            const LPoint& s = k.shifts[i - 1];
            EXPECT_EQ(LPoint(channels[i].offset.X() - channels[0].offset.X(),
                             channels[i].offset.Y() - channels[0].offset.Y()),
                      LPoint(-s.X(), -s.Y()))
                << "set " << set << ", channel " << i;
        }
        EXPECT_EQ(channels[0].offset, LPoint(0, 0)) << "the first channel stays, set " << set;
    }
}

TEST_F(ChannelCorrelationTest, DegenerateDisplacementsNeverWin)
{
    // Tiny channels: displacements of 8 leave no overlap. Such a
    // displacement must not beat the real match (with a coefficient of 1
    // for an empty area the search would wander to (-8, -8)).
    const int32_t w = 6, h = 6;
    const Texture texture(w, h, 23);
    const auto a = Channel("a.tif", w, h, texture.Channel(w, h, 0, 0, 1, 2000));
    const auto b = Channel("b.tif", w, h, texture.Channel(w, h, 1, 0, 2, 2000));
    ChannelCorrelation correlation(LRect(-50, -50, 50, 50), 5);
    ChannelAlignment::Entry e;
    ASSERT_TRUE(ChannelAlignment::SearchPair(
        [&](int32_t dx, int32_t dy) { return correlation.Calc(a, b, dx, dy); }, {}, e));
    EXPECT_LT(std::abs(e.dx), w);
    EXPECT_LT(std::abs(e.dy), h);
    EXPECT_TRUE(correlation.Calc(a, b, e.dx, e.dy)) << "the result has an overlap with spread";

    // A constant channel correlates with nothing: its pair gets 0 and moves
    // nothing.
    const auto flat = Channel("flat.tif", 30, 30, std::vector<uint16_t>(900, 1234));
    const auto textured = Channel("t.tif", 30, 30, Texture(30, 30, 2).Channel(30, 30, 0, 0, 3));
    ChannelAlignment table(2);
    ASSERT_TRUE(table.Search([&](uint32_t, uint32_t, int32_t dx,
                                 int32_t dy) { return correlation.Calc(textured, flat, dx, dy); },
                             {}));
    EXPECT_EQ(table.At(0, 1).correlation, 0.0);
    int moves = 0;
    table.Apply([&](uint32_t, int32_t, int32_t) { ++moves; });
    EXPECT_EQ(moves, 0);
}

// A correlation landscape of known true offsets: each pair peaks at the
// displacement that lays j on i, with a height per pair, falling off with
// the distance; nullopt far away (no overlap).
struct Landscape
{
    std::vector<LPoint> truth;  // the offsets at which all channels lie on each other
    std::vector<LPoint> offset; // the present offsets
    std::map<std::pair<uint32_t, uint32_t>, double> height;

    std::optional<double> operator()(uint32_t i, uint32_t j, int32_t dx, int32_t dy) const
    {
        // j displaced by (dx, dy) lies on i when its offset minus i's equals
        // the truth's difference.
        const int32_t ex = truth[j].X() - truth[i].X() - (offset[j].X() + dx - offset[i].X());
        const int32_t ey = truth[j].Y() - truth[i].Y() - (offset[j].Y() + dy - offset[i].Y());
        const int32_t d = std::abs(ex) + std::abs(ey);
        if (d > 40) return std::nullopt;
        return height.at({i, j}) * (1.0 - d / 50.0);
    }
};

TEST(ChannelAlignment, EveryOrderOfPairsEndsConsistent)
{
    // Whatever the order of the pairs' coefficients, every channel ends at
    // the truth relative to channel 0, and channel 0 stays. (Adding the
    // applied shift to the residuals, or leaving pairs (j, k) with k > j
    // stale, breaks some orders for three channels and many for more.)
    struct Case
    {
        std::vector<LPoint> truth;
    };
    const Case cases[] = {
        {{{0, 0}, {-3, 5}, {7, -9}}},
        {{{0, 0}, {4, -6}, {-7, -1}, {-5, 7}}},
        {{{0, 0}, {-1, -2}, {3, -4}, {-5, 6}, {7, 5}, {-6, -7}}},
    };
    for (const Case& k : cases) {
        const uint32_t n = uint32_t(k.truth.size());
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j)
                pairs.emplace_back(i, j);
        // Every permutation of the heights for three channels; for more, a
        // fixed set of shuffles.
        std::vector<size_t> rank(pairs.size());
        std::iota(rank.begin(), rank.end(), 0);
        int orders = 0;
        uint32_t s = 77;
        do {
            Landscape land;
            land.truth = k.truth;
            land.offset.assign(n, LPoint(0, 0));
            for (size_t p = 0; p < pairs.size(); ++p)
                land.height[pairs[p]] = 0.5 + 0.4 * double(rank[p]) / double(pairs.size());
            ChannelAlignment table(n);
            ASSERT_TRUE(table.Search(land, {}));
            table.Apply([&](uint32_t j, int32_t dx, int32_t dy) {
                land.offset[j] = LPoint(land.offset[j].X() + dx, land.offset[j].Y() + dy);
            });
            std::ostringstream order;
            for (size_t r : rank)
                order << r << " ";
            EXPECT_EQ(land.offset[0], LPoint(0, 0)) << "order " << order.str();
            for (uint32_t c = 1; c < n; ++c)
                EXPECT_EQ(land.offset[c], k.truth[c])
                    << "channel " << c << " of " << n << ", order " << order.str();
            ++orders;
            if (n > 3) {
                for (size_t i = rank.size() - 1; i > 0; --i) {
                    s ^= s << 13;
                    s ^= s >> 17;
                    s ^= s << 5;
                    std::swap(rank[i], rank[s % (i + 1)]);
                }
            }
        } while (n == 3 ? std::next_permutation(rank.begin(), rank.end()) : orders < 40);
    }
}

TEST(ChannelAlignment, SearchFollowsTheOrderOfNeighboursAndSteps)
{
    // Four steps and 33 coefficients per pair; the first strictly better
    // neighbour wins, the centre wins ties; the search reaches 15 pixels.
    struct Case
    {
        LPoint peak;
        LPoint expected;
    };
    const Case cases[] = {
        {{15, 15}, {15, 15}}, {{-15, 15}, {-15, 15}}, {{0, 0}, {0, 0}},
        {{7, -3}, {7, -3}},   {{16, 0}, {15, 0}},     {{-20, -20}, {-15, -15}},
    };
    for (const Case& k : cases) {
        int calls = 0, steps = 0;
        ChannelAlignment::Entry e;
        ASSERT_TRUE(ChannelAlignment::SearchPair(
            [&](int32_t dx, int32_t dy) -> std::optional<double> {
                ++calls;
                return 100.0 - std::abs(dx - k.peak.X()) - std::abs(dy - k.peak.Y());
            },
            [&] {
                ++steps;
                return true;
            },
            e));
        EXPECT_EQ(LPoint(e.dx, e.dy), k.expected) << k.peak.X() << ", " << k.peak.Y();
        EXPECT_EQ(calls, 33);
        EXPECT_EQ(steps, ChannelAlignment::kStepsPerPair);
    }
    // A flat landscape: the centre wins every tie.
    ChannelAlignment::Entry e;
    ASSERT_TRUE(ChannelAlignment::SearchPair([](int32_t, int32_t) { return 0.5; }, {}, e));
    EXPECT_EQ(LPoint(e.dx, e.dy), LPoint(0, 0));
    EXPECT_EQ(e.correlation, 0.5);
    // Equal neighbours: the first in the order (-s, -s), (-s, 0) ... wins.
    ASSERT_TRUE(ChannelAlignment::SearchPair(
        [](int32_t dx, int32_t dy) -> std::optional<double> {
            return dx == 0 && dy == 0                              ? 0.1
                   : (dx == -8 && dy == 0) || (dx == 8 && dy == 8) ? 0.9
                                                                   : 0.0;
        },
        {}, e));
    EXPECT_EQ(LPoint(e.dx, e.dy), LPoint(-8, 0));
    // Nothing anywhere: correlation 0, no displacement.
    ASSERT_TRUE(ChannelAlignment::SearchPair(
        [](int32_t, int32_t) { return std::optional<double>(); }, {}, e));
    EXPECT_EQ(e.correlation, 0.0);
    EXPECT_EQ(LPoint(e.dx, e.dy), LPoint(0, 0));
}

TEST(ChannelAlignment, CancelStopsTheSearchAndBestNotAboveZeroMovesNothing)
{
    // A cancelled step ends the search at once; a table whose best entry is
    // not above 0 moves no channel.
    for (int cancelAt : {1, 2, 4, 5, 11}) {
        int steps = 0;
        ChannelAlignment table(4);
        const bool done = table.Search([](uint32_t, uint32_t, int32_t, int32_t) { return 0.7; },
                                       [&] { return ++steps < cancelAt; });
        EXPECT_FALSE(done) << cancelAt;
        EXPECT_EQ(steps, cancelAt);
    }
    ChannelAlignment table(3);
    table.At(0, 1) = {0.0, 3, 3};
    table.At(0, 2) = {-0.4, 1, 1};
    table.At(1, 2) = {0.0, 2, 0};
    int moves = 0;
    table.Apply([&](uint32_t, int32_t, int32_t) { ++moves; });
    EXPECT_EQ(moves, 0);
    ChannelAlignment zero(3);
    zero.At(0, 1) = {0.8, 0, 0};
    zero.At(1, 2) = {0.6, 0, 0};
    zero.Apply([&](uint32_t, int32_t, int32_t) { ++moves; });
    EXPECT_EQ(moves, 0) << "pairs whose best shift is (0, 0) move nothing";
}

} // namespace
