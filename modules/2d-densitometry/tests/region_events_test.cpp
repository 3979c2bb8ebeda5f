// The region table's overlay events, menus and messages: numbering and
// accepting new regions, selection and deletion events, the popup of
// regions on the image and the table's context menu item by item (items
// are found by id only), the name submenu's choice taken by id whatever
// its text, and the messages the "Region Table" document answers.
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "data2d/region/contour_buffer.h"
#include "data2d/region/contour_region.h"
#include "framework/data/x_command.h"
#include "modules/2d-densitometry/region_menu_commands.h"
#include "modules/2d-densitometry/region_menus.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <utility>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

// What the registered stand-in commands were made with.
struct Made
{
    uint16_t id;
    std::string text;
};
std::vector<Made>& MadeCommands()
{
    static std::vector<Made> made;
    return made;
}

class RecordedCommand : public XCommand
{
public:
    RecordedCommand(XData& data, uint16_t id, const SV::String& text)
        : XCommand(data), m_id(id), m_text(text.StdString())
    {
    }
    XCommand* clone() const override { return new RecordedCommand(*this); }
    bool DoAction() override
    {
        MadeCommands().push_back({m_id, m_text});
        return true;
    }

private:
    uint16_t m_id;
    std::string m_text;
};

template <uint16_t Id> XCommand* Factory(XData& data, RegionDocData&, const SV::String& text)
{
    return new RecordedCommand(data, Id, text);
}

// Every id of both menus, served by a stand-in command for the test.
constexpr uint16_t kServed[] = {
    MID_MOVE_LABEL,        MID_MATRIX,
    MID_GROUP_REGIONS,     MID_UNGROUP_REGIONS,
    MID_CHANGE_NAME,       MID_SET_STANDARD,
    MID_SET_NORMAL,        MID_SET_BACKGROUND,
    MID_SET_TOTAL,         MID_SET_100_PERCENT,
    MID_REMOVE_BACKGROUND, MID_SHOW_SUM,
    MID_HIDE_SUM,          MID_SHOW_REMAINDER,
    MID_HIDE_REMAINDER,    MID_SHOW_TOTAL,
    MID_HIDE_TOTAL,        MID_AVERAGE_REGIONS,
    MID_APPLY_LIMITS,      MID_REMOVE_LIMITS,
    MID_EDIT_LIMITS,       MID_UNGROUP_STANDARDS,
    MID_GROUP_STANDARDS,   MID_SHOW_STANDARDS,
    MID_HIDE_STANDARDS,    MID_CHANGE_GROUP_NAME,
    MID_SHOW_HEADER,       MID_HIDE_HEADER,
};

template <size_t... I> void RegisterAll(std::index_sequence<I...>)
{
    (RegionMenuCommands::Register(kServed[I], &Factory<kServed[I]>), ...);
    RegionMenuCommands::Register(REGCMD_NAME_FROM_MENU, &Factory<REGCMD_NAME_FROM_MENU>);
}

class RegionEvents : public RegionTableTest
{
protected:
    RegionEvents()
    {
        MadeCommands().clear();
        RegisterAll(std::make_index_sequence<std::size(kServed)>());
        // A cell without its command: the description's.
        RegionMenuCommands::Register(REGCMD_DESCRIPTION, nullptr);
    }
    // The region commands back in place of the stand-ins.
    ~RegionEvents() override { RegionMenuCommands::RegisterRegionCommands(); }

    static std::set<uint16_t> Ids(const SV::Menu& menu)
    {
        std::set<uint16_t> ids;
        for (uint16_t pos = 0; pos < menu.GetItemCount(); ++pos)
            if (const uint16_t id = menu.GetItemId(pos)) ids.insert(id);
        return ids;
    }
    // Three regions accepted as drawn, the first two selected.
    std::vector<std::shared_ptr<RectangleOverlay>> Three(RegionDocData& table)
    {
        std::vector<std::shared_ptr<RectangleOverlay>> r;
        for (int i = 0; i < 3; ++i) {
            r.push_back(Box(LRect(2 + 12 * i, 2, 10 + 12 * i, 10)));
            Accept(table, r.back());
        }
        table.Update(0);
        r[2]->Select(false);
        return r;
    }
};

