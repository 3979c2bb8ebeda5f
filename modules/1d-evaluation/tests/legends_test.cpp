// The legend of the band and lane labels on the image: made once the
// evaluation has lanes, placed at the stored or default place, its text
// the sections of the label formats that show labels and a legend, hidden
// when neither does, and left alone while an evaluation is made or read.
#include "data1d/lane/line_lane.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_interface.h"
#include "modules/1d-evaluation/legends.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// Drives LaneDocData::UpdateLegends and checks the legend overlay it keeps among the annotation
// overlays. SetUpData makes the evaluation and must run first, because the other helpers reach
// through the lanes pointer it sets. Labels changes one label format and AddLane puts a lane
// straight into the list; the tests then call UpdateLegends to carry the change into the legend.
// Legend looks the overlay up by its id, and Section gives the text expected for one format.
class Legends : public d1test::D1Test
{
protected:
    void SetUpData()
    {
        data = NewData(WriteGel("gel.tif", d1test::StandardGel()));
        lanes = Lanes(data);
        // Two columns of the band table for the labels to name.
        lanes->SetReportInterface(std::make_shared<ReportInterface>());
        // The first argument is the number by which a label format names the column: "11" in a
        // Labels call stands for this one, "29" for the next.
        auto integral = std::make_shared<DoubleColumn>(11, SV::String("Integral"), 1, 0, 20, 0);
        integral->SetUnit(SV::String("counts"), 1.0);
        lanes->GetColumns().Add(integral, true);
        lanes->GetColumns().Add(std::make_shared<DoubleColumn>(29, SV::String("Lane"), 0, 1, 10, 0),
                                true);
    }
    void AddLane()
    {
        LineLaneRegion region(SV::T_POINT<int32_t>(30, 0), SV::T_POINT<int32_t>(30, 199), 2, 0,
                              LANE_VERTICAL);
        lanes->GetLanes().AddLane(std::make_shared<LineLane>(region, "", 1));
    }
    void Labels(LaneGraphData::LANELABEL kind, const char* columns, bool noLegend = false)
    {
        // The format is changed in a local copy, so without the SetLabel at the end the document
        // data would keep the old one.
        RegionLabelFormat f = lanes->GetLabel(kind);
        f.SetColumnsAsString(SV::String(columns));
        f.SetDrawFlags(0x80, noLegend);
        lanes->SetLabel(kind, f);
    }
    LegendTextOverlay* Legend() const
    {
        // Looked up anew on each call and null while there is no legend, so a test can ask before
        // and after an update.
        return ImgOverlayListGetLegend(*lanes->GetAnnotationOverlays(), LaneDocData::LEGEND_ID);
    }
    std::string Section(LaneGraphData::LANELABEL kind) const
    {
        // Built from the same columns and report interface as the document's own, so the tests pin
        // how sections are joined and not the wording inside them.
        return lanes->GetLabel(kind)
            .GetLegendText(lanes->GetColumns(), lanes->GetReportInterface())
            .StdString();
    }

    XData* data = nullptr;
    LaneDocData* lanes = nullptr;
};

TEST_F(Legends, ALegendComesWithTheFirstLaneAtTheDefaultPlace)
{
    SetUpData();
    // The format is set before the lane exists, which leaves the missing lane as the only reason
    // for the null legend.
    Labels(LaneGraphData::LABEL_IMAGE_BANDS, "11");
    lanes->UpdateLegends();
    EXPECT_EQ(Legend(), nullptr) << "no lanes, no legend";
    AddLane();
    lanes->UpdateLegends();
    LegendTextOverlay* legend = Legend();
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->HasState(0x10000));
    DPoint at;
    ASSERT_TRUE(legend->GetPositionRelativeToOutput(&at, Image(data)->GetOutput()));
    EXPECT_NEAR(at.X(), 0.88, 0.01);
    EXPECT_NEAR(at.Y(), 0.88, 0.01);
    const int32_t style = legend->GetTextStyle().GetStyle();
    // The two masks cover the low byte between them (0xEB | 0x14 = 0xFF), so each of its eight
    // bits is pinned.
    EXPECT_EQ(style & 0xEB, 0) << "bits 0, 1, 3, 5, 6, 7 cleared";
    EXPECT_EQ(style & 0x14, 0x14) << "bits 2 and 4 set";
    lanes->UpdateLegends();
    EXPECT_EQ(lanes->GetAnnotationOverlays()->size(), 1u) << "found again, not made twice";
}

