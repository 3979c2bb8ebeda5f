// The multi-channel image: channel and common parameters in evaluation
// files, descriptions and colour names, the view's tiling and data area,
// what each parameter change updates, the combined picture against a
// direct computation of the additive mix, per-channel and overview
// pictures, channel correlation, areas and properties.
#include "base/geometry/d_point.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "image/display/multi_compose.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/tests/raw_data_fixture.h"
#include "image/tests/view_test_util.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;
using ChannelParameter = MultiGrayScaleImage::ChannelParameter;
using CommonParameter = MultiGrayScaleImage::CommonParameter;

// Turns a lambda into the load data that XLoader reads and writes, so each test decides in place
// which tags take part. The lambdas here capture the test's variables by reference, so these must
// live until Write or Read has returned.
class MultiHolder : public XLoadData
{
public:
    explicit MultiHolder(std::function<void(XLoadList*, short)> fill) : m_fill(std::move(fill)) {}
    // Both XLoader::Write and XLoader::Read come through here. The same lambda shape therefore
    // serves for saving and for loading, and the tests ignore the mode.
    void Registrate(XLoadList* list, short mode, void*) override { m_fill(list, mode); }

private:
    std::function<void(XLoadList*, short)> m_fill;
};

// Saves one object and loads the file into another. The first error ends the trip, so after a
// failed Write nothing is read and the caller's object keeps the values it had.
XERROR MultiRoundTrip(const std::string& path, XLoadData& out, XLoadData& in)
{
    {
        // The inner block ends the writer's life before the reader opens the same path. Without it
        // both loaders would hold the file at once, and the reader could miss whatever the writer
        // completes in its destructor.
        XLoader w(path.c_str(), XLOAD_SAVE);
        const XERROR e = w.Write(&out);
        if (e != XERR_NONE) return e;
    }
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&in);
}

// Colour components have 16 bits. The mix works with component / 256, so 65535 counts as 65535 /
// 256 = 255, the full weight used in the expected sums below.
const SV::Color kRed(65535, 0, 0);
const SV::Color kGreen(0, 65535, 0);
const SV::Color kBlue(0, 0, 65535);
const SV::Color kYellow(65535, 65535, 0);
const SV::Color kWhite(65535, 65535, 65535);

// A channel parameter with just colour and visibility chosen. Everything else stays as
// constructed, and LoadChannel without the keep flag then fills in the data rectangle and the
// offset from the image.
ChannelParameter Param(const SV::Color& color, bool visible = true)
{
    ChannelParameter p;
    p.SetColor(color);
    p.SetIsVisible(visible);
    return p;
}

// Red, green, blue of a 24-bit picture pixel.
struct RgbTriple
{
    int r, g, b;
    // EXPECT_EQ and ASSERT_EQ on whole pixels need this comparison.
    bool operator==(const RgbTriple& o) const { return r == o.r && g == o.g && b == o.b; }
};

// GoogleTest finds this operator by argument lookup and prints a failing pixel as "(200, 90, 0)"
// instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const RgbTriple& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Reads one pixel of a 24-bit picture. The bytes lie in the order blue, green, red, so red comes
// from p[2]. The factor 3 makes it unfit for the 8-bit channel pictures, and x and y must lie
// inside the picture because nothing checks them.
RgbTriple PixelAt(const PackedDIB& dib, int32_t x, int32_t y)
{
    const unsigned char* p = dib.getLine(y) + 3 * size_t(x);
    return {p[2], p[1], p[0]};
}

// Fixture for the tests that need real images. Its helpers belong together in a fixed order: Add
// loads channels, ShowAll sets the view over what has been loaded so far, Itf gives access to the
// pictures, and Value supplies the display values from which expected pixels are computed.
class MultiImageTest : public imagetest::RawDataTest
{
protected:
    void SetUp() override
    {
        // This override hides the base class's SetUp, so it has to call it; otherwise the raw data
        // fixture would not be prepared before the first image is made.
        imagetest::RawDataTest::SetUp();
        SV::TestSupport::EnsureApplication();
    }

    // An 8-bit image whose pixel (x, y) is level(x, y), placed at the
    // position (its channel's offset is minus the position).
    SmartImageFileAccess Grey8(const std::string& name, int32_t w, int32_t h,
                               const std::function<int(int32_t, int32_t)>& level,
                               LPoint position = LPoint(0, 0))
    {
        // One byte per pixel, row after row without padding, as the w x h x 8 bit header describes
        // it. Levels are cut to a byte, so a level function that returns 300 would store 44.
        std::vector<uint8_t> data(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                data[size_t(y) * size_t(w) + size_t(x)] = uint8_t(level(x, y));
        SmartImageFileAccess a = Image(name, Header(w, h, 8), data);
        // The position has to be in the format info before the image is loaded, because
        // LoadChannel takes the channel's offset from it: position (10, -5) becomes offset (-10,
        // 5).
        a->GetFormatInfo().SetXPosition(position.X());
        a->GetFormatInfo().SetYPosition(position.Y());
        return a;
    }

    // Loads a channel and shows its levels 0 to 255 as display values.
    void Add(MultiGrayScaleImage& image, int32_t w, int32_t h,
             const std::function<int(int32_t, int32_t)>& level, const ChannelParameter& p,
             LPoint position = LPoint(0, 0))
    {
        // The running number gives every channel of a test its own file name, so that a later
        // channel doesn't overwrite the data of an earlier one.
        SmartImageFileAccess a =
            Grey8("c" + std::to_string(m_files++) + ".raw", w, h, level, position);
        // A failed ASSERT leaves just this helper, not the test that called it. The test then goes
        // on with a channel too few.
        ASSERT_EQ(image.LoadChannel(a, p, false), XERR_NONE);
        // LoadChannel appends, so the channel just loaded is the last one.
        const uint32_t i = image.GetChannelCount() - 1;
        ImageDisplayData d = image.GetChannelDisplayData(i);
        // A fixed range from 0 to 255 makes the display table independent of the smallest and
        // largest level in the test's texture. Two channels with different textures therefore map
        // equal levels in the same way.
        d.ClearAutoRange();
        d.SetLowerLevel(0);
        d.SetUpperLevel(255);
        // The settings were edited in a local object, so they reach the channel's table just
        // through this call.
        image.SetChannelDisplayData(i, d);
    }

    // Three 130 x 90 channels in red, green and blue, each with its own
    // texture and offset, so that no two sums tie.
    void AddRedGreenBlue(MultiGrayScaleImage& image)
    {
        // Each colour feeds a different component, so every component's sum stays at 255. The
        // texture wraps at 256: for i = 1, x = 50, y = 10 it gives 300 + 110 + 1 = 411, stored as
        // 155. With offsets up to (6, 4) the common area is 136 x 94.
        const SV::Color colours[] = {kRed, kGreen, kBlue};
        for (int i = 0; i < 3; ++i)
            Add(
                image, 130, 90,
                [i](int32_t x, int32_t y) { return (x * (5 + i) + y * 11 + i) & 0xFF; },
                Param(colours[i]), LPoint(3 * i, 2 * i));
    }

    // The view at 1:1 over its whole data area.
    static void ShowAll(MultiGrayScaleImage& image)
    {
        // Read anew at each call, so ShowAll must be repeated after a further channel has been
        // added. Otherwise the view would still cover the old area.
        const LRect full = image.GetOutput().GetFullDataRect();
        // Rectangles include their right and bottom edges, hence the - 1: a data area 40 wide goes
        // to device columns 0 to 39. The casts to short limit the area to what a device coordinate
        // can hold.
        image.GetOutput().SetupWorkArea(
            full, SRect(0, 0, short(full.GetWidth() - 1), short(full.GetHeight() - 1)), 1, 0);
    }

    // The cast is unchecked and relies on a MultiGrayScaleImage having an output interface of this
    // type. The reference is valid only as long as the image keeps that interface.
    static MultiGrayScaleImageInterface& Itf(MultiGrayScaleImage& image)
    {
        return *static_cast<MultiGrayScaleImageInterface*>(image.GetOutputInterface().get());
    }

    // The display value of a level in a channel.
    static int Value(const MultiGrayScaleImage& image, uint32_t channel, int level)
    {
        // Expected pixels go through the channel's own table, so the tests do not depend on the
        // shape of the transfer curve. The level must lie within the table, and the result changes
        // with the display settings, so it has to be read after the last change to them.
        return image.GetChannel(channel)->GetTransferLookUp()[level];
    }

    // Counts the files made by Add. It starts at 0 for each test because GoogleTest builds a new
    // fixture object for every one.
    int m_files = 0;
};

// ---------------------------------------------------------------- parameters

TEST(MultiImageParameters, ChannelParameterStoresItsTaggedFields)
{
    // Every stored field reads back; the fields that are not stored keep
    // their defaults; the values sit under their own tag numbers.
    TempDir dir;
    // The last four setters below fill fields that are not written to the file. They get values
    // other than those of a new object, so that the checks at the end can tell "not stored" from
    // "stored".
    ChannelParameter out;
    out.SetParameterFileName("a.qrl");
    out.SetImageFileName("a.raw");
    out.SetImageFileFormat("raw");
    out.SetImageFileIndex(3);
    out.SetDataRect(LRect(1, 2, 30, 40));
    out.SetColor(SV::Color(100, 200, 300));
    out.SetExcitation(488);
    out.SetEmission("FITC");
    out.SetDescription("Ch 1 (488nm)");
    out.SetDataOffset(LPoint(-7, 9));
    out.SetIsVisible(false);
    out.SetInvertedDisplay(true);
    ImageDisplayData d;
    d.ClearAutoRange();
    d.SetUpperLevel(321);
    d.SetPaletteIndex(7);
    out.SetDisplayData(d);
    out.SetImageDataInterpret(3);
    out.SetActivityUnit("cpm");
    out.SetMaxActivity(5.5);
    out.SetActivityDigits(4);

    ChannelParameter in;
    MultiHolder w([&](XLoadList* l, short) {
        // Writer and reader must use the same tag, here 1, for the nested list.
        // ChannelParameter::Registrate describes the fields for both directions, so a round trip
        // alone cannot notice a wrong tag number: it would be wrong in the same way twice.
        l->Registrate(1, XLoadList::RegisterLink(&out, &ChannelParameter::Registrate));
    });
    MultiHolder r([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink(&in, &ChannelParameter::Registrate));
    });
    ASSERT_EQ(MultiRoundTrip(dir / "channel", w, r), XERR_NONE);
    EXPECT_EQ(in.GetParameterFileName(), SV::String("a.qrl"));
    EXPECT_EQ(in.GetImageFileName(), SV::String("a.raw"));
    EXPECT_EQ(in.GetImageFileFormat(), SV::String("raw"));
    EXPECT_EQ(in.GetImageFileIndex(), 3);
    EXPECT_EQ(in.GetDataRect(), LRect(1, 2, 30, 40));
    EXPECT_EQ(in.GetColor(), SV::Color(100, 200, 300));
    EXPECT_EQ(in.GetExcitation(), 488);
    EXPECT_EQ(in.GetEmission(), SV::String("FITC"));
    EXPECT_EQ(in.GetDescription(), SV::String("Ch 1 (488nm)"));
    EXPECT_EQ(in.GetDataOffset(), LPoint(-7, 9));
    EXPECT_FALSE(in.IsVisible());
    EXPECT_TRUE(in.IsInvertedDisplay());
    EXPECT_EQ(in.GetDisplayData().GetUpperLevel(), 321);
    EXPECT_EQ(in.GetDisplayData().GetPaletteIndex(), 7);
    EXPECT_FALSE(in.GetDisplayData().IsAutoRange());
    // The saved object held 3, "cpm", 5.5 and 4 in these fields. The loaded one still shows the
    // values of a new object.
    EXPECT_EQ(in.GetImageDataInterpret(), -1) << "not stored";
    EXPECT_TRUE(in.GetActivityUnit().IsEmpty()) << "not stored";
    EXPECT_EQ(in.GetMaxActivity(), 0.0) << "not stored";
    EXPECT_EQ(in.GetActivityDigits(), 0) << "not stored";

