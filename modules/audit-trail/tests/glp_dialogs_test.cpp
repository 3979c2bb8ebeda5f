// The settings dialogs of the seven settings types: each box stands for
// its item and changes only the dialog's phase bit of it, OK without a
// change keeps every byte, and the titles and texts are the resources'.

#include "modules/audit-trail/glp_dialogs.h"
#include "modules/audit-trail/glp_info_types.h"
#include "modules/audit-trail/tests/glp_test_util.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using glptest::ItemByName;
using glptest::S;

// One expected control. The id is unique only within a kind: COMMON_1D has both a 'C' 1 and an 'F'
// 1, so a control is looked up by kind and id together. The item is empty for fixed texts and
// group boxes.
struct Control
{
    char kind; // 'C' check box, 'F' fixed text, 'G' group box
    uint16_t id;
    const char* text;
    const char* item;
};

// Pairs a dialog with the settings class it belongs to. It holds a factory instead of an object
// because each pass over a phase or a seed needs settings that no earlier pass has changed.
struct DialogCase
{
    uint16_t resource;
    std::function<std::unique_ptr<GlpInfo>()> make;
    std::vector<Control> controls;
};

// The controls every 1D dialog begins with.
const std::vector<Control> COMMON_1D = {{'C', 1, "Image Attributes", "c0"},
                                        {'C', 2, "Template Import", "c1"},
                                        {'C', 3, "Auto. Export Parameter", "c2"},
                                        {'F', 1, "Lane", ""},
                                        {'C', 11, "Create", "l0"},
                                        {'C', 12, "Modify", "l1"},
                                        {'C', 13, "Delete", "l2"},
                                        {'C', 14, "Lane Name", "l3"},
                                        {'C', 15, "Lane Number", "l4"},
                                        {'C', 16, "Lane Int. Mode", "l5"},
                                        {'F', 2, "Peak Region", ""},
                                        {'C', 21, "Create", "l6"},
                                        {'C', 22, "Modify", "l7"},
                                        {'C', 23, "Delete", "l8"},
                                        {'C', 24, "Peak Name", "l9"},
                                        {'F', 3, "Background", ""},
                                        {'C', 31, "Create", "l10"},
                                        {'C', 32, "Modify", "l11"},
                                        {'C', 33, "Delete", "l12"},
                                        {'G', 1, "Measurement", ""},
                                        {'F', 4, "Overlay", ""},
                                        {'C', 41, "Create", "c3"},
                                        {'C', 42, "Modify", "c5"},
                                        {'C', 43, "Delete", "c4"},
                                        {'G', 2, "Annotation", ""}};

// The shared controls go in front. b is taken by value and grown in place, which leaves COMMON_1D
// unchanged for the next dialog that uses it.
std::vector<Control> Join(const std::vector<Control>& a, std::vector<Control> b)
{
    b.insert(b.begin(), a.begin(), a.end());
    return b;
}