TEST_F(Legends, TheTextHoldsTheSectionsOfTheFormatsThatShowLabels)
{
    SetUpData();
    AddLane();
    Labels(LaneGraphData::LABEL_IMAGE_BANDS, "11 29");
    Labels(LaneGraphData::LABEL_IMAGE_LANES, "");
    lanes->UpdateLegends();
    ASSERT_NE(Legend(), nullptr);
    const std::string bands = Section(LaneGraphData::LABEL_IMAGE_BANDS);
    // Without this check an empty section would still match below, as a bare heading.
    ASSERT_NE(bands.find("Integral"), std::string::npos) << bands;
    EXPECT_EQ(Legend()->GetText().StdString(), "Band's labels:\n" + bands)
        << "band labels alone, without the trailing blank line";

    Labels(LaneGraphData::LABEL_IMAGE_LANES, "29");
    lanes->UpdateLegends();
    EXPECT_EQ(Legend()->GetText().StdString(), "Band's labels:\n" + bands + "\n\nLane's labels:\n" +
                                                   Section(LaneGraphData::LABEL_IMAGE_LANES));

    // A format with labels but no legend adds nothing.
    Labels(LaneGraphData::LABEL_IMAGE_BANDS, "11 29", true);
    lanes->UpdateLegends();
    EXPECT_EQ(Legend()->GetText().StdString(),
              "Lane's labels:\n" + Section(LaneGraphData::LABEL_IMAGE_LANES));
    EXPECT_FALSE(Legend()->GetTextStyle().HasStyle(0x40000));
    Labels(LaneGraphData::LABEL_IMAGE_LANES, "29", true);
    lanes->UpdateLegends();
    // The overlay stays in the list and only gets the style bit; Legend() would be null here if it
    // were removed.
    EXPECT_TRUE(Legend()->GetTextStyle().HasStyle(0x40000)) << "no format shows a legend";
    EXPECT_TRUE(BuildLegendSection(*lanes, 3).IsEmpty()) << "only kinds 1 and 2";
}

TEST_F(Legends, NothingChangesWhileAnEvaluationIsMadeOrRead)
{
    SetUpData();
    AddLane();
    Labels(LaneGraphData::LABEL_IMAGE_BANDS, "11");
    // Lane and label format are in place, so only the state can keep the legend away.
    for (INITDATA_ACCESS state : {INITDATA_NEW, INITDATA_LOADED, INITDATA_ACCESS(6)}) {
        lanes->SetInitDataState(state);
        lanes->UpdateLegends();
        EXPECT_EQ(Legend(), nullptr) << int(state);
    }
    // The same call with nothing else changed now makes the legend, which shows that the state
    // alone held it back.
    lanes->SetInitDataState(LaneDocData::INIT_IDLE);
    lanes->UpdateLegends();
    EXPECT_NE(Legend(), nullptr);
}

TEST_F(Legends, TheStoredPlaceOfTheLegendIsTaken)
{
    SetUpData();
    config.SetGroup(doc->GetName());
    // Written in the group named after the document and before the first update, because the place
    // is wanted when the legend is made; the text is x, then y.
    config.WriteKey(SV::String("LegendOverlayPos"), SV::String("0.1 0.2"));
    AddLane();
    lanes->UpdateLegends();
    ASSERT_NE(Legend(), nullptr);
    DPoint at;
    ASSERT_TRUE(Legend()->GetPositionRelativeToOutput(&at, Image(data)->GetOutput()));
    EXPECT_NEAR(at.X(), 0.1, 0.01);
    EXPECT_NEAR(at.Y(), 0.2, 0.01);
}

} // namespace VEXA_UNITY_ID
} // namespace
