// The array result data: the change bits applied in one pass with the
// messages they send (kind 1 and 8 from 70), the commands other modules
// send to id 70, the settings keys, the edit level after loading, the
// draw flags, and the URL link table that an unreadable file keeps.
#include "array/grid/draw_label_parameter.h"
#include "array/grid/ratio_parameter.h"
#include "graphtable/documents/url_link_list.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

class ResultData : public ArrayTableTest
{
protected:
    // What the listener heard from 70 since the last call, as "kind:value".
    std::string Heard()
    {
        std::ostringstream s;
        for (const auto& h : listener->heard)
            if (h.from == 70)
                s << (s.tellp() > 0 ? " " : "") << h.msg << ":0x" << std::hex << h.param;
        listener->heard.clear();
        return s.str();
    }
};

TEST_F(ResultData, UpdateChangesSendsKindOneAndEightByTheMask)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    struct Case
    {
        uint32_t bits;
        const char* heard;
        bool dirty;
    } cases[] = {
        {0x0, "", false},
        // The low four bits are the selection message; 8 keeps it back.
        {0x1, "1:0x1", false},
        {0x4, "1:0x4", false},
        {0x9, "", false},
        {0x2, "1:0x2", false},
        // Every bit of 0x6f00f0 is a data change: dirty and kind 8 with the
        // bits that were pending (the table bit 0x200 made on the way
        // stays out since it was cleared).
        {0x10, "8:0x10", true},
        {0x40, "8:0x40", true},
        {0x80, "8:0x80", true},
        {0x10000, "8:0x10000", true},
        {0x80000, "8:0x80000", true},
        {0x200000, "8:0x200000", true},
        {0x400000, "8:0x400000", true},
        // 0x800000 marks the data changed without the message.
        {0x800010, "", true},
        {0x800000, "", false},
        // Both messages from one pass, selection first.
        {0x41, "1:0x1 8:0x40", true},
        // Drawing bits alone change no data.
        {0x400, "", false},
        {0x100, "", false},
        {0x2000, "", false},
    };
    for (const Case& c : cases) {
        Heard();
        table.ClearDirty();
        table.UpdateChanges(c.bits);
        EXPECT_EQ(Heard(), c.heard) << std::hex << c.bits;
        EXPECT_EQ(table.IsDirty(), c.dirty) << std::hex << c.bits;
        EXPECT_EQ(table.GetChanges(), 0u) << "nothing stays pending, " << std::hex << c.bits;
    }
}

TEST_F(ResultData, SelectionBitsBringRowsInLineWithTheSpots)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    ASSERT_EQ(table.GetRowCount(), 24);
    // Another module selects spots on the grid and sends command 1001: the
    // rows follow, the current spot is the first selected row's spot, and
    // no kind-1 message goes back.
    GridDot* third = table.GetRowDot(2);
    GridDot* fifth = table.GetRowDot(4);
    third->GetOwner()->Select(third, true);
    fifth->GetOwner()->Select(fifth, true);
    Heard();
    EXPECT_EQ(data->CmdToXId(70, 1001, 0), 1);
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(table.GetRowSelCount(), 2);
    EXPECT_EQ(table.GetFirstSelectedRowIndex(), 2);
    EXPECT_EQ(table.GetArrayData().GetFirstSelectedDot(), third);
    EXPECT_EQ(table.GetFirstSelectedDot(), third);
    // Next and previous move among the selected rows and wrap.
    table.SetNextSelectedDot();
    EXPECT_EQ(table.GetArrayData().GetFirstSelectedDot(), fifth);
    table.SetNextSelectedDot();
    EXPECT_EQ(table.GetArrayData().GetFirstSelectedDot(), third);
    table.SetPreviousSelectedDot();
    EXPECT_EQ(table.GetArrayData().GetFirstSelectedDot(), third) << "before the first: the first";
    // 1004 applies the bits of its value (here the analysis module's
    // result change) and answers 1.
    EXPECT_EQ(data->CmdToXId(70, 1004, 0x9410), 1);
    EXPECT_EQ(Heard(), "8:0x10");
    // Unselecting on the table side clears the rows and sends kind 1.
    EXPECT_EQ(table.EditUnselect(nullptr), 1);
    EXPECT_EQ(table.GetRowSelCount(), 0);
    EXPECT_EQ(table.GetArrayData().GetFirstSelectedDot(), nullptr);
    EXPECT_EQ(Heard(), "1:0x3");
    EXPECT_EQ(data->CmdToXId(70, 4711, 0), 0) << "an unknown command";
}

TEST_F(ResultData, OtherModulesReachTheGridThroughGetData)
{
    XData* data = SpotData();
    auto* grid = static_cast<GridData*>(data->GetData(70));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, &Table(data).GetArrayData());
    EXPECT_TRUE(Table(data).HasData());
    EXPECT_EQ(grid->GetEntryCount(3, 0), 24);
}

TEST_F(ResultData, CommandSixRunsTheCalculationOnlyWhenSomeSpotLacksIt)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    Heard();
    EXPECT_EQ(data->CmdToXId(70, 1006, 0), 0);
    EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 24);
    EXPECT_EQ(Heard(), "8:0x80010") << "the calculation's data change";
    // Every spot calculated: nothing runs, nothing is heard.
    EXPECT_EQ(data->CmdToXId(70, 1006, 0), 0);
    EXPECT_EQ(Heard(), "");
}