// The controls of every settings dialog as the resources hold them.
// clang-format off
const std::vector<DialogCase>& Cases()
{
    // Built on the first call and shared from then on. Item numbers do not always follow the order
    // of the boxes: in dialog 270 "Modify" with id 112 is d3 and "Delete" with id 113 is d2. Ids
    // differ between dialogs too: c1 is box 2 in 270 but box 9 in 271.
    static const std::vector<DialogCase> cases = {
    {270, [] { return std::unique_ptr<GlpInfo>(new WbaGlpInfo); },
     {{'C', 1, "Image Attributes", "c0"}, {'C', 2, "Template Import", "c1"}, {'C', 3, "Auto. Export Parameter", "c2"}, {'C', 4, "Underlying Picture", "d0"}, {'F', 1, "Region", ""}, {'C', 111, "Create", "d1"}, {'C', 112, "Modify", "d3"}, {'C', 113, "Delete", "d2"}, {'C', 5, "Background", "d4"}, {'C', 6, "Integration Limits", "d5"}, {'C', 7, "Group Attributes", "d6"}, {'C', 8, "Name", "d8"}, {'C', 9, "Numbering", "d7"}, {'G', 1, "Measurement", ""}, {'F', 2, "Overlay", ""}, {'C', 121, "Create", "c3"}, {'C', 122, "Modify", "c5"}, {'C', 123, "Delete", "c4"}, {'G', 2, "Annotation", ""}, {'C', 31, "Change Method", "d9"}, {'C', 32, "Change Curve", "d10"}, {'F', 3, "Standard", ""}, {'C', 131, "Create", "d11"}, {'C', 132, "Modify", "d13"}, {'C', 133, "Delete", "d12"}, {'G', 3, "Calibration", ""}}},
    {271, [] { return std::unique_ptr<GlpInfo>(new D2TlcGlpInfo); },
     {{'C', 1, "Image Attributes", "c0"}, {'C', 9, "Template Import", "c1"}, {'C', 10, "Auto. Export Parameter", "c2"}, {'F', 1, "Region", ""}, {'C', 11, "Create", "d1"}, {'C', 12, "Modify", "d3"}, {'C', 13, "Delete", "d2"}, {'C', 2, "Background", "d4"}, {'C', 3, "Integration Limits", "d5"}, {'C', 4, "Group Attributes", "d6"}, {'C', 5, "Name", "d8"}, {'C', 6, "Numbering", "d7"}, {'G', 1, "Measurement", ""}, {'F', 2, "Overlay", ""}, {'C', 21, "Create", "c3"}, {'C', 22, "Modify", "c5"}, {'C', 23, "Delete", "c4"}, {'G', 2, "Annotation", ""}, {'F', 5, "Sample", ""}, {'C', 51, "Create", "s0"}, {'C', 52, "Modify", "s2"}, {'C', 53, "Delete", "s1"}, {'G', 5, "TLC Calibration", ""}, {'C', 7, "Change Method", "d9"}, {'C', 8, "Change Curve", "d10"}, {'F', 3, "Standard", ""}, {'C', 31, "Create", "d11"}, {'C', 32, "Modify", "d13"}, {'C', 33, "Delete", "d12"}, {'G', 3, "Region Calibration", ""}}},
    {272, [] { return std::unique_ptr<GlpInfo>(new D1TlcGlpInfo); },
     Join(COMMON_1D, {{'F', 5, "Sample", ""}, {'C', 51, "Create", "t0"}, {'C', 52, "Modify", "t1"}, {'C', 53, "Delete", "t2"}, {'G', 3, "TLC Calibration", ""}, {'C', 61, "Std. list", "q0"}, {'C', 62, "Equation", "q1"}, {'F', 7, "Standard", ""}, {'C', 71, "Create", "q2"}, {'C', 72, "Modify", "q4"}, {'C', 73, "Delete", "q3"}, {'G', 4, "Quantity Calibration", ""}})},
    {273, [] { return std::unique_ptr<GlpInfo>(new D1EvaluationGlpInfo); },
     Join(COMMON_1D, {{'C', 51, "Std. List", "q0"}, {'C', 52, "Equation", "q1"}, {'F', 6, "Standard", ""}, {'C', 61, "Create", "q2"}, {'C', 62, "Modify", "q4"}, {'C', 63, "Delete", "q3"}, {'G', 3, "Quantity Calibration", ""}, {'C', 71, "Change Method", "r0"}, {'C', 72, "Equation", "r1"}, {'F', 8, "Standard", ""}, {'C', 81, "Create", "r2"}, {'C', 82, "Modify", "r4"}, {'C', 83, "Delete", "r3"}, {'G', 4, "Runlength Calibration", ""}})},
    {274, [] { return std::unique_ptr<GlpInfo>(new D1RunlengthGlpInfo); },
     Join(COMMON_1D, {{'C', 51, "Change Method", "r0"}, {'C', 52, "Equation", "r1"}, {'F', 6, "Standard", ""}, {'C', 61, "Create", "r2"}, {'C', 62, "Modify", "r4"}, {'C', 63, "Delete", "r3"}, {'G', 3, "Runlength Calibration", ""}})},
    {275, [] { return std::unique_ptr<GlpInfo>(new D1DensitometryGlpInfo); },
     Join(COMMON_1D, {{'C', 51, "Std. List", "q0"}, {'C', 52, "Equation", "q1"}, {'F', 6, "Standard", ""}, {'C', 61, "Create", "q2"}, {'C', 62, "Modify", "q4"}, {'C', 63, "Delete", "q3"}, {'G', 3, "Quantity Calibration", ""}})},
    {276, [] { return std::unique_ptr<GlpInfo>(new D2DensitometryGlpInfo); },
     {{'C', 1, "Image Attributes", "c0"}, {'C', 9, "Template Import", "c1"}, {'C', 10, "Auto. Export Parameter", "c2"}, {'F', 1, "Region", ""}, {'C', 11, "Create", "d1"}, {'C', 12, "Modify", "d3"}, {'C', 13, "Delete", "d2"}, {'C', 2, "Background", "d4"}, {'C', 3, "Integration Limits", "d5"}, {'C', 4, "Group Attributes", "d6"}, {'C', 5, "Name", "d8"}, {'C', 6, "Numbering", "d7"}, {'G', 1, "Measurement", ""}, {'F', 2, "Overlay", ""}, {'C', 21, "Create", "c3"}, {'C', 22, "Modify", "c5"}, {'C', 23, "Delete", "c4"}, {'G', 2, "Annotation", ""}, {'C', 7, "Change Method", "d9"}, {'C', 8, "Change Curve", "d10"}, {'F', 3, "Standard", ""}, {'C', 31, "Create", "d11"}, {'C', 32, "Modify", "d13"}, {'C', 33, "Delete", "d12"}, {'G', 3, "Calibration", ""}}},
    };
    return cases;
}
// clang-format on