TEST_F(RegionEvents, NewRegionsAreNumberedBeforeAndOnAcceptance)
{
    // Event 17 numbers the regions about to come from the next number on
    // without taking the numbers; accepting them raises the next number.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    auto first = Box(LRect(2, 2, 8, 8));
    Accept(table, first, 0);
    table.Update(0);
    ASSERT_EQ(table.GetNextRegionNumber(), 1);

    OverlayVector list;
    for (int i = 0; i < 3; ++i)
        list.push_back(Box(LRect(10 + 8 * i, 2, 16 + 8 * i, 8)));
    list.push_back(std::make_shared<TextOverlay>());
    OverlayEvent creating(&list, OVREVT_CREATING, 0);
    EXPECT_EQ(table.OverlayEventHandler(&creating), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<RegionOverlay*>(list[size_t(i)].get())->GetRegionNumber(), 2 + i);
    EXPECT_EQ(table.GetNextRegionNumber(), 1) << "numbers are only offered";
    for (int i = 0; i < 3; ++i)
        Accept(table, std::static_pointer_cast<RegionOverlay>(list[size_t(i)]));
    EXPECT_EQ(table.GetNextRegionNumber(), 4);

    // A new region with value 0 is the only one selected; with 1 the others stay.
    auto lone = Box(LRect(40, 20, 50, 30));
    Accept(table, lone, 0);
    EXPECT_EQ(lone->GetRegionNumber(), 5);
    int selected = 0;
    for (size_t i = 0; i < table.GetRegionList().size(); ++i)
        selected += table.GetRegionList().GetRegionAt(i)->IsSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(lone->IsSelected());
    table.Update(0);
    EXPECT_EQ(Order(table), "1 2 3 4 5 S0");
}

TEST_F(RegionEvents, SelectionAndDeletionEvents)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    auto r = Three(table);
    OverlayEvent unselect(OVREVT_UNSELECT_ALL, 0);
    EXPECT_EQ(table.OverlayEventHandler(&unselect), 2);
    EXPECT_EQ(table.GetPendingChanges() & REGCHG_SEL_IMAGE, uint32_t(REGCHG_SEL_IMAGE));
    table.Update(0);
    EXPECT_EQ(table.OverlayEventHandler(&unselect), 0);
    EXPECT_EQ(table.GetPendingChanges(), 0u) << "nothing changed: nothing pending";
    OverlayEvent all(OVREVT_SELECT_ALL, 0);
    EXPECT_EQ(table.OverlayEventHandler(&all), 3);
    OverlayEvent noArea(OVREVT_SELECT_IN_RECT, 0);
    EXPECT_EQ(table.OverlayEventHandler(&noArea), 0);
    table.Update(0);
    EXPECT_EQ(table.GetRowSelCount(), 3) << "the rows follow the regions";

    r[0]->Select(false);
    OverlayEvent del(OVREVT_DELETE_SELECTED, 0);
    EXPECT_EQ(table.OverlayEventHandler(&del), 1);
    table.Update(0);
    EXPECT_EQ(Order(table), "1 S0");
    EXPECT_EQ(table.GetNextRegionNumber(), 1);
}

TEST_F(RegionEvents, PopupOfRegionsShowsWhatAppliesToTheSelection)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    auto r = Three(table);
    auto popup = [&]() {
        SV::PopupMenu menu;
        OverlayEvent event(OverlayEventType(11), reinterpret_cast<intptr_t>(&menu));
        EXPECT_EQ(table.OverlayEventHandler(&event), 1);
        return Ids(menu);
    };
    const std::set<uint16_t> common = {
        MID_EDIT_CUT, MID_EDIT_COPY,         MID_EDIT_PASTE,     MID_EDIT_DELETE,   MID_DUPLICATE,
        MID_MATRIX,   MID_CHANGE_GROUP_NAME, MID_SHOW_IMAGE_MAP, MID_HIDE_IMAGE_MAP};
    auto with = [&](std::initializer_list<uint16_t> more) {
        std::set<uint16_t> s = common;
        s.insert(more);
        return s;
    };
    // Two plain regions: no name table, no label move, no limits.
    EXPECT_EQ(popup(), with({MID_CHANGE_NAME, MID_SET_BACKGROUND, MID_SET_STANDARD}));
    // One of them a background region: neither set nor remove background.
    r[1]->AddFlags(REGFLAG_BKG);
    EXPECT_EQ(popup(), with({MID_CHANGE_NAME, MID_SET_STANDARD}));
    r[0]->AddFlags(REGFLAG_BKG);
    EXPECT_EQ(popup(), with({MID_CHANGE_NAME, MID_SET_STANDARD, MID_REMOVE_BACKGROUND}));
    r[0]->SetFlag(REGFLAG_BKG, false);
    r[1]->SetFlag(REGFLAG_BKG, false);
    // One region: label move and the limits it can take; the name table
    // only when the work table has names.
    r[1]->Select(false);
    EXPECT_EQ(popup(), with({MID_CHANGE_NAME, MID_MOVE_LABEL, MID_SET_BACKGROUND, MID_SET_STANDARD,
                             MID_EDIT_LIMITS}));
    r[0]->SetLimits(SV::T_RANGE<int32_t>(10, 50), 65535);
    EXPECT_TRUE(popup().count(MID_REMOVE_LIMITS));
    table.GetWorkNameTable().SetNameListFromString(SV::String("Liver\nKid~ney\n"));
    EXPECT_TRUE(popup().count(MID_NAME_TABLE));
    r[0]->Select(false);
    EXPECT_EQ(popup(), common) << "no selection: no name, no roles";
}

