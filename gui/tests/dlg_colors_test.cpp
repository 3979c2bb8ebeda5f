// Colour names, colour list entries and the colour dialog: its rows laid out
// from one label and list box, OK writing the chosen colours back to the
// pens and Cancel keeping them.

#include "gui/color_name.h"
#include "gui/dlg_colors.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(ColorName, NamesOfTheBasicColours)
{
    // The last two rows are colours without a name of their own, one a named system colour and one
    // given by components; both must fall back to the same text.
    const struct
    {
        SV::Color color;
        const char* name;
    } cases[] = {
        {SV::Color(SV::COL_BLACK), "Black"},
        {SV::Color(SV::COL_DARKBLUE), "Dark blue"},
        {SV::Color(SV::COL_DARKGREEN), "Dark green"},
        {SV::Color(SV::COL_DARKCYAN), "Dark cyan"},
        {SV::Color(SV::COL_DARKRED), "Dark red"},
        {SV::Color(SV::COL_DARKMAGENTA), "Dark magenta"},
        {SV::Color(SV::COL_BROWN), "Brown"},
        {SV::Color(SV::COL_DARKGRAY), "Dark grey"},
        {SV::Color(SV::COL_GRAY), "Grey"},
        {SV::Color(SV::COL_BLUE), "Blue"},
        {SV::Color(SV::COL_GREEN), "Green"},
        {SV::Color(SV::COL_CYAN), "Cyan"},
        {SV::Color(SV::COL_RED), "Red"},
        {SV::Color(SV::COL_MAGENTA), "Magenta"},
        {SV::Color(SV::COL_YELLOW), "Yellow"},
        {SV::Color(SV::COL_WHITE), "White"},
        {SV::Color(SV::COL_3DFACE), "Unknown Color"},
        {SV::Color(10, 20, 30), "Unknown Color"},
    };
    for (const auto& c : cases) {
        // With 0 the name comes as listed, with 2 in lower case, the fallback text included.
        EXPECT_EQ(GuiUtil::ColorGUINameGet(c.color, 0).StdString(), c.name);
        EXPECT_EQ(GuiUtil::ColorGUINameGet(c.color, 2).StdString(),
                  SV::String(c.name).Lower().StdString());
    }
}

TEST(ColorBitmapString, HoldsColourSquareAndLowerCaseName)
{
    SV::TestSupport::EnsureApplication();
    const ColorBitmapString entry(SV::COL_DARKGRAY);
    EXPECT_EQ(entry.GetName().StdString(), "dark grey");
    EXPECT_EQ(entry.GetColor().GetColorName(), SV::COL_DARKGRAY);
    EXPECT_EQ(entry.GetBitmap().GetSizePixel(), SV::T_SIZE<short>(10, 10));
    // Pixel (5, 5) lies well inside the 10 by 10 square, so a border would not affect the check.
    EXPECT_TRUE(entry.GetBitmap().GetPixelColor(5, 5).GetRGB() ==
                SV::Color::GetNamedRGB(SV::COL_DARKGRAY));
    // Equality must tell apart two neighbouring greys as well as an entry made without a colour.
    EXPECT_TRUE(entry == ColorBitmapString(SV::COL_DARKGRAY));
    EXPECT_FALSE(entry == ColorBitmapString(SV::COL_GRAY));
    EXPECT_FALSE(entry == ColorBitmapString());
}

// A dialog whose pens are a map; every row edits pen 100 + row.
class PenColors : public DlgColors
{
public:
    PenColors(int rows, std::map<short, SV::Color>& pens, bool popContext = true)
        : DlgColors(nullptr, "Pen colours", rows, 1100, popContext), m_pens(pens)
    {
        // Called from this body because a virtual call in the DlgColors constructor would not
        // reach the override below, and m_pens is bound only after that constructor has finished.
        InitColorLines();
    }
    void InitColorLines() override
    {
        // Runs over the rows really made, not the number asked for, so a request for 50 fills 40.
        for (int i = 0; i < GetNoColsInDlg(); ++i)
            InitOneColorLine(i, static_cast<short>(100 + i),
                             SV::String(("Pen " + std::to_string(i)).c_str()));
    }
    // The map's operator[] adds a default colour for a missing pen, which lets tests start with an
    // empty map.
    SV::Color GetLogicPenColor(short pen) override { return m_pens[pen]; }
    void SetLogicPenColor(short pen, const SV::Color& color) override { m_pens[pen] = color; }

private:
    // A reference, so that a test can see what the dialog stored; the map must outlive the dialog.
    std::map<short, SV::Color>& m_pens;
};

struct ColourDialog : ::testing::Test
{
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        // Swapped before the check below, because TearDown runs even when that check fails and
        // then needs the true previous manager.
        previous = SV::Resource::SetResManager(&mgr);
        ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
    }
    void TearDown() override { SV::Resource::SetResManager(previous); }
    SV::ResMgr mgr{"kvsvx510"};
    SV::ResMgr* previous = nullptr;
};

