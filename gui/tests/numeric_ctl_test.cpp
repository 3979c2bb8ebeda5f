// Numeric controls driven by key presses: deferred change reports of
// NumericField2, the key filter of FloatField, double values of fields.

#include "base/geometry/format_util.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/events.h"
#include "platform/sv/international.h"
#include "platform/sv/link.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds key presses and double values into numeric controls and compares their text, value and
// number of change reports. Counter is linked to a field as its modify handler and only counts.
// Fields opens an owner window before each test; the controls are locals of the test body, so they
// are gone before that window. Where the text depends on the decimal separator, an International
// with '.' is set first, so the settings of the machine do not matter.
class Counter : public SV::LinkHdl
{
public:
    int32_t Changed(void*)
    {
        ++reports;
        return 0;
    }
    int reports = 0;
};

struct Fields : ::testing::Test
{
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        owner = std::make_unique<SV::Window>(nullptr);
        owner->SetSizePixel(SV::T_SIZE<short>(200, 100));
        owner->Show();
    }
    std::unique_ptr<SV::Window> owner;
    SV::Window& window() { return *owner; }
};

TEST_F(Fields, NumericField2ReportsTypedChangeOnceWhenConfirmed)
{
    NumericField2 field(owner.get(), static_cast<unsigned short>(0));
    field.SetSizePixel(SV::T_SIZE<short>(80, 24));
    field.Show();
    Counter counter;
    field.ChangeModifyHdl(LINK(&counter, Counter, Changed));
    field.GrabFocus();
    // The digit keys follow KEY_0 in order, so '3' is sent as KEY_0 + 3 together with its
    // character.
    for (char c : {'1', '2', '3'})
        SV::TestSupport::KeyPress(field, static_cast<uint16_t>(SV::KEY_0 + (c - '0')), c);
    // Events are processed before the count is read, so a report that arrives late would still be
    // noticed.
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(counter.reports, 0) << "typing alone reports nothing";
    EXPECT_TRUE(field.IsChangePending());
    SV::TestSupport::KeyPress(field, SV::KEY_RETURN, '\r');
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(counter.reports, 1) << "Return reports the change";
    EXPECT_EQ(field.GetValue(), 123);
    // Return has already used up the pending change, so this call finds nothing to report.
    field.LoseFocus();
    EXPECT_EQ(counter.reports, 1) << "focus loss after Return does not report it again";

    // Typed and left without Return: reported by the focus loss, once.
    SV::TestSupport::KeyPress(field, static_cast<uint16_t>(SV::KEY_0 + 4), '4');
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(counter.reports, 1);
    field.LoseFocus();
    // The second call finds nothing pending either, so the count goes from 1 to 2 and not to 3.
    field.LoseFocus();
    EXPECT_EQ(counter.reports, 2);

    // A spin step is reported at once.
    field.Up();
    EXPECT_EQ(counter.reports, 3);
}

TEST_F(Fields, FloatFieldDropsCharactersOfNoNumber)
{
    SV::International intl;
    intl.ChangeNumDecimalSep('.');
    FloatField field(owner.get(), static_cast<unsigned short>(0));
    field.ChangeInternational(intl);
    field.SetText("");
    field.Show();
    field.GrabFocus();
    // With '.' as the separator, the comma and the letter are dropped: 1 , 5 a . 2 leaves 15.2.
    const struct
    {
        int key;
        char c;
    } keys[] = {{SV::KEY_0 + 1, '1'}, {SV::KEY_COMMA, ','}, {SV::KEY_0 + 5, '5'},
                {SV::KEY_A + 0, 'a'}, {SV::KEY_POINT, '.'}, {SV::KEY_0 + 2, '2'}};
    for (const auto& k : keys)
        SV::TestSupport::KeyPress(field, static_cast<uint16_t>(k.key), k.c);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(field.GetText().StdString(), "15.2");
    EXPECT_DOUBLE_EQ(field.GetValue(), 15.2);
}

