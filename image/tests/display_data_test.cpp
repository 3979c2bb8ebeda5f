// Display palettes and display settings: the palette kinds and their type
// bits, the display range and how it follows the histogram, curves and
// gamma, comparing and pasting settings, and both storage layouts.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "image/display/display_palette.h"
#include "image/display/histogram.h"
#include "image/display/image_display_data.h"
#include "image/display/transfer_look_up.h"
#include "image/tests/image_test_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The casts keep the low 16 bits, so arguments must lie in 0..65535: 255 * 256 = 65280 fits, while
// 256 * 256 would wrap to 0.
SV::Color Rgb(int r, int g, int b)
{
    return SV::Color(uint16_t(r), uint16_t(g), uint16_t(b));
}

// Magenta and mid green do not occur among the ramp entries checked here, so finding one of them
// in a palette shows that an exposure mark was written there.
const SV::Color kOver(65535, 0, 65535);
const SV::Color kUnder(0, 32768, 0);

Histogram Flat(int32_t levels)
{
    Histogram h(levels);
    for (int32_t i = 0; i < levels; ++i)
        h[i] = 10;
    // The statistics are taken from the counts as they stand at this call, so it has to come after
    // the loop. With every level filled, the range found is 0 to levels - 1, which the auto range
    // test expects as 1023 for 1024 levels.
    h.CalcStatistics(SmartActivityLookUp());
    return h;
}

// Lets a test register its tags from a lambda instead of a class of its own. The lambdas capture
// by reference, so the settings they name must outlive the Holder.
class Holder : public XLoadData
{
public:
    explicit Holder(std::function<void(XLoadList*, short)> fill) : m_fill(std::move(fill)) {}
    void Registrate(XLoadList* list, short mode, void*) override { m_fill(list, mode); }

private:
    std::function<void(XLoadList*, short)> m_fill;
};

// Saves one object and loads the file into another. The first error ends it, so XERR_NONE means
// that both directions worked.
XERROR RoundTrip(const std::string& path, XLoadData& out, XLoadData& in)
{
    {
        // The inner block destroys the writer before the reader opens the same path; without it
        // both would hold the file at once.
        XLoader w(path.c_str(), XLOAD_SAVE);
        const XERROR e = w.Write(&out);
        if (e != XERR_NONE) return e;
    }
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&in);
}

} // namespace

TEST(DisplayPalette, GreyRampsRunBothWays)
{
    // Kind 1 runs from black to almost white, kind 0 is the same ramp reversed.
    const SV::Palette up = BuildPaletteOfType(1, kOver, kUnder);
    const SV::Palette down = BuildPaletteOfType(0, kOver, kUnder);
    ASSERT_EQ(up.GetEntryCount(), 256);
    // The factor is 256, so entry 255 holds 65280 and not 65535. The reversal pairs k with 255 -
    // k: entry 155 of the falling ramp equals entry 100 of the rising one.
    for (int k : {0, 1, 100, 255}) {
        EXPECT_EQ(up.GetColor(uint16_t(k)), Rgb(k * 256, k * 256, k * 256)) << k;
        EXPECT_EQ(down.GetColor(uint16_t(255 - k)), up.GetColor(uint16_t(k))) << k;
    }
}

TEST(DisplayPalette, KindsWithoutRampGiveNoPalette)
{
    // Kinds 4, 17, 18 and above 20 give an empty palette, whatever the bits.
    for (short kind : {4, 17, 18, 21, 255})
        EXPECT_EQ(BuildPaletteOfType(short(kind | 0x3000), kOver, kUnder).GetEntryCount(), 0)
            << kind;
}

