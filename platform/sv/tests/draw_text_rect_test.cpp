// Text laid out in a rectangle: lines broken between words to fit the
// width, placed left, centred or right line by line, clipped to the
// rectangle unless asked not to, and drawn over the background untouched
// when transparent.

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/tests/qt_app.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace SV;

const Color kWhite = Color::FromRGB8(255, 255, 255);
const Color kRed = Color::FromRGB8(255, 0, 0);

struct Canvas
{
    VirtualDevice dev;
    Canvas(short w, short h, const Color& background = kWhite)
    {
        svtest::EnsureApp();
        dev.SetOutputSizePixel(T_SIZE<short>(w, h));
        dev.ChangePen(Pen(background));
        dev.ChangeFillInBrush(Brush(background));
        dev.DrawRect(T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)));
        Font f(String("Liberation Sans"), T_SIZE<short>(0, 16));
        f.ChangeTransparent(true);
        dev.ChangeFont(f);
    }
    QImage Image() const
    {
        Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), dev.GetOutputSize());
        return b.GetImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The box of the pixels that are not the background, within rows [top, bottom].
QRect InkBox(const QImage& img, unsigned background = 0xFFFFFF, int top = 0, int bottom = 1 << 30)
{
    QRect box;
    for (int y = std::max(top, 0); y < img.height() && y <= bottom; ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != background) box |= QRect(x, y, 1, 1);
    return box;
}

