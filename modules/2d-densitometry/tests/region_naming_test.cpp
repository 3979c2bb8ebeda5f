// The naming commands and the region-list dialogs driven as a user drives
// them: names with the master name table's identifiers, the texts of the
// trail, the walk through several regions with the names a work table
// offers, standard values refused or applied, group names and region infos.
#include "data2d/names/name_table.h"
#include "gui/numeric_ctl.h"
#include "modules/2d-densitometry/region_group_commands.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_name_commands.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/tests/region_command_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/window.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace regioncmdtest;

using Texts = std::vector<std::string>;

// Each test runs with the same two-entry master table in the shared instance, and drives the
// commands through the base fixture's evaluation and table. Dialog tests install an answer handler
// first, since the command runs its dialog inside Do().
class RegionNaming : public RegionCommandTest
{
protected:
    RegionNaming()
    {
        // The table is filled locally and assigned in one step. "Liver" maps to L01 and "Kidney"
        // to K01; another name, such as "Spleen", finds no identifier.
        MasterNameTable master;
        master.SetName(SV::String("Organs"));
        master.SetId(SV::String("ORG-1"));
        master.push_back(NameTable::Entry(SV::String("Liver"), SV::String("L01")));
        master.push_back(NameTable::Entry(SV::String("Kidney"), SV::String("K01")));
        RegionMasterNameTable::Instance() = master;
    }
    // The master table is one shared instance, so entries left in it would reach tests that run
    // later in the same process.
    ~RegionNaming() override { RegionMasterNameTable::Instance() = MasterNameTable(); }
    // Appends to the work table without clearing it, gives the entries an empty identifier and
    // selects index 0, which is where a walk starts to offer names.
    void Names(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            table.names.GetEntries().push_back(NameTable::Entry(SV::String(n), SV::String()));
        table.names.Select(0);
    }
};

// Covers the whole life of an identifier in master mode: taken from the master with the name,
// dropped with a name the master lacks, and untouched when the change is refused.
TEST_F(RegionNaming, MasterModeNamesTakeTheMasterIdentifiers)
{
    // The tests outside master mode use 0x7; the added 0x2000 is what makes the name commands look
    // up identifiers.
    SetStudyFlags(0x2007);
    auto a = Add(1, 0);
    // Read before Do(), because the trail quotes the region as it was described before the change.
    // For the same reason it is read again before the next rename.
    const std::string d = a->GetDescription().StdString();
    EXPECT_TRUE(SetRegionNameCommand(eval.data, &table, SV::String("Liver"), a.get()).Do());
    EXPECT_EQ(a->GetNameId().StdString(), "L01");
    // The descriptor is taken from the instance instead of being spelled out, so the expected text
    // does not depend on how it is composed.
    const std::string master =
        RegionMasterNameTable::Instance().GetDescriptorAsString().StdString();
    EXPECT_EQ(Lines(), (Texts{"Master Nametable '" + master + "' is applied",
                              "Region name of '" + d + "' changed to 'Liver (L01)'"}));
    // The trail entry holds its changes in the order of the text lines: the master table first
    // with tag 312, then the rename with tag 303.
    EXPECT_EQ(eval.Part()->trails.back().GetChange(0).tag, 312);
    EXPECT_EQ(eval.Part()->trails.back().GetChange(1).tag, 303);
    // The mask of the latest update. Column 3 is not in the table yet; once it is inserted below,
    // the same kind of rename gives 0x10204, which is 0x200 more.
    EXPECT_EQ(table.masks.back(), 0x10004u);
    EXPECT_TRUE(a->HasTimeStamp());

    // The same name and identifier again: nothing. Another name that the
    // master lacks: no identifier, and the master piece is not repeated.
    EXPECT_FALSE(SetRegionNameCommand(eval.data, &table, SV::String("Liver"), a.get()).Do());
    const std::string named = a->GetDescription().StdString();
    table.columns.insert(3);
    EXPECT_TRUE(SetRegionNameCommand(eval.data, &table, SV::String("Spleen"), a.get()).Do());
    // L01 must go together with "Liver"; if it stayed, the region would be called "Spleen" and
    // still carry the liver's identifier.
    EXPECT_TRUE(a->GetNameId().IsEmpty());
    EXPECT_EQ(Lines(), (Texts{"Region name of '" + named + "' changed to 'Spleen'"}));
    EXPECT_EQ(table.masks.back(), 0x10204u);

    // From here the question the command asks is answered with a refusal, so Do() fails and the
    // name must stay as the last successful command left it.
    Refuse(true);
    EXPECT_FALSE(SetRegionNameCommand(eval.data, &table, SV::String("Kidney"), a.get()).Do());
    EXPECT_EQ(a->GetName().StdString(), "Spleen");
}

