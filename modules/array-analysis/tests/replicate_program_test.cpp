// The replicate plot and the schematic display as the program runs them:
// the image and result table modules and this module loaded from their
// files in the studies "Array Quorix" (a 16-bit membrane of duplicate
// spots) and "Microarray" (a slide of an 8-bit and a 16-bit channel). A
// grid with its probes laid over the spots is calculated by the result
// table (its commands only), the replicate numbers of the calculated
// values are numpy's, the slide display's maximum level is the deeper
// channel's, and the evaluation saved and opened again shows the same
// numbers. With VEXA_REPLICATE_TRIAL_DIR set, the images and evaluations
// are written there for a trial of the program.
#include "modules/array-analysis/tests/replicate_fixture.h"
#include "modules/array-analysis/tests/histogram_fixture.h"

#include "array/display/elemental_color.h"
#include "base/persist/file_io.h"
#include "framework/data/study.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "graphtable/core/x_report.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/array-analysis/elemental_commands.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/test_support.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using replicatetest::Computed;
using replicatetest::Spots;

constexpr uint16_t kQuorix = 4000;
constexpr uint16_t kMicroarray = 4200;
constexpr int kRows = 6, kCols = 8, kPitch = 20;
constexpr uint32_t kWidth = kCols * kPitch + 20, kHeight = kRows * kPitch + 20;

// The probe of a spot: pairs side by side, the last row's first four
// spots one probe of four.
int32_t ProbeNumber(int r, int c)
{
    if (r == kRows - 1 && c < 4) return 100;
    return 1 + r * kCols / 2 + c / 2;
}

// The grid of the image: one field of spots of radius 6 at the cells'
// centres, numbered by probe, with the channels given.
std::unique_ptr<GridData> ProbeGrid(short channels)
{
    auto grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 1),
        [](short, short) {
            auto info = gridtest::Spotting(kRows, kCols, 6);
            info->InitRepeatPattern(true);
            for (short r = 0; r < kRows; ++r)
                for (short c = 0; c < kCols; ++c)
                    info->SetRepeatPatternEntry(r, c, PatternEntry(0, ProbeNumber(r, c), -1), true);
            return info;
        },
        gridtest::LRect(10, 10, 10 + kCols * kPitch - 1, 10 + kRows * kPitch - 1));
    grid->SetChannels(channels);
    return grid;
}

// The second channel of a slide against the first, by probe: a quarter,
// the same, four times (the classes down, even and up of a ratio).
double Tilt(int32_t probe)
{
    constexpr double kTilt[] = {0.25, 1.0, 4.0};
    return kTilt[probe % 3];
}

// Gaussian spots on a flat 100: each probe's amplitude its own, each
// spot's off by a few per cent; the scale for the channel's depth,
// tilted by probe for a slide's second channel.
std::vector<int> Spots16(double scale, bool tilted)
{
    std::vector<double> v(size_t(kWidth) * kHeight, 100 * scale);
    uint32_t x = 2463534242u;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const int32_t probe = ProbeNumber(r, c);
            const double base = 800 + (probe * 7919 % 97) * 40.0;
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const double amplitude =
                scale * base * (tilted ? Tilt(probe) : 1.0) * (0.94 + double(x % 1000) / 8000.0);
            const double cx = 10 + c * kPitch + (kPitch - 1) / 2.0;
            const double cy = 10 + r * kPitch + (kPitch - 1) / 2.0;
            for (int y = 0; y < int(kHeight); ++y)
                for (int px = 0; px < int(kWidth); ++px) {
                    const double dx = px - cx, dy = y - cy;
                    if (dx * dx + dy * dy > 100) continue;
                    v[size_t(y) * kWidth + size_t(px)] +=
                        amplitude * std::exp(-(dx * dx + dy * dy) / (2 * 2.0 * 2.0));
                }
        }
    std::vector<int> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = int(std::lround(std::min(v[i], 65535.0)));
    return out;
}

