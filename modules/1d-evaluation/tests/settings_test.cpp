// The 1D profile document's settings group: defaults of an empty group, the
// lane width in the image's length unit, the study's default of the image
// band labels, what each configuration id reads and writes, finder texts
// left alone, and the written group as Python's configparser reads it.
#include "base/geometry/format_util.h"
#include "data1d/lane/line_lane.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using d1test::S;

class Settings : public d1test::D1Test
{
protected:
    // An evaluation without image, so that no image changes the work mode,
    // with a lane finder whose width the settings set.
    LaneDocData* Fresh()
    {
        LaneDocData* lanes = Lanes(NewData(""));
        lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(0.0, 0));
        return lanes;
    }
    void Set(const char* key, const char* value)
    {
        config.SetGroup(doc->GetName());
        config.WriteKey(SV::String(key), SV::String(value));
    }
    // configparser's reading of a value: without blanks at its end.
    static std::string Trimmed(std::string value)
    {
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        return value;
    }
    std::string Get(const char* key)
    {
        config.SetGroup(doc->GetName());
        return config.ReadKey(SV::String(key)).StdString();
    }
    std::vector<std::string> Keys() { return moduletest::Keys(config, doc->GetName()); }
    static bool Has(const std::vector<std::string>& keys, const char* key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

TEST_F(Settings, AnEmptyGroupGivesTheDefaults)
{
    LaneDocData* lanes = Fresh();
    lanes->ReadSettings(doc);
    EXPECT_EQ(lanes->GetWorkMode(), 0);
    EXPECT_EQ(lanes->GetApply().StdString(), "Profile Data");
    EXPECT_EQ(lanes->GetLanes().GetLaneViewMode(), 0);
    EXPECT_EQ(lanes->GetLanes().GetBaseViewMode(), 1);
    EXPECT_EQ(lanes->GetLanes().GetPeakMode(), 0);
    EXPECT_EQ(lanes->LaneData::GetFlags() & 0xF0000, 0x50000) << "borders and band positions";
    EXPECT_EQ(lanes->GetLanes().GetFlags() & 0xF0, 0) << "no summary rows";
    EXPECT_EQ(lanes->GetLanes().GetPercentReference(), -2);
    // No stored "ProfileWidth": the lane finder's width stays for the lane
    // control to start from (2.0 of the image's unit was a lane of two
    // pixels here, of hundreds at a pixel size of a hundredth).
    EXPECT_EQ(lanes->GetHalfLaneWidthPixel(), 0.0);
    EXPECT_EQ(lanes->GetLabel(LaneGraphData::LABEL_GRAPH_BANDS).GetColumnSelection(),
              std::vector<unsigned short>{2});
    EXPECT_EQ(lanes->GetLabel(LaneGraphData::LABEL_IMAGE_BANDS).GetColumnSelection(),
              std::vector<unsigned short>{18})
        << "the 1D evaluation study labels bands on the image with column 18";
}

TEST_F(Settings, TheImageBandLabelsDefaultByStudy)
{
    Study* tlc = app.AddStudy("1D Thin Layer Chromatography", 2300, 2300, 3002, 0, {});
    Study* runlength = app.AddStudy("1D Run-Length", 2200, 2200, 3003, 0, {});
    for (const auto& [s, columns] : {std::make_pair(tlc, std::vector<unsigned short>{2}),
                                     std::make_pair(runlength, std::vector<unsigned short>{18})}) {
        app.SetActiveStudy(s);
        LaneDocData* lanes = Fresh();
        lanes->ReadSettings(doc);
        EXPECT_EQ(lanes->GetLabel(LaneGraphData::LABEL_IMAGE_BANDS).GetColumnSelection(), columns)
            << s->GetName().StdString();
    }
    app.SetActiveStudy(study);
}

TEST_F(Settings, TheLaneWidthIsStoredInTheImagesLengthUnit)
{
    // A pixel size of 0.05 and a half width of 9.5 pixels: 20 pixels, 1.0.
    LaneDocData* lanes = Fresh();
    lanes->SetResolution(0.05);
    lanes->SetHalfLaneWidthPixel(9.5);
    lanes->WriteSettings(doc);
    const VexaTest::ProgramResult r =
        d1test::Python(dir,
                       "import configparser, sys\n"
                       "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                       "c.optionxform = str\n"
                       "c.read(sys.argv[1], encoding='latin-1')\n"
                       "print(float(c[sys.argv[2]]['ProfileWidth']))\n",
                       {dir / "prefs.ini", doc->GetName().StdString()});
    EXPECT_EQ(r.output, "1.0\n") << r;
    lanes->SetHalfLaneWidthPixel(0.0);
    lanes->ReadProfileWidth(doc);
    EXPECT_EQ(lanes->GetHalfLaneWidthPixel(), 9.5);

    // A width that is no positive number is the default 2.0 (40 pixels
    // here); one below a pixel is one pixel.
    for (const auto& [text, half] : {std::make_pair("nan", 19.5), std::make_pair("-3", 19.5),
                                     std::make_pair("0", 19.5), std::make_pair("0.01", 0.0)}) {
        Set("ProfileWidth", text);
        lanes->ReadProfileWidth(doc);
        EXPECT_EQ(lanes->GetHalfLaneWidthPixel(), half) << text;
    }
}

TEST_F(Settings, TheWrittenGroupReadsBackAsPythonsConfigparserSeesIt)
{
    LaneDocData* lanes = Fresh();
    (void)lanes->ChangeApply(SV::String("Invers Data"));
    (void)lanes->GetLanes().SetLaneViewMode(2);
    (void)lanes->GetLanes().SetBaseViewMode(2, false);
    (void)lanes->GetLanes().SetPeakMode(1);
    lanes->LaneData::SetFlags(0x20000, true);
    lanes->LaneData::SetFlags(0x40000, false);
    lanes->GetLanes().SetFlagsInPattern(0xF0, 0x10 | 0x80);
    (void)lanes->GetLanes().SetPercentReference(-1);
    doc->SaveConfig(*lanes->GetXData(), -1);
    const VexaTest::ProgramResult r = d1test::Python(
        dir,
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='latin-1')\n"
        "g = c[sys.argv[2]]\n"
        "for k in ['ApplyData', 'LaneViewMode', 'BaseViewMode', 'PeakPositionMode',\n"
        "          'DrawLaneBorder', 'DrawLaneMiddle', 'DrawPeakBound', 'DrawPeakPosition',\n"
        "          'ShowTotal', 'ShowSum', 'ShowRemainder', 'ShowHeader', 'PercentReference',\n"
        "          'LegendOverlayPos', 'ProfileExportWithHeader', 'ProfileExportAllRows',\n"
        "          'PeakMatrixCount', 'LanePeakLabel.Label', 'ImageLaneLabel.Size']:\n"
        "    print(k + '=' + g.get(k, 'missing'))\n"
        "print('PeakMatrixStart=%g' % float(g['PeakMatrixStart']))\n",
        {dir / "prefs.ini", doc->GetName().StdString()});
    ASSERT_TRUE(r.Succeeded()) << r;
    EXPECT_EQ(r.output, "ApplyData=Invers Data\n"
                        "LaneViewMode=2\n"
                        "BaseViewMode=2\n"
                        "PeakPositionMode=1\n"
                        "DrawLaneBorder=1\n"
                        "DrawLaneMiddle=1\n"
                        "DrawPeakBound=0\n"
                        "DrawPeakPosition=0\n"
                        "ShowTotal=1\n"
                        "ShowSum=0\n"
                        "ShowRemainder=0\n"
                        "ShowHeader=1\n"
                        "PercentReference=-1\n"
                        "LegendOverlayPos=0.88 0.88\n"
                        "ProfileExportWithHeader=1\n"
                        "ProfileExportAllRows=1\n"
                        "PeakMatrixCount=0\n"
                        "LanePeakLabel.Label=" +
                            Trimmed(Get("LanePeakLabel.Label")) +
                            "\n"
                            "ImageLaneLabel.Size=" +
                            Get("ImageLaneLabel.Size") +
                            "\n"
                            "PeakMatrixStart=0\n");

    LaneDocData* back = Fresh();
    back->ReadSettings(doc);
    EXPECT_EQ(back->GetApply().StdString(), "Invers Data");
    EXPECT_EQ(back->GetLanes().GetLaneViewMode(), 2);
    EXPECT_EQ(back->GetLanes().GetBaseViewMode(), 2);
    EXPECT_EQ(back->GetLanes().GetPeakMode(), 1);
    EXPECT_EQ(back->LaneData::GetFlags() & 0xF0000, 0x30000);
    EXPECT_EQ(back->GetLanes().GetFlags() & 0xF0, 0x90);
    EXPECT_EQ(back->GetLanes().GetPercentReference(), -1);
}

