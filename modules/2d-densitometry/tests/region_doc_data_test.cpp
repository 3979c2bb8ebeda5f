// The region table's document data: Update's pending bits as one table
// (what each does, in which order, what it sends), regions added from
// outside and refused, the event handlers registered once however often
// the image is initialised, the evaluation-file block with its older forms,
// and the settings keys as Python's configparser reads them.
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "base/geometry/format_util.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/polygon_overlay.h"
#include "overlay/tests/overlay_test_util.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;

std::string HeardText(const ListeningDocument& l)
{
    std::ostringstream s;
    for (const Heard& h : l.heard) {
        if (s.tellp() > 0) s << ' ';
        s << h.from << '.' << h.msg;
        if (h.from == XID_REGION_TABLE && h.msg == 1) s << '/' << std::hex << h.param << std::dec;
    }
    return s.str();
}

class RegionDocDataTest : public RegionTableTest
{
};

TEST_F(RegionDocDataTest, UpdateWorksOffEachBitInItsOrder)
{
    // Update's algorithm is the definition of the bits: each row is what one
    // call does, the messages in the order they go out. Every (40, 3) is
    // also heard by the region table document, which clears the normalised
    // flag and so sends (40, 10001); the dirty column is what the bits
    // themselves mark changed.
    struct Case
    {
        uint32_t bits;
        uint32_t pending; // left by an earlier AddChanges
        const char* heard;
        int commands90;
        bool dirty;
        bool renumbered;
    } cases[] = {
        {0x1, 0, "40.3 40.10001 40.3 40.10001", 0, false, true},
        {0x2, 0, "40.10001 40.3 40.10001 40.3 40.10001", 0, false, false},
        {0x4, 0, "40.3 40.10001", 0, false, false},
        {0x10, 0, "40.10001 41.100 40.3 40.10001", 0, false, false},
        {0x20, 0, "41.2 41.100 40.3 40.10001", 0, false, false},
        {0x40, 0, "40.10001 40.3 40.10001", 1, true, false},
        {0x80, 0, "40.3 40.10001", 1, true, false},
        {0, 0x40, "", 0, true, false},
        {0, 0x80, "", 0, false, false},
        {0x100, 0, "", 0, false, false},
        {0x200, 0, "40.3 40.10001", 0, false, false},
        {0x400, 0, "40.3 40.10001", 0, false, false},
        {0x800, 0, "40.3 40.10001", 0, false, false},
        {0x1000, 0, "40.1/1000", 0, false, false},
        {0x4000, 0, "40.1/4000", 0, false, false},
        {0x8000 | 0x2000, 0, "40.1/a000", 0, false, false},
        {0x10000, 0, "", 0, true, false},
        {0x20000, 0, "41.105", 0, false, false},
        {0xF011, 0, "40.10001 40.3 40.10001 40.1/f000 41.100 40.3 40.10001", 0, false, true},
    };
    XData* data = NewData();
    auto* part90 = new CommandPart(data, XID_TRANSFORM_DATA);
    data->AddDocData(part90, false);
    RegionDocData& table = *Table(data);
    ASSERT_TRUE(table.AddRegion(Box(LRect(2, 2, 10, 10))));
    ASSERT_TRUE(table.AddRegion(Box(LRect(20, 2, 30, 10))));
    table.Update(0);
    RegionOverlay* second = table.GetRegionList().GetRegionAt(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "bits 0x" << std::hex << c.bits << " pending 0x" << c.pending);
        second->SetRegionNumber(2);
        table.Update(0x1);
        second->SetRegionNumber(9);
        table.SetNormalized(true);
        table.ClearDirty();
        data->ClearDirty();
        listener->heard.clear();
        part90->commands.clear();
        table.AddChanges(c.pending);
        table.Update(c.bits);
        EXPECT_EQ(HeardText(*listener), c.heard);
        EXPECT_EQ(int(part90->commands.size()), c.commands90);
        if (c.commands90) {
            EXPECT_EQ(part90->commands[0], 1);
        }
        // Clearing the normalised flag marks the data changed too.
        const bool cleared = std::string(c.heard).find("10001") != std::string::npos;
        EXPECT_EQ(table.IsNormalized(), !cleared);
        EXPECT_EQ(table.IsDirty(), c.dirty || cleared);
        EXPECT_EQ(table.GetNextRegionNumber(), c.renumbered ? 9 : 2);
        EXPECT_EQ(table.GetPendingChanges(), 0u) << "Update leaves nothing pending";
    }
}