TEST_F(RegionEvents, TheNameSubmenuIsChosenByIdWhateverItsText)
{
    // Names with '~' show it as a mnemonic mark in the menu; the choice is
    // the entry at the item's place, handed over as the name itself.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    auto r = Three(table);
    r[1]->Select(false);
    table.GetWorkNameTable().SetNameListFromString(SV::String("Liver\nKid~ney\nKid~ney~2\n"));
    SV::PopupMenu menu;
    OverlayEvent event(OverlayEventType(11), reinterpret_cast<intptr_t>(&menu));
    ASSERT_EQ(table.OverlayEventHandler(&event), 1);
    SV::PopupMenu* names = menu.GetPopupMenu(MID_NAME_TABLE);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->GetItemCount(), 3);
    EXPECT_EQ(names->GetItemId(0), 1);
    EXPECT_EQ(names->GetItemId(2), 3);
    ASSERT_TRUE(names->SelectItem(2));
    ASSERT_TRUE(names->SelectItem(3));
    ASSERT_EQ(MadeCommands().size(), 2u);
    EXPECT_EQ(MadeCommands()[0].id, REGCMD_NAME_FROM_MENU);
    EXPECT_EQ(MadeCommands()[0].text, "Kid~ney");
    EXPECT_EQ(MadeCommands()[1].text, "Kid~ney~2");

    // The popup's own items run their commands by id; unknown ids do nothing.
    ASSERT_TRUE(menu.SelectItem(MID_SET_BACKGROUND));
    ASSERT_FALSE(MadeCommands().empty());
    EXPECT_EQ(MadeCommands().back().id, MID_SET_BACKGROUND);
}