TEST_F(Fields, FloatFieldFormatsAndTracksModification)
{
    SV::International intl;
    intl.ChangeNumDecimalSep('.');
    FloatField field(owner.get(), static_cast<unsigned short>(0));
    field.ChangeInternational(intl);
    field.SetValue(1.0 / 3.0);
    EXPECT_EQ(field.GetText().StdString(),
              FormatUtil::FloatToString(1.0 / 3.0, 6, false, intl).StdString());
    EXPECT_FALSE(field.IsValueModified());
    // The value set was 1/3 but the text now reads 0.33, and that difference counts as a
    // modification.
    field.ChangeDigits(2, true);
    EXPECT_EQ(field.GetText().StdString(), "0.33");
    EXPECT_TRUE(field.IsValueModified()) << "the reformatted text holds another value";
    field.SetText("abc");
    EXPECT_FALSE(field.IsValueValid());
    EXPECT_TRUE(field.Reformat());
    EXPECT_EQ(field.GetText().StdString(), "0.33") << "an unparsable text shows the value again";
}

TEST_F(Fields, DoubleValuesOfFixedPointFields)
{
    SV::NumericField field(owner.get());
    field.SetDecimalDigits(2);
    // With two decimal digits the field works in whole hundredths, so -1.5 becomes -150 and 2.25
    // becomes 225.
    GdiUtil::SetDoubleRange(field, -1.5, 2.25);
    EXPECT_EQ(field.GetMin(), -150);
    EXPECT_EQ(field.GetLast(), 225);
    GdiUtil::SetDoubleValue(field, 1.005);
    // 1.005 lies between two hundredths; the tolerance accepts both 1.00 and 1.01.
    EXPECT_NEAR(GdiUtil::GetDoubleValue(field), 1.0, 0.011);
    // 9.0 would be 900 hundredths and is cut to the upper limit of 225, which reads back as 2.25.
    GdiUtil::SetDoubleValue(field, 9.0);
    EXPECT_DOUBLE_EQ(GdiUtil::GetDoubleValue(field), 2.25) << "clamped to the maximum";
}

TEST_F(Fields, NumericCtlShowsPixelsInItsUnit)
{
    NumericCtl field(owner.get(), static_cast<unsigned short>(0));
    field.ChangeLength(XLength(XUNIT_MM, 0.5, 0.5));
    EXPECT_EQ(field.GetUnit(), SV::FUNIT_CUSTOM);
    EXPECT_FALSE(field.GetCustomUnitText().IsEmpty());
    // A source whose pixels are twice as large: 3 of them are 6 of ours.
    field.SetPixelValue(3, XLength(XUNIT_MM, 1.0, 1.0));
    // 3 pixels of 1.0 mm make 3.0 mm, and 3.0 / 0.5 gives 6 pixels of the field's own length.
    // Asking with the other length again turns the 6 back into 3.
    EXPECT_DOUBLE_EQ(field.GetDoubleValue(), 3.0) << "6 pixels of 0.5 mm";
    EXPECT_EQ(field.GetPixelValue(), 6);
    EXPECT_EQ(field.GetPixelValue(XLength(XUNIT_MM, 1.0, 1.0)), 3);
    field.SetFlags(3, true);
    EXPECT_TRUE(field.HasFlags(1));
    // Bits 1 and 2 were set together; once bit 1 is cleared, a query for both must fail.
    field.SetFlags(1, false);
    EXPECT_FALSE(field.HasFlags(3));
}

TEST_F(Fields, FloatBoxEntriesByValue)
{
    SV::International intl;
    intl.ChangeNumDecimalSep('.');
    FloatBox box(owner.get(), static_cast<unsigned short>(0));
    box.ChangeInternational(intl);
    // Position 0xFFFF appends, so 1.5 gets position 0 and 2.25 position 1.
    box.InsertValue(1.5, 0xFFFF);
    box.InsertValue(2.25, 0xFFFF);
    EXPECT_EQ(box.GetValuePos(2.25), 1);
    EXPECT_DOUBLE_EQ(box.GetValue(1), 2.25);
    // Positions close up after a removal, which moves 2.25 from 1 to 0.
    box.RemoveValue(1.5);
    EXPECT_EQ(box.GetValuePos(2.25), 0);
}

} // namespace