    // The tags as another reader of the file sees them.
    int32_t excitation = 0;
    SV::T_PAIR<int32_t> offset;
    // Both start as the opposite of what was saved, so a tag that is not found fails the checks
    // below instead of passing by chance.
    bool inverted = false, visible = true;
    SV::T_RECTANGLE<int32_t> rect;
    short index = 0;
    ImageDisplayData nested;
    // Reads the same file with plain variables under literal tag numbers. This pins the file
    // layout: renumbering a field in ChannelParameter::Registrate still passes the round trip
    // above but fails here, as files already saved would become unreadable.
    MultiHolder tags([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          n->Registrate(4, &index);
                          n->Registrate(6, &excitation);
                          n->Registrate(9, &rect);
                          // The offset is registered as a pair here although the parameter keeps a
                          // point, so the two must have the same form in the file.
                          n->Registrate(10, &offset);
                          n->Registrate(11, &visible);
                          n->Registrate(12, &inverted);
                          // The display settings are a list of their own inside the channel's
                          // list, so their tags cannot collide with the channel's.
                          n->Registrate(
                              50, XLoadList::RegisterLink(&nested, &ImageDisplayData::Registrate));
                      }));
    });
    XLoader again((dir / "channel").c_str(), XLOAD_LOAD);
    ASSERT_EQ(again.Read(&tags), XERR_NONE);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(excitation, 488);
    EXPECT_EQ(rect, LRect(1, 2, 30, 40));
    EXPECT_EQ(offset, SV::T_PAIR<int32_t>(-7, 9));
    EXPECT_FALSE(visible);
    EXPECT_TRUE(inverted);
    EXPECT_EQ(nested.GetUpperLevel(), 321);
}

// Follows the same plan as the channel test: save, load into a new object, then read the file
// again under literal tags.
TEST(MultiImageParameters, CommonParameterStoresItsTaggedFields)
{
    TempDir dir;
    CommonParameter out;
    out.SetDataSetFileName("set.inf");
    out.SetDataSetFileFormat("inf");
    out.SetGrayscaleDisplay(true);
    out.SetDataRect(LRect(-4, -5, 60, 70));
    out.SetRotOp(5);
    out.SetViewMode(2);
    out.SetDistanceUnit(ResUnit(3, 0.25, 0.5));
    out.SetCurrentChannel(2);
    out.SetInvertedDisplay(true);
    out.SetActivityUnit("cpm");
    out.SetMaxActivity(9.0);
    out.SetActivityDigits(3);

    CommonParameter in;
    // Checked before anything is read, so that the later "not stored" check of the current channel
    // has a known starting value.
    EXPECT_EQ(in.GetCurrentChannel(), CommonParameter::NO_CHANNEL);
    EXPECT_EQ(in.GetDistanceUnit().GetUnit(), 1);
    MultiHolder w([&](XLoadList* l, short) {
        l->Registrate(2, XLoadList::RegisterLink(&out, &CommonParameter::Registrate));
    });
    MultiHolder r([&](XLoadList* l, short) {
        l->Registrate(2, XLoadList::RegisterLink(&in, &CommonParameter::Registrate));
    });
    ASSERT_EQ(MultiRoundTrip(dir / "common", w, r), XERR_NONE);
    EXPECT_EQ(in.GetDataSetFileName(), SV::String("set.inf"));
    EXPECT_EQ(in.GetDataSetFileFormat(), SV::String("inf"));
    EXPECT_TRUE(in.IsGrayscaleDisplay());
    EXPECT_EQ(in.GetDataRect(), LRect(-4, -5, 60, 70));
    EXPECT_EQ(in.GetRotOp(), 5);
    EXPECT_EQ(in.GetViewMode(), 2);
    EXPECT_EQ(in.GetDistanceUnit(), ResUnit(3, 0.25, 0.5));
    // The saved object had channel 2 as the current one. The loaded object still has none, so the
    // choice of channel does not travel with the file.
    EXPECT_EQ(in.GetCurrentChannel(), CommonParameter::NO_CHANNEL) << "not stored";
    EXPECT_FALSE(in.IsInvertedDisplay()) << "not stored";
    EXPECT_TRUE(in.GetActivityUnit().IsEmpty()) << "not stored";
    EXPECT_EQ(in.GetMaxActivity(), 0.0) << "not stored";
    EXPECT_EQ(in.GetActivityDigits(), 0) << "not stored";

    short rot = 0, mode = 0;
    bool grey = false;
    ResUnit unit;
    // Pins the tag numbers of the common parameters inside list 2. Tag 9 is the grey-scale flag
    // here and the data rectangle in a channel's list: the numbers count per list, not across the
    // file.
    MultiHolder tags([&](XLoadList* l, short) {
        l->Registrate(2, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          n->Registrate(5, &rot);
                          n->Registrate(7, &mode);
                          n->Registrate(8, &unit);
                          n->Registrate(9, &grey);
                      }));
    });
    XLoader again((dir / "common").c_str(), XLOAD_LOAD);
    ASSERT_EQ(again.Read(&tags), XERR_NONE);
    EXPECT_EQ(rot, 5);
    EXPECT_EQ(mode, 2);
    EXPECT_TRUE(grey);
    EXPECT_EQ(unit, ResUnit(3, 0.25, 0.5));

    // The setters of the unit change only their part.
    CommonParameter c;
    // Traces one unit through both partial setters: (2, 0.1, 0.2) becomes (4, 0.1, 0.2) when the
    // type changes and (4, 0.3, 0.4) when the pixel size changes.
    c.SetDistanceUnit(ResUnit(2, 0.1, 0.2));
    c.SetDistanceUnitType(4);
    EXPECT_EQ(c.GetDistanceUnit(), ResUnit(4, 0.1, 0.2));
    c.SetPixelSize(DSize(0.3, 0.4));
    EXPECT_EQ(c.GetDistanceUnit(), ResUnit(4, 0.3, 0.4));
}