TEST_F(RegionNaming, OneTextNamesEverySelectedRegion)
{
    // Without 0x2000 the trail is still written, but "Liver" gets no identifier although the
    // master table has one.
    SetStudyFlags(0x7);
    auto a = Add(1, 0, 100, 10, true);
    auto b = Add(2, 0, 100, 10, true);
    // The third region is not selected and must not turn up in the trail line, which lists just
    // the descriptions of the first two.
    Add(3, 0, 100, 10, false);
    const std::string da = a->GetDescription().StdString(), db = b->GetDescription().StdString();
    EXPECT_TRUE(SetNameToSelectedRegionsCommand(eval.data, &table, SV::String("Liver")).Do());
    EXPECT_EQ(Lines(), (Texts{"Region name of '" + da + "', '" + db + "' changed to 'Liver'"}))
        << "outside master mode no identifier";
    // Both selected regions already have this name, so there is nothing to change and the command
    // reports false.
    EXPECT_FALSE(SetNameToSelectedRegionsCommand(eval.data, &table, SV::String("Liver")).Do());

    // The menu names exactly one selected region.
    EXPECT_FALSE(SetRegionNameFromMenuCommand(eval.data, &table, SV::String("Kidney")).Do());
    // With two regions selected the menu command did nothing. Taking the second out of the
    // selection leaves one, and the same call now succeeds.
    b->Select(false);
    EXPECT_TRUE(SetRegionNameFromMenuCommand(eval.data, &table, SV::String("Kidney")).Do());
    EXPECT_EQ(a->GetName().StdString(), "Kidney");
}

// The command has two effects that the test separates: it adjusts the work table's link to the
// master, and it rewrites the identifiers of regions. Its result speaks for the regions only.
TEST_F(RegionNaming, ConvertingOutsideMasterModeUnbindsAndChangesNoRegion)
{
    auto a = Add(1, 0);
    // "old" is neither empty nor the master's L01, so both a cleared and a converted identifier
    // would be noticed.
    a->SetName(SV::String("Liver"), SV::String("old"));
    table.names.SetMasterDescriptor(SV::String("Organs"));
    // False although the work table's master descriptor is emptied by this very call, because no
    // region was changed.
    EXPECT_FALSE(ConvertGlpSettingsCommand(eval.data, &table).Do());
    EXPECT_TRUE(table.names.GetMasterDescriptor().IsEmpty());
    EXPECT_EQ(a->GetNameId().StdString(), "old");

    // Now in master mode, "Liver" is looked up again by name and "old" is replaced by L01.
    SetStudyFlags(0x2007);
    EXPECT_TRUE(ConvertGlpSettingsCommand(eval.data, &table).Do());
    EXPECT_EQ(a->GetNameId().StdString(), "L01");
    // One region converted gives one change in the trail entry, and the question that was put to
    // the user is kept as the entry's warning.
    EXPECT_EQ(eval.Part()->trails.back().Changes().size(), 1u);
    EXPECT_NE(eval.Part()->trails.back().GetWarning().Search(
                  SV::String("Convert Region Name IDs to identifier in the Master Name Table?")),
              SV::STRING_NOTFOUND);
    EXPECT_TRUE(table.masks.empty()) << "no update";
}

