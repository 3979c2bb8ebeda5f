// What the commands of every family change comes back from an evaluation
// file as the region table stores it: the region shapes with their
// records (flags, groups, names, identifiers, infos, standards, limits,
// frames, stamps), the groups with their names and the averages.
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "modules/2d-densitometry/region_group_commands.h"
#include "modules/2d-densitometry/region_integration_commands.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/region_name_commands.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/region_type_commands.h"
#include "modules/2d-densitometry/tests/region_command_fixture.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"

#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace regioncmdtest;

// The region list's part of the table's block: shapes (10), groups (102)
// and averages (101).
class TableBlock : public XLoadData
{
public:
    // Keeps only a reference, so the list must outlive the block. The test wraps the filled list
    // and an empty one in this same class, which keeps the entry numbers identical for writing and
    // reading.
    explicit TableBlock(RegionList& list) : m_list(list) {}
    void Registrate(XLoadList* list, short mode, void*) override
    {
        // One link serves both directions because the mode is handed on to RegistrateList.
        list->Registrate(10, XLoadList::RegisterLink([this](XLoadList* l, short m, void* u) {
                             m_list.RegistrateList(l, m, u);
                         }));
        // The group list has separate read and write calls, so the direction is chosen here; any
        // mode other than XLOAD_LOAD registers the writer.
        if (mode == XLOAD_LOAD)
            list->Registrate(102, XLoadList::LoaderLink(this, &TableBlock::ReadGroups));
        else
            list->Registrate(102, XLoadList::LoaderLink(this, &TableBlock::WriteGroups));
        list->Registrate(101, &m_list.GetAverages());
    }
    void ReadGroups(XLoader* loader, void*) { (void)m_list.GetGroups().ReadEx(loader); }
    void WriteGroups(XLoader* loader, void*) { (void)m_list.GetGroups().WriteEx(loader); }

private:
    RegionList& m_list;
};

// Everything a command may have changed of a region, as one line.
std::string Record(const RegionOverlay& r)
{
    std::ostringstream s;
    // Bit 0x4000 is masked out and so never takes part in the comparison: flags 0x4003 print as
    // "3". Without the switch back to std::dec, the numbers after it would print in hex too, group
    // 10 as "a".
    s << r.GetRegionNumber() << " flags " << std::hex << (r.GetRegionFlags() & ~0x4000u) << std::dec
      << " group " << r.GetGroupNumber() << " name " << r.GetName().StdString() << "/"
      << r.GetNameId().StdString() << " info " << r.GetRegionInfo().StdString() << " std "
      << r.GetStd() << " limits " << r.GetLowLimit() << "-" << r.GetHighLimit() << " by "
      << r.GetStampUser().StdString() << "/" << r.GetStampComment().StdString() << " at "
      << r.GetTimeStamp().GetDate();
    // Only a LocalBkgRegion gets the frame part, so a region that came back without that base
    // would also differ in its line.
    if (const auto* local = dynamic_cast<const LocalBkgRegion*>(&r))
        s << " frame " << local->GetBkgFrameShape() << "x" << local->GetBkgFrameWidth();
    return s.str();
}

// Lines come in list order, regions first, then groups, then averages. Comparing two results
// therefore checks order as well as content.
std::vector<std::string> Records(const RegionList& list)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i)
        if (const RegionOverlay* r = list.GetRegionAt(i)) out.push_back(Record(*r));
    for (const auto& g : list.GetGroups())
        out.push_back("group " + std::to_string(g->GetNumber()) + " " + g->GetName().StdString());
    // Only the number of averages is recorded, not their contents.
    out.push_back("averages " + std::to_string(list.GetAverages().size()));
    return out;
}

class RegionRoundTrip : public TrailedRegionCommandTest
{
protected:
    // Adds a numbered rectangle to the table and integrates it at once. This dereferences
    // table.raw, so the test calls BindImage first. The checks are EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    std::shared_ptr<RectangleOverlay> Region(int16_t number, int32_t left)
    {
        auto r = std::make_shared<RectangleOverlay>(true);
        r->SetTransformator(LinXForm(4, 0, left, 0, 4, 2));
        r->recalcBounds();
        r->SetRegionNumber(number);
        EXPECT_TRUE(table.list.AppendRegion(r));
        table.list.AddRegion(r.get(), 0);
        EXPECT_TRUE(r->Integrate(*table.raw));
        return r;
    }
    // Makes the given regions the whole selection by clearing every region first. Commands built
    // without a region argument depend on this.
    void Only(std::initializer_list<RegionOverlay*> regions)
    {
        for (size_t i = 0; i < table.list.size(); ++i)
            if (RegionOverlay* r = table.list.GetRegionAt(i)) r->Select(false);
        for (RegionOverlay* r : regions)
            r->Select(true);
    }
};

