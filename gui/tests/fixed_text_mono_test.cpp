// The aligned fixed text puts narrow letters in cells as wide as a zero.
#include "gui/fixed_text_mono.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The rightmost column with a dark pixel, -1 without any.
int RightmostInk(SV::Window& w, short width, short height)
{
    const SV::Bitmap b = w.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(width, height));
    int right = -1;
    for (short y = 0; y < height; ++y)
        for (short x = 0; x < width; ++x)
            if (b.GetPixelColor(x, y).GetRed() < 0x8000 && x > right) right = x;
    return right;
}

constexpr short kWidth = 200, kHeight = 30;

// The rightmost ink of the text shown in a fixed text of the given flags.
int RightmostInkOf(SV::Window& owner, uint32_t flags, const char* value)
{
    FixedTextMonoSpaced text(&owner, uint16_t(0), flags);
    text.SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(kWidth, kHeight));
    text.Show();
    text.SetText(SV::String(value));
    EXPECT_TRUE(text.HasInvalidArea()) << "a new text repaints";
    text.Update();
    EXPECT_EQ(text.GetText().GetStr(), std::string(value));
    return RightmostInk(text, kWidth, kHeight);
}

TEST(FixedTextMonoSpaced, AlignedWhenFlaggedPlainOtherwise)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow owner(nullptr);
    owner.SetSizePixel(SV::T_SIZE<short>(300, 60));
    owner.Show();
    int right[2] = {-1, -1};
    for (uint32_t flags : {0u, 1u})
        right[flags] = RightmostInkOf(owner, flags, "iiiiiiii");
    ASSERT_GE(right[0], 0) << "the plain text is drawn";
    const int zero = owner.GetTextSize(SV::String("0")).Width();
    // Eight cells of a zero's width: the last letter starts beyond seven.
    EXPECT_GE(right[1], 7 * zero);
    EXPECT_GT(right[1], right[0]);
}

// Regression: the decimal point took a cell as wide as a digit, so values
// read "3657984. 0" and "0. 90". The point (and a decimal comma) keeps its
// own width; the digits keep their cells.
TEST(FixedTextMonoSpaced, TheDecimalPointLeavesNoGap)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow owner(nullptr);
    owner.SetSizePixel(SV::T_SIZE<short>(300, 60));
    owner.Show();
    const int zero = owner.GetTextSize(SV::String("0")).Width();
    for (const char* value : {"3657984.0", "0.90", "12,5"}) {
        SCOPED_TRACE(value);
        const int separator =
            owner
                .GetTextSize(
                    SV::String(std::string(value).find(',') == std::string::npos ? "." : ","))
                .Width();
        const int cells = int(std::string(value).size()) - 1;
        // The digits' cells and the separator's own width: the last digit
        // ends within them, not a digit's width beyond.
        const int right = RightmostInkOf(owner, 0, value);
        EXPECT_LT(right, cells * zero + separator) << "zero " << zero;
        EXPECT_GE(right, (cells - 1) * zero + separator);
    }
}

// Regression: a minus sign took the left of a digit's cell, so a
// negative value read "- 7.0". The sign stands against its digit as in
// plain text; the digits keep their cells.
TEST(FixedTextMonoSpaced, AMinusSignStandsAgainstItsDigit)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow owner(nullptr);
    owner.SetSizePixel(SV::T_SIZE<short>(300, 60));
    owner.Show();
    // The blank columns between the sign's ink and the digit's, and where
    // the digit's ink begins, in a text drawn aligned (flags 1) or plain.
    struct Ink
    {
        int gap = -1, digit = -1;
    };
    const auto ink = [&](uint32_t flags, const char* value) {
        FixedTextMonoSpaced text(&owner, uint16_t(0), flags);
        text.SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(kWidth, kHeight));
        text.Show();
        text.SetText(SV::String(value));
        text.Update();
        const SV::Bitmap b =
            text.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(kWidth, kHeight));
        std::vector<bool> column(kWidth, false);
        for (short y = 0; y < kHeight; ++y)
            for (short x = 0; x < kWidth; ++x)
                if (b.GetPixelColor(x, y).GetRed() < 0x8000) column[size_t(x)] = true;
        Ink r;
        int x = 0;
        while (x < kWidth && !column[size_t(x)])
            ++x; // the sign's first column
        while (x < kWidth && column[size_t(x)])
            ++x; // past the sign
        const int end = x;
        while (x < kWidth && !column[size_t(x)])
            ++x;
        r.gap = x - end;
        r.digit = x;
        return r;
    };
    // Not a number: drawn as plain text.
    const Ink plain = ink(0, "-7 m"), aligned = ink(1, "-7.0");
    ASSERT_GE(plain.gap, 0);
    EXPECT_LE(aligned.gap, plain.gap + 1) << "no blank after the minus";
    // The 7 stays in the second cell, where " 7.0" has it.
    EXPECT_EQ(aligned.digit, ink(1, "17.0").digit) << "the digits keep their cells";
}

} // namespace