TEST_F(RegionDocDataTest, SelectionFollowsTheRegionsUnlessTheTableChangedIt)
{
    // 0x4000 takes the rows' marks from the regions; 0x1000 (the table
    // changed them itself) and a rebuilt table leave that to the rebuild.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    ASSERT_TRUE(table.AddRegion(Box(LRect(2, 2, 10, 10))));
    table.Update(0);
    const int32_t row = table.GetRowIndexAtData(table.GetRegionList().GetRegionAt(0)->GetId());
    ASSERT_NE(row, XReport::NoRowPos);
    table.GetRegionList().UnselectAll();
    table.Update(0x1000);
    EXPECT_TRUE(table.GetRowList()[row].IsSelected()) << "the table's own change is kept";
    table.Update(0x4000);
    EXPECT_FALSE(table.GetRowList()[row].IsSelected());
}

TEST_F(RegionDocDataTest, AddRegionNumbersSelectsIntegratesAndRefusesOtherOverlays)
{
    // Regions made elsewhere enter with the next number, selected, with
    // their row and label and integrated over the bound image; 0xF011 is
    // left pending for the caller. An overlay that is no region is refused
    // before it is touched.
    const GreyValues g = regiontest::RandomImage(40, 30, 7);
    XData* data = NewData(g);
    RegionDocData& table = *Table(data);
    auto text = std::make_shared<TextOverlay>();
    EXPECT_FALSE(table.AddRegion(text));
    EXPECT_FALSE(table.AddRegion(nullptr));
    EXPECT_EQ(table.GetRegionList().size(), 0u);
    EXPECT_EQ(table.GetPendingChanges(), 0u);

    auto a = Box(LRect(2, 3, 12, 9), 0, 0);
    ASSERT_TRUE(table.AddRegion(a));
    EXPECT_EQ(a->GetRegionNumber(), 1);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(a->HasAllFlags(REGFLAG_MEASURED));
    EXPECT_GT(a->GetArea(), 0);
    EXPECT_TRUE(table.GetRegionList().HasRegion(a.get()));
    EXPECT_EQ(table.GetPendingChanges(), uint32_t(REGCHG_ADDED));
    auto b = Box(LRect(20, 3, 30, 9), 0, 3);
    ASSERT_TRUE(table.AddRegion(b));
    EXPECT_EQ(b->GetRegionNumber(), 2);
    table.Update(0);
    EXPECT_EQ(Order(table), "1 S0 2 S3");

    // Without an image: numbered, selected and reported, not measured.
    XData* bare = NewData(GreyValues());
    RegionDocData& empty = *Table(bare);
    auto c = Box(LRect(2, 3, 12, 9));
    ASSERT_TRUE(empty.AddRegion(c));
    EXPECT_EQ(c->GetRegionNumber(), 1);
    EXPECT_TRUE(c->IsSelected());
    EXPECT_FALSE(c->HasAllFlags(REGFLAG_MEASURED));
    EXPECT_EQ(c->GetArea(), 0);
    EXPECT_TRUE(empty.GetRegionList().HasRegion(c.get()));
}