std::string WriteImage(const std::string& file, int bits, double scale, bool tilted = false)
{
    const std::vector<int> levels = Spots16(scale, tilted);
    EXPECT_TRUE(imagetest::WriteGreyTiff(file, kWidth, kHeight, bits, [&](int x, int y) {
        return levels[size_t(y) * kWidth + size_t(x)];
    }));
    return file;
}

class ReplicateProgram : public ::testing::Test
{
protected:
    ReplicateProgram()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        // The composition of a slide's channels: as chosen.
        answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        const char* trial = std::getenv("VEXA_REPLICATE_TRIAL_DIR");
        folder = trial && *trial ? std::string(trial) : dir.Path();
    }
    ~ReplicateProgram() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        app.Stop();
        moduletest::TerminateFormats();
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    void UseStudy(const char* name, uint16_t id, std::initializer_list<TestXApp::Entry> docs)
    {
        study = app.AddStudy(name, id, id, 3001, 0, docs);
        study->SetLoadTag(id);
        app.ChangeStudyByStudyId(id, id);
    }
    XData* Open(const std::string& file)
    {
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        const size_t before = app.GetXDataList().size();
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().size() == before) return nullptr;
        XData* data = app.GetXDataList().back();
        app.ActivateData(data);
        return data;
    }
    // The grid laid over the image, then calculated: the result table
    // takes it through its commands as the measurement controls hand it.
    static GridData* Calculate(XData& data, std::unique_ptr<GridData> grid)
    {
        auto* array = static_cast<GridData*>(data.GetData(70));
        if (!array) return nullptr;
        array->Copy(*grid);
        array->InitGrid(15);
        array->InitLevel(3);
        (void)data.CmdToXId(70, 1004, 0x40);
        (void)data.CmdToXId(70, 1006, 0);
        return array;
    }
    // The spots of a slide as the check reads a ratio: "<probe> <master>
    // <client>", the two channels' values of the displayed kind.
    static std::string RatioProbeLines(GridArray& grid, const ElementalData& elemental)
    {
        const ElementalRatioParameter& ratio = elemental.GetRatioParameter();
        const short kind = elemental.GetElemental(0);
        const auto master = GetElementalValue::CreateDotElemental(kind, ratio.GetMasterIndex());
        const auto client = GetElementalValue::CreateDotElemental(kind, ratio.GetClientIndex());
        std::unordered_map<const ArrayFeature*, size_t> seen;
        std::string out;
        for (GridDot* dot : Spots(grid)) {
            const size_t i = seen.emplace(dot->GetFeature().get(), seen.size()).first->second;
            double a = 0, b = 0;
            const bool has = Replicates::HasValue(master->GetValue(a, dot, dot)) &&
                             Replicates::HasValue(client->GetValue(b, dot, dot));
            out += std::to_string(i) + " " + replicatetest::Number(has ? a : 1e100) + " " +
                   replicatetest::Number(has ? b : 1e100) + "\n";
        }
        return out;
    }
    // The replicate numbers of the evaluation against numpy's over the
    // array's calculated values; for a ratio, over the two channels' values.
    void CheckAgainstNumpy(XData& data, const ElementalData* ratio = nullptr)
    {
        DuplicateCorrelationDocData* part = DuplicateCorrelationDoc::GetReplicateData(&data);
        ASSERT_NE(part, nullptr) << "the replicate part in the study";
        auto* array = static_cast<GridData*>(data.GetData(70));
        ASSERT_NE(array, nullptr);
        ASSERT_TRUE(part->GetValueGetter());
        VexaTest::TempFolder scratch("replicate-program");
        const std::string spots = scratch / "spots.txt", ours = scratch / "ours.txt";
        ASSERT_TRUE(VexaTest::WriteFile(
            spots, ratio ? RatioProbeLines(*array, *ratio)
                         : replicatetest::ProbeLines(*array, *part->GetValueGetter())));
        ASSERT_TRUE(VexaTest::WriteFile(ours, Computed(*part, *array)));
        EXPECT_EQ(replicatetest::RunScript(
                      "replicates_check.py",
                      "'" + spots + "' " +
                          std::to_string(part->GetRepetitionParameter().GetMeanMode()) +
                          (part->IsRelative() ? " 1 '" : " 0 '") + ours + "'"),
                  "OK\n");
    }

    VexaTest::TempFolder dir{"replicate-program"};
    std::string folder;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    TestXApp app;
    Study* study = nullptr;
};