TEST(DisplayPalette, ExportPaletteKeepsStandardColours)
{
    // The export bit shortens the ramp to 240 entries and appends the 16 named colours.
    ImageDisplayData d;
    d.SetPaletteIndex(1);
    const SV::Palette p = d.BuildExportPalette(false, true);
    ASSERT_EQ(p.GetEntryCount(), 256);
    EXPECT_EQ(p.GetColor(0), Rgb(0, 0, 0));
    // The shortened ramp still spans almost the full brightness: 256 * 239 / 240 is 254 in whole
    // numbers, where the 256-entry ramp has only 239 at this place.
    EXPECT_EQ(p.GetColor(239), Rgb(254 * 256, 254 * 256, 254 * 256)) << "256*239/240 = 254";
    // The cast relies on the colour names being numbered 0 to 15 in palette order; the two checks
    // after the loop pin the ends, black at 240 and white at 255.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(p.GetColor(uint16_t(240 + k)), SV::Color(SV::ColorName(k))) << k;
    EXPECT_EQ(p.GetColor(240), SV::Color(SV::COL_BLACK));
    EXPECT_EQ(p.GetColor(255), SV::Color(SV::COL_WHITE));
}

TEST(DisplayPalette, SpectrumWithExposureMarks)
{
    // Spectrum with both marks: underflow, white, ..., old last entry, overflow.
    const SV::Palette plain = BuildPaletteOfType(2, kOver, kUnder);
    // The marks take the two end entries, and the plain palette's own first and last colours move
    // one place inwards to 1 and 254 instead of being lost.
    const SV::Palette p = BuildPaletteOfType(2 | 0x1000 | 0x2000, kOver, kUnder);
    EXPECT_EQ(plain.GetColor(0), SV::Color(SV::COL_WHITE)) << "kind 2 sets white first";
    // Whole-number division matters here: 128 * 2 / 31 is 8, plus 127 gives 135, so the blue value
    // is 135 * 256 = 34560.
    EXPECT_EQ(plain.GetColor(2), Rgb(0, 0, (128 * 2 / 31 + 127) * 256));
    EXPECT_EQ(plain.GetColor(255), Rgb(127 * 256, 0, 0));
    EXPECT_EQ(plain.GetColor(32), Rgb(0, 0, 65535)) << "segment 2 starts blue";
    EXPECT_EQ(p.GetColor(0), kUnder);
    EXPECT_EQ(p.GetColor(1), SV::Color(SV::COL_WHITE));
    EXPECT_EQ(p.GetColor(254), plain.GetColor(255));
    EXPECT_EQ(p.GetColor(255), kOver);
    // Kind 3 is the spectrum from the last entry backwards, white at the end.
    const SV::Palette back = BuildPaletteOfType(3, kOver, kUnder);
    EXPECT_EQ(back.GetColor(0), plain.GetColor(255));
    // Reversal again pairs k with 255 - k, so entry 100 is read from entry 155.
    EXPECT_EQ(back.GetColor(100), plain.GetColor(155));
    EXPECT_EQ(back.GetColor(255), SV::Color(SV::COL_WHITE));
}

TEST(DisplayPalette, ColourRampsAndEndBits)
{
    // Single-colour ramps, kind 19's two halves and the end colour bits.
    struct Case
    {
        // The low byte is the kind and the higher bits change the ends. 0x1000 alone moves the
        // ramp's last colour to entry 254, and 0x2000 alone moves its first colour to entry 1. The
        // black bits 0x200 and 0x800 reach one entry further in than the end itself, hence the
        // checks at 1 and 254.
        short type;
        int entry;
        // The formulas keep the order of the whole-number steps. Kind 19 at entry 200 is 72 past
        // the middle: 512 * 72 / 256 = 144, times 256 gives 36864 for green.
        SV::Color want;
    } cases[] = {
        {5, 0, Rgb(255 * 256, 0, 0)},      // red to black
        {5, 255, Rgb(0, 0, 0)},            //
        {9, 128, Rgb(0, 128 * 256, 0)},    // black to green
        {13, 0, Rgb(255, 255, 65535)},     // blue to white: 65535 - 255*256
        {14, 0, Rgb(65535, 65535, 65535)}, // white to red
        {14, 255, Rgb(65535, 255, 255)},   //
        {19, 10, Rgb(512 * 10 / 256 * 256, 0, 512 * 117 / 256 * 256)},
        {19, 128, Rgb(64512, 0, 0)},                    // red to yellow from the middle
        {19, 200, Rgb(64512, 512 * 72 / 256 * 256, 0)}, //
        {19, 0, SV::Color(SV::COL_WHITE)},              // kind 19 sets white first
        {1 | 0x200, 1, SV::Color(SV::COL_BLACK)},       //
        {1 | 0x300, 0, SV::Color(SV::COL_WHITE)},       // white wins
        {1 | 0x800, 254, SV::Color(SV::COL_BLACK)},     //
        {1 | 0x1000, 254, Rgb(255 * 256, 255 * 256, 255 * 256)},
        {1 | 0x2000, 1, Rgb(0, 0, 0)}, //
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPaletteOfType(c.type, kOver, kUnder).GetColor(uint16_t(c.entry)), c.want)
            << "type " << c.type << " entry " << c.entry;
}