TEST_F(RegionDocDataTest, RegressionInitialisingTheImageAgainDoesNotDoubleTheEvents)
{
    // The handlers are registered on every initialisation of types 0, 1 and
    // 6; a second registration replaces the first, so a region handed over
    // by the overlay manager enters once, with one row.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    ImagePart& image = *ImageOf(data);
    doc->InitData(*data, INITDATA_LOADED);
    doc->InitData(*data, INITDATA_NEW);
    doc->InitData(*data, INITDATA_LOADED_FILE);
    int regionClients = 0, legendClients = 0;
    for (const ImgOverlayClient& c : image.GetOverlayManager().GetClients()) {
        if (c.GetType() == OVRTYPE_REGION) ++regionClients;
        if (c.GetType() == OVRTYPE_LEGEND) ++legendClients;
    }
    EXPECT_EQ(regionClients, 1);
    EXPECT_EQ(legendClients, 1);
    auto r = Box(LRect(2, 2, 10, 10));
    OverlayEvent accept(r, OVREVT_ACCEPT, 0);
    image.GetOverlayManager().OverlayEventHdl(&accept);
    OverlayEvent end(OVREVT_EDITOR_END, 0);
    image.GetOverlayManager().Call(r.get(), &end, false);
    EXPECT_EQ(table.GetRegionList().size(), 1u);
    EXPECT_EQ(Order(table), "1 S0");
}

TEST_F(RegionDocDataTest, RecalcAllRegionsMeasuresAgainAndRecalibrates)
{
    // Every region is integrated again over the raw data given, the page
    // total is taken anew, and the values' change clears the normalised flag.
    const GreyValues g = regiontest::RandomImage(40, 30, 11);
    XData* data = NewData(g);
    RegionDocData& table = *Table(data);
    auto a = Box(LRect(2, 3, 12, 9));
    ASSERT_TRUE(table.AddRegion(a));
    table.Update(0);
    const double integral = a->GetIntegral();
    regiontest::Place(*a, LRect(2, 3, 22, 19));
    table.SetNormalized(true);
    table.RecalcAllRegions(*table.GetImageData());
    EXPECT_GT(a->GetIntegral(), integral);
    EXPECT_FALSE(table.IsNormalized());
    EXPECT_DOUBLE_EQ(table.GetRegionList().GetPageTotal().GetArea(), 40.0 * 30.0);
}

// ---------------------------------------------------------------- storage

class RegionStorage : public RegionTableTest
{
protected:
    // The table's block written alone into a file and read into the table
    // of another evaluation.
    XERROR RoundTrip(RegionDocData& from, RegionDocData& to)
    {
        return ovrtest::RoundTrip(m_dir / "table.vdx", from, to);
    }
};

TEST_F(RegionStorage, RegionsOfADamagedFileFarOutsideTheImageAreLeftOutAndTheUserIsTold)
{
    // A region may reach beyond the image, but not beyond twice its size on
    // every side (here x from -100 to 149, y from -80 to 119): a file with a
    // coordinate of 2^30 or -2^24 is damaged, and its far regions would
    // size the rows of their line lists by those coordinates. They are left
    // out when the evaluation is set up, and the user is told which.
    XData* data = NewData(regiontest::RandomImage(50, 40, 3));
    RegionDocData& table = *Table(data);
    RegionList& list = table.GetRegionList();
    auto far = [](std::vector<SV::T_POINT<int32_t>> points, int16_t number, const char* name) {
        auto polygon = std::make_shared<PolygonOverlay>();
        EXPECT_TRUE(polygon->SetPoints(points));
        polygon->recalcBounds();
        polygon->SetRegionNumber(number);
        polygon->SetName(SV::String(name), SV::String());
        return polygon;
    };
    ASSERT_TRUE(list.AppendRegion(Box(LRect(2, 2, 8, 12), 1)));
    ASSERT_TRUE(list.AppendRegion(Box(LRect(-20, -10, 10, 10), 2)));
    ASSERT_TRUE(list.AppendRegion(far({{5, 5}, {1 << 30, 5}, {5, 20}}, 3, "")));
    ASSERT_TRUE(list.AppendRegion(Box(LRect(-(1 << 24), 0, -(1 << 24) + 10, 10), 4)));
    ASSERT_TRUE(list.AppendRegion(far({{90, 0}, {149, 0}, {149, 119}}, 5, "Edge")));
    ASSERT_TRUE(list.AppendRegion(far({{90, 0}, {150, 0}, {150, 79}}, 6, "Past")));
    ASSERT_TRUE(list.AppendRegion(far({{0, 0}, {100000, 0}, {100000, 10}}, 7, "Far")));
    XData* other = NewData(regiontest::RandomImage(50, 40, 3));
    RegionDocData& read = *Table(other);
    ASSERT_EQ(RoundTrip(table, read), XERR_NONE);
    messages.clear();
    read.InitData(*other, INITDATA_LOADED);
    const RegionList& back = read.GetRegionList();
    std::vector<int16_t> kept;
    for (size_t i = 0; i < back.size(); ++i)
        kept.push_back(back.GetRegionAt(i)->GetRegionNumber());
    EXPECT_EQ(kept, (std::vector<int16_t>{1, 2, 5}))
        << "one partly outside the image and one on the bound's edge stay";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("is damaged: regions 3, 4, 6 \"Past\", 7 \"Far\" lay far outside "
                               "the image and were left out."),
              std::string::npos)
        << messages[0];
}

