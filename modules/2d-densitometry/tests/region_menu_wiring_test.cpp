// The region commands run from the region table's own menus: the table of
// a real evaluation, its popup of regions and its context menu, the
// commands entered in the registry by the region table document; groups,
// standards and the calibration they drive, and the undo of a command
// chosen from a menu.
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "calcurves/calibration.h"
#include "framework/data/x_command.h"
#include "gui/numeric_ctl.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_menu_commands.h"
#include "modules/2d-densitometry/region_menus.h"
#include "platform/sv/button.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

class RegionMenuWiring : public RegionTableTest
{
protected:
    static std::set<uint16_t> Ids(const SV::Menu& menu)
    {
        std::set<uint16_t> ids;
        for (uint16_t pos = 0; pos < menu.GetItemCount(); ++pos)
            if (const uint16_t id = menu.GetItemId(pos)) ids.insert(id);
        return ids;
    }
    static void SelectOnly(RegionDocData& table, const std::vector<RegionOverlay*>& regions)
    {
        std::vector<RegionData*> all;
        (void)table.GetRegionList().GetRegionDataList(all, true, 0);
        for (RegionData* r : all)
            r->Select(false);
        for (RegionOverlay* r : regions)
            r->Select(true);
        table.Update(REGCHG_SEL_IMAGE);
    }
    // The popup of regions as the image's overlay manager has it built.
    static std::unique_ptr<SV::PopupMenu> Popup(RegionDocData& table)
    {
        auto menu = std::make_unique<SV::PopupMenu>();
        OverlayEvent event(OverlayEventType(11), reinterpret_cast<intptr_t>(menu.get()));
        EXPECT_EQ(table.OverlayEventHandler(&event), 1);
        return menu;
    }
    // The table's context menu, on the column of that id.
    std::unique_ptr<SV::Menu> ContextMenu(RegionDocData& table, unsigned short column)
    {
        SV::ResMgr* previous = doc->SetResManager();
        auto menu = std::make_unique<SV::Menu>(SV::ResId(RID_MENU_TABLE));
        SV::Resource::SetResManager(previous);
        table.SetCurrentColumn(table.GetColumns().IndexOfId(column));
        EXPECT_TRUE(doc->InitBackMenu(RID_MENU_TABLE, menu.get()));
        return menu;
    }
    // The region calibration of the evaluation, a linear quantity curve,
    // bound to the table.
    static D2CaliDocData& BindCalibration(XData* data, RegionDocData& table)
    {
        auto* c = new D2CaliDocData(nullptr, XID_REGION_CALIBRATION, data, 1);
        data->AddDocData(c);
        Calibration& first = *c->GetCalibration(0);
        StdParam p = first.GetStdParam();
        p.SetMethodName(SV::String("Quantity"));
        p.SetUnit(SV::String("ng"));
        first.SetStdParam(p);
        first.SetEquationParam(EquationParam(2, 0, EQUATION_WEIGHT_1_X));
        c->SetRegionTable(&table);
        table.SetCalibration(c);
        return *c;
    }
    // The standard dialog answered with the value.
    void AnswerStandard(const char* value)
    {
        answers.OnDialog([value](SV::ModalDialog& d) {
            auto& dlg = dynamic_cast<DlgSetStd&>(d);
            dlg.GetValueField()->SetText(SV::String(value));
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
    }
};

TEST_F(RegionMenuWiring, TheTableIsTheCommandsHost)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    RegionTableHost& host = table;
    EXPECT_EQ(&host.GetRegionList(), &table.GetRegionList());
    EXPECT_EQ(&host.GetWorkNameTable(), &table.GetWorkNameTable());
    EXPECT_EQ(host.GetImageData(), table.GetImageData());
    EXPECT_TRUE(host.GetImageData());
    EXPECT_TRUE(host.ShowsColumn(RCOL_NUMBER));
    EXPECT_FALSE(host.ShowsColumn(0x7FF0));
    host.SetQuantityName(S("Amount"));
    EXPECT_EQ(table.GetQuantityName().StdString(), "Amount");
    auto box = Box(LRect(2, 2, 9, 9));
    ASSERT_TRUE(host.AddRegion(box));
    EXPECT_FALSE(host.EditRegionLabel(box)) << "no image window to move the label on";
    // Every item of both menus has its command, but "Move Label".
    for (uint16_t id : std::initializer_list<uint16_t>{MID_MATRIX,
                                                       MID_GROUP_REGIONS,
                                                       MID_UNGROUP_REGIONS,
                                                       MID_CHANGE_NAME,
                                                       MID_SET_STANDARD,
                                                       MID_SET_NORMAL,
                                                       MID_SET_BACKGROUND,
                                                       MID_SET_TOTAL,
                                                       MID_SET_100_PERCENT,
                                                       MID_REMOVE_BACKGROUND,
                                                       MID_SHOW_SUM,
                                                       MID_HIDE_SUM,
                                                       MID_SHOW_REMAINDER,
                                                       MID_HIDE_REMAINDER,
                                                       MID_SHOW_TOTAL,
                                                       MID_HIDE_TOTAL,
                                                       MID_AVERAGE_REGIONS,
                                                       MID_APPLY_LIMITS,
                                                       MID_REMOVE_LIMITS,
                                                       MID_EDIT_LIMITS,
                                                       MID_UNGROUP_STANDARDS,
                                                       MID_GROUP_STANDARDS,
                                                       MID_SHOW_STANDARDS,
                                                       MID_HIDE_STANDARDS,
                                                       MID_CHANGE_GROUP_NAME,
                                                       MID_SHOW_HEADER,
                                                       MID_HIDE_HEADER,
                                                       uint16_t(REGCMD_NAME_FROM_MENU),
                                                       uint16_t(REGCMD_DESCRIPTION),
                                                       uint16_t(REGCMD_DELETE_ROWS),
                                                       uint16_t(REGCMD_CONVERT_GLP)})
        EXPECT_TRUE(RegionMenuCommands::Has(id)) << id;
    EXPECT_FALSE(RegionMenuCommands::Has(MID_MOVE_LABEL));
}

TEST_F(RegionMenuWiring, GroupedStandardsFromTheMenusCalibrateTheTable)
{
    // Three regions of one grey value: their integrals go as their areas.
    XData* data = NewData(regiontest::ConstantImage(64, 48, 100));
    RegionDocData& table = *Table(data);
    D2CaliDocData& cali = BindCalibration(data, table);
    auto a = Box(LRect(2, 2, 9, 9));
    auto b = Box(LRect(12, 2, 19, 17));
    auto c = Box(LRect(22, 2, 29, 13));
    for (const auto& r : {a, b, c})
        ASSERT_TRUE(table.AddRegion(r));
    table.Update(0);
    ASSERT_GT(a->GetIntegral(), 0);

    // "Group Regions" of the context menu: the two selected in one group.
    doc->ActivateData(data);
    SelectOnly(table, {a.get(), b.get()});
    {
        auto menu = ContextMenu(table, RCOL_NAME);
        ASSERT_TRUE(Ids(*menu).count(MID_GROUP_REGIONS));
        ASSERT_TRUE(menu->SelectItem(MID_GROUP_REGIONS));
    }
    EXPECT_NE(a->GetGroupNumber(), 0);
    EXPECT_EQ(a->GetGroupNumber(), b->GetGroupNumber());
    EXPECT_EQ(c->GetGroupNumber(), 0);

    // "Set as Standard" of the popup, for a and then b, through the dialog.
    for (const auto& [region, value] : {std::pair{a.get(), "1"}, std::pair{b.get(), "2"}}) {
        SelectOnly(table, {region});
        auto menu = Popup(table);
        ASSERT_TRUE(Ids(*menu).count(MID_SET_STANDARD));
        AnswerStandard(value);
        ASSERT_TRUE(menu->SelectItem(MID_SET_STANDARD));
    }
    EXPECT_EQ(a->GetStd(), 1);
    EXPECT_EQ(b->GetStd(), 2);
    ASSERT_EQ(cali.GetCalibration(0)->GetStdCount(), 2);

    // The table's recalibration gives every region its quantity off the
    // curve through both standards.
    table.Recalibrate(true);
    const double perUnit = a->GetIntegral();
    EXPECT_NEAR(b->GetCalibrated(), b->GetIntegral() / perUnit, 1e-6);
    EXPECT_NEAR(c->GetCalibrated(), c->GetIntegral() / perUnit, 1e-6);
    EXPECT_NEAR(c->GetCalibrated(), 1.5, 1e-6);
    EXPECT_EQ(cali.GetRowCount(), 2);
}

TEST_F(RegionMenuWiring, LimitsRemovedFromThePopupAreUndoneAndRedone)
{
    // "Remove Integration Limits" integrates the region again over all its
    // pixels; undo brings the limits and the limited integral back, redo
    // removes them again.
    XData* data = NewData(regiontest::RandomImage(40, 30, 7));
    RegionDocData& table = *Table(data);
    auto a = Box(LRect(4, 4, 24, 20));
    ASSERT_TRUE(table.AddRegion(a));
    table.Update(0);
    const double whole = a->GetIntegral();
    a->SetLimits(SV::T_RANGE<int32_t>(0, 30000), 65535);
    a->SetFlag(REGFLAG_LIMITS, true);
    table.RecalcAllRegions(*table.GetImageData());
    const double limited = a->GetIntegral();
    ASSERT_LT(limited, whole);
    SelectOnly(table, {a.get()});
    {
        auto menu = Popup(table);
        ASSERT_TRUE(Ids(*menu).count(MID_REMOVE_LIMITS));
        ASSERT_TRUE(menu->SelectItem(MID_REMOVE_LIMITS));
    }
    EXPECT_FALSE(a->HasLimits());
    EXPECT_DOUBLE_EQ(a->GetIntegral(), whole);

    UndoBuffer& undo = data->GetUndoBuffer();
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_TRUE(a->HasLimits());
    EXPECT_DOUBLE_EQ(a->GetIntegral(), limited);
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    EXPECT_FALSE(a->HasLimits());
    EXPECT_DOUBLE_EQ(a->GetIntegral(), whole);
}

} // namespace VEXA_UNITY_ID
} // namespace