TEST(DisplayPalette, ColourPaletteAndLightnessInversion)
{
    // A channel's ramp runs from black to its colour, from white when inverted.
    ImageDisplayData d;
    // Overflow is marked by default, so without this call entry 255 would hold the mark instead of
    // the red that is checked.
    d.SetShowOverExposed(false);
    const SV::Color red(65535, 0, 0);
    SV::Palette p = d.BuildColorPalette(red, true, kOver, kUnder);
    EXPECT_EQ(p.GetColor(0), Rgb(0, 0, 0));
    EXPECT_EQ(p.GetColor(255), Rgb(65280, 0, 0));
    d.SetPaletteInverted(true);
    p = d.BuildColorPalette(red, false, kOver, kUnder);
    EXPECT_EQ(p.GetColor(0), Rgb(65280, 65280, 65280)) << "inverted black is white";
    EXPECT_EQ(p.GetColor(255), Rgb(65280, 0, 0)) << "inversion keeps the pure colour";
    const SV::Color blue(0, 0, 65535);
    // A new object marks overflow, yet entry 255 is expected to be blue: with false as the second
    // argument the marks stay out of the palette. The later call passes true and gets both.
    p = ImageDisplayData().BuildColorPalette(blue, false, kOver, kUnder);
    // 125 + 255 * 255 = 65150, and 65150 / 256 is 254, so the last entry is 254 * 256 = 65024, one
    // step below the 65280 of red.
    EXPECT_EQ(p.GetColor(255), Rgb(0, 0, (125 + 255 * 255) / 256 * 256)) << "blue uses 125/256";
    d.SetShowOverExposed(true);
    d.SetShowUnderExposed(true);
    p = d.BuildColorPalette(red, true, kOver, kUnder);
    EXPECT_EQ(p.GetColor(255), kOver);
    EXPECT_EQ(p.GetColor(254), Rgb(65280, 0, 0));
    EXPECT_EQ(p.GetColor(0), kUnder);
    // All three channels move by the same amount, 65280 - (1000 + 3000) = 61280, so their
    // differences and with them the hue survive. For pure red, 65280 and 0, the shift is 0, which
    // is why inversion leaves it alone.
    EXPECT_EQ(InvertLightness(Rgb(1000, 2000, 3000)), Rgb(62280, 63280, 64280));
}

TEST(DisplayData, Defaults)
{
    // A new object: auto range, palette 0, overflow marked, linear curve, gamma 1.
    ImageDisplayData d;
    EXPECT_TRUE(d.IsAutoRange());
    EXPECT_EQ(d.GetPaletteIndex(), 0);
    EXPECT_TRUE(d.GetShowOverExposed());
    EXPECT_FALSE(d.GetShowUnderExposed());
    EXPECT_EQ(d.GetActiveTransferIndex(), 0);
    EXPECT_EQ(d.GetGamma(), 1.0);
    EXPECT_EQ(d.GetAngleUnit(), 8);
    EXPECT_EQ(d.GetUpperLevel(), 0);
    EXPECT_TRUE(d.GetTransferFunction(1).HasGamma());
    // Slot 3 starts empty; the test of the active curve depends on this when it tries to choose
    // that slot.
    EXPECT_FALSE(bool(d.GetTransferFunction(3)));
    EXPECT_FALSE(d.IsFullRange()) << "no histogram";
}