// The lines a greedy word break gives for words measured on the device.
std::vector<std::string> Greedy(const OutputDevice& dev, const std::vector<std::string>& words,
                                int width)
{
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& w : words) {
        std::string next = line.empty() ? w : line + " " + w;
        if (!line.empty() && dev.GetTextWidth(String(next.c_str())) > width) {
            lines.push_back(line);
            next = w;
        }
        line = next;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Words fill each line as far as the width allows; every line's ink stays
// inside the rectangle, and the height is one text height per line.
TEST(DrawTextRect, WordBreakFitsTheWidth)
{
    Canvas cv(300, 200);
    const std::vector<std::string> words = {"Normalized", "mean",   "of",  "the",    "probe",
                                            "in",         "counts", "per", "square", "millimetre"};
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    const T_RECTANGLE<short> rect(20, 10, 139, 189); // 120 wide
    const auto expected = Greedy(cv.dev, words, 120);
    ASSERT_GT(expected.size(), 2u) << "the fixture must wrap";

    const short height = cv.dev.DrawText(rect, String(text.c_str()), TEXT_DRAW_WORDBREAK);
    const int lineHeight = cv.dev.GetTextHeight();
    EXPECT_EQ(height, int(expected.size()) * lineHeight);
    const T_RECTANGLE<short> measured =
        cv.dev.GetTextRect(rect, String(text.c_str()), TEXT_DRAW_WORDBREAK);
    EXPECT_EQ(measured.GetHeight(), height);
    EXPECT_LE(measured.GetWidth(), 120);

    const QImage img = cv.Image();
    for (size_t i = 0; i < expected.size(); ++i) {
        const int top = 10 + int(i) * lineHeight;
        const QRect ink = InkBox(img, 0xFFFFFF, top, top + lineHeight - 1);
        ASSERT_FALSE(ink.isEmpty()) << "line " << i;
        EXPECT_GE(ink.left(), 20) << "line " << i;
        EXPECT_LE(ink.right(), 139) << "line " << i;
        EXPECT_NEAR(ink.width(), cv.dev.GetTextWidth(String(expected[i].c_str())), 3)
            << "line " << i << " holds \"" << expected[i] << "\"";
    }
    EXPECT_TRUE(InkBox(img, 0xFFFFFF, 10 + int(expected.size()) * lineHeight).isEmpty())
        << "nothing below the last line";
}

// Right and centred lines end at the right edge or sit about the middle;
// line ends (LF, CR LF, CR) start new lines, one at the very end none.
TEST(DrawTextRect, AlignmentPerLine)
{
    struct Case
    {
        uint16_t flags;
        const char* name;
    };
    const Case cases[] = {
        {TEXT_DRAW_LEFT, "left"},
        {TEXT_DRAW_CENTER, "centre"},
        {TEXT_DRAW_RIGHT, "right"},
    };
    const char* lines[] = {"12.34 counts", "W", "left over"};
    for (const Case& c : cases) {
        Canvas cv(240, 120);
        const T_RECTANGLE<short> rect(30, 5, 229, 114);
        const short h = cv.dev.DrawText(rect, String("12.34 counts\r\nW\nleft over\n"), c.flags);
        const int lh = cv.dev.GetTextHeight();
        EXPECT_EQ(h, 3 * lh) << c.name;
        const QImage img = cv.Image();
        for (int i = 0; i < 3; ++i) {
            const QRect ink = InkBox(img, 0xFFFFFF, 5 + i * lh, 5 + (i + 1) * lh - 1);
            ASSERT_FALSE(ink.isEmpty()) << c.name << " line " << i;
            const int w = cv.dev.GetTextWidth(String(lines[i]));
            if (c.flags == TEXT_DRAW_RIGHT) {
                EXPECT_NEAR(ink.right(), 229, 3) << c.name << " line " << i;
            } else if (c.flags == TEXT_DRAW_CENTER) {
                EXPECT_NEAR(ink.center().x(), 30 + 200 / 2, 3) << c.name << " line " << i;
            } else {
                EXPECT_NEAR(ink.left(), 30, 3) << c.name << " line " << i;
            }
            EXPECT_NEAR(ink.width(), w, 3) << c.name << " line " << i;
        }
    }
}

// Transparent text leaves the background between the letters; the font's
// own fill paints it otherwise.
TEST(DrawTextRect, TransparentKeepsTheBackground)
{
    for (bool transparent : {true, false}) {
        Canvas cv(200, 40, kRed);
        Font f = cv.dev.GetFont();
        f.ChangeTransparent(false);
        f.ChangeFillColor(kWhite);
        cv.dev.ChangeFont(f);
        const T_RECTANGLE<short> rect(0, 0, 199, 39);
        cv.dev.DrawText(rect, String("Il Il"),
                        uint16_t(TEXT_DRAW_RIGHT | (transparent ? TEXT_DRAW_TRANSPARENT : 0)));
        const QImage img = cv.Image();
        int white = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                white += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        if (transparent)
            EXPECT_EQ(white, 0) << "no background painted";
        else
            EXPECT_GT(white, 20) << "the cell filled in the font's fill colour";
        EXPECT_EQ(cv.dev.GetFont().IsTransparent(), false) << "the font is given back";
    }
}

// Lines beyond the rectangle are clipped, unless the flag says not to; an
// empty text draws nothing and measures 0.
TEST(DrawTextRect, ClippedToTheRectangle)
{
    for (bool noclip : {false, true}) {
        Canvas cv(200, 100);
        const T_RECTANGLE<short> rect(10, 10, 189, 29); // about one line high
        const short h = cv.dev.DrawText(rect, String("one\ntwo\nthree"),
                                        noclip ? TEXT_DRAW_NOCLIP : TEXT_DRAW_LEFT);
        EXPECT_EQ(h, 3 * cv.dev.GetTextHeight());
        const QRect below = InkBox(cv.Image(), 0xFFFFFF, 30);
        EXPECT_EQ(below.isEmpty(), !noclip) << (noclip ? "drawn beyond" : "clipped");
    }
    Canvas cv(50, 50);
    EXPECT_EQ(cv.dev.DrawText(T_RECTANGLE<short>(0, 0, 49, 49), String(), TEXT_DRAW_WORDBREAK), 0);
    EXPECT_TRUE(cv.dev.GetTextRect(T_RECTANGLE<short>(0, 0, 49, 49), String(), 0).IsEmpty());
    EXPECT_TRUE(InkBox(cv.Image()).isEmpty());
}

// A word wider than the rectangle stands alone on its line, the words
// around it on lines of their own.
TEST(DrawTextRect, LongWordStandsAlone)
{
    Canvas cv(300, 100);
    const T_RECTANGLE<short> rect(0, 0, 59, 99);
    const short h = cv.dev.DrawText(rect, String("a Pneumonoultramicroscopic b"),
                                    TEXT_DRAW_WORDBREAK | TEXT_DRAW_NOCLIP);
    EXPECT_EQ(h, 3 * cv.dev.GetTextHeight());
}

// Vertical placement of the block: bottom and centre of the rectangle.
TEST(DrawTextRect, VerticalPlacement)
{
    Canvas cv(200, 100);
    const int lh = cv.dev.GetTextHeight();
    cv.dev.DrawText(T_RECTANGLE<short>(0, 0, 99, 99), String("Hx"), TEXT_DRAW_BOTTOM);
    cv.dev.DrawText(T_RECTANGLE<short>(100, 0, 199, 99), String("Hx"), TEXT_DRAW_VCENTER);
    const QImage img = cv.Image();
    QRect bottom, middle;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                (x < 100 ? bottom : middle) |= QRect(x, y, 1, 1);
    ASSERT_FALSE(bottom.isEmpty());
    ASSERT_FALSE(middle.isEmpty());
    EXPECT_GE(bottom.top(), 100 - lh) << "the line's cell ends at the bottom";
    EXPECT_LE(bottom.bottom(), 99);
    EXPECT_GE(middle.top(), (100 - lh) / 2);
    EXPECT_LE(middle.bottom(), (100 - lh) / 2 + lh);
}

} // namespace VEXA_UNITY_ID
} // namespace