TEST_F(ColourDialog, RowsStackBelowTheFirstAndAtMostFortyAreMade)
{
    std::map<short, SV::Color> pens;
    // Pairs of rows asked for and rows expected: a usual number, one above the limit, and none.
    for (const auto& [asked, made] : {std::pair{3, 3}, std::pair{50, 40}, std::pair{0, 0}}) {
        PenColors dlg(asked, pens);
        EXPECT_EQ(dlg.GetNoColsInDlg(), made);
        // The index just past the last row must give a null pointer, also when there are no rows.
        EXPECT_EQ(dlg.GetColorLine(made), nullptr);
        EXPECT_EQ(mgr.GetContext(), nullptr) << "the dialog popped its context";
        if (made == 0) continue;
        OneColorLine* first = dlg.GetColorLine(0);
        EXPECT_EQ(first->GetPosPixel(), SV::T_POINT<short>(10, 12)) << "row 0 keeps its place";
        EXPECT_EQ(first->GetListBox().GetPosPixel(), SV::T_POINT<short>(140, 10));
        // Rows are one and a half label heights apart, cut to whole pixels: a height of 11 gives
        // 16, and row 2 then has its label at 12 + 32 = 44 and its list box at 42.
        const short step = static_cast<short>(first->GetSizePixel().Height() * 1.5);
        for (int i = 1; i < made; ++i) {
            OneColorLine* line = dlg.GetColorLine(i);
            EXPECT_EQ(line->GetPosPixel(), SV::T_POINT<short>(10, short(12 + i * step))) << i;
            EXPECT_EQ(line->GetListBox().GetPosPixel(),
                      SV::T_POINT<short>(140, short(10 + i * step)))
                << i;
            EXPECT_EQ(line->GetSizePixel(), first->GetSizePixel()) << i;
            EXPECT_EQ(line->GetListBox().GetSizePixel(), first->GetListBox().GetSizePixel()) << i;
        }
        // The last row shows that text and pen number follow the row: with 40 rows it is "Pen 39"
        // with pen 139.
        OneColorLine* last = dlg.GetColorLine(made - 1);
        EXPECT_EQ(last->GetText().StdString(), "Pen " + std::to_string(made - 1));
        EXPECT_EQ(last->GetLogicPen(), 100 + made - 1);
        EXPECT_EQ(last->GetListBox().GetEntryCount(), 16);
    }
}

TEST_F(ColourDialog, ContextStaysPushedWhenNotPopped)
{
    // The inner block ends the dialog's life before the last check, which looks at the context
    // left behind.
    std::map<short, SV::Color> pens;
    {
        PenColors dlg(2, pens, false);
        ASSERT_NE(mgr.GetContext(), nullptr) << "a derived dialog may still build controls";
        EXPECT_EQ(mgr.GetContext(), dlg.ImplGetRecord());
    }
    EXPECT_EQ(mgr.GetContext(), nullptr) << "the destroyed dialog took its context along";
}

TEST_F(ColourDialog, ChoicesComeInDisplayOrder)
{
    std::map<short, SV::Color> pens;
    PenColors dlg(1, pens);
    // Colour numbers in the order the user sees them; each of 0 to 15 occurs once.
    const unsigned short order[] = {12, 10, 9, 11, 13, 14, 4, 2, 1, 3, 5, 6, 0, 7, 8, 15};
    // Stops the test on a wrong size, since the loop indexes the colour list by the length of this
    // array.
    ASSERT_EQ(dlg.GetColorList().size(), std::size(order));
    SV::ListBox& list = dlg.GetColorLine(0)->GetListBox();
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(dlg.GetColorList()[i].GetColor().GetColorName(), order[i]);
        EXPECT_EQ(list.GetEntry(static_cast<uint16_t>(i)).StdString(),
                  GuiUtil::ColorGUINameGet(SV::Color(SV::ColorName(order[i])), 2).StdString());
    }
}

TEST_F(ColourDialog, SetColorOutsideTheChoicesKeepsTheSelection)
{
    std::map<short, SV::Color> pens{{100, SV::Color(SV::COL_BLUE)}};
    PenColors dlg(1, pens);
    OneColorLine* line = dlg.GetColorLine(0);
    EXPECT_EQ(line->GetColor().GetColorName(), SV::COL_BLUE) << "initialised from the pen";
    // Neither colour is among the 16 choices, so the blue taken from the pen must stay selected.
    for (const SV::Color& other : {SV::Color(1, 2, 3), SV::Color(SV::COL_3DFACE)}) {
        line->SetColor(other);
        EXPECT_EQ(line->GetColor().GetColorName(), SV::COL_BLUE);
    }
    // A colour that is in the list must still be accepted, which rules out a SetColor that does
    // nothing.
    line->SetColor(SV::Color(SV::COL_YELLOW));
    EXPECT_EQ(line->GetColor().GetColorName(), SV::COL_YELLOW);
}

TEST_F(ColourDialog, OkStoresTheChosenColoursAndCancelKeepsTheOldOnes)
{
    for (const bool ok : {true, false}) {
        // Filled anew for each pass, so that the Cancel pass does not start with the white stored
        // by OK.
        std::map<short, SV::Color> pens{{100, SV::Color(SV::COL_RED)},
                                        {101, SV::Color(SV::COL_GREEN)}};
        PenColors dlg(2, pens);
        SV::DialogTestHook::Answers answers;
        // The answer must be in place before Execute(), which returns only after the dialog has
        // been closed.
        answers.OnDialog([ok](SV::ModalDialog& d) {
            auto& colours = static_cast<PenColors&>(d);
            // The user picks white (the last choice) for the second row.
            SV::ListBox& list = colours.GetColorLine(1)->GetListBox();
            list.SelectEntryPos(static_cast<uint16_t>(list.GetEntryCount() - 1));
            EXPECT_TRUE(d.PressButton(ok ? SV::RSC_OKBUTTON : SV::RSC_CANCELBUTTON, 1));
        });
        EXPECT_EQ(dlg.Execute(), ok ? 1 : 0);
        // Row 0 is not changed by the user, so its pen stays red either way; OK may write it back
        // but must not mix up the rows.
        EXPECT_EQ(pens[100].GetColorName(), SV::COL_RED) << ok;
        EXPECT_EQ(pens[101].GetColorName(), ok ? SV::COL_WHITE : SV::COL_GREEN) << ok;
    }
}

} // namespace