TEST(DisplayData, CopiesShareUntilChanged)
{
    // A change through one handle never shows in a copy.
    ImageDisplayData a;
    ImageDisplayData b = a;
    EXPECT_TRUE(a.Shares(b));
    b.SetPaletteIndex(5);
    b.SetGamma(2.0);
    EXPECT_FALSE(a.Shares(b));
    EXPECT_EQ(a.GetPaletteIndex(), 0);
    EXPECT_EQ(a.GetGamma(), 1.0);
    // The active curve answers for the gamma, and slot 0 is linear, so it stays 1. The value that
    // was set is still kept and comes back as the loaded gamma.
    EXPECT_EQ(b.GetGamma(), 1.0) << "the linear curve has no gamma";
    EXPECT_EQ(b.GetLoadedGamma(), 2.0);
}

TEST(DisplayData, RangeAndHistogram)
{
    // Explicit levels end auto range and set the relative values.
    const Histogram h1024 = Flat(1024);
    ImageDisplayData d;
    d.SetAutoRange();
    EXPECT_EQ(d.GetLowerLevel(), 0);
    EXPECT_EQ(d.GetUpperLevel(), 1) << "no histogram";
    EXPECT_EQ(d.GetRelativeRangeHigh(), 1.0);
    d.SetHistogram(&h1024);
    EXPECT_EQ(d.GetUpperLevel(), 1023) << "auto range follows the histogram";
    // Setting one level is enough to leave auto range, and the relative value is taken against the
    // last level, 1023, not the number of levels.
    d.SetUpperLevel(511);
    EXPECT_FALSE(d.IsAutoRange());
    EXPECT_DOUBLE_EQ(d.GetRelativeRangeHigh(), 511.0 / 1023.0);
    d.SetFullRange();
    EXPECT_TRUE(d.IsFullRange());
    EXPECT_EQ(d.GetUpperLevel(), 1023);
}

TEST(DisplayData, LevelsFromRelativeValues)
{
    // Levels never set come from the relative values, rounded and clamped.
    const Histogram h = Flat(256);
    struct Case
    {
        // Levels are the relative values times 255, rounded: 63.75 gives 64 and 191.25 gives 191.
        // In the reversed pair the upper value wins, 25.5 gives 26, and the lower level is held
        // one below it. The pair outside 0..1 ends at 0 and 1, not at 0 and 255.
        double low, high;
        int32_t wantLow, wantHigh;
    } cases[] = {{0.25, 0.75, 64, 191}, {0.9, 0.1, 25, 26}, {-1.0, 2.0, 0, 1}};
    for (const Case& c : cases) {
        ImageDisplayData d;
        // With auto range left on, the histogram would set the levels and the relative values
        // would not be tested.
        d.ClearAutoRange();
        d.SetRelativeRangeLow(c.low);
        d.SetRelativeRangeHigh(c.high);
        d.SetHistogram(&h);
        EXPECT_EQ(d.GetLowerLevel(), c.wantLow) << c.low;
        EXPECT_EQ(d.GetUpperLevel(), c.wantHigh) << c.high;
    }
}

