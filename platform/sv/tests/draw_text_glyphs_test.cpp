// A text is drawn as one run of its characters' glyphs, each where drawing
// the characters one by one places it: the pixels are those of the drawing
// one character after the other, for upright and turned lines, bold and
// italic fonts, opaque and transparent backgrounds, kerned advances,
// letters with accents and characters the font lacks.

#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"
#include "platform/sv/tests/qt_app.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace SV;

// One row of the test's table. The cases below fill it by position, so a new field belongs at the
// end or every row has to change with it.
struct Case
{
    const char* family;
    short height;
    // In tenths of a degree, so 900 is a line running straight up. Draw also reads any value but 0
    // as a turned line and lays the texts out side by side.
    short orientation;
    FontWeight weight;
    bool italic;
    bool transparent;
    bool kerned;
};

// Draws all texts in one case's font on a new white device and returns its 420 x 420 pixels row by
// row. The size is the same for every case, so two results can be compared index by index.
std::vector<uint32_t> Draw(const Case& c, const std::vector<std::string>& texts, bool byCharacters)
{
    // This setting lives outside the device, so it is set before any text is drawn and put back to
    // false once the last one is.
    TestSupport::SetTextDrawnByCharacters(byCharacters);
    VirtualDevice dev;
    dev.SetOutputSizePixel(T_SIZE<short>(420, 420));
    dev.ChangePen(Pen(Color(COL_WHITE)));
    dev.ChangeFillInBrush(Brush(Color(COL_WHITE)));
    dev.DrawRect(T_RECTANGLE<short>(0, 0, 419, 419));
    Font f(String(c.family), T_SIZE<short>(0, c.height));
    f.ChangeLineOrientation(c.orientation);
    f.ChangeWeight(c.weight);
    f.ChangeItalic(c.italic);
    f.ChangeTransparent(c.transparent);
    f.ChangeColor(Color::FromRGB8(20, 40, 200));
    f.ChangeFillColor(Color::FromRGB8(250, 240, 100));
    dev.ChangeFont(f);
    short y = 10;
    for (const std::string& t : texts) {
        const String text{std::string_view(t)};
        // Turned lines start near the bottom, at y 400, and step to the right from x 50, which
        // leaves them room to run upwards. Upright ones start at x 7 and step down from y 10.
        const T_POINT<short> at(short(c.orientation ? 40 + y : 7), short(c.orientation ? 400 : y));
        if (c.kerned) {
            std::vector<int32_t> advances;
            int32_t x = 0;
            // Advances are running totals from the start of the text, one per character: 3, 8, 15,
            // 24, 27 and so on. The uneven steps differ from the font's own widths.
            for (uint16_t i = 0; i < text.Len(); ++i)
                advances.push_back(x += 3 + i % 4 * 2);
            dev.DrawKernText(at, text, advances.data());
        } else {
            dev.DrawText(at, text);
        }
        y = short(y + c.height + 6);
    }
    TestSupport::SetTextDrawnByCharacters(false);
    // The pixels are copied out because the device ends with this function.
    std::vector<uint32_t> pixels;
    for (short r = 0; r < 420; ++r) {
        const uint32_t* row = dev.GetRowPixels(r);
        pixels.insert(pixels.end(), row, row + 420);
    }
    return pixels;
}

TEST(DrawTextGlyphs, OneRunOfGlyphsLeavesThePixelsOfDrawingCharacterByCharacter)
{
    svtest::EnsureApp();
    // Table cells, spot labels, punctuation, accents (Windows-1252) and a
    // character no font of the test has.
    const std::vector<std::string> texts = {"Index",
                                            "gene 12-11-47",
                                            "338165.0",
                                            "ID14297 -- not def.",
                                            "W.i,l;l:A|V'y",
                                            "Integral-Bkg",
                                            "\xC4\xD6\xFC \xE9\xE8 \xB5m",
                                            "x\x81y \x9F\x80"};
    for (const Case c : {Case{"Liberation Sans", 13, 0, WEIGHT_NORMAL, false, true, false},
                         Case{"Liberation Sans", 9, 0, WEIGHT_NORMAL, false, false, false},
                         Case{"DejaVu Sans", 17, 0, WEIGHT_BOLD, false, true, false},
                         Case{"Liberation Serif", 15, 0, WEIGHT_NORMAL, true, false, false},
                         Case{"Liberation Sans", 12, 900, WEIGHT_NORMAL, false, true, false},
                         Case{"Liberation Sans", 14, 450, WEIGHT_NORMAL, false, false, false},
                         Case{"Liberation Mono", 12, 0, WEIGHT_NORMAL, false, true, true}}) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.height) + " " +
                     std::to_string(c.orientation));
        // Both pictures come from the same case and texts; only the way of drawing differs.
        const std::vector<uint32_t> run = Draw(c, texts, false);
        const std::vector<uint32_t> one = Draw(c, texts, true);
        size_t differ = 0;
        for (size_t i = 0; i < run.size(); ++i)
            differ += run[i] != one[i];
        EXPECT_EQ(differ, 0u);
        // Two blank pictures would also agree, so enough pixels must differ from white. In the
        // opaque cases the font's fill colour counts as well.
        size_t inked = 0;
        for (const uint32_t p : run)
            inked += (p & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(inked, 500u) << "the texts were drawn";
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