TEST_F(RegionEvents, ContextMenuOfTheTableByColumnAndSelection)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    table.GetRegionList().GetGroups().SetDefFlags(GRPFLAG_SUM);
    auto r = Three(table);
    doc->ActivateData(data);
    auto menuAt = [&](unsigned short column) {
        SV::ResMgr* previous = doc->SetResManager();
        auto menu = std::make_unique<SV::Menu>(SV::ResId(RID_MENU_TABLE));
        SV::Resource::SetResManager(previous);
        table.SetCurrentColumn(table.GetColumns().IndexOfId(column));
        EXPECT_TRUE(doc->InitBackMenu(RID_MENU_TABLE, menu.get()));
        return menu;
    };
    // Two rows selected: no show/hide items, the name in "Name" only.
    {
        auto m = menuAt(RCOL_NAME);
        const auto ids = Ids(*m);
        for (uint16_t id : {MID_SHOW_SUM, MID_HIDE_SUM, MID_SHOW_REMAINDER, MID_HIDE_REMAINDER,
                            MID_SHOW_TOTAL, MID_HIDE_TOTAL, MID_SHOW_HEADER, MID_HIDE_HEADER,
                            MID_CHANGE_GROUP_NAME, MID_SET_100_PERCENT, MID_SET_STANDARD})
            EXPECT_FALSE(ids.count(id)) << id;
        EXPECT_TRUE(m->IsItemEnabled(MID_CHANGE_NAME));
        EXPECT_TRUE(m->IsItemEnabled(MID_GROUP_REGIONS));
    }
    // One row of group 0 with its sum shown, in "Type".
    r[1]->Select(false);
    table.Update(0);
    ASSERT_EQ(table.GetRowSelCount(), 1);
    {
        auto m = menuAt(RCOL_TYPE);
        const auto ids = Ids(*m);
        EXPECT_TRUE(ids.count(MID_HIDE_SUM));
        EXPECT_FALSE(ids.count(MID_SHOW_SUM));
        // Group 0's total is the page total: its rows can be shown.
        EXPECT_TRUE(ids.count(MID_SHOW_TOTAL) && ids.count(MID_SHOW_REMAINDER));
        EXPECT_FALSE(ids.count(MID_HIDE_TOTAL) || ids.count(MID_HIDE_REMAINDER));
        EXPECT_TRUE(ids.count(MID_SHOW_HEADER));
        EXPECT_FALSE(m->IsItemEnabled(MID_SET_NORMAL));
        EXPECT_TRUE(m->IsItemEnabled(MID_SET_BACKGROUND));
        EXPECT_FALSE(m->IsItemEnabled(MID_AVERAGE_REGIONS));
        EXPECT_FALSE(ids.count(MID_CHANGE_NAME));
        EXPECT_FALSE(m->IsItemEnabled(MID_HIDE_STANDARDS)) << "standards are not grouped";
        EXPECT_FALSE(ids.count(MID_GROUP_STANDARDS) && ids.count(MID_UNGROUP_STANDARDS));
        // No two separators in a row, none first or last.
        bool lastSep = true;
        for (uint16_t pos = 0; pos < m->GetItemCount(); ++pos) {
            const bool sep = m->GetItemType(pos) == SV::MENUITEM_SEPARATOR;
            EXPECT_FALSE(sep && lastSep) << pos;
            lastSep = sep;
        }
        EXPECT_FALSE(lastSep);
    }
    // A percent column offers "Set to 100%" for the row.
    {
        auto m = menuAt(0x4008);
        EXPECT_TRUE(m->IsItemEnabled(MID_SET_100_PERCENT));
        ASSERT_TRUE(m->SelectItem(MID_SET_100_PERCENT));
        ASSERT_FALSE(MadeCommands().empty());
        EXPECT_EQ(MadeCommands().back().id, MID_SET_100_PERCENT);
    }
    // Another menu id, or an evaluation without a region table: not set up.
    SV::Menu other;
    EXPECT_FALSE(doc->InitBackMenu(RID_MENU_TABLE_COLUMNS, &other));
    doc->ActivateData(nullptr);
    EXPECT_FALSE(doc->InitBackMenu(RID_MENU_TABLE, &other));
}

TEST_F(RegionEvents, ItemsWithoutACommandAreLeftOut)
{
    // Until a command is registered for an item, its item is not offered.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    auto r = Three(table);
    RegionMenuCommands::Register(MID_SET_BACKGROUND, nullptr);
    SV::PopupMenu menu;
    OverlayEvent event(OverlayEventType(11), reinterpret_cast<intptr_t>(&menu));
    ASSERT_EQ(table.OverlayEventHandler(&event), 1);
    EXPECT_FALSE(Ids(menu).count(MID_SET_BACKGROUND));
    EXPECT_TRUE(Ids(menu).count(MID_SET_STANDARD));
}