TEST_F(Settings, FinderTextsAreWrittenOnlyForFindersTheDataHolds)
{
    Set("LaneFinder", "kept lane text");
    Set("PeakFinder", "kept band text");
    LaneDocData* lanes = Lanes(NewData(""));
    lanes->SetBaseSearchInfo(std::make_shared<BaseSearchInfo>());
    lanes->WriteSettings(doc);
    EXPECT_EQ(Get("LaneFinder"), "kept lane text");
    EXPECT_EQ(Get("PeakFinder"), "kept band text");
    EXPECT_TRUE(Has(Keys(), "BaseFinder")) << "the base finder's (empty) text";
}

TEST_F(Settings, EachConfigurationIdReadsAndWritesItsOwnPart)
{
    XData* data = NewData("");
    LaneDocData* lanes = Lanes(data);
    // Id 150 (the publishing layout's print settings) writes what the
    // graph-and-table document writes and nothing of the 1D data.
    doc->SaveConfig(*data, 150);
    std::vector<std::string> keys = Keys();
    EXPECT_FALSE(keys.empty());
    for (const char* own : {"ApplyData", "ProfileWidth", "LegendOverlayPos", "ShowTotal",
                            "ProfileExportWithHeader", "PeakMatrixStart"})
        EXPECT_FALSE(Has(keys, own)) << own;

    // Id 7 reads the document keys and the graph settings, not the print
    // settings; id 150 the print settings only.
    Set("LaneViewMode", "3");
    Set("PrintNewPage", "0");
    doc->LoadConfig(*data, 150);
    EXPECT_EQ(lanes->GetLanes().GetLaneViewMode(), 0);
    EXPECT_FALSE(lanes->GetPrintInfo().GetNewPage());
    lanes->GetPrintInfo().SetNewPage(true);
    doc->LoadConfig(*data, 7);
    EXPECT_EQ(lanes->GetLanes().GetLaneViewMode(), 3);
    EXPECT_TRUE(lanes->GetPrintInfo().GetNewPage()) << "id 7 leaves the print settings";
    EXPECT_EQ(lanes->GetInitDataState(), LaneDocData::INIT_IDLE);

    // Id -1 writes the document's own settings too.
    doc->SaveConfig(*data, -1);
    keys = Keys();
    for (const char* own : {"ApplyData", "ProfileWidth", "LegendOverlayPos",
                            "ProfileExportWithHeader", "PeakMatrixStart", "PeakMatrixCount"})
        EXPECT_TRUE(Has(keys, own)) << own;
}