TEST_F(RegionStorage, TheBlockRoundTripsRegionsGroupsNamesAndSettings)
{
    // What the block stores comes back: regions with their numbers and
    // groups, group names, averages, the four names, the legend position,
    // the normalised flag, the label mode and formats, the page total, the
    // master descriptor and the export settings with their row choices.
    XData* data = NewData(regiontest::RandomImage(50, 40, 3));
    RegionDocData& table = *Table(data);
    RegionList& list = table.GetRegionList();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(table.AddRegion(Box(LRect(2 + 10 * i, 2, 8 + 10 * i, 12), 0, uint16_t(i / 2))));
    table.Update(0);
    list.GetGroups().GetGroup(1)->SetName("Liver");
    auto average = std::make_shared<AverageRegion>();
    average->AddRegion(list.GetRegionAt(0));
    average->AddRegion(list.GetRegionAt(1));
    list.GetAverages().push_back(average);
    list.AddRegion(average.get(), 0);
    table.Update(REGCHG_GROUPS);
    table.SetIntensityName("Counts");
    table.SetDensityName("Counts/Area");
    table.SetQuantityName("Mass");
    table.SetConcentrationName("Dose");
    table.SetLegendPosRelative(DPoint(0.25, 0.75));
    table.SetNormalized(true);
    list.SetRegionLabelMode(2);
    RegionLabelFormat free;
    free.SetColumnSelection({7, 8});
    list.SetFreeRegionLabelFormat(free);
    UniqueDescriptor descriptor(SV::String("Organs"), SV::String("M1"), UniqueStamp());
    table.SetMasterNameTableDescriptor(descriptor);
    RegionReportConfiguredExportParameter rows(table.GetTableExportParameter());
    rows.SetExportHeaderRows(true);
    rows.SetExportGroup0(false);
    table.SetTableExportParameter(rows);

    XData* other = NewData(regiontest::RandomImage(50, 40, 3));
    RegionDocData& read = *Table(other);
    ASSERT_EQ(RoundTrip(table, read), XERR_NONE);
    read.InitData(*other, INITDATA_LOADED);
    const RegionList& back = read.GetRegionList();
    ASSERT_EQ(back.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.GetRegionAt(i)->GetRegionNumber(), int16_t(i + 1));
        EXPECT_EQ(back.GetRegionAt(i)->GetGroupNumber(), uint16_t(i / 2));
    }
    ASSERT_NE(back.GetGroups().GetGroup(1), nullptr);
    EXPECT_EQ(back.GetGroups().GetGroup(1)->GetName(), "Liver");
    ASSERT_EQ(back.GetAverages().size(), 1u);
    EXPECT_EQ(back.GetAverages()[0]->GetMemberCount(), 2u);
    EXPECT_EQ(read.GetIntensityName(), "Counts");
    EXPECT_EQ(read.GetDensityName(), "Counts/Area");
    EXPECT_EQ(read.GetQuantityName(), "Mass");
    EXPECT_EQ(read.GetConcentrationName(), "Dose");
    EXPECT_EQ(read.GetLegendPosRelative().X(), 0.25);
    EXPECT_EQ(read.GetLegendPosRelative().Y(), 0.75);
    EXPECT_TRUE(read.IsNormalized());
    EXPECT_EQ(back.GetRegionLabelMode(), 2);
    EXPECT_EQ(back.GetFreeRegionLabelFormat().GetColumnSelection(),
              std::vector<unsigned short>({7, 8}));
    EXPECT_EQ(back.GetRegionLabelFormat().GetColumnSelection(), std::vector<unsigned short>({3}));
    EXPECT_EQ(back.GetPageTotal().GetArea(), list.GetPageTotal().GetArea());
    EXPECT_EQ(read.GetMasterNameTableDescriptor().name, "Organs");
    EXPECT_EQ(read.GetMasterNameTableDescriptor().id, "M1");
    const RegionReportConfiguredExportParameter readRows(read.GetTableExportParameter());
    EXPECT_TRUE(readRows.GetExportHeaderRows());
    EXPECT_FALSE(readRows.GetExportGroup0());
    EXPECT_TRUE(readRows.GetExportSumRows());
    table.Update(REGCHG_REPORT);
    EXPECT_EQ(Order(read), Order(table));
    EXPECT_EQ(Order(read), "1 2 A S0 3 4 S1");
}