TEST_F(ResultData, DrawFlagsChangeOnlyWhenTheyDiffer)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    EXPECT_TRUE(table.HasDrawFlags(GridData::DRAW_BKG_MARKS));
    EXPECT_FALSE(table.SetDrawFlags(GridData::DRAW_BKG_MARKS, true)) << "already set";
    Heard();
    EXPECT_TRUE(table.SetDrawFlags(GridData::DRAW_MODULE, true));
    EXPECT_TRUE(table.HasDrawFlags(GridData::DRAW_MODULE));
    EXPECT_EQ(Heard(), "8:0x10");
    DrawLabelParameter label = table.GetArrayData().GetDrawLabelParameter();
    EXPECT_FALSE(table.SetDrawLabelInfo(label)) << "equal";
    label.SetMode(short(15 | 64));
    EXPECT_TRUE(table.SetDrawLabelInfo(label));
    EXPECT_EQ(table.GetArrayData().GetDrawLabelParameter().GetMode(), 15 | 64);
}

TEST_F(ResultData, SettingsLeaveTheRatioOutWhenWrittenButReadIt)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    RatioParameter ratio = table.GetArrayData().GetRatioParameter();
    ratio.SetMasterIndex(3);
    table.GetArrayData().SetRatioParameter(ratio);
    table.SetDrawFlags(GridData::DRAW_BKG_MARKS, false);
    table.WriteConfig(doc);
    const SV::String none("<none>");
    EXPECT_EQ(doc->ReadKey(S("DrawBackground"), none).StdString(), "0");
    EXPECT_EQ(doc->ReadKey(S("RatioParameter.MasterIndex"), none), none)
        << "the ratio is not written";
    EXPECT_EQ(doc->ReadKey(S("RatioParameter.MaxRatio"), none), none);
    EXPECT_NE(doc->ReadKey(S("FilterAlignmentParameter.NeighbourVariance"), none), none)
        << "the filter alignment is";
    EXPECT_NE(doc->ReadKey(S("SlideAlignmentParameter.MinDiameter"), none), none)
        << "the slide alignment is";

    // A key written by hand is read, also the ratio's.
    doc->WriteKey(SV::String("RatioParameter.MasterIndex"), SV::String("2"));
    doc->WriteKey(SV::String("DrawBackground"), SV::String("1"));
    table.ReadConfig(doc);
    EXPECT_EQ(table.GetArrayData().GetRatioParameter().GetMasterIndex(), 2);
    EXPECT_TRUE(table.HasDrawFlags(GridData::DRAW_BKG_MARKS));
}

TEST_F(ResultData, ALoadedGridEndsOnItsDeepestLevel)
{
    // A grid with spots ends with edit level 3, one with only the frame
    // with level 1.
    for (const bool spots : {true, false}) {
        XData* data = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
        GridDocData& table = Table(data);
        std::unique_ptr<GridData> grid =
            spots ? Grid()
                  : gridtest::Frame<GridData>(gridtest::Fields(1, 2),
                                              gridtest::LRect(10, 10, 90, 90));
        table.GetArrayData() = *grid;
        table.InitData(*data, INITDATA_LOADED);
        EXPECT_EQ(table.GetEditLevel(), spots ? 3 : 1) << spots;
        EXPECT_EQ(table.GetRowCount(), spots ? 24 : 0);
        grids.push_back(std::move(grid));
    }
}

TEST_F(ResultData, AnUnreadableLinkTableIsNotReplaced)
{
    // The link table that the document read is written back when the
    // document goes; one that could not be read stays as it was, unless
    // the list changed meanwhile.
    const std::string folder = m_dir / "links";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/arrlink.tbl";
    WriteBytes(file, "this is no link table {{{");
    InitArrayConfigTables(S(folder));
    EXPECT_EQ(SaveArrayUrlLinks(), XERR_NONE);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "this is no link table {{{") << "the user's file is kept";

    UrlLinkListFactory::Instance()->AppendLink(UrlLink(S("GenBank"), S("http://x/%1")));
    EXPECT_EQ(SaveArrayUrlLinks(), XERR_NONE);
    EXPECT_EQ(UrlLinkListFactory::Read(S(file)), XERR_NONE) << "a changed list is written";
    ASSERT_FALSE(UrlLinkListFactory::Instance()->GetLinks().empty());
    EXPECT_EQ(UrlLinkListFactory::Instance()->GetLinks().back().GetName().StdString(), "GenBank");

    // A table that cannot be written is reported with its path.
    InitArrayConfigTables(S(folder + "/missing-folder"));
    UrlLinkListFactory::Instance()->AppendLink(UrlLink(S("Other"), S("http://y/%1")));
    messages.clear();
    EXPECT_NE(SaveArrayUrlLinks(), XERR_NONE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("missing-folder/arrlink.tbl"), std::string::npos) << messages[0];
    UrlLinkListFactory::Release();
}

TEST_F(ResultData, TheVariantIsAskedAtEachUse)
{
    EXPECT_EQ(GetArrayVariant(), ArrayVariant::FILTER);
    EXPECT_EQ(GetArrayImageWindowId(), 10);
    UseStudy(STUDY_MICROARRAY);
    EXPECT_EQ(GetArrayVariant(), ArrayVariant::SLIDE);
    EXPECT_EQ(GetArrayImageWindowId(), 16);
    auto* compare = new CompareDocument();
    app.GetXDocList()->Append(compare);
    EXPECT_EQ(GetArrayVariant(), ArrayVariant::COMPARE) << "compare wins over the slide study";
    UseStudy(STUDY_ZEVIV_OZIR);
    EXPECT_EQ(GetArrayVariant(), ArrayVariant::COMPARE);
    EXPECT_EQ(GetActiveGridEntryEditor(nullptr), nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