// The steps build on each other on one table, so each command is an ASSERT: a failed step ends the
// test before later ones run on a wrong state.
TEST_F(RegionRoundTrip, EveryFamilysChangesComeBackFromTheFile)
{
    BindImage(40, 10, std::vector<uint16_t>(400, 50));
    auto a = Region(1, 2);
    auto b = Region(2, 10);
    auto c = Region(3, 18);
    auto d = Region(4, 26);
    D2CaliDocData& cali = MakeCalibration();

    Only({a.get()});
    ASSERT_TRUE(SetBackgroundRegionsCommand(eval.data, &table, true).Do());
    Only({b.get(), c.get()});
    ASSERT_TRUE(GroupRegionsCommand(eval.data, &table).Do());
    // Names the group through its member b, so it has to follow the grouping of b and c.
    ASSERT_TRUE(
        SetGroupNameCommand(eval.data, &table, b.get(), SV::String("Lane B"), nullptr).Do());
    ASSERT_TRUE(
        SetRegionStdCommand(eval.data, &table, &cali, d.get(), 2.5, SV::String(), nullptr).Do());
    ASSERT_TRUE(SetRegionNameCommand(eval.data, &table, SV::String("Spot"), c.get()).Do());
    Only({c.get()});
    ASSERT_TRUE(ChangeRegionTypeCommand(eval.data, &table, 4).Do());
    Only({a.get(), b.get()});
    ASSERT_TRUE(AverageRegionsCommand(eval.data, &table).Do());
    // The answer is registered before the prompting command runs, since Do() needs the dialog
    // filled in and confirmed.
    answers.OnDialog([](SV::ModalDialog& dlg) {
        dlg.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->SetText(SV::String("upper row"));
        dlg.PressButton(SV::RSC_OKBUTTON, 1);
    });
    Only({b.get()});
    ASSERT_TRUE(PromptRegionDescriptionCommand(eval.data, &table).Do());
    // The frame is set directly on b, which is still selected from the prompt step when the
    // background command runs.
    b->SetBkgFrame(2, BKGSHAPE_RECTANGLE);
    ASSERT_TRUE(SetLocalBackgroundCommand(eval.data, &table, true).Do());
    Only({c.get()});
    {
        c->SetLimits(SV::T_RANGE<int32_t>(10, 200), table.raw->GetMaxLevel());
        std::unique_ptr<XCommand> limits(
            SetIntegrationLimitsCommand::Create(eval.data, &table, true));
        // Create hands back a raw pointer that the unique_ptr takes over; it is checked for null
        // before Do().
        ASSERT_TRUE(limits && limits->Do());
    }
    Only({d.get()});
    OverlayMatrixParameter grid;
    grid.SetRows(1);
    grid.SetColumns(2);
    grid.SetXDistance(4);
    grid.SetNumbering(1);
    ASSERT_TRUE(CreateRegionMatrixCommand(eval.data, &table, {d}, grid).Do());
    table.list.UpdateGroups(true);

    const std::vector<std::string> before = Records(table.list);
    // Five regions are the four made above plus one from the matrix: its 1 x 2 grid has two cells,
    // and d accounts for one. The last 1 is the averages line. This keeps the final comparison
    // from passing on a short or empty snapshot.
    ASSERT_EQ(before.size(), 5u + table.list.GetGroups().GetCount() + 1u);
    ASSERT_EQ(before.back(), "averages 1");
    TempDir dir;
    RegionList in;
    TableBlock out(table.list), back(in);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "regions.vdx", out, back), XERR_NONE);
    // Runs after loading and before the records are taken, so the comparison sees the initialised
    // list.
    in.InitData(1);
    EXPECT_EQ(Records(in), before);
}

} // namespace VEXA_UNITY_ID
} // namespace