TEST_F(RegionStorage, AFileWithoutNamesGetsTheStudysDefaults)
{
    // A block without tags 6-9 reads the defaults of mode 0: the quantity
    // is "Activity" in the whole-body studies, "Quantity" elsewhere, and the
    // concentration "Concentration" (the settings' default is "Conc.").
    ovrtest::Holder bare([](XLoadList* l, short) {
        static short normalized = 0;
        l->Registrate(10, &normalized, 1);
    });
    for (uint16_t id : {STUDY_2D, STUDY_WHOLE_BODY, STUDY_WHOLE_BODY_PRO, STUDY_TLC2D}) {
        UseStudy(id);
        XData* data = NewData();
        RegionDocData& table = *Table(data);
        table.SetQuantityName("x");
        ASSERT_EQ(ovrtest::RoundTrip(m_dir / "bare.vdx", bare, table), XERR_NONE);
        EXPECT_EQ(table.GetIntensityName(), "Intensity") << id;
        EXPECT_EQ(table.GetDensityName(), "Intensity/Area") << id;
        EXPECT_EQ(table.GetQuantityName(),
                  id == STUDY_WHOLE_BODY || id == STUDY_WHOLE_BODY_PRO ? "Activity" : "Quantity")
            << id;
        EXPECT_EQ(table.GetConcentrationName(), "Concentration") << id;
    }
}

TEST_F(RegionStorage, AveragesAreWrittenOnlyWhenThereAreAny)
{
    // The report block's tag 101 holds the averages and is left out when
    // the list has none; a reader always takes it.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    ASSERT_TRUE(table.AddRegion(Box(LRect(2, 2, 8, 8))));
    table.Update(0);
    auto averagesStored = [&]() {
        {
            XLoader w((m_dir / "t.vdx").c_str(), XLOAD_SAVE);
            EXPECT_EQ(w.Write(&table), XERR_NONE);
        }
        bool seen = false;
        ovrtest::Holder probe([&seen](XLoadList* l, short) {
            l->Registrate(2, XLoadList::RegisterLink([&seen](XLoadList* inner, short, void*) {
                              inner->Registrate(
                                  101,
                                  XLoadList::LoaderLink([&seen](XLoader*, void*) { seen = true; }));
                          }));
        });
        XLoader r((m_dir / "t.vdx").c_str(), XLOAD_LOAD);
        EXPECT_EQ(r.Read(&probe), XERR_NONE);
        return seen;
    };
    EXPECT_FALSE(averagesStored());
    ASSERT_TRUE(table.AddRegion(Box(LRect(12, 2, 18, 8))));
    auto average = std::make_shared<AverageRegion>();
    average->AddRegion(table.GetRegionList().GetRegionAt(0));
    average->AddRegion(table.GetRegionList().GetRegionAt(1));
    table.GetRegionList().GetAverages().push_back(average);
    table.Update(REGCHG_GROUPS);
    EXPECT_TRUE(averagesStored());
}

