// The information panel's layout (rows, the comment edit and its label,
// paths wrapped at "\" and "/") and the palette device's palette and
// resolution.
#include "image/output/info/info_panel.h"
#include "image/output/info/palette_device.h"
#include "platform/sv/edit.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

class InfoPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        parent = std::make_unique<SV::WorkWindow>(nullptr);
        parent->SetOutputSizePixel(SSize(600, 400));
        parent->Show();
        panel = std::make_unique<InfoPanel>(parent.get());
        // Measured on the panel itself, so that the expected positions hold for whatever font it
        // uses.
        xw = panel->GetTextWidth(SV::String("X"));
        xh = panel->GetTextHeight();
        row = InfoPanel::RowHeight(xh);
    }
    void TearDown() override
    {
        // The panel was built on a bare pointer to the parent and goes before it.
        panel.reset();
        parent.reset();
    }
    std::unique_ptr<SV::WorkWindow> parent;
    std::unique_ptr<InfoPanel> panel;
    // Width of an "X", text height and row height in pixels; they are 0 until SetUp has measured
    // them.
    int32_t xw = 0, xh = 0, row = 0;
};

// Turns the lines into standard strings, which compare with a literal list and print readably on
// failure.
std::vector<std::string> Texts(const std::vector<SV::String>& lines)
{
    std::vector<std::string> out;
    for (const SV::String& l : lines)
        out.push_back(l.StdString());
    return out;
}

} // namespace

TEST_F(InfoPanelTest, TitleTwoPropertiesAndACommentTakeSevenRows)
{
    // Three rows of properties, four for the comment edit: the area is
    // 7 rows + 2 X high, the edit starts below the third row and the label
    // is drawn in the fourth.
    PropertyList& list = panel->GetPropertyList();
    list.AddTitle(SV::String("Image"));
    list.AddProperty(SV::String("Width"), SV::String("1024"));
    list.AddProperty(SV::String("Height"), SV::String("768"));
    // Mixed line ends on purpose: the edit is expected to hold "\n" alone, with the two line ends
    // at the close removed.
    list.SetComment(SV::String("first line\r\nsecond line\n\n"));
    // Top and bottom are equal on entry. CalcArea moves the bottom down by the height it needs, so
    // the difference between them is the result.
    SRect area(10, 20, 409, 20);
    EXPECT_TRUE(panel->CalcArea(area, false));
    EXPECT_EQ(area.Bottom() - area.Top(), 7 * row + 2 * xh);
    EXPECT_TRUE(panel->IsVisible());
    SV::MultiLineEdit* edit = panel->GetCommentEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsVisible());
    // Relative to the panel and not to the area, whose origin of 10, 20 becomes the panel's own
    // position. The extra text height is the margin above the first row.
    EXPECT_EQ(edit->GetPosPixel(),
              SPoint(short(2 * xw + panel->GetNameWidth()), short(3 * row + xh)));
    // Measured in text heights, while the area reserves four full rows for the edit.
    EXPECT_EQ(edit->GetSizePixel().Height(), 4 * xh);
    EXPECT_EQ(edit->GetText().StdString(), "first line\nsecond line") << "trailing line ends go";
    EXPECT_EQ(panel->GetCommentLabel().StdString(), "Comment:");
    // "Width" is left out of the maximum because the column is as wide as its widest entry, and
    // "Comment:" is the longer text.
    EXPECT_EQ(panel->GetNameWidth(), std::max(panel->GetTextWidth(SV::String("Height")),
                                              panel->GetTextWidth(SV::String("Comment:"))))
        << "the label fits the name column";
    EXPECT_EQ(panel->GetPosPixel(), SPoint(10, 20));

    // Common widths: the edit follows the name column and fills the size.
    panel->SetWidthPixel(SSize(500, 300), short(panel->GetNameWidth() + 30), 200);
    // GetNameWidth now returns the common width set above, 30 more than before, so the edit has
    // moved right by 30.
    EXPECT_EQ(edit->GetPosPixel().X(), short(2 * xw + panel->GetNameWidth()));
    const SSize w = panel->GetTextSize(SV::String("W"));
    // A margin of two "W" widths stays free on the right of the 500 pixels.
    EXPECT_EQ(edit->GetSizePixel().Width(), 500 - 2 * w.Width() - edit->GetPosPixel().X());
    EXPECT_EQ(panel->GetSizePixel(), SSize(500, 300));
    EXPECT_EQ(panel->GetValueWidth(), 200);
}