using Items = std::array<uint8_t, GLP_ITEM_COUNT>;

// A snapshot of all items, including those the dialog under test has no box for, so comparing two
// snapshots also shows a change outside the dialog.
Items ItemsOf(const GlpInfo& settings)
{
    Items items{};
    for (int i = 0; i < GLP_ITEM_COUNT; ++i)
        items[size_t(i)] = settings.GetItem(GlpItem(i));
    return items;
}

// Every item a value of 0 to 3 that differs from item to item.
void Scramble(GlpInfo& settings, unsigned seed)
{
    // As 7 % 4 is 3, the value falls by one from item to item and wraps: seed 0 gives 0, 3, 2, 1,
    // 0 and seed 1 gives 1, 0, 3, 2, 1. Four neighbours therefore cover the four combinations of
    // the two phase bits.
    for (int i = 0; i < GLP_ITEM_COUNT; ++i)
        settings.SetItem(GlpItem(i), uint8_t((unsigned(i) * 7 + seed) % 4));
}

// Puts the dialogs' own resources in place for the length of one test. The tests build settings,
// open a dialog on them through Dialog(), work its boxes and save into a settings object.
class GlpDialogs : public ::testing::Test
{
protected:
    GlpDialogs() : resources("vxglp510test")
    {
        SV::TestSupport::EnsureApplication();
        // Must come before a dialog is created, since the dialogs take their texts from these
        // resources. The call hands back the manager used so far, which the destructor needs.
        previous = SV::Resource::SetResManager(&resources);
    }
    // The body of a destructor runs before the members are destroyed, so the resource manager is
    // replaced while resources still exists.
    ~GlpDialogs() override { SV::Resource::SetResManager(previous); }

    // The raw pointer from CreateDialog is owned by the unique_ptr from here on. A null result is
    // passed on unfilled, which is why the looping tests assert the dialog before using it.
    static std::unique_ptr<DlgGlpInfo> Dialog(const GlpInfo& settings, uint8_t phase)
    {
        std::unique_ptr<DlgGlpInfo> d(settings.CreateDialog(nullptr, phase));
        if (d) d->SetFromGlpInfo(settings);
        return d;
    }

    SV::ResMgr resources;
    SV::ResMgr* previous = nullptr;
    // Scripted replies for dialogs that run modally. Only the test that calls Execute needs them;
    // the others work on the controls directly.
    SV::DialogTestHook::Answers answers;
};