TEST(DisplayData, ActiveCurveAndLookUp)
{
    // An empty slot cannot be chosen; the table falls back to the slot below.
    ImageDisplayData d;
    d.SetActiveTransferIndex(3);
    EXPECT_EQ(d.GetActiveTransferIndex(), 0);
    d.SetActiveTransferIndex(1);
    // Slot 1 must be active first, because the linear curve of slot 0 takes no gamma.
    d.SetGamma(2.0);
    EXPECT_EQ(d.GetGamma(), 2.0);
    d.SetTransferFunction(GammaTransferFunction(7, 0.5), 3);
    d.SetActiveTransferIndex(3);
    // Choosing a slot also takes over its curve's gamma: the 2.0 set for slot 1 gives way to 0.5.
    EXPECT_EQ(d.GetLoadedGamma(), 0.5);
    // This empties the slot that is active at the moment, which choosing a slot would have
    // refused.
    d.SetTransferFunction(TransferFunction(), 3);
    TransferLookUp t(256);
    d.SetFullRange();
    d.BuildTransferLookUp(t);
    // The fallback is stored in the object, so building a table can change the active index.
    EXPECT_EQ(d.GetActiveTransferIndex(), 2) << "slot 3 empty: slot 2";
    EXPECT_EQ(t[int32_t(255)], 255) << "overflow marked";
    TransferLookUp empty;
    d.BuildTransferLookUp(empty);
    EXPECT_FALSE(empty.IsValid());
}

TEST(DisplayData, SetDisplayDataReportsChanges)
{
    // Each kind of difference reports its own bits.
    struct Case
    {
        const char* what;
        std::function<void(ImageDisplayData&)> change;
        // A sum of bits: levels give 1 + 2, the palette 2 + 4, the underflow mark 1 + 2 + 4, and
        // the distance unit only 8.
        unsigned want;
    } cases[] = {
        {"palette", [](ImageDisplayData& d) { d.SetPaletteIndex(2); }, 6},
        {"distance unit", [](ImageDisplayData& d) { d.SetDistanceUnit(3); }, 8},
        {"underexposed", [](ImageDisplayData& d) { d.SetShowUnderExposed(true); }, 7},
        {"levels", [](ImageDisplayData& d) { d.SetLowerLevel(5); }, 3},
        {"nothing", [](ImageDisplayData&) {}, 0},
    };
    for (const Case& c : cases) {
        ImageDisplayData a, b;
        // An explicit level ends auto range, so both objects leave it beforehand; otherwise the
        // levels case would differ in that flag as well.
        a.ClearAutoRange();
        b.ClearAutoRange();
        c.change(b);
        EXPECT_EQ(a.SetDisplayData(b), c.want) << c.what;
        EXPECT_TRUE(a == b) << c.what;
    }
    ImageDisplayData a, b;
    // Gamma needs a curve that has one, so it is tested apart from the table, with slot 1 active
    // on both sides to leave gamma as the only difference.
    a.SetActiveTransferIndex(1);
    b.SetActiveTransferIndex(1);
    b.SetGamma(3.0);
    // The mask checks that bits 1 and 2 are set and leaves the others open.
    EXPECT_EQ(a.SetDisplayData(b) & 3u, 3u) << "gamma differs";
    EXPECT_EQ(a.GetGamma(), 3.0);
    EXPECT_EQ(b.GetGamma(), 3.0);
}

TEST(DisplayData, PasteTakesRelativeRange)
{
    // Pasted relative values become levels of this image's histogram.
    const Histogram h256 = Flat(256), h1024 = Flat(1024);
    ImageDisplayData from, to;
    from.SetHistogram(&h256);
    // 51 / 255 = 0.2 and 204 / 255 = 0.8 are the relative values that the paste carries over.
    from.SetLowerLevel(51);
    from.SetUpperLevel(204);
    from.SetPaletteIndex(9);
    from.SetActiveTransferIndex(2);
    from.SetGamma(1.5);
    // The target needs its own histogram before the paste, since the new levels are computed from
    // it; the last check shows that the source's histogram is not taken along.
    to.SetHistogram(&h1024);
    to.Paste(from);
    EXPECT_FALSE(to.IsAutoRange());
    EXPECT_EQ(to.GetLowerLevel(), 205) << "0.2 x 1023 = 204.6";
    EXPECT_EQ(to.GetUpperLevel(), 818) << "0.8 x 1023 = 818.4";
    EXPECT_EQ(to.GetPaletteIndex(), 9);
    EXPECT_EQ(to.GetActiveTransferIndex(), 2);
    EXPECT_EQ(to.GetGamma(), 1.5);
    EXPECT_EQ(to.GetHistogram(), &h1024);
}