TEST_F(InfoPanelTest, OnlySeparatorsHideThePanel)
{
    PropertyList& list = panel->GetPropertyList();
    list.AddProperty(Property(Property::SEPARATOR));
    list.AddProperty(Property(Property::SEPARATOR));
    // Shown first, so that the hidden state checked below must come from CalcArea.
    panel->Show();
    SRect area(0, 50, 299, 50);
    EXPECT_FALSE(panel->CalcArea(area, false));
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(area.Bottom(), area.Top()) << "no room taken";
    EXPECT_TRUE(panel->GetCommentLabel().IsEmpty()) << "label dropped without a comment";
}

TEST_F(InfoPanelTest, EmptyListKeepsTheLabelButStaysHidden)
{
    SRect area(0, 0, 299, 0);
    // With true as the second argument the label is kept although there is no comment; with false,
    // as in the next call, it is dropped.
    EXPECT_FALSE(panel->CalcArea(area, true));
    EXPECT_EQ(panel->GetCommentLabel().StdString(), "Comment:");
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(area.Bottom(), area.Top());
    // Dropped without a comment, the label comes back with one.
    EXPECT_FALSE(panel->CalcArea(area, false));
    EXPECT_TRUE(panel->GetCommentLabel().IsEmpty());
    panel->GetPropertyList().SetComment(SV::String("later"));
    // A new rectangle for a new call, since CalcArea writes its result into the argument.
    SRect again(0, 0, 299, 0);
    EXPECT_TRUE(panel->CalcArea(again, false));
    EXPECT_EQ(panel->GetCommentLabel().StdString(), "Comment:");
}

TEST_F(InfoPanelTest, PathsWrapAtBothSeparators)
{
    // A path wider than the room is cut after folder separators, "\" and
    // "/" alike; every line but the last ends in one, one row a line.
    EXPECT_EQ(Texts(InfoPanel::SplitPath(SV::String("C:\\data/gels\\b.tif"))),
              (std::vector<std::string>{"C:\\", "data/", "gels\\", "b.tif"}));
    EXPECT_EQ(Texts(InfoPanel::SplitPath(SV::String("/srv/img/"))),
              (std::vector<std::string>{"/", "srv/", "img/"}));
    EXPECT_EQ(Texts(InfoPanel::SplitPath(SV::String("plain"))),
              (std::vector<std::string>{"plain"}));

    for (const char* path : {"/home/lab/evaluations/2024/march/gel-0042.tif",
                             "D:\\home\\lab\\evaluations\\2024\\march\\gel-0042.tif"}) {
        const SV::String value(path);
        // The room is taken from a text of two folders, so it suits the font in use and is still
        // far narrower than either path.
        const int32_t width = panel->GetTextWidth(SV::String("evaluations/2024/"));
        const std::vector<SV::String> lines = InfoPanel::WrapPath(value, *panel, width);
        ASSERT_GE(lines.size(), 3u) << path;
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string l = lines[i].StdString();
            joined += l;
            // The last line is exempt: it holds the file name, which has no separator to end in or
            // to be cut at.
            if (i + 1 < lines.size()) {
                EXPECT_TRUE(l.back() == '/' || l.back() == '\\') << l;
                EXPECT_LE(panel->GetTextWidth(lines[i]), width) << l;
            }
        }
        EXPECT_EQ(joined, path) << "nothing lost";

        // The panel is shared by both paths; without a new list the second would add its rows to
        // those of the first.
        panel->GetPropertyList() = PropertyList("");
        panel->GetPropertyList().AddProperty(Property(SV::String("File"), value, 7));
        // The area starts at 0 and includes its right edge, hence the - 1. Two "X" and the name
        // column taken off, exactly width pixels remain for the value, so CalcArea has to wrap
        // where WrapPath did.
        const short right = short(2 * xw + panel->GetTextWidth(SV::String("File")) + width - 1);
        SRect area(0, 0, right, 0);
        EXPECT_TRUE(panel->CalcArea(area, false));
        // One row a line, no comment label.
        EXPECT_EQ(area.Bottom() - area.Top(), int32_t(lines.size()) * row + 2 * xh) << path;
    }
}