// For each box the test compares the shown state with the item's bit, toggles the box, saves into
// a copy and undoes the toggle, so one box cannot influence the result of another.
TEST_F(GlpDialogs, EveryBoxStandsForItsItemAndChangesOnlyItsPhaseBit)
{
    for (const DialogCase& c : Cases()) {
        // The phase is the bit mask itself: 2 is the evaluation phase and 1 the changes
        // afterwards, as the title check below shows.
        for (uint8_t phase : {uint8_t(2), uint8_t(1)}) {
            SCOPED_TRACE(testing::Message() << c.resource << " phase " << int(phase));
            std::unique_ptr<GlpInfo> settings = c.make();
            // Adding the phase shifts the pattern between the passes. In dialog 270 the item with
            // index 0 gets 272 % 4 = 0 in phase 2 and 271 % 4 = 3 in phase 1.
            Scramble(*settings, c.resource + phase);
            const Items before = ItemsOf(*settings);
            std::unique_ptr<DlgGlpInfo> d = Dialog(*settings, phase);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->GetLayout().resource, c.resource);
            EXPECT_EQ(d->GetText().StdString(),
                      std::string("Audit Trail Configuration:") +
                          (phase == 2 ? " Evaluation" : " Changes afterwards"));
            EXPECT_EQ(d->GetControl<SV::OKButton>(SV::RSC_OKBUTTON, 1)->GetText(), S("OK"));
            EXPECT_EQ(d->GetControl<SV::CancelButton>(SV::RSC_CANCELBUTTON, 1)->GetText(),
                      S("Cancel"));
            // Counts the table's check boxes only, for the comparison with the dialog's own layout
            // after the loop.
            size_t boxes = 0;
            for (const Control& control : c.controls) {
                SCOPED_TRACE(testing::Message()
                             << control.kind << control.id << " " << control.text);
                // Fixed texts and group boxes are done with their text check and skip the rest,
                // because they have no item name to pass to ItemByName.
                if (control.kind == 'F') {
                    auto* t = d->GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, control.id);
                    ASSERT_NE(t, nullptr);
                    EXPECT_EQ(t->GetText(), S(control.text));
                    continue;
                }
                if (control.kind == 'G') {
                    auto* g = d->GetControl<SV::GroupBox>(SV::RSC_GROUPBOX, control.id);
                    ASSERT_NE(g, nullptr);
                    EXPECT_EQ(g->GetText(), S(control.text));
                    continue;
                }
                ++boxes;
                const GlpItem item = ItemByName(control.item);
                auto* box = d->GetControl<SV::CheckBox>(SV::RSC_CHECKBOX, control.id);
                ASSERT_NE(box, nullptr);
                // The lookup by resource id and the lookup by item have to end at the same object.
                // The label alone would not prove it, as several boxes of one dialog are called
                // "Create".
                EXPECT_EQ(box, d->GetItemBox(item));
                EXPECT_EQ(box->GetText(), S(control.text));
                // A value of 2 shows as checked in phase 2 and unchecked in phase 1; a value of 3
                // is checked in both.
                EXPECT_EQ(box->IsChecked(), (before[item] & phase) != 0);
                // Toggled alone, the box changes its item's phase bit and
                // nothing else.
                box->Check(!box->IsChecked());
                // Saving into a clone keeps settings at the values in before when the next box is
                // tried.
                std::unique_ptr<GlpInfo> saved(settings->Clone());
                EXPECT_TRUE(d->SaveToGlpInfo(*saved));
                Items expected = before;
                // The exclusive or flips the phase bit and leaves the other one: in phase 2 a 3
                // becomes 1 and a 1 becomes 3, in phase 1 a 3 becomes 2.
                expected[item] = uint8_t(before[item] ^ phase);
                EXPECT_EQ(ItemsOf(*saved), expected);
                // Toggled back, so that the next box is again the only one that differs from the
                // settings.
                box->Check(!box->IsChecked());
            }
            // The loop above finds a box that the dialog lacks. This count finds the reverse, a
            // box in the dialog's layout that has no row in the table; each comparison adds 0 or
            // 1.
            size_t tableBoxes = 0;
            for (const GlpDialogControl& k : d->GetLayout())
                tableBoxes += k.kind == GlpDialogControl::CHECK_BOX;
            EXPECT_EQ(tableBoxes, boxes) << "no box beyond the resource's";
        }
    }
}

TEST_F(GlpDialogs, OkWithoutAChangeKeepsEveryByte)
{
    for (const DialogCase& c : Cases()) {
        for (uint8_t phase : {uint8_t(2), uint8_t(1)}) {
            // Two seeds try each item with two different values: the first four items hold 0, 3,
            // 2, 1 and then 1, 0, 3, 2.
            for (unsigned seed : {0u, 1u}) {
                SCOPED_TRACE(testing::Message() << c.resource << " phase " << int(phase));
                std::unique_ptr<GlpInfo> settings = c.make();
                Scramble(*settings, seed);
                const Items before = ItemsOf(*settings);
                std::unique_ptr<DlgGlpInfo> d = Dialog(*settings, phase);
                ASSERT_TRUE(d);
                // The reply has to be registered before Execute, which runs the dialog modally and
                // waits for a button that nobody presses in a test run.
                answers.OnDialog(
                    [](SV::ModalDialog& dialog) { dialog.PressButton(SV::RSC_OKBUTTON, 1); });
                ASSERT_EQ(d->Execute(), SV::RET_OK);
                // Saves into the object the boxes were filled from, so a flipped bit, or an item
                // reset because it has no box, would show against before.
                EXPECT_TRUE(d->SaveToGlpInfo(*settings));
                EXPECT_EQ(ItemsOf(*settings), before);
            }
        }
    }
}