TEST_F(ReplicateProgram, AMembraneOfDuplicatesIsPlottedFromItsCalculatedSpots)
{
    UseStudy("Array Quorix", kQuorix,
             {{"Single Grayscale Image", "vximg510.dll"},
              {"Array Result Table", "dezev510.dll"},
              {"Array Probe Table", "zidi2510.dll"},
              {"Array Replicates", "zidi2510.dll"},
              {"Array Elemental Display", "zidi2510.dll"}});
    const std::string tif = WriteImage(folder + "/replicates-membrane.tif", 16, 1.0);
    XData* data = Open(tif);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    GridData* array = Calculate(*data, ProbeGrid(1));
    ASSERT_NE(array, nullptr);
    for (GridDot* dot : Spots(*array))
        ASSERT_TRUE(dot->IsCalculated());
    DuplicateCorrelationDocData* part = DuplicateCorrelationDoc::GetReplicateData(data);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetPairStatistic().Count(), (kRows - 1) * kCols / 2 + 2);
    EXPECT_EQ(part->GetDeviationStatistic().Count(), kRows * kCols);
    CheckAgainstNumpy(*data);
    const double slope = part->GetPairStatistic().GetRegressionXY();
    EXPECT_NEAR(slope, 1.0, 0.2) << "duplicates of one amplitude";

    const std::string file = folder + "/replicates-membrane.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);
    XData* again = Open(file);
    ASSERT_NE(again, nullptr) << (messages.empty() ? "" : messages.front());
    DuplicateCorrelationDocData* reread = DuplicateCorrelationDoc::GetReplicateData(again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetPairStatistic().Count(), part->GetPairStatistic().Count());
    EXPECT_DOUBLE_EQ(reread->GetPairStatistic().GetRegressionXY(), slope);
    CheckAgainstNumpy(*again);
    auto* loaded = static_cast<GridData*>(again->GetData(70));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Spots(*loaded)[3], Spots(reread->GetSnapshot())[3])
        << "the snapshot's spots are the array's";
    Spots(*loaded)[3]->Select(true);
    EXPECT_EQ(loaded->CountDotsWithProperty(&GridDot::IsSelected), 1);
    EXPECT_EQ(reread->GetSnapshot().CountDotsWithProperty(&GridDot::IsSelected), 1);
}