TEST_F(RegionNaming, TheWalkOffersConsecutiveNamesOfTheWorkTable)
{
    // Four names for three regions, so the walk ends inside the list and the selection can be
    // checked without running past its end.
    Names({"Alpha", "Beta", "Gamma", "Delta"});
    auto a = Add(1, 0, 100, 10, true);
    auto b = Add(2, 0, 100, 10, true);
    auto c = Add(3, 0, 100, 10, true);
    std::vector<std::string> labels;
    // The handler plays the user while the command's dialog runs. The button texts are read before
    // the first press, with three regions still to go, hence "Next" and not "OK".
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgRegionListNames&>(d);
        labels.push_back(dlg.GetDefaultButton()->GetText().StdString());
        labels.push_back(dlg.GetCancelButton()->GetText().StdString());
        // One press for each selected region. The name field is left alone, so what gets applied
        // is the name the dialog offers.
        for (int i = 0; i < 3; ++i)
            d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(PromptRegionNameCommand(eval.data, &table, &table.names).Do());
    EXPECT_EQ(labels, (Texts{"Next", "Close"}));
    EXPECT_EQ(a->GetName().StdString(), "Alpha");
    EXPECT_EQ(b->GetName().StdString(), "Beta");
    EXPECT_EQ(c->GetName().StdString(), "Gamma");
    // The selection moves on by one for each name used: from 0 over three regions to 3, which is
    // "Delta".
    EXPECT_EQ(table.names.GetSelectIndex(), 3u);
    EXPECT_EQ(table.masks.back(), 0x204u);

    // Unchanged names move on without a command; Close after two of four
    // keeps what was applied.
    auto d4 = Add(4, 0, 100, 10, true);
    // Counted before the second walk, so that only the updates it causes are compared at the end.
    const size_t updates = table.masks.size();
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgRegionListNames&>(d);
        d.PressButton(SV::RSC_OKBUTTON, 1); // Alpha kept
        // Just the second region gets a new text. The third is closed on, so it keeps "Gamma" and
        // the fourth never receives a name.
        dlg.GetNameField()->SetText(SV::String("Renamed"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_TRUE(PromptRegionNameCommand(eval.data, &table, &table.names).Do());
    EXPECT_EQ(a->GetName().StdString(), "Alpha");
    EXPECT_EQ(b->GetName().StdString(), "Renamed");
    EXPECT_EQ(c->GetName().StdString(), "Gamma");
    EXPECT_TRUE(d4->GetName().IsEmpty());
    EXPECT_EQ(table.masks.size(), updates + 2) << "one rename and the prompt's own update";
}

// The number of steps depends on what is walked: groups count once however many regions they hold,
// and a single region turns the walk into a plain OK and Cancel dialog.
TEST_F(RegionNaming, OneRegionShowsOkAndGroupNamesWalkOnePerGroup)
{
    auto a = Add(1, 1, 100, 10, true);
    auto b = Add(2, 1, 100, 10, true);
    auto c = Add(3, 2, 100, 10, true);
    // The groups are brought up to date after the regions are added, before the command walks them
    // and their names are asked for.
    table.list.UpdateGroups(true);
    std::vector<std::string> seen;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgRegionListGroupNames&>(d);
        // Two answers are enough for three selected regions, because regions 1 and 2 share group
        // 1.
        for (const char* name : {"Kidney", "Liver"}) {
            seen.push_back(dlg.GetRegionText()->GetText().StdString());
            dlg.GetNameField()->SetText(SV::String(name));
            d.PressButton(SV::RSC_OKBUTTON, 1);
        }
    });
    EXPECT_TRUE(PromptGroupNameCommand(eval.data, &table, &table.names).Do());
    // The leading number is the group's and not the region's: group 2 holds only region 3, yet its
    // text starts with 2.
    EXPECT_EQ(seen, (Texts{"1, Group 1", "2, Group 2"}));
    // Read through the second region, for which no answer was given: the name belongs to the group
    // and so holds for each of its members.
    EXPECT_EQ(table.list.GetGroupName(b.get()).StdString(), "Kidney");
    EXPECT_EQ(table.list.GetGroupName(c.get()).StdString(), "Liver");

    // Only the first region stays selected, which changes the button texts from "Next" and "Close"
    // to "OK" and "Cancel".
    b->Select(false);
    c->Select(false);
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgRegionListNames&>(d);
        seen = {dlg.GetDefaultButton()->GetText().StdString(),
                dlg.GetCancelButton()->GetText().StdString()};
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_TRUE(PromptRegionNameCommand(eval.data, &table, &table.names).Do())
        << "true after a cancel too";
    EXPECT_EQ(seen, (Texts{"OK", "Cancel"}));
    // The result of the command does not tell whether a name was applied, so the region itself is
    // checked.
    EXPECT_TRUE(a->GetName().IsEmpty());
}