TEST(DisplayData, RoundTripBothLayouts)
{
    // Settings written in either layout read back equal; missing tags keep values.
    TempDir dir;
    ImageDisplayData out;
    out.ClearAutoRange();
    out.SetLowerLevel(17);
    out.SetUpperLevel(300);
    // No histogram is attached, so these values need not agree with the levels 17 and 300; each
    // pair has to survive storage by itself.
    out.SetRelativeRangeLow(0.1);
    out.SetRelativeRangeHigh(0.6);
    out.SetPaletteIndex(19);
    out.SetPaletteInverted(true);
    out.SetShowUnderExposed(true);
    out.SetDistanceUnit(4);
    out.SetAngleUnit(2);
    out.SetUnitKnown(true);
    out.SetActiveTransferIndex(1);
    out.SetGamma(2.5);
    out.SetAutoContrast(5);
    out.SetHistoScale(3);

    ImageDisplayData nested;
    Holder w([&](XLoadList* l, short mode) {
        // The settings form a list of their own under tag 50, and the reader must link the same
        // tag to find them.
        l->Registrate(50, XLoadList::RegisterLink(&out, &ImageDisplayData::Registrate));
        (void)mode;
    });
    Holder r([&](XLoadList* l, short) {
        l->Registrate(50, XLoadList::RegisterLink(&nested, &ImageDisplayData::Registrate));
    });
    ASSERT_EQ(RoundTrip(dir / "nested", w, r), XERR_NONE);
    EXPECT_TRUE(nested == out);
    EXPECT_EQ(nested.GetAutoContrast(), 5);
    EXPECT_EQ(nested.GetRelativeRangeHigh(), 0.6);
    EXPECT_EQ(nested.GetLoadedGamma(), 2.5) << "the owner hands it to the curve";
    EXPECT_TRUE(nested.IsPaletteInverted());

    ImageDisplayData flat;
    // A value other than the 5 in the file, so that the later check proves it was read.
    flat.SetAutoContrast(9);
    Holder wf([&](XLoadList* l, short mode) {
        // The flat layout puts its tags straight into the owner's list, where they stand beside
        // the owner's own tag 11.
        out.RegistrateWrite340(l, mode);
        // Static, because the list is given the address and the lambda returns before the value is
        // used.
        static int32_t own = 42;
        l->Registrate(11, &own);
    });
    Holder rf([&](XLoadList* l, short mode) { flat.RegistrateRead340(l, mode); });
    ASSERT_EQ(RoundTrip(dir / "flat", wf, rf), XERR_NONE);
    EXPECT_EQ(flat.GetLowerLevel(), 17);
    EXPECT_EQ(flat.GetUpperLevel(), 300);
    EXPECT_EQ(flat.GetPaletteIndex(), 19);
    EXPECT_FALSE(flat.IsPaletteInverted()) << "not in the flat layout";
    EXPECT_FALSE(flat.IsUnitKnown()) << "not in the flat layout";
    EXPECT_EQ(flat.GetAutoContrast(), 5);
    EXPECT_EQ(flat.GetLoadedGamma(), 2.5);

    // An older list without auto contrast leaves it 0.
    ImageDisplayData old;
    old.SetAutoContrast(9);
    Holder wo([&](XLoadList* l, short) {
        // Tag 3 is the histogram scale in the flat layout, and it is all this list contains.
        static short scale = 2;
        l->Registrate(3, &scale);
    });
    Holder ro([&](XLoadList* l, short mode) { old.RegistrateRead340(l, mode); });
    ASSERT_EQ(RoundTrip(dir / "old", wo, ro), XERR_NONE);
    // Auto contrast is the exception to missing tags keeping their values: the 9 set before is
    // replaced by 0.
    EXPECT_EQ(old.GetAutoContrast(), 0);
    EXPECT_EQ(old.GetHistoScale(), 2);
}