TEST_F(RegionEvents, MessagesOfTheRegionTableDocument)
{
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    struct Case
    {
        short from;
        int msg;
        XParam result;
    } cases[] = {
        {XID_IMAGE, 2, 1},
        {XID_IMAGE, 7, 0},
        {15, 1002, 1},
        {15, 1, 1},
        {XID_REGION_TABLE, 3, 1},
        {XID_REGION_TABLE, 1, 0},
        {XID_TRANSFORM_DATA, 8, 1},
        {XID_TRANSFORM_DATA, 2, 1},
        {XID_CRYSTAL_DATA, 8, 0},
        {XID_TLC2D_CONTROL, 100, 1},
        {XID_TLC2D_CONTROL, 5, 1},
        {XID_NAME_TABLES, 7, 0},
        {XID_GLP, 3, 0},
        {123, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc->ReceiveMessage(c.from, c.msg, 0, data), c.result) << c.from << '.' << c.msg;
    EXPECT_EQ(doc->ReceiveMessage(XID_IMAGE, 2, 0, nullptr), 0) << "no evaluation";

    bool has = true;
    EXPECT_EQ(doc->ReceiveMessage(XID_IMAGE, 1003, reinterpret_cast<XParam>(&has), data), 1);
    EXPECT_FALSE(has);
    ASSERT_TRUE(table.AddRegion(Box(LRect(2, 2, 12, 12))));
    table.Update(0);
    EXPECT_EQ(doc->ReceiveMessage(XID_IMAGE, 1003, reinterpret_cast<XParam>(&has), data), 1);
    EXPECT_TRUE(has);
    LRect bounds;
    EXPECT_EQ(doc->ReceiveMessage(XID_IMAGE, 11, reinterpret_cast<XParam>(&bounds), data), 1);
    EXPECT_FALSE(bounds.IsEmpty());

    // The region table's changes and the image's clear the normalised flag.
    listener->heard.clear();
    EXPECT_EQ(doc->ReceiveMessage(XID_REGION_TABLE, 3, 0, data), 1);
    EXPECT_FALSE(table.IsNormalized());
    EXPECT_TRUE(listener->Heard(XID_REGION_TABLE, 10001));
    EXPECT_EQ(doc->ReceiveCommand(7, 0, data), 0);
}

TEST_F(RegionEvents, CellEditsRunTheCommandsOfTheirColumns)
{
    // A double click on "Name", "Std." or "Grp Name" runs the command of
    // the matching menu item; other columns, or a cell whose command is not
    // there (the description here), do nothing.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    auto r = Three(table);
    RegionReportInterface& iface = *table.GetRegionReportInterface();
    const ReportInterface::RowData row(r[0]->GetId());
    struct Case
    {
        unsigned short column;
        bool done;
        uint16_t command;
    } cases[] = {
        {RCOL_NAME, true, MID_CHANGE_NAME},
        {RCOL_STD, true, MID_SET_STANDARD},
        {RCOL_GROUP_NAME, true, MID_CHANGE_GROUP_NAME},
        {RCOL_DESCRIPTION, false, 0},
        {RCOL_AREA, false, 0},
    };
    for (const Case& c : cases) {
        MadeCommands().clear();
        const XColumn* column = table.GetColumns().ColumnById(c.column);
        ASSERT_NE(column, nullptr) << c.column;
        EXPECT_EQ(iface.DoEditSelection(*column, row), c.done) << c.column;
        if (c.done) {
            ASSERT_EQ(MadeCommands().size(), 1u);
            EXPECT_EQ(MadeCommands()[0].id, c.command);
        } else {
            EXPECT_TRUE(MadeCommands().empty());
        }
    }
}

// An auto-contour region around the block of pixels.
std::shared_ptr<ContourRegion> Contour(const LRect& block)
{
    ContourLogger log;
    log.Start(SV::T_POINT<int32_t>(block.Right() + 1, block.Top()));
    const int32_t w = block.Right() - block.Left() + 1, h = block.Bottom() - block.Top() + 1;
    for (int32_t i = 0; i < w; ++i)
        log.AddDir(ContourBuffer::DIR_LEFT);
    for (int32_t i = 0; i < h; ++i)
        log.AddDir(ContourBuffer::DIR_DOWN);
    for (int32_t i = 0; i < w; ++i)
        log.AddDir(ContourBuffer::DIR_RIGHT);
    for (int32_t i = 0; i < h; ++i)
        log.AddDir(ContourBuffer::DIR_UP);
    ContourData d;
    log.End(d.contour);
    d.x = block.Left() + 1;
    d.y = block.Top() + 1;
    d.bounds = block;
    auto r = std::make_shared<ContourRegion>();
    r->SetContourData(d);
    return r;
}

TEST_F(RegionEvents, PastedAutoContoursAreConvertedAfterOneQuestion)
{
    // A template of three auto-contour regions asks once; "No" keeps all
    // three, "Yes" makes polygons of all three; other regions stay.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    for (short answer : {SV::RET_NO, SV::RET_YES}) {
        OverlayVector list;
        for (int i = 0; i < 3; ++i)
            list.push_back(Contour(LRect(2 + 10 * i, 2, 7 + 10 * i, 6)));
        list.push_back(Box(LRect(40, 2, 46, 8)));
        messages.clear();
        reply = answer;
        OverlayEvent pasting(&list, OVREVT_PASTING, 0);
        EXPECT_EQ(table.OverlayEventHandler(&pasting), 1);
        EXPECT_EQ(messages.size(), 1u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list[size_t(i)]->IsA(OVRTYPE_REG_CONTOUR), answer == SV::RET_NO) << i;
        EXPECT_TRUE(list[3]->IsA(OVRTYPE_REG_RECTANGLE));
    }
    // A list without auto-contours asks nothing.
    OverlayVector plain = {Box(LRect(2, 2, 8, 8))};
    messages.clear();
    OverlayEvent pasting(&plain, OVREVT_PASTING, 0);
    EXPECT_EQ(table.OverlayEventHandler(&pasting), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegionEvents, regressionAnAutoContourOnADarkSpotSaysHowToOutlineIt)
{
    // On dark spots an auto contour (what is at least as bright as the
    // clicked pixel) followed the background with no word. A click on a
    // dark spot now says why and how to outline it; read inverted, the
    // image's dark spot is traced as the spot. Bright spots say nothing.
    struct Case
    {
        const char* what;
        uint16_t ground, spot;
        bool inverted;
        bool hint;
    } cases[] = {
        {"dark spot", 40000, 8000, false, true},
        {"dark spot read inverted", 40000, 8000, true, false},
        {"bright spot", 8000, 40000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A spot of radius 6 at (40, 40) on a plate of 80 x 80 pixels.
        GreyValues g = regiontest::ConstantImage(80, 80, c.ground);
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 80; ++x)
                if ((x - 40) * (x - 40) + (y - 40) * (y - 40) <= 36) g.at(x, y) = c.spot;
        XData* data = NewData(g);
        if (c.inverted) {
            ASSERT_TRUE(ImageOf(data)->GetImageRawData()->SetDataInterpretation(3));
        }
        app.SetStatusText(SV::String());
        messages.clear();
        auto region = std::make_shared<ContourRegion>();
        ContourData request;
        request.x = 40;
        request.y = 40;
        request.delta = 100;
        request.reportErrors = true;
        OverlayEvent find(region, OverlayEventType(44), reinterpret_cast<intptr_t>(&request));
        (void)Table(data)->OverlayEventHandler(&find);
        const std::string status = app.GetStatusText().StdString();
        EXPECT_EQ(status.find("darker than its surroundings") != std::string::npos, c.hint)
            << status;
        if (c.hint) {
            EXPECT_NE(status.find("To outline dark spots"), std::string::npos) << status;
        } else {
            ASSERT_EQ(request.status, 0);
            // The outline of the spot: pixels 34 to 46 (corners 34 to 47).
            EXPECT_EQ(request.bounds, SV::T_RECTANGLE<int32_t>(34, 34, 48, 48));
        }
        for (const std::string& m : messages) // a failed trace says it in its message
            EXPECT_EQ(m.find("darker") != std::string::npos, c.hint) << m;
    }
}

TEST_F(RegionEvents, regressionAnAutoContourOfAFewPixelsSaysWhereToClick)
{
    // An auto contour clicked on the top of a spot outlined its brightest
    // pixel alone without a word. A dome of radius 8 at (40, 40), falling
    // 1000 levels a pixel from its top: clicked there it holds one pixel,
    // and the status line says where to click; clicked on its edge it holds
    // the spot, and says nothing.
    GreyValues g = regiontest::ConstantImage(80, 80, 2000);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            const double d = std::hypot(x - 40, y - 40);
            if (d <= 8) g.at(x, y) = uint16_t(30000 - 1000 * d);
        }
    XData* data = NewData(g);
    const struct
    {
        int32_t x, y;
        const char* status;
    } cases[] = {
        {40, 40,
         "The auto contour holds only 1 pixel: click on the spot's edge, where its outline "
         "should run (it outlines what joins the clicked pixel at the same level or brighter)."},
        {48, 40, ""},
    };
    for (const auto& c : cases) {
        app.SetStatusText(SV::String());
        auto region = std::make_shared<ContourRegion>();
        ContourData request;
        request.x = c.x;
        request.y = c.y;
        request.delta = 0;
        request.reportErrors = true;
        OverlayEvent find(region, OverlayEventType(44), reinterpret_cast<intptr_t>(&request));
        (void)Table(data)->OverlayEventHandler(&find);
        ASSERT_EQ(request.status, 0) << c.x;
        EXPECT_EQ(app.GetStatusText().StdString(), c.status) << c.x;
        EXPECT_TRUE(messages.empty());
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