// Two kinds of refusal must leave the dialog on the same region: a value the dialog itself
// rejects, and a value that the command behind it fails to set.
TEST_F(RegionNaming, StandardDialogRefusesNegativeValuesAndStaysOnAFailedStandard)
{
    D2CaliDocData& cali = MakeCalibration();
    auto a = Add(1, 0, 100, 10, true);
    auto b = Add(2, 0, 300, 10, true);
    std::vector<double> offered;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgSetStd&>(d);
        // Read on the first region and once more after the move to the second, so the two entries
        // show what each region is offered before anything is typed.
        offered.push_back(dlg.GetValueField()->GetValue());
        dlg.GetValueField()->SetText(SV::String("-1"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
        EXPECT_EQ(dlg.GetCurrentRegion(), a.get()) << "a negative value stays";
        // The accepted value moves the dialog on, so from the next press the fields belong to the
        // second region.
        dlg.GetValueField()->SetText(SV::String("2"));
        dlg.GetUnitBox()->SetText(SV::String("pg"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
        offered.push_back(dlg.GetValueField()->GetValue());
        dlg.GetValueField()->SetText(SV::String("6"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(PromptRegionStdCommand(eval.data, &table, &cali, nullptr).Do());
    EXPECT_EQ(asked, (Texts{"Sorry, negative values are not allowed here."}));
    EXPECT_EQ(offered, (std::vector<double>{0, 0})) << "not calibrated: 0 is offered";
    EXPECT_EQ(a->GetStd(), 2);
    EXPECT_EQ(b->GetStd(), 6);
    // The unit was typed once, for the first region. It ends up in the calibration and as the unit
    // of the X axis, not in the region.
    EXPECT_EQ(cali.GetCalibration(0)->GetStdUnit().StdString(), "pg");
    EXPECT_EQ(cali.GetXUnit().StdString(), "pg");

    // A standard the command refuses (the trail's reason cancelled) keeps
    // the dialog on that region instead of moving on.
    SetStudyFlags(0x7);
    Refuse(true);
    RegionData* shown = nullptr;
    bool open = false;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgSetStd&>(d);
        dlg.GetValueField()->SetText(SV::String("9"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
        // Region and dialog state are taken inside the handler, before Cancel, because they
        // describe the dialog while it is still running.
        shown = dlg.GetCurrentRegion();
        open = d.IsInExecute();
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_TRUE(PromptRegionStdCommand(eval.data, &table, &cali, nullptr).Do());
    EXPECT_EQ(shown, a.get());
    EXPECT_TRUE(open);
    // The 9 was not stored; the region keeps the 2 from the first dialog.
    EXPECT_EQ(a->GetStd(), 2);
}

TEST_F(RegionNaming, regressionTheStandardDialogIsCentredOnItsParentAndNamesTheUnit)
{
    // The "Region no." value dialog opened where the pointer was, at the
    // screen's top left when the pointer was there; it is centred on its
    // parent as the other dialogs are. Its unit box has its "Unit:" label.
    D2CaliDocData& cali = MakeCalibration();
    SV::WorkWindow parent(nullptr);
    // The parent lies well away from the origin. Its centre is at 300 + 300 = 600 across and 200 +
    // 200 = 400 down, so a dialog at the top left would fail.
    parent.SetPosSizePixel(SV::T_POINT<short>(300, 200), SV::T_SIZE<short>(600, 400));
    parent.Show();
    const RegionDialogResources resources;
    // The dialog is built but not executed, so its position must already be right when the
    // constructor returns.
    DlgSetStd dialog(&parent, &table, &eval.data, &cali);
    const SV::T_POINT<short> at = dialog.GetPosPixel();
    const SV::T_SIZE<short> size = dialog.GetSizePixel();
    // Halving whole pixels can lose a half for an odd width or height, hence the tolerance of 1.
    EXPECT_NEAR(at.X() + size.Width() / 2, 300 + 600 / 2, 1) << "centred across the parent";
    EXPECT_NEAR(at.Y() + size.Height() / 2, 200 + 400 / 2, 1) << "centred down the parent";
    // Collects the visible, non-empty fixed texts in child order. Hidden or empty ones are passed
    // over, so the comparison covers the labels a user sees and their order.
    Texts shown;
    for (uint16_t i = 0; i < dialog.GetChildCount(); ++i)
        if (auto* text = dynamic_cast<SV::FixedText*>(dialog.GetChild(i)))
            if (text->IsVisible() && !text->GetText().IsEmpty())
                shown.push_back(text->GetText().StdString());
    EXPECT_EQ(shown, (Texts{"Region no:", "Standard value:", "Unit:"}));
    // The name dialog has its "Region Id" label too.
    DlgRegionListNames names(&parent, &table, &eval.data, &table.names, false);
    shown.clear();
    for (uint16_t i = 0; i < names.GetChildCount(); ++i)
        if (auto* text = dynamic_cast<SV::FixedText*>(names.GetChild(i)))
            if (text->IsVisible() && !text->GetText().IsEmpty())
                shown.push_back(text->GetText().StdString());
    EXPECT_EQ(shown, (Texts{"Region no:", "Name:", "Region Id"}));
}

TEST_F(RegionNaming, DescriptionsOfTheSelectedRegions)
{
    SetStudyFlags(0x7);
    auto a = Add(1, 0, 100, 10, true);
    auto b = Add(2, 0, 100, 10, true);
    // Only the first region has a text. That makes the two differ, which empties the dialog's
    // field, and gives each its own wording in the trail: "changed" for the first, "applied" for
    // the second.
    a->SetRegionInfo(SV::String("left"));
    const std::string da = a->GetDescription().StdString(), db = b->GetDescription().StdString();
    std::string field, numbers;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgRegionDescription&>(d);
        field = dlg.GetDescriptionField()->GetText().StdString();
        numbers = dlg.GetRegionText()->GetText().StdString();
        // One text is typed and goes to both regions that were listed as "1, 2".
        dlg.GetDescriptionField()->SetText(SV::String("lane 3"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(PromptRegionDescriptionCommand(eval.data, &table).Do());
    EXPECT_EQ(field, "") << "different descriptions";
    EXPECT_EQ(numbers, "1, 2");
    EXPECT_EQ(Lines(), (Texts{"Description 'left' of region '" + da + "' changed to 'lane 3'",
                              "Description 'lane 3' applied to region '" + db + "'"}));
    EXPECT_EQ(b->GetRegionInfo().StdString(), "lane 3");
    EXPECT_EQ(table.masks.back(), 0x204u);

    // The same text again: nothing left to change. A cancel: nothing.
    EXPECT_FALSE(PromptRegionDescriptionCommand(eval.data, &table).Do());
    answers.OnDialog([&](SV::ModalDialog& d) {
        // A different text is typed before the cancel, so the false result comes from the cancel
        // and not from an unchanged text.
        dynamic_cast<DlgRegionDescription&>(d).GetDescriptionField()->SetText(SV::String("x"));
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(PromptRegionDescriptionCommand(eval.data, &table).Do());
    EXPECT_EQ(a->GetRegionInfo().StdString(), "lane 3");
}

} // namespace VEXA_UNITY_ID
} // namespace