TEST(MultiImageParameters, DescriptionsPenColoursAndColourNames)
{
    // The description prefers the excitation and uses the emission only when the excitation is 0;
    // with neither, the number stands alone. The number shown is the index plus one, so index 11
    // gives "Ch 12". The two bracket forms differ in the space before the bracket, and both are
    // compared literally.
    ChannelParameter p;
    p.SetExcitation(488);
    p.SetEmission("FITC");
    p.MakeDescription(0);
    EXPECT_EQ(p.GetDescription(), SV::String("Ch 1 (488nm)"));
    p.SetExcitation(0);
    p.MakeDescription(0);
    EXPECT_EQ(p.GetDescription(), SV::String("Ch 1(FITC)"));
    p.SetEmission("");
    p.MakeDescription(11);
    EXPECT_EQ(p.GetDescription(), SV::String("Ch 12"));

    // Equal components count as grey whatever their brightness, and the pen colour then changes to
    // black. A colour with a hue is its own pen colour.
    p.SetColor(SV::Color(40000, 40000, 40000));
    EXPECT_EQ(p.GetPenColor(), SV::Color(0, 0, 0)) << "grey draws black";
    p.SetColor(kRed);
    EXPECT_EQ(p.GetPenColor(), kRed);

    // Greys are named by their share of full brightness: 32768 of 65535 is 50%. For other colours
    // a second component counts once it is strong enough: 20000 beside 65535 is still "Red", while
    // 50000 beside 65535 makes "Yellow", "Magenta" or "Cyan". The cases fix the limit only to
    // somewhere between those two values.
    struct Case
    {
        SV::Color color;
        const char* name;
    } cases[] = {
        {SV::Color(32768, 32768, 32768), "Gray 50%"},
        {kWhite, "Gray 100%"},
        {SV::Color(0, 0, 0), "Gray 0%"},
        {kRed, "Red"},
        {kYellow, "Yellow"},
        {SV::Color(65535, 0, 65535), "Magenta"},
        {SV::Color(65535, 20000, 0), "Red"},
        {kGreen, "Green"},
        {SV::Color(0, 65535, 65535), "Cyan"},
        {SV::Color(50000, 65535, 0), "Yellow"},
        {kBlue, "Blue"},
        {SV::Color(50000, 0, 65535), "Magenta"},
        {SV::Color(0, 50000, 65535), "Cyan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiGrayScaleImage::ColorName(c.color), SV::String(c.name)) << c.name;

    MultiGrayScaleImage::ChannelParameterCollection all;
    all.AddChannel(Param(kRed));
    all.AddChannel(Param(kGreen));
    // The two channels start with different flags, which shows that the toggle flips each one for
    // itself. Setting all of them to one common value would fail one of the two checks.
    all[1].SetInvertedDisplay(true);
    all.ToggleInvertedDisplay();
    EXPECT_TRUE(all[0].IsInvertedDisplay());
    EXPECT_FALSE(all[1].IsInvertedDisplay());
    // An index past the end is ignored and leaves both channels in place.
    all.RemoveChannel(5);
    EXPECT_EQ(all.GetCount(), 2u);
    // Removal closes the gap, so the former channel 1 answers to index 0 afterwards. An index kept
    // from before a removal may then mean another channel.
    all.RemoveChannel(0);
    EXPECT_EQ(all[0].GetColor(), kGreen);
}

// ---------------------------------------------------------------- pixel tools

TEST(MultiImageTools, AddRGBColorEqualsTheIntegerMixWithoutDividing)
{
    // For every old value and display value the tables give
    // min(255, (old x before + v x colour + including / 2) / including),
    // including sums that are not a plain sum and far larger ones.
    struct Case
    {
        // Colour weight, sum before the channel, and sum including it. In {255, 255, 510} the sums
        // add up, since 255 + 255 = 510; {255, 5000, 3} is far from that and drives nearly every
        // result into the limit of 255.
        int c, p, d;
    } cases[] = {{255, 1, 255},   {0, 255, 510},      {255, 255, 510}, {128, 383, 511},
                 {7, 1000, 1530}, {200, 1530, 1530},  {0, 300, 300},   {255, 5000, 3},
                 {1, 1, 1},       {99, 65000, 65535}, {255, 255, 255}};
    for (const Case& k : cases) {
        // Each component gets its own three terms. If the tool mixed up its tables or the order of
        // the bytes, the three results would no longer fit the three formulas.
        const int color[3] = {k.c, 0, 255 - k.c};
        const int before[3] = {k.p, k.p, 1};
        const int including[3] = {k.d, k.d + 1, 255};
        // Built once per case and used for all 256 old values. What the tool derives from the
        // three arrays must therefore not change while it processes pixels.
        AddRGBColor tool(color, before, including);
        std::vector<unsigned char> values(256);
        for (int v = 0; v < 256; ++v)
            values[size_t(v)] = uint8_t(v);
        for (int old = 0; old < 256; ++old) {
            std::vector<unsigned char> line(3 * 256);
            for (int v = 0; v < 256; ++v) {
                // Green starts from 255 - old while blue and red start from old, so a component
                // read from a neighbouring byte shows up as a difference.
                line[size_t(3 * v)] = uint8_t(old);
                line[size_t(3 * v + 1)] = uint8_t(255 - old);
                line[size_t(3 * v + 2)] = uint8_t(old);
            }
            // The second pointer is one past the last value. A run uses the values up, so the
            // input has to be set again for every line.
            tool.SetInput(values.data(), values.data() + 256);
            // The run returns how many pixels it handled. The 3 is the distance in bytes from one
            // pixel to the next.
            ASSERT_EQ(tool.ProcessRun(line.data(), 256, 3), 256);
            for (int v = 0; v < 256; ++v) {
                // The reference uses a real division, rounded by adding half the divisor. With o =
                // 200, v = 100, c = 255, p = 255 and d = 510 it gives (51000 + 25500 + 255) / 510
                // = 150. The largest numerator in the cases is about 33 million, well within an
                // int.
                auto mix = [&](int o, int c, int p, int d) {
                    return std::min(255, (o * p + v * c + d / 2) / d);
                };
                // The arguments repeat the three arrays above: red uses the case as it stands,
                // green adds no colour and divides by d + 1, and blue has the sums 1 and 255.
                const int red = mix(old, k.c, k.p, k.d);
                const int green = mix(255 - old, 0, k.p, k.d + 1);
                const int blue = mix(old, 255 - k.c, 1, 255);
                ASSERT_EQ(line[size_t(3 * v + 2)], red)
                    << k.c << " " << k.p << " " << k.d << " old " << old << " v " << v;
                ASSERT_EQ(line[size_t(3 * v + 1)], green) << "old " << old << " v " << v;
                ASSERT_EQ(line[size_t(3 * v)], blue) << "old " << old << " v " << v;
            }
        }
    }

    // The per-pixel form stops when the values are used up.
    const int color[3] = {255, 0, 0}, before[3] = {1, 1, 1}, including[3] = {255, 1, 1};
    // Sums of 1 before and 255 after are those of a first red channel: on a black pixel, value 10
    // gives (0 + 10 x 255 + 127) / 255 = 10, so the value passes unchanged.
    AddRGBColor one(color, before, including);
    const unsigned char v[2] = {10, 20};
    unsigned char px[9] = {};
    one.SetInput(v, v + 2);
    // The result says whether values are left after this pixel, not whether the pixel was written.
    // The second call returns false and still writes 20; the third has no value to use and leaves
    // its pixel at 0.
    EXPECT_TRUE(one.Process(px));
    EXPECT_FALSE(one.Process(px + 3));
    EXPECT_FALSE(one.Process(px + 6)) << "nothing left";
    EXPECT_EQ(px[2], 10);
    EXPECT_EQ(px[5], 20);
    EXPECT_EQ(px[8], 0);

    // The tool for grey channels raises components instead of adding to them. Value 255 at weight
    // 128 gives 128, so 10 and 64 rise to 128 while 200 stays. Value 0 leaves the second pixel
    // black.
    SetMaxValue grey(128);
    unsigned char g[6] = {200, 10, 64, 0, 0, 0};
    const unsigned char gv[2] = {255, 0};
    grey.SetInput(gv, gv + 2);
    EXPECT_EQ(grey.ProcessRun(g, 2, 3), 2);
    EXPECT_EQ(g[0], 200);
    EXPECT_EQ(g[1], 128);
    EXPECT_EQ(g[2], 128);
    EXPECT_EQ(g[3], 0);
}

// ---------------------------------------------------------------- layout and updates

TEST_F(MultiImageTest, TileLayoutFollowsVisibleChannelsAndViewMode)
{
    // (columns, rows) for n visible channels in view modes 0, 1, 2.
    MultiGrayScaleImage image;
    for (int i = 0; i < 6; ++i)
        Add(
            image, 4, 3, [](int32_t, int32_t) { return 1; }, Param(kRed));
    // Rows stand for 0 to 6 visible channels, columns for the view modes. Mode 0 keeps one tile.
    // Modes 1 and 2 mirror each other: three channels stack as 1 x 3 or lie side by side as 3 x 1.
    // Five channels take the same six-tile grid as six and leave one tile empty.
    const SSize expected[7][3] = {
        {{1, 1}, {1, 1}, {1, 1}}, {{1, 1}, {1, 1}, {1, 1}}, {{1, 1}, {1, 2}, {2, 1}},
        {{1, 1}, {1, 3}, {3, 1}}, {{1, 1}, {2, 2}, {2, 2}}, {{1, 1}, {2, 3}, {3, 2}},
        {{1, 1}, {2, 3}, {3, 2}},
    };
    for (int n = 0; n <= 6; ++n) {
        for (uint32_t i = 0; i < 6; ++i) {
            // Parameters are changed by taking a copy, editing it and setting it again. The setter
            // can then compare old and new, which is what the next test depends on.
            ChannelParameter p = image.GetChannelParameter(i);
            p.SetIsVisible(int(i) < n);
            image.SetChannelParameter(i, p);
        }
        for (short mode = 0; mode < 3; ++mode) {
            CommonParameter c = image.GetCommonParameter();
            c.SetViewMode(mode);
            image.SetCommonParameter(c);
            // Requests the layout step directly, so that the tiling is computed for each pair even
            // where the setters saw no change, such as mode 0 set again.
            image.UpdateChanges(MultiGrayScaleImage::UPDATE_LAYOUT, -1);
            EXPECT_EQ(image.GetTile(), expected[n][mode]) << n << " visible, mode " << mode;
        }
    }
}

// Checks the link between a changed field and the work it causes, in both directions: what must be
// renewed, and what must be left alone so that small changes stay cheap.
TEST_F(MultiImageTest, ParameterChangesUpdateWhatTheyChange)
{
    MultiGrayScaleImage image;
    Add(
        image, 8, 6, [](int32_t x, int32_t) { return x * 30; }, Param(kRed));
    Add(
        image, 8, 6, [](int32_t, int32_t y) { return y * 40; }, Param(kGreen));
    ShowAll(image);
    MultiGrayScaleImageInterface& itf = Itf(image);
    // A palette that the image does not produce itself. As long as a channel still has it, no
    // palette update has reached that channel.
    const SV::Palette marker(256);
    // Leaves a mark on each kind of result: pictures exist, the tiling is 7 x 7, which two
    // channels do not produce, and both palettes are the marker. An update that runs overwrites
    // its mark, and the three lambdas below look for that. It has to be called again before each
    // change.
    auto prepare = [&] {
        itf.RebuildDIB();
        ASSERT_TRUE(itf.GetDIBs().HasEntries());
        image.SetTile(SSize(7, 7));
        image.GetChannel(0)->SetPalette(marker);
        image.GetChannel(1)->SetPalette(marker);
    };
    auto dropped = [&] { return !itf.GetDIBs().HasEntries(); };
    auto tiled = [&] { return !(image.GetTile() == SSize(7, 7)); };
    auto repainted = [&](uint32_t i) { return !(image.GetChannel(i)->GetPalette() == marker); };

    // Colour alone: palette of that channel and pictures (5).
    prepare();
    ChannelParameter p = image.GetChannelParameter(0);
    // From here on the changes add up: each block starts from the image as the previous block left
    // it, with only the marks renewed.
    p.SetColor(kBlue);
    image.SetChannelParameter(0, p);
    EXPECT_TRUE(repainted(0));
    EXPECT_FALSE(repainted(1)) << "only the given channel";
    EXPECT_TRUE(dropped());
    EXPECT_FALSE(tiled());
    const SV::Color ramp = image.GetChannel(0)->GetPalette().GetColor(200);
    EXPECT_TRUE(ramp.GetRed() == 0 && ramp.GetGreen() == 0 && ramp.GetBlue() > 40000)
        << "a ramp in the new colour";

    // Visibility alone: tiling and pictures (6).
    prepare();
    p = image.GetChannelParameter(1);
    // Channel 1 stays hidden for the rest of the test.
    p.SetIsVisible(false);
    image.SetChannelParameter(1, p);
    EXPECT_FALSE(repainted(1));
    EXPECT_TRUE(dropped());
    EXPECT_TRUE(tiled());

    // Offset alone: pictures, and the common area follows the channel.
    prepare();
    p = image.GetChannelParameter(1);
    // Offset (-10, 0) places the 8 x 6 channel at columns 10 to 17, so the common area grows to
    // (0, 0) to (17, 5). The channel is hidden at this point and still counts for the area.
    p.SetDataOffset(LPoint(-10, 0));
    image.SetChannelParameter(1, p);
    EXPECT_FALSE(repainted(1));
    EXPECT_TRUE(dropped());
    EXPECT_FALSE(tiled());
    EXPECT_EQ(image.GetCommonParameter().GetDataRect(), LRect(0, 0, 17, 5));

    // Nothing that matters: nothing happens.
    prepare();
    p = image.GetChannelParameter(1);
    // The description is a stored field, yet no picture, palette or tile depends on it. Setting
    // parameters that differ only there must not drop the pictures.
    p.SetDescription("other");
    image.SetChannelParameter(1, p);
    EXPECT_FALSE(dropped());
    EXPECT_FALSE(tiled());
    EXPECT_FALSE(repainted(1));

    // Common grey-scale display: every palette, grey now, and pictures (5).
    prepare();
    CommonParameter c = image.GetCommonParameter();
    // This flag belongs to all channels, so both palettes are renewed, unlike the colour change
    // above that touched one.
    c.SetGrayscaleDisplay(true);
    image.SetCommonParameter(c);
    EXPECT_TRUE(repainted(0));
    EXPECT_TRUE(repainted(1));
    const SV::Color mid = image.GetChannel(0)->GetPalette().GetColor(100);
    EXPECT_TRUE(mid.GetRed() == mid.GetGreen() && mid.GetGreen() == mid.GetBlue());
    EXPECT_TRUE(dropped());
    EXPECT_FALSE(tiled());

    // View mode: tiling and pictures (6).
    prepare();
    c = image.GetCommonParameter();
    // With one visible channel the tiling comes out as 1 x 1 in this mode as well. What counts is
    // that the 7 x 7 mark has gone, which proves that the layout was computed.
    c.SetViewMode(1);
    image.SetCommonParameter(c);
    EXPECT_TRUE(tiled());
    EXPECT_TRUE(dropped());
    EXPECT_FALSE(repainted(0));

    // Unit: only the view resolution (0x20).
    prepare();
    c = image.GetCommonParameter();
    // The unit affects how distances are expressed and not which pixels are shown, so the
    // pictures, the tiling and the palettes must survive.
    c.SetDistanceUnit(ResUnit(3, 0.5, 0.5));
    image.SetCommonParameter(c);
    EXPECT_EQ(image.GetViewResolution(), ResUnit(3, 0.5, 0.5));
    EXPECT_FALSE(dropped());
    EXPECT_FALSE(tiled());
    EXPECT_FALSE(repainted(0));

    // Display settings: the channel's table, the parameter shares them.
    prepare();
    ImageDisplayData d = image.GetChannelDisplayData(0);
    // Levels from 100 upwards now share the top of the table, which is why 150 and 250 map alike
    // while 50 still lies below 100.
    d.SetUpperLevel(100);
    image.SetChannelDisplayData(0, d);
    EXPECT_TRUE(dropped());
    // Read through the channel parameter, although it was set through the display data: both ways
    // have to show the same settings, or a saved parameter would hold an outdated range.
    EXPECT_EQ(image.GetChannelParameter(0).GetDisplayData().GetUpperLevel(), 100);
    EXPECT_EQ(Value(image, 0, 150), Value(image, 0, 250)) << "saturated above the new level";
    EXPECT_LT(Value(image, 0, 50), Value(image, 0, 100));
}

TEST_F(MultiImageTest, CommonDataRectangleUnitesChannelsWithTheirOffsets)
{
    // Channel 0 (40 x 20) at the origin, channel 1 (30 x 30) at the file
    // position (10, -5): its offset is (-10, 5) and it covers (10, -5) to
    // (39, 24). The scroll area has a tenth of the larger side around it.
    MultiGrayScaleImage image;
    // Without channels there is no area at all. The first channel therefore defines the rectangle
    // instead of being united with a point at the origin.
    EXPECT_TRUE(image.GetCommonParameter().GetDataRect().IsEmpty());
    Add(
        image, 40, 20, [](int32_t, int32_t) { return 0; }, Param(kRed));
    EXPECT_EQ(image.GetCommonParameter().GetDataRect(), LRect(0, 0, 39, 19));
    // The larger side is 40, so the margin is 4 on every side: (0, 0, 39, 19) widens to (-4, -4,
    // 43, 23).
    EXPECT_EQ(image.GetOutput().GetFullWorkRect(), LRect(-4, -4, 43, 23));
    Add(
        image, 30, 30, [](int32_t, int32_t) { return 0; }, Param(kGreen), LPoint(10, -5));
    EXPECT_EQ(image.GetChannelParameter(1).GetDataOffset(), LPoint(-10, 5));
    // The channel's own rectangle stays in its own pixels and starts at 0. Only the offset says
    // where it lies in the common frame: common point = channel pixel - offset.
    EXPECT_EQ(image.GetChannelParameter(1).GetDataRect(), LRect(0, 0, 29, 29));
    const LRect all(0, -5, 39, 24);
    EXPECT_EQ(image.GetCommonParameter().GetDataRect(), all);
    EXPECT_EQ(image.GetOutput().GetFullDataRect(), all);
    // The union is 40 x 30. The margin of 4 comes from the larger side and applies to both
    // directions, so the top moves from -5 to -9 and the bottom from 24 to 28.
    EXPECT_EQ(image.GetOutput().GetFullWorkRect(), LRect(-4, -9, 43, 28)) << "40 / 10 = 4";
    // The channel loaded last becomes the current one.
    EXPECT_EQ(image.GetCommonParameter().GetCurrentChannel(), 1u);
    EXPECT_EQ(image.GetTile(), SSize(1, 1));
}

// ---------------------------------------------------------------- pictures

// The additive mix computed directly, pixel by pixel with divisions.
struct MixChannel
{
    // What the reference computation needs to know about a channel. The value function takes
    // common coordinates and returns a display value, not a raw level.
    SV::Color color;
    bool visible;
    std::function<int(int32_t, int32_t)> value; // -1 outside the channel
};

// Reference for the combined picture. Coloured channels are added in their order, each step
// rescaling the pixel from the sums before the channel to the sums including it. Grey channels
// follow and only raise components. Channels are weighed even where they don't cover the pixel, so
// that a channel has the same brightness inside and outside an overlap.
RgbTriple DirectMix(const std::vector<MixChannel>& channels, int32_t x, int32_t y)
{
    // Black and white count as grey too. Black then has weight 0 in the maximum below and leaves
    // the pixel unchanged.
    auto grey = [](const SV::Color& c) {
        return c.GetRed() == c.GetGreen() && c.GetGreen() == c.GetBlue();
    };
    // Adds up the weights of the visible coloured channels before index end. Called with i it
    // gives the divisors the pixel was made with, called with i + 1 those it has to have next.
    auto sums = [&](size_t end, int s[3]) {
        s[0] = s[1] = s[2] = 0;
        bool rg = false, gb = false, rb = false;
        for (size_t j = 0; j < end; ++j) {
            const SV::Color& c = channels[j].color;
            if (!channels[j].visible || grey(c)) continue;
            const int f[3] = {c.GetRed(), c.GetGreen(), c.GetBlue()};
            for (int k = 0; k < 3; ++k)
                if (f[k] >= 256) s[k] += f[k] / 256;
            // Two components are tied when some channel has the same weight other than 0 in both,
            // as yellow has in red and green. Tied components share the larger sum, so that this
            // colour keeps its hue when another channel raises just one of them.
            rg = rg || (f[0] / 256 == f[1] / 256 && f[0] >= 256);
            gb = gb || (f[1] / 256 == f[2] / 256 && f[1] >= 256);
            rb = rb || (f[0] / 256 == f[2] / 256 && f[2] >= 256);
        }
        auto tie = [&](int a, int b) { s[a] = s[b] = std::max(s[a], s[b]); };
        // The ties are applied again after the first round because one can raise a sum that
        // another has already copied. Sums (100, 200, 300) with red-green and green-blue tied go
        // to (200, 200, 300), then (200, 300, 300), and only the second red-green tie gives 300
        // for all three.
        if (rg) tie(0, 1);
        if (rb) tie(0, 2);
        if (gb) tie(1, 2);
        if (rb) tie(0, 2);
        if (rg) tie(0, 1);
        // A component without any weight would divide by 0. With 1 instead, a pixel component of 0
        // and a colour weight of 0 stay 0.
        for (int k = 0; k < 3; ++k)
            if (s[k] == 0) s[k] = 1;
    };
    int px[3] = {0, 0, 0};
    for (size_t i = 0; i < channels.size(); ++i) {
        const MixChannel& m = channels[i];
        const int v = m.value(x, y);
        if (!m.visible || grey(m.color) || v < 0) continue;
        int p[3], in[3];
        sums(i, p);
        sums(i + 1, in);
        const int c[3] = {m.color.GetRed() / 256, m.color.GetGreen() / 256,
                          m.color.GetBlue() / 256};
        // Red 200 followed by red 90 gives (200 x 255 + 90 x 255 + 255) / 510 = 145, the rounded
        // average. For different colours, such as red and green, the untouched component has equal
        // sums before and after and keeps its value.
        for (int k = 0; k < 3; ++k)
            px[k] = std::min(255, (px[k] * p[k] + v * c[k] + in[k] / 2) / in[k]);
    }
    // Grey comes after the whole colour mix, so a grey channel's place among the others does not
    // matter. White at value v raises each component to at least v; a grey of weight 128 raises it
    // to v x 128 / 255.
    for (const MixChannel& m : channels) {
        const int v = m.value(x, y);
        if (!m.visible || !grey(m.color) || v < 0) continue;
        for (int k = 0; k < 3; ++k)
            px[k] = std::max(px[k], v * (m.color.GetRed() / 256) / 255);
    }
    return {px[0], px[1], px[2]};
}

TEST_F(MultiImageTest, CombinedPictureMixesChannelColours)
{
    // Edge cases with known values, then mixes of two and three channels
    // (one of them moved by an offset) against the direct computation.
    const int32_t w = 16, h = 8;
    // Three patterns that run differently across the 16 x 8 pixels, so that two channels exchanged
    // by mistake, or shifted by a pixel, give other sums.
    auto a = [](int32_t x, int32_t y) { return (x * 13 + y * 29) % 256; };
    auto b = [](int32_t x, int32_t y) { return (x * 7 + y * 53 + 100) % 256; };
    auto c = [](int32_t x, int32_t y) { return 255 - (x * 11 + y * 3) % 256; };

    struct Step
    {
        // One channel to load: its colour, raw levels, visibility and file position.
        SV::Color color;
        std::function<int(int32_t, int32_t)> level;
        bool visible;
        LPoint position;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool inverted;
    } cases[] = {
        {"red", {{kRed, a, true, {0, 0}}}, false},
        {"red green", {{kRed, a, true, {0, 0}}, {kGreen, b, true, {0, 0}}}, false},
        {"red red", {{kRed, a, true, {0, 0}}, {kRed, b, true, {0, 0}}}, false},
        {"yellow red", {{kYellow, a, true, {0, 0}}, {kRed, b, true, {0, 0}}}, false},
        {"red white", {{kRed, a, true, {0, 0}}, {kWhite, b, true, {0, 0}}}, false},
        {"black adds nothing", {{kGreen, a, true, {0, 0}}, {SV::Color(), b, true, {0, 0}}}, false},
        {"invisible", {{kRed, a, true, {0, 0}}, {kGreen, b, false, {0, 0}}}, false},
        {"three with offset",
         {{kRed, a, true, {0, 0}}, {kBlue, c, true, {0, 0}}, {kYellow, b, true, {3, 2}}},
         false},
        {"half colours",
         {{SV::Color(32768, 16384, 0), a, true, {0, 0}},
          {SV::Color(0, 40000, 40000), b, true, {0, 0}},
          {SV::Color(30000, 30000, 30000), c, true, {0, 0}}},
         false},
        {"inverted", {{kRed, a, true, {0, 0}}, {kGreen, b, true, {0, 0}}}, true},
    };
    for (const Case& k : cases) {
        MultiGrayScaleImage image;
        std::vector<MixChannel> mix;
        for (size_t i = 0; i < k.steps.size(); ++i) {
            const Step& s = k.steps[i];
            Add(image, w, h, s.level, Param(s.color, s.visible), s.position);
            const uint32_t ch = uint32_t(i);
            const LPoint pos = s.position;
            const auto level = s.level;
            // The image is captured by reference because its display table is read only when a
            // pixel is compared, after all settings have been made. The level function and the
            // position are copied, as they have to outlive this pass of the loop.
            mix.push_back(
                {s.color, s.visible, [&image, ch, pos, level, w, h](int32_t x, int32_t y) {
                     // Goes from common to channel coordinates: for the channel at (3, 2), common
                     // point (3, 2) is pixel (0, 0), and everything left of or above it gives -1.
                     const int32_t cx = x - pos.X(), cy = y - pos.Y();
                     if (cx < 0 || cy < 0 || cx >= w || cy >= h) return -1;
                     return Value(image, ch, level(cx, cy));
                 }});
        }
        if (k.inverted) {
            CommonParameter common = image.GetCommonParameter();
            // The inversion applies to the finished picture and not to the channels. The reference
            // is therefore mixed normally and inverted as a whole further down.
            common.SetInvertedDisplay(true);
            image.SetCommonParameter(common);
        }
        ShowAll(image);
        // Picture pixel (0, 0) shows the top left of this rectangle, so Left() and Top() are added
        // before the mix is asked for a common point.
        const LRect full = image.GetOutput().GetFullDataRect();
        // BuildOverlaidDIB hands over a new picture, which the caller owns.
        std::unique_ptr<PackedDIB> dib(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
        ASSERT_TRUE(dib && dib->isValid()) << k.name;
        ASSERT_EQ(dib->Width(), full.GetWidth()) << k.name;
        ASSERT_EQ(dib->Height(), full.GetHeight()) << k.name;
        PackedDIB expected(dib->getSize(), PackedDIB::DIB_RGB24);
        for (int32_t y = 0; y < dib->Height(); ++y) {
            for (int32_t x = 0; x < dib->Width(); ++x) {
                const RgbTriple e = DirectMix(mix, x + full.Left(), y + full.Top());
                unsigned char* p = expected.getLine(y) + 3 * size_t(x);
                p[0] = uint8_t(e.b);
                p[1] = uint8_t(e.g);
                p[2] = uint8_t(e.r);
            }
        }
        if (k.inverted) expected.Invert();
        // All differing pixels are counted, but only the first three are reported with their
        // values, so one wrong formula does not flood the log.
        int wrong = 0;
        for (int32_t y = 0; y < dib->Height(); ++y)
            for (int32_t x = 0; x < dib->Width(); ++x)
                if (!(PixelAt(*dib, x, y) == PixelAt(expected, x, y)) && wrong++ < 3)
                    ADD_FAILURE() << k.name << " at (" << x << ", " << y
                                  << "): " << PixelAt(*dib, x, y) << " instead of "
                                  << PixelAt(expected, x, y);
        EXPECT_EQ(wrong, 0) << k.name;
    }
}

TEST_F(MultiImageTest, KnownMixesOfTheEdgeCases)
{
    // One red channel shows (v, 0, 0); a green one after it adds (v, w, 0);
    // a second red one gives (v + w + 1) / 2; a yellow one and a red one tie
    // red and green, so the red channel darkens green too.
    auto flat = [](int level) { return [level](int32_t, int32_t) { return level; }; };
    {
        MultiGrayScaleImage image;
        Add(image, 4, 4, flat(200), Param(kRed));
        ShowAll(image);
        // The expected colour is built from the displayed value of level 200, not from 200 itself.
        const int v = Value(image, 0, 200);
        std::unique_ptr<PackedDIB> dib(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
        ASSERT_TRUE(dib);
        EXPECT_EQ(PixelAt(*dib, 1, 1), (RgbTriple{v, 0, 0}));
        Add(image, 4, 4, flat(90), Param(kGreen));
        // The view was set up for one channel. Setting it up again after the second is part of the
        // normal order, before the picture is built anew.
        ShowAll(image);
        const int w = Value(image, 1, 90);
        dib.reset(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
        EXPECT_EQ(PixelAt(*dib, 2, 3), (RgbTriple{v, w, 0}));
    }
    {
        MultiGrayScaleImage image;
        Add(image, 4, 4, flat(200), Param(kRed));
        Add(image, 4, 4, flat(91), Param(kRed));
        ShowAll(image);
        const int v = Value(image, 0, 200), w = Value(image, 1, 91);
        std::unique_ptr<PackedDIB> dib(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
        // Both channels weigh 255 in red, so the sum is 510 and (v x 255 + w x 255 + 255) / 510
        // shortens to (v + w + 1) / 2.
        EXPECT_EQ(PixelAt(*dib, 0, 0), (RgbTriple{(v + w + 1) / 2, 0, 0}));
    }
    {
        MultiGrayScaleImage image;
        Add(image, 4, 4, flat(200), Param(kYellow));
        Add(image, 4, 4, flat(100), Param(kRed));
        ShowAll(image);
        const int v = Value(image, 0, 200), w = Value(image, 1, 100);
        std::unique_ptr<PackedDIB> dib(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
        // Yellow ties red and green, so the red channel lifts both sums to 510. Green gets nothing
        // from red and is divided by the larger sum: v = 200 gives (200 x 255 + 255) / 510 = 100,
        // half of what yellow showed alone.
        EXPECT_EQ(PixelAt(*dib, 3, 3),
                  (RgbTriple{(v * 255 + w * 255 + 255) / 510, (v * 255 + 255) / 510, 0}));
    }
}

TEST_F(MultiImageTest, RandomMixesEqualTheDirectFormula)
{
    // Random colours (full, partial, grey, black), random levels with runs
    // of 0 and 255, random offsets and visibility, against the direct
    // computation. Some sequences clip: after yellow and red, red and green
    // are tied at 510, and a green channel adds to an old 255 at that sum.
    // Forty red channels sum beyond what the line-by-line form takes, so
    // that the channel-by-channel form is checked too.
    std::mt19937 random(20240611u);
    // Gives 0 to n - 1; the modulo's slight unevenness does not matter here.
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // Weights from 0 to 255. The repeated 0 and 255 make up half of the picks, so that pure and
    // fully mixed colours, and with them ties, come up often.
    const int components[] = {0, 0, 255, 255, 128, 64, 200, 1};
    auto colour = [&] {
        // About one colour in five is grey by intent. Multiplying by 257 spreads a byte over 16
        // bits so that dividing by 256 returns it: 128 x 257 = 32896, and 32896 / 256 = 128.
        if (pick(5) == 0) {
            const uint16_t g = uint16_t(components[pick(8)] * 257);
            return SV::Color(g, g, g);
        }
        return SV::Color(uint16_t(components[pick(8)] * 257), uint16_t(components[pick(8)] * 257),
                         uint16_t(components[pick(8)] * 257));
    };
    struct Layer
    {
        SV::Color color;
        bool visible;
        LPoint position;
    };
    std::vector<std::vector<Layer>> cases;
    // Display values of 255 in all three channels give green (255 x 255 + 255) / 510 = 128 after
    // the red channel. The green one then makes (128 x 510 + 255 x 255 + 255) / 510 = 256, which
    // must be cut to 255 and not wrap to 0.
    cases.push_back({{kYellow, true, {0, 0}}, {kRed, true, {0, 0}}, {kGreen, true, {0, 0}}});
    for (int k = 0; k < 12; ++k) {
        std::vector<Layer> layers;
        const int n = 1 + pick(6);
        // Five layers in six are visible, and positions run from -1 to 1 in both directions. The
        // common area can thus start at a negative coordinate, and its edge pixels may be covered
        // by some of the channels only.
        for (int i = 0; i < n; ++i)
            layers.push_back({colour(), pick(6) != 0, LPoint(pick(3) - 1, pick(3) - 1)});
        cases.push_back(layers);
    }
    // Forty times 255 is a sum of 10200 in red.
    cases.push_back(std::vector<Layer>(40, Layer{kRed, true, {0, 0}}));
    const int32_t w = 23, h = 9;
    for (size_t k = 0; k < cases.size(); ++k) {
        MultiGrayScaleImage image;
        std::vector<MixChannel> mix;
        for (size_t i = 0; i < cases[k].size(); ++i) {
            const Layer& layer = cases[k][i];
            // The levels are shared because the function that reads them is copied into the
            // reference mix and used after this pass of the loop has ended.
            auto levels = std::make_shared<std::vector<int>>(size_t(w * h));
            // One level in four is 0 or 255, which brings the ends of the range, where rounding
            // and clipping show, into many pixels.
            for (int& v : *levels)
                v = pick(4) == 0 ? 255 * pick(2) : pick(256);
            auto level = [levels, w](int32_t x, int32_t y) { return (*levels)[size_t(y * w + x)]; };
            Add(image, w, h, level, Param(layer.color, layer.visible), layer.position);
            const uint32_t ch = uint32_t(i);
            const LPoint pos = layer.position;
            mix.push_back(
                {layer.color, layer.visible, [&image, ch, pos, level, w, h](int32_t x, int32_t y) {
                     const int32_t cx = x - pos.X(), cy = y - pos.Y();
                     if (cx < 0 || cy < 0 || cx >= w || cy >= h) return -1;
                     return Value(image, ch, level(cx, cy));
                 }});
        }
        ShowAll(image);
        const LRect full = image.GetOutput().GetFullDataRect();
        std::unique_ptr<PackedDIB> dib(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
        ASSERT_TRUE(dib && dib->isValid()) << "case " << k;
        ASSERT_EQ(dib->Width(), full.GetWidth());
        int wrong = 0, clipped = 0;
        for (int32_t y = 0; y < dib->Height(); ++y)
            for (int32_t x = 0; x < dib->Width(); ++x) {
                const RgbTriple e = DirectMix(mix, x + full.Left(), y + full.Top());
                // Counts the pixels in which at least one component reaches 255.
                clipped += e.r == 255 || e.g == 255 || e.b == 255;
                if (!(PixelAt(*dib, x, y) == e) && wrong++ < 3)
                    ADD_FAILURE() << "case " << k << " at (" << x << ", " << y
                                  << "): " << PixelAt(*dib, x, y) << " instead of " << e;
            }
        EXPECT_EQ(wrong, 0) << "case " << k;
        if (k == 0) {
            EXPECT_GT(clipped, 0) << "the tied sums clip";
        }
    }
}

TEST_F(MultiImageTest, LineByLinePictureEqualsTheChannelByChannelOne)
{
    // The combined picture, made line by line, equals the channels drawn
    // one after the other through the pixel tools, in every orientation
    // and at zooms below, at and above 1/1 (red, green and blue with
    // offsets: no tied sums).
    MultiGrayScaleImage image;
    // Declared after the image, so it is destroyed before it: the window refers to the image it
    // shows.
    imagetest::ViewWindow window(image, 150, 110);
    AddRedGreenBlue(image);
    // The sums of the mix written out for red, then green, then blue: a component is at 255 from
    // the channel that carries it onwards and at 1 before. The second table is therefore the first
    // one moved on by one channel.
    const int before[3][3] = {{1, 1, 1}, {255, 1, 1}, {255, 255, 1}};
    const int including[3][3] = {{255, 1, 1}, {255, 255, 1}, {255, 255, 255}};
    const int colour[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    MultiGrayScaleImageInterface& itf = Itf(image);
    for (short op = 0; op < 8; ++op) {
        image.ChangeRotOpView(op);
        for (const SV::Fraction& z : {SV::Fraction(1, 2), SV::Fraction(1, 1), SV::Fraction(3, 1)}) {
            image.ZoomToScale(z);
            image.ScrollTo(LPoint(60, 40));
            // Read after zooming and scrolling, since both can change the part of the window that
            // shows data.
            const SRect device = image.GetDeviceDataRect();
            std::unique_ptr<PackedDIB> dib(itf.BuildOverlaidDIB(device));
            ASSERT_TRUE(dib) << "op " << op;
            PackedDIB tools(dib->getSize(), PackedDIB::DIB_RGB24);
            for (uint32_t i = 0; i < 3; ++i) {
                AddRGBColor tool(colour[i], before[i], including[i]);
                // The tool works on the pixel that the earlier channels left, so the channels have
                // to come in the order of the two tables.
                image.GetChannel(i)->AddToDIB(&tools, device, image.GetChannelOutput(i), tool);
            }
            int wrong = 0;
            for (int32_t y = 0; y < dib->Height(); ++y)
                wrong +=
                    std::memcmp(dib->getLine(y), tools.getLine(y), 3 * size_t(dib->Width())) != 0;
            EXPECT_EQ(wrong, 0) << "op " << op << " zoom " << z.GetNumerator() << "/"
                                << z.GetDenominator() << ": lines differ";
        }
    }
}

TEST_F(MultiImageTest, PicturesFromKeptValuesEqualFreshOnes)
{
    // The view's whole picture keeps the channels' values; after each
    // change it is made again from them and must equal a picture composed
    // afresh through the same output, in every orientation and at zooms
    // 1/4 to 4/1.
    MultiGrayScaleImage image;
    imagetest::ViewWindow window(image, 150, 110);
    AddRedGreenBlue(image);
    MultiGrayScaleImageInterface& itf = Itf(image);
    // These three helpers change one thing and set it through the image's own setters, the same
    // way as the program's dialogs would have to, so that the kept values are told of the change
    // or find out about it.
    const auto range = [&](uint32_t ch, int32_t low, int32_t high) {
        ImageDisplayData d = image.GetChannelDisplayData(ch);
        d.ClearAutoRange();
        d.SetLowerLevel(low);
        d.SetUpperLevel(high);
        image.SetChannelDisplayData(ch, d);
    };
    const auto parameter = [&](uint32_t ch, const std::function<void(ChannelParameter&)>& edit) {
        ChannelParameter p = image.GetChannelParameter(ch);
        edit(p);
        image.SetChannelParameter(ch, p);
    };
    const auto inverted = [&](bool on) {
        CommonParameter c = image.GetCommonParameter();
        c.SetInvertedDisplay(on);
        image.SetCommonParameter(c);
    };
    // The entries run in this order at every orientation and zoom, each on top of the one before.
    // The last one restores the ranges and the normal display, while channel 2 stays yellow and
    // channel 1 stays moved for the following rounds.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"range of channel 1", [&] { range(1, 40, 200); }},
        {"range of channel 1 again", [&] { range(1, 10, 90); }},
        {"colour of channel 2",
         [&] { parameter(2, [](ChannelParameter& p) { p.SetColor(kYellow); }); }},
        {"channel 0 hidden",
         [&] { parameter(0, [](ChannelParameter& p) { p.SetIsVisible(false); }); }},
        {"channel 0 shown",
         [&] { parameter(0, [](ChannelParameter& p) { p.SetIsVisible(true); }); }},
        {"channel 1 moved",
         [&] { parameter(1, [](ChannelParameter& p) { p.SetDataOffset(LPoint(-4, 5)); }); }},
        {"inverted display", [&] { inverted(true); }},
        {"ranges of all",
         [&] {
             for (uint32_t c = 0; c < 3; ++c)
                 range(c, 0, 255);
             inverted(false);
         }},
    };
    for (short op = 0; op < 8; ++op) {
        image.ChangeRotOpView(op);
        for (const SV::Fraction& z : {SV::Fraction(1, 4), SV::Fraction(1, 2), SV::Fraction(1, 1),
                                      SV::Fraction(2, 1), SV::Fraction(4, 1)}) {
            image.ZoomToScale(z);
            image.ScrollTo(LPoint(60, 40));
            for (const auto& c : changes) {
                c.change();
                const SRect device = image.GetDeviceDataRect();
                // The form without an output is the view's own and may use kept values. The one
                // below gets the output passed in and composes afresh, although both cover the
                // same device rectangle.
                std::unique_ptr<PackedDIB> kept(itf.BuildOverlaidDIB(device));
                std::unique_ptr<PackedDIB> fresh(itf.BuildOverlaidDIB(image.GetOutput(), device));
                const std::string what = "op " + std::to_string(op) + " zoom " +
                                         std::to_string(z.GetNumerator()) + "/" +
                                         std::to_string(z.GetDenominator()) + ", " + c.what;
                ASSERT_TRUE(kept && fresh) << what;
                ASSERT_EQ(kept->getSize(), fresh->getSize()) << what;
                int wrong = 0;
                for (int32_t y = 0; y < kept->Height(); ++y)
                    wrong += std::memcmp(kept->getLine(y), fresh->getLine(y),
                                         3 * size_t(kept->Width())) != 0;
                EXPECT_EQ(wrong, 0) << what << ": lines differ";
            }
        }
    }
}

// Rows that count the rows asked of them and give each row's number.
class CountingRows : public GrayScaleImageRawData::RowStretch
{
public:
    // The counter belongs to the test and is only pointed to, because the row object itself is
    // handed over to the kept values and can't be asked afterwards.
    CountingRows(int32_t width, int* count) : m_width(width), m_count(count) {}
    bool Row(int32_t y, unsigned char* out) override
    {
        ++*m_count;
        // Row 3 with base 7 is filled with 10. The base thus marks which set of rows a value came
        // from. The buffer must hold the full width given to the constructor.
        std::fill(out, out + m_width, static_cast<unsigned char>(y + m_base));
        return true;
    }
    int m_base = 0;

private:
    int32_t m_width;
    int* m_count;
};

TEST_F(MultiImageTest, KeptValuesServeOnlyTheSamePlaceImageAndTable)
{
    // Values are given from what was kept only after a whole picture was
    // read, and only for the same channel image, display table and place:
    // a new table, another picture rectangle or a moved view reads again.
    MultiGrayScaleImage image;
    imagetest::ViewWindow window(image, 150, 110);
    Add(
        image, 60, 40, [](int32_t x, int32_t y) { return (x + y) & 0xFF; }, Param(kRed));
    Add(
        image, 60, 40, [](int32_t x, int32_t y) { return (x * y) & 0xFF; }, Param(kGreen));
    image.ZoomToScale(SV::Fraction(1, 1));
    MultiComposeKept kept;
    // 60 x 40 pixels. The row width of CountingRows and the line buffers below have to agree with
    // it.
    const SRect target(0, 0, 59, 39);
    int reads = 0;
    // Asks for the rows of a channel and offers fresh ones in case nothing suitable is kept. The
    // fresh rows are moved in, so the returned object decides whether they are ever read, and the
    // counter shows which way it went.
    const auto rows = [&](uint32_t ch, const SRect& device, int base) {
        auto fresh = std::make_unique<CountingRows>(60, &reads);
        fresh->m_base = base;
        return kept.Rows(ch, *image.GetChannel(ch), image.GetChannelOutput(ch), device, target,
                         std::move(fresh));
    };
    // Reads h rows and turns the first byte of each into a letter. Rows with base 0 start with
    // "abc", those with base 7 with "hij", so comparing two strings tells kept values from fresh
    // ones.
    const auto readAll = [](GrayScaleImageRawData::RowStretch& r, int32_t h) {
        std::vector<unsigned char> line(60);
        std::string firsts;
        for (int32_t y = 0; y < h; ++y) {
            if (!r.Row(y, line.data())) return std::string("failed");
            firsts += char('a' + line[0] % 26);
        }
        return firsts;
    };
    const SRect device = image.GetDeviceDataRect();
    // With neither kept values nor fresh rows there is nothing to give, and the result is null.
    EXPECT_EQ(
        kept.Rows(0, *image.GetChannel(0), image.GetChannelOutput(0), device, target, nullptr),
        nullptr);
    // Half a picture read keeps nothing.
    {
        // Only 20 of the 40 rows are read. If an unfinished picture counted as kept, the lower
        // half would later be shown from values never written.
        auto r = rows(0, device, 0);
        std::vector<unsigned char> line(60);
        for (int32_t y = 0; y < 20; ++y)
            ASSERT_TRUE(r->Row(y, line.data()));
    }
    EXPECT_FALSE(kept.IsKept(0));
    std::string first;
    {
        // The inner block ends the row object before the state is checked, so the test looks at
        // what remains kept without an open reader.
        auto r = rows(0, device, 0);
        first = readAll(*r, 40);
    }
    EXPECT_TRUE(kept.IsKept(0));
    reads = 0;
    {
        auto r = rows(0, device, 7); // fresh rows would give other values
        EXPECT_EQ(readAll(*r, 40), first) << "the kept values";
        EXPECT_EQ(reads, 0) << "no row read from the image";
    }
    // Channel 1 keeps its own values; channel 0's stay.
    {
        auto r = rows(1, device, 3);
        readAll(*r, 40);
    }
    EXPECT_TRUE(kept.IsKept(0) && kept.IsKept(1));
    const struct
    {
        // The name for messages, the change to make, and the device rectangle to ask for
        // afterwards.
        const char* what;
        std::function<void()> change;
        SRect device;
    } misses[] = {
        {"a new display table",
         [&] {
             // Only the range changes. The image and the place stay the same, but the kept bytes
             // are display values and went through the old table.
             ImageDisplayData d = image.GetChannelDisplayData(0);
             d.ClearAutoRange();
             d.SetLowerLevel(30);
             d.SetUpperLevel(100);
             image.SetChannelDisplayData(0, d);
         },
         device},
        {"another picture rectangle", [] {}, SRect(0, 0, 20, 20)},
        {"a zoomed view", [&] { image.ZoomToScale(SV::Fraction(2, 1)); }, device},
    };
    // Each miss is followed by a second, unchanged request. The first has to read all 40 rows, the
    // second none, which shows that the new values replaced the old ones and were not merely
    // refused.
    for (const auto& m : misses) {
        m.change();
        reads = 0;
        {
            auto r = rows(0, m.device, 0);
            readAll(*r, 40);
        }
        EXPECT_EQ(reads, 40) << m.what << ": read anew";
        reads = 0;
        auto r = rows(0, m.device, 0);
        readAll(*r, 40);
        EXPECT_EQ(reads, 0) << m.what << ": kept after one whole read";
    }
    // Called with the number of channels that exist: index 0 is below 1 and stays, index 1 goes.
    kept.Trim(1);
    EXPECT_FALSE(kept.IsKept(1)) << "channels beyond the count are forgotten";
    EXPECT_TRUE(kept.IsKept(0));
    kept.Clear();
    EXPECT_FALSE(kept.IsKept(0));
}

TEST_F(MultiImageTest, ScrolledPicturesEqualRebuiltOnes)
{
    // In every view mode, with one channel, with three (one hidden) and
    // with none visible, the pictures shifted by a scroll equal the
    // pictures built anew: each entry is rebuilt as what it is, so a
    // single channel's 8-bit picture gets 8-bit bands.
    struct Case
    {
        // One visible channel, three with the middle one hidden, and two that are both hidden.
        int channels;
        int hidden; // -1: none, 3: all
    } cases[] = {{1, -1}, {3, 1}, {2, 3}};
    const SV::Color colours[] = {kRed, kGreen, kBlue};
    for (const Case& k : cases) {
        for (short mode = 0; mode < 3; ++mode) {
            MultiGrayScaleImage image;
            imagetest::ViewWindow window(image, 120, 80);
            for (int i = 0; i < k.channels; ++i) {
                const bool visible = k.hidden != i && k.hidden != 3;
                // At 1:1 an image of 300 x 200 is far larger than the 120 x 80 window, so there is
                // data on all sides of the view and each scroll step uncovers a band that has to
                // be filled.
                Add(
                    image, 300, 200,
                    [i](int32_t x, int32_t y) { return (x * (3 + i) + y * 7) & 0xFF; },
                    Param(colours[i], visible), LPoint(2 * i, i));
            }
            CommonParameter c = image.GetCommonParameter();
            c.SetViewMode(mode);
            image.SetCommonParameter(c);
            image.ZoomToScale(SV::Fraction(1, 1));
            // A place well inside the image, so that none of the steps below is stopped at an
            // edge.
            image.ScrollTo(LPoint(150, 100));
            MultiGrayScaleImageInterface& itf = Itf(image);
            itf.RebuildDIB();
            ASSERT_TRUE(itf.GetDIBs().HasEntries());
            // One step sideways, one down and one diagonal in the opposite direction, which
            // uncovers two bands at once.
            for (const LPoint& step : {LPoint(16, 0), LPoint(0, 12), LPoint(-9, -7)}) {
                image.ScrollBy(step);
                // The pictures are copied because RebuildDIB replaces them. Empty entries are kept
                // as null, so that index i means the same entry in both lists.
                std::vector<std::shared_ptr<PackedDIB>> scrolled;
                for (size_t i = 0; i < itf.GetDIBs().size(); ++i)
                    scrolled.push_back(itf.GetDIBs()[i]
                                           ? std::make_shared<PackedDIB>(*itf.GetDIBs()[i])
                                           : nullptr);
                itf.RebuildDIB();
                const std::string what = std::to_string(k.channels) + " channels, hidden " +
                                         std::to_string(k.hidden) + ", mode " +
                                         std::to_string(mode) + ", step " +
                                         std::to_string(step.X()) + "," + std::to_string(step.Y());
                ASSERT_EQ(itf.GetDIBs().size(), scrolled.size()) << what;
                for (size_t i = 0; i < scrolled.size(); ++i) {
                    const std::shared_ptr<PackedDIB>& built = itf.GetDIBs()[i];
                    // An entry that is empty for a hidden channel must be empty after the scroll
                    // as well, otherwise the tiles would move.
                    ASSERT_EQ(bool(built), bool(scrolled[i])) << what << " entry " << i;
                    if (!built) continue;
                    const PackedDIB& a = *scrolled[i];
                    ASSERT_EQ(a.GetDIBType(), built->GetDIBType()) << what;
                    ASSERT_EQ(a.getSize(), built->getSize()) << what;
                    // A channel's own picture has one byte per pixel and the combined one three; a
                    // wrong size here would compare too little or run past the row.
                    const size_t bytes = a.GetDIBType() == PackedDIB::DIB_RGB24 ? 3 : 1;
                    int wrong = 0;
                    for (int32_t y = 0; y < a.Height(); ++y)
                        wrong += std::memcmp(a.getLine(y), built->getLine(y),
                                             bytes * size_t(a.Width())) != 0;
                    EXPECT_EQ(wrong, 0) << what << " entry " << i << ": lines differ";
                }
            }
        }
    }
}

TEST_F(MultiImageTest, TiledPicturesOverviewAndChannelOutputs)
{
    MultiGrayScaleImage image;
    Add(
        image, 300, 150, [](int32_t x, int32_t) { return x % 256; }, Param(kRed));
    Add(
        image, 300, 150, [](int32_t, int32_t y) { return y; }, Param(kGreen), LPoint(5, 0));
    ShowAll(image);
    MultiGrayScaleImageInterface& itf = Itf(image);

    // The channel output maps the channel's pixels where the view shows them.
    XOutput& out = image.GetChannelOutput(1);
    // The channel output counts in the channel's own pixels, starting at 0, although the channel
    // lies at 5 in the common frame.
    EXPECT_EQ(out.GetRawDataRect(), LRect(0, 0, 299, 149));
    // Channel pixel (0, 0) and common point (5, 0) are the same place and must fall on the same
    // device pixel.
    EXPECT_EQ(out.toDevice(LPoint(0, 0)), image.GetOutput().toDevice(LPoint(5, 0)));

    // Tiled: one picture per visible channel, an empty entry for a hidden
    // one; nothing visible shows the combined picture after them.
    CommonParameter c = image.GetCommonParameter();
    c.SetViewMode(2);
    image.SetCommonParameter(c);
    itf.RebuildDIB();
    ASSERT_EQ(itf.GetDIBs().size(), 2u);
    ASSERT_TRUE(itf.GetDIBs()[0] && itf.GetDIBs()[1]);
    EXPECT_EQ(itf.GetDIBs()[0]->GetDIBType(), PackedDIB::DIB_PAL8);
    // The tile has the channel's 300 columns and not the 305 of the common area.
    EXPECT_EQ(itf.GetDIBs()[1]->Width(), 300);
    for (uint32_t i = 0; i < 2; ++i) {
        ChannelParameter p = image.GetChannelParameter(i);
        p.SetIsVisible(i == 1);
        image.SetChannelParameter(i, p);
    }
    itf.RebuildDIB();
    // The hidden channel keeps its slot, so the index into the list remains the channel number.
    ASSERT_EQ(itf.GetDIBs().size(), 2u);
    EXPECT_FALSE(itf.GetDIBs()[0]);
    EXPECT_TRUE(itf.GetDIBs()[1]);
    ChannelParameter p = image.GetChannelParameter(1);
    p.SetIsVisible(false);
    image.SetChannelParameter(1, p);
    itf.RebuildDIB();
    // Two empty entries for the channels and the combined picture in third place. This way a view
    // without any visible channel still has something to draw.
    ASSERT_EQ(itf.GetDIBs().size(), 3u);
    EXPECT_FALSE(itf.GetDIBs()[0]);
    EXPECT_FALSE(itf.GetDIBs()[1]);
    ASSERT_TRUE(itf.GetDIBs()[2]);
    EXPECT_EQ(itf.GetDIBs()[2]->GetDIBType(), PackedDIB::DIB_RGB24);

    // The overview: 305 x 150 halves to 76 x 38, then doubles once.
    std::unique_ptr<PackedDIB> map(itf.CreateViewMapDIB());
    ASSERT_TRUE(map);
    // Half of the common area: 305 / 2 = 152.5, rounded up to 153, and 150 / 2 = 75.
    EXPECT_EQ(map->Width(), 153);
    EXPECT_EQ(map->Height(), 75);
    image.GetOutput().SetRotOp(2);
    map.reset(itf.CreateViewMapDIB());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Width(), 75) << "a quarter turn exchanges the sides";

    // No channel, no picture.
    MultiGrayScaleImage empty;
    EXPECT_EQ(Itf(empty).CreateViewMapDIB(), nullptr);
    EXPECT_EQ(Itf(empty).BuildChannelDIB(0, SRect(0, 0, 9, 9)), nullptr);
}

TEST_F(MultiImageTest, ChannelsOutsideTheVisibleAreaTakeNoPart)
{
    // A channel placed far to the right is drawn while the view shows it;
    // once the view shows only the first channel, its output keeps the old
    // set-up, and it must not draw through that into the new picture.
    MultiGrayScaleImage image;
    Add(
        image, 16, 8, [](int32_t x, int32_t) { return 10 * x; }, Param(kRed));
    Add(
        image, 16, 8, [](int32_t, int32_t) { return 200; }, Param(kGreen), LPoint(100, 0));
    // The view on the second channel first, then on the first in the same
    // device rectangle, where the second's old set-up would put it.
    image.GetOutput().SetupWorkArea(LRect(100, 0, 115, 7), SRect(0, 0, 15, 7), 1, 0);
    std::unique_ptr<PackedDIB> dib(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelAt(*dib, 3, 2), (RgbTriple{0, Value(image, 1, 200), 0}));

    // The same device rectangle now shows columns 0 to 15, outside the second channel.
    image.GetOutput().SetupWorkArea(LRect(0, 0, 15, 7), SRect(0, 0, 15, 7), 1, 0);
    const LRect kept = image.GetChannelOutput(1).GetRawDataRect();
    EXPECT_FALSE(kept.IsEmpty()) << "the channel output keeps its set-up";
    dib.reset(Itf(image).BuildOverlaidDIB(image.GetDeviceDataRect()));
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->Width(), 16);
    // Had the green channel been drawn through its old set-up, every pixel here would have a green
    // part from level 200. The check for 0 in green covers the whole picture because the old
    // set-up filled all of it.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(PixelAt(*dib, x, y), (RgbTriple{Value(image, 0, 10 * x), 0, 0}))
                << x << ", " << y;
}

TEST_F(MultiImageTest, KeptParametersWithoutAnEntryAddTheChannel)
{
    // Loading with the keep flag but no stored entry for the channel adds
    // it instead of writing past the parameters.
    MultiGrayScaleImage image;
    SmartImageFileAccess a = Grey8("nokeep.raw", 5, 5, [](int32_t, int32_t) { return 3; });
    // The last argument asks to keep stored parameters. The collection is empty, so the parameter
    // passed in has to become entry 0, and the number of channels and of parameters stay equal.
    ASSERT_EQ(image.LoadChannel(a, Param(kBlue), true), XERR_NONE);
    EXPECT_EQ(image.GetChannelCount(), 1u);
    ASSERT_EQ(image.GetChannelParameterCollection().GetCount(), 1u);
    EXPECT_EQ(image.GetChannelParameter(0).GetColor(), kBlue);
    EXPECT_EQ(image.GetCommonParameter().GetDataRect(), LRect(0, 0, 4, 4));
}

TEST_F(MultiImageTest, TheWindowShowsTheCombinedPicture)
{
    // In a window the loaded channels set up the view; zoomed to fit, every
    // device pixel shows the mix of the channel pixels under it, the second
    // channel moved by its offset.
    MultiGrayScaleImage image;
    imagetest::ViewWindow window(image, 200, 100);
    auto red = [](int32_t x, int32_t y) { return 20 * x + 10 * y; };
    auto green = [](int32_t x, int32_t) { return 255 - 25 * x; };
    Add(image, 10, 6, red, Param(kRed));
    Add(image, 10, 6, green, Param(kGreen), LPoint(2, 1));
    // Red covers (0, 0) to (9, 5) and green (2, 1) to (11, 6), together 12 x 7 pixels.
    EXPECT_EQ(image.GetCommonParameter().GetDataRect(), LRect(0, 0, 11, 6));
    image.GetOutputInterface()->ZoomAll();
    // The next doubling would not fit: at 16/1 the 7 rows need 112 device rows and the window has
    // 100.
    ASSERT_EQ(image.GetZoomScale(), SV::Fraction(8, 1)) << "12 x 7 in 200 x 100";
    window.Invalidate();
    // Makes the window paint now. The bitmap taken below would otherwise show what was there
    // before Invalidate.
    window.Update();
    const SRect d = image.GetDeviceDataRect();
    ASSERT_EQ(d.GetWidth(), 12 * 8);
    ASSERT_EQ(d.GetHeight(), 7 * 8);
    const SV::Bitmap shot = window.GetBitmap(d.TopLeft(), d.GetSize());
    int wrong = 0;
    for (int32_t v = 0; v < d.GetHeight(); ++v) {
        for (int32_t u = 0; u < d.GetWidth(); ++u) {
            // At 8/1 each data pixel fills 8 x 8 device pixels, so device column 17 belongs to
            // data column 2.
            const int32_t x = u / 8, y = v / 8;
            const int r = x < 10 && y < 6 ? Value(image, 0, red(x, y)) : 0;
            // Only the left and top edges need a check, because the green channel reaches to the
            // right and bottom end of the common area.
            const bool inside = x >= 2 && y >= 1;
            const int g = inside ? Value(image, 1, green(x - 2, y - 1)) : 0;
            const SV::Color got = shot.GetPixelColor(short(u), short(v));
            if ((got.GetRed() >> 8) != r || (got.GetGreen() >> 8) != g || (got.GetBlue() >> 8) != 0)
                if (wrong++ < 3)
                    ADD_FAILURE() << "(" << u << ", " << v << "): " << (got.GetRed() >> 8) << " "
                                  << (got.GetGreen() >> 8) << " instead of " << r << " " << g;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// ---------------------------------------------------------------- correlation

TEST_F(MultiImageTest, CorrelationFindsTheShiftAndSurvivesDegenerateData)
{
    const int32_t n = 64;
    // The noise has a border of 4 on each side, so that a channel moved by (3, 2) gets real noise
    // at its edges too: x = 0 reads from column 1 of the field, still inside.
    const std::vector<uint8_t> noise = imagetest::Noise(size_t(n + 8) * size_t(n + 8));
    auto a = [&](int32_t x, int32_t y) {
        return noise[size_t(y + 4) * size_t(n + 8) + size_t(x + 4)];
    };

    MultiGrayScaleImage image;
    image.SeedCorrelation(7);
    Add(image, n, n, a, Param(kRed));
    Add(image, n, n, a, Param(kGreen));
    // 255 - a falls exactly as a rises, which makes the correlation -1 at the same place.
    Add(
        image, n, n, [&](int32_t x, int32_t y) { return 255 - a(x, y); }, Param(kBlue));
    // Channel 3 is channel 0 moved by (3, 2): b(x, y) = a(x - 3, y - 2).
    Add(
        image, n, n, [&](int32_t x, int32_t y) { return a(x - 3, y - 2); }, Param(kYellow));
    EXPECT_NEAR(image.CalcCorrelation(0, 0, 0, 0), 1.0, 1e-12);
    EXPECT_NEAR(image.CalcCorrelation(0, 1, 0, 0), 1.0, 1e-12);
    EXPECT_NEAR(image.CalcCorrelation(0, 2, 0, 0), -1.0, 1e-9);
    // Neighbouring noise pixels are independent, so a single step must already destroy the match;
    // only then does the search below have a clear peak.
    EXPECT_LT(image.CalcCorrelation(0, 1, 1, 0), 0.5) << "noise does not correlate when moved";

    // Lower than a correlation can be, so the first shift tried is always taken.
    double best = -2;
    LPoint at(0, 0);
    for (int32_t dy = -4; dy <= 4; ++dy) {
        for (int32_t dx = -4; dx <= 4; ++dx) {
            const double r = image.CalcCorrelation(0, 3, dx, dy);
            EXPECT_GE(r, -1.0);
            EXPECT_LE(r, 1.0);
            if (r > best) {
                best = r;
                at = LPoint(dx, dy);
            }
        }
    }
    // The shift is the one by which the second channel was moved: its pixel (x + 3, y + 2) equals
    // pixel (x, y) of channel 0.
    EXPECT_EQ(at, LPoint(3, 2));
    EXPECT_NEAR(best, 1.0, 1e-12);
    // 500 exceeds the width of 64, so no pixels overlap. The result is 1.0, the same as for an
    // unknown channel, so 1.0 alone doesn't prove a match.
    EXPECT_EQ(image.CalcCorrelation(0, 3, 500, 0), 1.0) << "no common area";
    EXPECT_EQ(image.CalcCorrelation(0, 9, 0, 0), 1.0) << "no such channel";

    // Zero spread, and channels of a single pixel.
    MultiGrayScaleImage flat;
    Add(
        flat, 10, 10, [](int32_t, int32_t) { return 77; }, Param(kRed));
    Add(
        flat, 10, 10, [](int32_t x, int32_t) { return x; }, Param(kGreen));
    // A uniform channel has no spread, and the usual quotient would be 0 / 0. The agreed answer is
    // again 1.0.
    EXPECT_EQ(flat.CalcCorrelation(0, 1, 0, 0), 1.0);
    MultiGrayScaleImage tiny;
    Add(
        tiny, 1, 1, [](int32_t, int32_t) { return 5; }, Param(kRed));
    Add(
        tiny, 1, 1, [](int32_t, int32_t) { return 9; }, Param(kGreen));
    // A single pixel has no spread either, even though both channels hold different levels.
    EXPECT_EQ(tiny.CalcCorrelation(0, 1, 0, 0), 1.0);
}

// ---------------------------------------------------------------- areas, loading, properties

class LevelSum : public GrayScaleImageRawData::LevelCalcArea
{
public:
    using LevelCalcArea::LevelCalcArea;
    // Called for each pixel of the area. The coordinates are ignored, as the sum shows well enough
    // which pixels were visited.
    void ProcessPixel(int32_t, int32_t, int32_t level) override
    {
        sum += level;
        ++count;
    }
    int64_t sum = 0;
    int64_t count = 0;
};

TEST_F(MultiImageTest, AreasAreMeasuredInTheCommonFrame)
{
    // Channel 1 sits at (4, 0): the common point (5, 1) is its pixel (1, 1).
    MultiGrayScaleImage image;
    Add(
        image, 8, 4, [](int32_t x, int32_t y) { return 10 * y + x; }, Param(kRed));
    Add(
        image, 8, 4, [](int32_t x, int32_t y) { return 100 + 10 * y + x; }, Param(kGreen),
        LPoint(4, 0));
    ImageLineList list;
    // Row 1, columns 4 to 6, both ends included, in common coordinates.
    list.AddLine(1, 4, 6);
    LevelSum s0(list), s1(list);
    ASSERT_TRUE(image.ProcessCalcArea(0, s0));
    ASSERT_TRUE(image.ProcessCalcArea(1, s1));
    // Channel 0 lies at the origin, so columns 4 to 6 of row 1 give 10 + 4, 10 + 5 and 10 + 6. Raw
    // levels are summed, not display values.
    EXPECT_EQ(s0.sum, 14 + 15 + 16);
    // In channel 1 the same area is columns 0 to 2 of row 1, hence 100 + 10 + 0 up to 100 + 10 +
    // 2.
    EXPECT_EQ(s1.sum, 110 + 111 + 112);
    LevelSum none(list);
    // An unknown channel is reported through the result, and the caller must check it before using
    // the sums.
    EXPECT_FALSE(image.ProcessCalcArea(5, none));
}

TEST_F(MultiImageTest, LoadingKeepsStoredParametersAndListsProperties)
{
    // Parameters read from a file keep colour, description and settings;
    // the raw data fills the data rectangle and activity fields.
    MultiGrayScaleImage image;
    ChannelParameter stored = Param(kRed);
    stored.SetDescription("stored");
    stored.SetExcitation(488);
    stored.SetEmission("FITC");
    stored.SetDataOffset(LPoint(3, 4));
    ImageDisplayData d;
    d.ClearAutoRange();
    d.SetLowerLevel(5);
    d.SetUpperLevel(50);
    stored.SetDisplayData(d);
    // The entry is in the collection before its image is loaded, as after reading an evaluation
    // file. Loading with the keep flag then has to fill entry 0 and not append a second one.
    image.GetChannelParameterCollection().AddChannel(stored);
    SmartImageFileAccess a = Grey8("kept.raw", 12, 7, [](int32_t x, int32_t) { return x; });
    ASSERT_EQ(image.LoadChannel(a, stored, true), XERR_NONE);
    ASSERT_EQ(image.GetChannelCount(), 1u);
    ASSERT_EQ(image.GetChannelParameterCollection().GetCount(), 1u);
    const ChannelParameter& got = image.GetChannelParameter(0);
    EXPECT_EQ(got.GetDescription(), SV::String("stored"));
    // The image itself was made at position (0, 0), so an offset taken from the file would be (0,
    // 0) and not (3, 4).
    EXPECT_EQ(got.GetDataOffset(), LPoint(3, 4)) << "kept with the stored parameters";
    EXPECT_EQ(got.GetDataRect(), LRect(0, 0, 11, 6));
    EXPECT_EQ(image.GetChannelDisplayData(0).GetUpperLevel(), 50);
    // Offset (3, 4) moves the 12 x 7 channel to columns -3 to 8 and rows -4 to 2.
    EXPECT_EQ(image.GetCommonParameter().GetDataRect(), LRect(-3, -4, 8, 2));

    PropertyList list;
    image.AddChannelProperties(0, list, ImageFileAccess::PROPERTY_SUMMARY);
    // The properties are texts made from the parameter: the excitation gets its unit, and the
    // colour appears under the name that ColorName gives it.
    EXPECT_EQ(list.GetProperty("Excitation"), SV::String("488nm"));
    EXPECT_EQ(list.GetProperty("Emission"), SV::String("FITC"));
    EXPECT_EQ(list.GetProperty("Color"), SV::String("Red"));

    // One file for all channels: each parameter names its image.
    MultiGrayScaleImage set;
    MultiGrayScaleImage::ChannelParameterCollection params;
    params.AddChannel(Param(kRed));
    params.AddChannel(Param(kGreen));
    SmartImageFileAccess all = Grey8("set.raw", 9, 5, [](int32_t x, int32_t y) { return x + y; });
    // Both parameters take their image from the one file passed in, so two channels come out of a
    // single file access, which the image then keeps as the common one.
    ASSERT_EQ(set.LoadImage(all, params, false), XERR_NONE);
    EXPECT_EQ(set.GetChannelCount(), 2u);
    EXPECT_EQ(set.GetCommonParameter().GetDataSetFileName(), all->GetFileName());
    EXPECT_EQ(set.GetCommonParameter().GetDataRect(), LRect(0, 0, 8, 4));
    EXPECT_EQ(set.GetChannelParameter(1).GetColor(), kGreen);
    EXPECT_TRUE(set.GetCommonFileAccess() == all);

    SmartImageFileAccess missing;
    // An empty file access is refused with an error code before it is used.
    EXPECT_EQ(set.LoadImage(missing, params, false), XERR_BADFORMAT);
    SmartImageFileAccess bad = Grey8("bad.raw", 4, 4, [](int32_t, int32_t) { return 0; });
    bad->GetFormatInfo().SetPhotometric(3);
    // The refusal has to come before the channel or its parameter is appended; a half-added
    // channel would leave the two lists with different lengths.
    EXPECT_EQ(image.LoadChannel(bad, Param(kBlue), false), XERR_COLORFORMAT);
    EXPECT_EQ(image.GetChannelCount(), 1u) << "nothing added";
}

} // namespace