TEST_F(ReplicateProgram, ASlideOfTwoChannelsTakesTheDeeperChannelsLevel)
{
    UseStudy("Microarray", kMicroarray,
             {{"Multiple Grayscale Image", "vxim_510.dll"},
              {"Slide Result Table", "dezev510.dll"},
              {"Slide Probe Table", "zidi2510.dll"},
              {"Array Elemental Display", "zidi2510.dll"},
              {"Array Replicates", "zidi2510.dll"}});
    // The first channel of 8 bits, the second of 16, composed as one
    // evaluation the way the composition does it.
    const std::string cy3 = WriteImage(folder + "/replicates-slide-cy3.tif", 8, 0.05);
    const std::string cy5 = WriteImage(folder + "/replicates-slide-cy5.tif", 16, 0.05, true);
    XData* data = Open(cy3);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = dynamic_cast<MultiGrayScaleImage*>(data->GetDocData(16));
    ASSERT_NE(image, nullptr) << "the multi-channel image part";
    {
        XERROR e = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(SV::String(cy5.c_str()), "", &e, false));
        ASSERT_TRUE(access) << e;
        ASSERT_EQ(access->Open(SV::DirEntry(SV::String(cy5.c_str())), XFILE_READ, false),
                  XERR_NONE);
        MultiGrayScaleImage::ChannelParameter p;
        p.SetParameterFileName(access->GetFileName());
        p.SetImageFileName(access->GetDisplayImageName());
        p.SetImageFileFormat(access->GetFormatDescription().GetName());
        p.SetImageFileIndex(0);
        p.MakeDescription(1);
        p.SetIsVisible(true);
        p.SetColor(SV::Color(SV::COL_RED));
        ASSERT_EQ(image->LoadChannel(access, p, false), XERR_NONE);
    }
    app.InitData(*data, INITDATA_NEW);
    ASSERT_EQ(image->GetChannelCount(), 2u);
    GridData* array = Calculate(*data, ProbeGrid(2));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetChannels(), 2);
    for (GridDot* dot : Spots(*array))
        ASSERT_TRUE(dot->IsCalculated());

    auto* slide = dynamic_cast<SlideElementalDocData*>(ElementalDoc::GetElementalData(data));
    ASSERT_NE(slide, nullptr) << "the slide kind of the schematic display";
    const double deep = image->GetChannelParameter(1).GetMaxActivity();
    EXPECT_GT(deep, image->GetChannelParameter(0).GetMaxActivity());
    EXPECT_EQ(slide->GetElementalData().GetMaxLevel(), deep);
    // The schematic display's ratio of the second channel to the first, as
    // picked in its panel: the probes' three tilts are the three colours,
    // the same for every spot of one tilt.
    ASSERT_TRUE(ChangeElementalRatioClientCommand(*data, slide, short(1)).Do());
    {
        const std::shared_ptr<GetElementalColor> colour =
            slide->GetElementalData().BuildGetElementalColor(0);
        ASSERT_TRUE(colour);
        const std::vector<GridDot*> master = Spots(slide->GetCompareMaster());
        const std::vector<GridDot*> client = Spots(slide->GetCompareClient());
        ASSERT_EQ(master.size(), size_t(kRows * kCols));
        ASSERT_EQ(client.size(), master.size());
        std::map<int, std::set<uint16_t>> byTilt;
        for (size_t i = 0; i < master.size(); ++i)
            byTilt[ProbeNumber(int(i) / kCols, int(i) % kCols) % 3].insert(
                colour->GetDotColor(master[i], client[i]));
        // Green below, grey between, red above (the three colours of a
        // ratio's table).
        const std::map<int, std::set<uint16_t>> expected{{0, {10}}, {1, {8}}, {2, {12}}};
        EXPECT_EQ(byTilt, expected);
    }
    DuplicateCorrelationDocData* part = DuplicateCorrelationDoc::GetReplicateData(data);
    ASSERT_NE(part, nullptr);
    EXPECT_GT(part->GetPairStatistic().Count(), 0);
    CheckAgainstNumpy(*data, &slide->GetElementalData());

    const std::string file = folder + "/replicates-slide.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);
    XData* again = Open(file);
    ASSERT_NE(again, nullptr) << (messages.empty() ? "" : messages.front());
    auto* reread = dynamic_cast<SlideElementalDocData*>(ElementalDoc::GetElementalData(again));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetElementalData().GetMaxLevel(), deep);
    ASSERT_NE(DuplicateCorrelationDoc::GetReplicateData(again), nullptr);
    EXPECT_EQ(DuplicateCorrelationDoc::GetReplicateData(again)->GetPairStatistic().Count(),
              part->GetPairStatistic().Count());
}