// The label block of an older file: tag 16 with the old formats under 1.
ovrtest::Holder OldLabels(short count, std::vector<unsigned char> selected,
                          std::vector<RegionLabelFormat>* formats)
{
    return ovrtest::Holder([=](XLoadList* l, short) {
        l->Registrate(16, XLoadList::RegisterLink([=](XLoadList* inner, short, void*) {
                          inner->Registrate(1, XLoadList::LoaderLink([=](XLoader* w, void*) {
                                                short n = count;
                                                (void)w->WriteShortItem(&n, 1);
                                                if (!selected.empty())
                                                    (void)w->WriteByteItem(
                                                        selected.data(), int32_t(selected.size()));
                                                for (RegionLabelFormat& f : *formats)
                                                    (void)w->Write(&f);
                                            }));
                      }));
    });
}

TEST_F(RegionStorage, OldLabelFormatsTakeTheFirstSelectedOfFour)
{
    // The first selected of at most four old formats becomes the current
    // one with its index as the label mode; a fifth selection byte is never
    // looked at; a count beyond the entry's bytes leaves the labels alone.
    std::vector<RegionLabelFormat> formats(5);
    for (size_t i = 0; i < formats.size(); ++i)
        formats[i].SetColumnSelection({static_cast<unsigned short>(10 + i)});
    formats[2].SetLabelFlags(0x14);
    struct Case
    {
        short count;
        std::vector<unsigned char> selected;
        int mode;                   // -1: unchanged
        unsigned short firstColumn; // of the current format
    } cases[] = {
        {5, {0, 0, 1, 1, 0}, 2, 12},
        {5, {0, 0, 0, 0, 1}, -1, 1},
        {1, {1}, 0, 10},
        {0, {}, -1, 1},
        {30000, {1, 1}, -1, 1},
        {-3, {}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        XData* data = NewData();
        RegionDocData& table = *Table(data);
        table.GetRegionList().SetRegionLabelMode(1);
        std::vector<RegionLabelFormat> stored(
            formats.begin(),
            formats.begin() +
                std::min<size_t>(formats.size(), size_t(std::max<short>(c.count, 0))));
        ovrtest::Holder file = OldLabels(c.count, c.selected, &stored);
        ASSERT_EQ(ovrtest::RoundTrip(m_dir / "old.vdx", file, table), XERR_NONE);
        const RegionList& list = table.GetRegionList();
        EXPECT_EQ(list.GetRegionLabelMode(), c.mode < 0 ? 1 : c.mode);
        ASSERT_FALSE(list.GetRegionLabelFormat().GetColumnSelection().empty());
        EXPECT_EQ(list.GetRegionLabelFormat().GetColumnSelection()[0], c.firstColumn);
        if (c.mode == 2) {
            EXPECT_EQ(list.GetRegionLabelFormat().GetLabelFlags(), 0x14);
        }
    }
}

// ---------------------------------------------------------------- settings

TEST_F(RegionDocDataTest, SettingsKeysAsConfigparserReadsThem)
{
    // The module's keys in the extension's group: group defaults, the four
    // names, the free label format, the label mode, the legend position and
    // the work table key. Read back, a missing "ConcentrationName" gives
    // "Conc." and the group flags come back together.
    XData* data = NewData();
    RegionDocData& table = *Table(data);
    table.GetRegionList().GetGroups().SetDefFlags(GRPFLAG_SUM | GRPFLAG_TOTAL |
                                                  GRPFLAG_STDS_GROUPED);
    table.SetIntensityName("Counts");
    table.SetDensityName("Counts/Area");
    table.SetQuantityName("Mass");
    table.SetConcentrationName("Dose");
    table.SetLegendPosRelative(DPoint(0.5, 0.125));
    table.GetRegionList().SetRegionLabelMode(3);
    table.GetWorkNameTable().SetTitle("Spots");
    table.WriteConfig(doc);

    const std::string out =
        Python("import configparser, sys\n"
               "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
               "c.optionxform = str\n"
               "c.read(sys.argv[1], encoding='latin-1')\n"
               "g = c[sys.argv[2]]\n"
               "for k in ['ShowSum', 'ShowRemainder', 'ShowTotal', 'GroupStds', 'HideStds',\n"
               "          'IntensityName', 'DensityName', 'ConcentrationName', 'QuantityName',\n"
               "          'RegionLabels.3.Label', 'RegionLabelsSelected', 'RegionLegendPos',\n"
               "          'CFG_NAMETABLE']:\n"
               "    print(k + '=' + g.get(k, '<missing>'))\n",
               m_dir / "prefs.ini" + " '" + doc->GetName().StdString() + "'");
    EXPECT_EQ(out, "ShowSum=1\nShowRemainder=0\nShowTotal=1\nGroupStds=1\nHideStds=0\n"
                   "IntensityName=Counts\nDensityName=Counts/Area\nConcentrationName=Dose\n"
                   "QuantityName=Mass\nRegionLabels.3.Label=\nRegionLabelsSelected=3\n"
                   "RegionLegendPos=0.5 0.125\nCFG_NAMETABLE=Spots\n");

    config.SetGroup(doc->GetName());
    config.DeleteKey(SV::String("ConcentrationName"));
    config.WriteKey(SV::String("HideStds"), SV::String("1"));
    config.WriteKey(SV::String("ShowSum"), SV::String("0"));
    XData* fresh = NewData();
    RegionDocData& read = *Table(fresh);
    read.ReadConfig(doc);
    EXPECT_EQ(read.GetRegionList().GetGroups().GetDefFlags(),
              uint32_t(GRPFLAG_TOTAL | GRPFLAG_STDS_GROUPED | GRPFLAG_STDS_HIDDEN));
    EXPECT_EQ(read.GetIntensityName(), "Counts");
    EXPECT_EQ(read.GetConcentrationName(), "Conc.");
    EXPECT_EQ(read.GetQuantityName(), "Mass");
    EXPECT_EQ(read.GetRegionList().GetRegionLabelMode(), 3);
    EXPECT_EQ(read.GetLegendPosRelative().X(), 0.5);
    EXPECT_EQ(read.GetLegendPosRelative().Y(), 0.125);
    EXPECT_EQ(read.GetWorkNameTable().GetTitle(), "Spots");
    EXPECT_EQ(read.GetColumns().ColumnById(RCOL_INTEGRAL)->GetName(), "Counts")
        << "the header names follow the names read";

    // A damaged legend place keeps the one before: not a number, or so far
    // away that the legend's coordinates would overflow.
    for (const char* damaged : {"nan 0.5", "0.5 inf", "1e300 0.25", "0.25 -150"}) {
        config.WriteKey(SV::String("RegionLegendPos"), SV::String(damaged));
        RegionDocData& again = *Table(NewData());
        again.ReadConfig(doc);
        EXPECT_EQ(again.GetLegendPosRelative().X(), RegionDocData::DefaultLegendPos) << damaged;
        EXPECT_EQ(again.GetLegendPosRelative().Y(), RegionDocData::DefaultLegendPos) << damaged;
    }
}

TEST_F(RegionDocDataTest, NewEvaluationsTakeTheMasterDescriptorAndLoseNameIdsOutsideMasterMode)
{
    // A new evaluation records the master table's descriptor; outside the
    // studies that apply the master table the "Name ID" column goes.
    RegionMasterNameTable::Instance().SetName("Organs");
    UseStudy(STUDY_2D_PLUS);
    XData* plain = NewData();
    EXPECT_EQ(Table(plain)->GetMasterNameTableDescriptor().name, "Organs");
    EXPECT_EQ(Table(plain)->GetColumns().ColumnById(RCOL_NAME_ID), nullptr);
    UseStudy(STUDY_2D_PLUS, 0x2007);
    XData* master = NewData();
    ASSERT_TRUE(master->ApplyMasterNameTable());
    const XColumn* nameId = Table(master)->GetColumns().ColumnById(RCOL_NAME_ID);
    ASSERT_NE(nameId, nullptr);
    EXPECT_EQ(nameId->Id(), RCOL_NAME_ID);
}

} // namespace VEXA_UNITY_ID
} // namespace