TEST_F(Settings, TheLegendsPlaceIsKeptRelativeToTheImage)
{
    // With lanes on an image the legend exists: its place relative to the
    // image is written, and an overlay written and read back lands where it
    // was (the round trip checked before the legend is written).
    XData* data = NewData(WriteGel("gel.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    Set("LegendOverlayPos", "0.25 0.5");
    LineLaneRegion region(SV::T_POINT<int32_t>(30, 0), SV::T_POINT<int32_t>(30, 199), 2, 0,
                          LANE_VERTICAL);
    lanes->GetLanes().AddLane(std::make_shared<LineLane>(region, "", 1));
    lanes->ReadSettings(doc);
    EXPECT_EQ(lanes->GetLegendPosRelToImg().X(), 0.25);
    EXPECT_EQ(lanes->GetLegendPosRelToImg().Y(), 0.5);
    ASSERT_EQ(lanes->GetAnnotationOverlays()->size(), 1u);
    lanes->WriteSettings(doc);
    EXPECT_TRUE(Has(Keys(), "TestReadAndWriteKeyOverlayPositionRelativeToImage"));
    const DPoint written = FormatUtil::StringToDPoint(S(Get("LegendOverlayPos")));
    EXPECT_NEAR(written.X(), 0.25, 0.01);
    EXPECT_NEAR(written.Y(), 0.5, 0.01);
}

} // namespace VEXA_UNITY_ID
} // namespace