// The filter histogram as the program runs it, from this module's file
// beside the result table's: built from the calculated membrane, its counts
// numpy's; a range selects the spots numpy finds and the result table takes
// them over (its rows selected, its current spot one of them); opened from
// its file, the evaluation shows the same histogram at once.
TEST_F(ReplicateProgram, TheFilterHistogramCountsAndSelectsTheCalculatedSpots)
{
    UseStudy("Array Quorix", kQuorix,
             {{"Single Grayscale Image", "vximg510.dll"},
              {"Array Result Table", "dezev510.dll"},
              {"Array Elemental Display", "zidi2510.dll"},
              {"Filter Elemental Histogram", "zidi2510.dll"}});
    XData* data = Open(WriteImage(folder + "/histogram-membrane.tif", 16, 1.0));
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    GridData* array = Calculate(*data, ProbeGrid(1));
    ASSERT_NE(array, nullptr);
    auto* part = dynamic_cast<GridHistogramDocData*>(data->GetDocData(GridHistogramDoc::XID));
    ASSERT_NE(part, nullptr) << "the histogram's part in the study";
    ASSERT_TRUE(part->HasData());
    EXPECT_EQ(part->GetXName().StdString(), "Integral");
    EXPECT_EQ(part->GetYName().StdString(), "Counts");
    const std::string spots = folder + "/histogram-spots.txt";
    ASSERT_TRUE(VexaTest::WriteFile(spots, histogramtest::SpotLines(*part, *array)));
    const std::string counts = histogramtest::Counts(part->GetHistogramInfo());
    EXPECT_EQ(counts, replicatetest::RunScript("histogram_check.py", "counts '" + spots + "'"));

    const HistogramInfo& h = part->GetHistogramInfo();
    const double low = h.GetMinData() + 0.3 * (h.GetMaxData() - h.GetMinData());
    const double high = h.GetMinData() + 0.8 * (h.GetMaxData() - h.GetMinData());
    part->SelectRange(low, high);
    const std::string selected = histogramtest::SelectedIndices(*array);
    EXPECT_EQ(selected, replicatetest::RunScript("histogram_check.py",
                                                 "select '" + spots + "' " +
                                                     replicatetest::Number(low) + " " +
                                                     replicatetest::Number(high)));
    ASSERT_NE(selected, "\n");
    auto* table = dynamic_cast<XReport*>(data->GetDocData(70));
    ASSERT_NE(table, nullptr);
    int32_t rows = 0;
    for (int32_t i = 0; i < table->GetRowCount(); ++i)
        rows += table->IsRowSelected(i) ? 1 : 0;
    EXPECT_EQ(rows, array->CountDotsWithProperty(&GridDot::IsSelected));
    ASSERT_NE(array->GetFirstSelectedDot(), nullptr) << "the table's current spot";
    EXPECT_TRUE(array->GetFirstSelectedDot()->IsSelected());

    const std::string file = folder + "/histogram-membrane.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);
    XData* again = Open(file);
    ASSERT_NE(again, nullptr) << (messages.empty() ? "" : messages.front());
    auto* reread = dynamic_cast<GridHistogramDocData*>(again->GetDocData(GridHistogramDoc::XID));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(histogramtest::Counts(reread->GetHistogramInfo()), counts);
}

// The result table open when the evaluation was saved opens again with it;
// saved with the table closed, it stays closed.
TEST_F(ReplicateProgram, TheResultTableOpenWhenSavedOpensAgainWithTheEvaluation)
{
    constexpr short kResultTable = 78;
    UseStudy("Array Quorix", kQuorix,
             {{"Single Grayscale Image", "vximg510.dll"},
              {"Array Result Table", "dezev510.dll"},
              {"Array Probe Table", "zidi2510.dll"}});
    XData* data = Open(WriteImage(folder + "/table-membrane.tif", 16, 1.0));
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    ASSERT_NE(Calculate(*data, ProbeGrid(1)), nullptr);
    ASSERT_TRUE(app.ShowDocData(kResultTable, data));
    ASSERT_TRUE(data->HasWindow(kResultTable));
    const std::string open = folder + "/table-open.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, open), XERR_NONE);
    ASSERT_TRUE(data->Close(data->GetDocWindow(kResultTable)));
    ASSERT_FALSE(data->HasWindow(kResultTable));
    const std::string shut = folder + "/table-shut.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, shut), XERR_NONE);
    delete data;

    XData* again = Open(open);
    ASSERT_NE(again, nullptr) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(again->HasWindow(again->GetMasterId()));
    EXPECT_TRUE(again->HasWindow(kResultTable)) << "open when saved";
    delete again;
    XData* closed = Open(shut);
    ASSERT_NE(closed, nullptr) << (messages.empty() ? "" : messages.front());
    EXPECT_FALSE(closed->HasWindow(kResultTable)) << "closed when saved";
}

} // namespace VEXA_UNITY_ID
} // namespace