TEST_F(GlpDialogs, TheNamedCases)
{
    {
        // A new 1D evaluation's 'Evaluation' column.
        D1EvaluationGlpInfo settings;
        // The settings are left as constructed, so the expected values pin the class's defaults:
        // each one is bit 2 of its item.
        std::unique_ptr<DlgGlpInfo> d = Dialog(settings, 2);
        const std::pair<const char*, bool> shown[] = {{"c0", true},  {"c1", true},  {"c2", false},
                                                      {"l0", false}, {"l1", true},  {"l2", true},
                                                      {"l3", false}, {"l4", false}, {"l5", false}};
        for (const auto& [item, checked] : shown)
            EXPECT_EQ(d->GetItemBox(ItemByName(item))->IsChecked(), checked) << item;
    }
    {
        // Unchecking the lanes' "Modify" of the run-length 'Changes Afterwards'.
        D1RunlengthGlpInfo settings;
        // The numbers below need both bits set at the start: clearing bit 1 turns 3 into 2, while
        // L2 staying at 3 shows that the neighbour is not touched.
        ASSERT_EQ(settings.GetItem(GLP_L1), 3);
        std::unique_ptr<DlgGlpInfo> d = Dialog(settings, 1);
        // Box 12 is the lane row's "Modify", item l1. Boxes 22, 32 and 42 have the same label but
        // stand for other items.
        auto* modify = d->GetControl<SV::CheckBox>(SV::RSC_CHECKBOX, 12);
        ASSERT_TRUE(modify->IsChecked());
        modify->Check(false);
        d->SaveToGlpInfo(settings);
        EXPECT_EQ(settings.GetItem(GLP_L1), 2);
        EXPECT_EQ(settings.GetItem(GLP_L2), 3);
    }
    {
        // "Underlying Picture" is the whole-body dialog's only; 2D
        // densitometry keeps its d0.
        WbaGlpInfo wba;
        // The temporary dialog lives until the end of this statement, so its box pointer may be
        // compared here but not kept.
        EXPECT_NE(Dialog(wba, 2)->GetItemBox(GLP_D0), nullptr);
        D2DensitometryGlpInfo d2;
        for (uint8_t value : {0, 1, 2, 3}) {
            d2.SetItem(GLP_D0, value);
            for (uint8_t phase : {uint8_t(1), uint8_t(2)}) {
                std::unique_ptr<DlgGlpInfo> d = Dialog(d2, phase);
                EXPECT_EQ(d->GetItemBox(GLP_D0), nullptr);
                // Box 4 exists here as well, but in the whole-body dialog that id is "Underlying
                // Picture". An id has a meaning only together with its dialog.
                EXPECT_EQ(d->GetControl<SV::CheckBox>(SV::RSC_CHECKBOX, 4)->GetText(),
                          S("Group Attributes"));
                // Makes a real change, so that the save has something to write while d0 has to
                // come through with its value.
                d->GetItemBox(GLP_C0)->Check(!d->GetItemBox(GLP_C0)->IsChecked());
                d->SaveToGlpInfo(d2);
                EXPECT_EQ(d2.GetItem(GLP_D0), value);
            }
        }
    }
}

TEST_F(GlpDialogs, ADialogTakesOnlyItsSettingsClass)
{
    // The 2D densitometry dialog takes any 2D settings; every other one its
    // own class only (1D TLC settings are 1D densitometry settings too).
    D1DensitometryGlpInfo densitometry;
    D1TlcGlpInfo tlc;
    D2TlcGlpInfo tlc2d;
    Scramble(tlc, 1);
    const Items before = ItemsOf(tlc);
    std::unique_ptr<DlgGlpInfo> d = Dialog(densitometry, 2);
    // With all boxes checked, a save that went through would set bit 2 in items holding 0 or 1 and
    // so differ from before. Layout entries without a box yield null and are passed over.
    for (size_t i = 0; i < d->GetLayout().Size(); ++i)
        if (SV::CheckBox* box = d->GetItemBox(d->GetLayout()[i].item)) box->Check(true);
    EXPECT_FALSE(d->SaveToGlpInfo(tlc));
    EXPECT_EQ(ItemsOf(tlc), before);
    // The loop above left L0 checked. It has to stay so, because the dialog does not take over
    // values from settings of another class.
    d->SetFromGlpInfo(tlc);
    EXPECT_TRUE(d->GetItemBox(GLP_L0)->IsChecked()) << "other settings are not shown";

    // Constructed directly, without settings to create it from. It accepts the 2D TLC settings
    // although they are of another class, and turns the 1D ones down.
    std::unique_ptr<DlgGlpInfo> d2(new DlgD2GlpInfo(nullptr, 2));
    EXPECT_TRUE(d2->SaveToGlpInfo(tlc2d));
    EXPECT_FALSE(d2->SaveToGlpInfo(tlc));
}

} // namespace VEXA_UNITY_ID
} // namespace