TEST_F(InfoPanelTest, MultiLineValuesTakeOneRowALine)
{
    // "\r\n" counts as one line end, and a lone "\r" or "\n" as one too.
    EXPECT_EQ(Texts(InfoPanel::SplitLines(SV::String("a\r\nb\rc\nd"))),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    // An empty text is still one line, which is why the property "Empty" below takes a row.
    EXPECT_EQ(InfoPanel::SplitLines(SV::String()).size(), 1u);
    panel->GetPropertyList().AddProperty(Property(SV::String("Notes"), SV::String("x\ny\nz"), 4));
    panel->GetPropertyList().AddProperty(Property(SV::String("Empty"), SV::String(), 4));
    SRect area(0, 0, 399, 0);
    EXPECT_TRUE(panel->CalcArea(area, true));
    // Four rows and the label's row.
    EXPECT_EQ(area.Bottom() - area.Top(), 5 * row + 2 * xh);
    panel->Invalidate();
    // Invalidate just asks for a repaint; handling the events is what makes the panel paint.
    SV::TestSupport::ProcessEvents(); // painted without trouble
}

TEST(PaletteDevice, PaletteKeepsTheFirst256ColoursInEightBits)
{
    SV::TestSupport::EnsureApplication();
    // More entries than are kept, with a red value that differs from entry to entry, so the colour
    // at 255 shows that the first 256 stayed in order. The largest value, 299 * 200 = 59800, fits
    // into 16 bits.
    SV::Palette big(300);
    for (uint16_t i = 0; i < 300; ++i)
        big.ChangeColor(i, SV::Color(uint16_t(i * 200), uint16_t(0x12FF), uint16_t(0xFF00)));
    PaletteDevice device;
    EXPECT_EQ(device.GetPalette(), nullptr);
    ASSERT_TRUE(device.SetPalette(big));
    ASSERT_NE(device.GetPalette(), nullptr);
    EXPECT_EQ(device.GetPalette()->GetEntryCount(), 256);
    const SV::Color c = device.GetPalette()->GetColor(255);
    // 255 * 200 = 51000 is 0xC738; its low byte is cleared and not rounded, leaving 0xC700.
    EXPECT_EQ(c.GetRed(), uint16_t(((255 * 200) >> 8) << 8));
    EXPECT_EQ(c.GetGreen(), uint16_t(0x1200)) << "8 bits kept";
    EXPECT_EQ(c.GetBlue(), uint16_t(0xFF00));

    SV::Palette few(3);
    // Built from a device that has 256 colours, yet the palette passed along decides.
    PaletteDevice other(device, few);
    ASSERT_NE(other.GetPalette(), nullptr);
    EXPECT_EQ(other.GetPalette()->GetEntryCount(), 3);
}

TEST(PaletteDevice, ResolutionSetsATenPointFontAndThePen)
{
    SV::TestSupport::EnsureApplication();
    struct Case
    {
        int dpi;
        short height;
        // Heights are 10 * dpi / 72 cut to an integer: 300 gives 41.67 and so 41, 600 gives 83.
        // The pen widths fit dpi / 150 with a minimum of 1, so even a resolution of 0 leaves a pen
        // one pixel wide.
        uint16_t pen;
    } cases[] = {{300, 41, 2}, {100, 13, 1}, {72, 10, 1}, {600, 83, 4}, {0, 0, 1}};
    for (const Case& c : cases) {
        // A new device for each resolution, so no font or pen carries over from the case before.
        PaletteDevice device;
        device.SetResolution(c.dpi);
        EXPECT_EQ(device.GetFont().GetName().StdString(), "Arial") << c.dpi;
        EXPECT_EQ(device.GetFont().GetSize().Height(), c.height) << c.dpi;
        EXPECT_EQ(device.GetPen().GetWidth(), c.pen) << c.dpi;
    }
}
