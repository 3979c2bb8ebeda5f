// Standards set by clicking bands on the image in the mode "Assign
// Standard": the clicks walk down the standard list, a calibration curve
// is chosen, the band table shows the quantities, and undo and redo of the
// standards give them back. In the test the clicks come from the test;
// with VEXA_QUANT_TRIAL naming a folder (and QT_QPA_PLATFORM=xcb on an X
// display) the window shows the gel's lanes and bands on the screen, its
// output area's screen position goes to window.txt there and the test
// waits for three clicks from the window system (tests/data/quant_trial.sh
// drives it with xdotool under Xvfb), then grabs the window (bands.png).
#include "calibration/cali_ctl.h"
#include "data1d/lane/line_lane.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "gui/x_mouse.h"
#include "modules/1d-evaluation/tests/quant_fixture.h"
#include "platform/sv/events.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using SP = SV::T_POINT<short>;

// The grey image's window of the trial: its mouse takes the mode's press;
// it shows the lanes and their bands, a band with a standard filled.
class ImageWindow : public XDocWin
{
public:
    ImageWindow(XData& data, const LaneList& lanes) : XDocWin(nullptr, data), m_lanes(lanes)
    {
        SetXId(10);
        SetOutputSizePixel(SV::T_SIZE<short>(120, 200));
        Show();
    }
    void MouseButtonDown(const SV::MouseEvent& e) override { GetMouse().Down(this, e, nullptr); }
    void MouseButtonUp(const SV::MouseEvent& e) override { GetMouse().Up(this, e, nullptr); }
    void MouseMove(const SV::MouseEvent& e) override { GetMouse().Move(this, e, nullptr); }
    void Paint(const SV::T_RECTANGLE<short>&) override
    {
        (void)ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_BLACK)));
        DrawRect(SV::T_RECTANGLE<short>(0, 0, 119, 199));
        for (const LaneList::LanePtr& lane : m_lanes) {
            const auto& line = dynamic_cast<const LineLane&>(*lane).GetLineLaneRegion();
            const short x = short(line.Pt(0).X()), top = short(line.Pt(0).Y());
            (void)ChangePen(SV::Pen(SV::Color(SV::COL_GRAY)));
            (void)ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
            DrawRect(SV::T_RECTANGLE<short>(short(x - 5), top, short(x + 5), 195));
            for (const Peak& band : lane->GetImgProfile(0)->GetPeakList()) {
                (void)ChangePen(SV::Pen(SV::Color(band.IsSelected() ? SV::COL_YELLOW : SV::COL_WHITE)));
                (void)ChangeFillInBrush(band.IsQStd() ? SV::Brush(SV::Color(SV::COL_GREEN))
                                                      : SV::Brush(SV::BRUSH_NULL));
                DrawRect(SV::T_RECTANGLE<short>(short(x - 5), short(top + band.GetStart()),
                                                short(x + 5), short(top + band.GetEnd())));
            }
        }
    }

private:
    const LaneList& m_lanes;
};

using QuantTrial = d1test::QuantTest;

TEST_F(QuantTrial, StandardsClickedOnTheImage)
{
    SV::TestSupport::EnsureApplication();
    OpenGel();
    control->ActivateData(data);
    CaliStdValueList list(SV::String("Dilution"), SV::String("ng"), 2);
    for (double v : {1.0, 3.0, 6.0})
        list.Add(v);
    list.SetCurrentIndex(0);
    ApplyStdList(*data, *Cali(), &list);

    ImageWindow window(*data, List());
    GrayScaleImage* image = Image(data);
    image->GetOutput().SetOutputDevice(&window);
    control->ChangeMouse(CaliCtl::CMD_ASSIGN_STD, &window);
    ASSERT_EQ(window.GetMouseId(), CaliCtl::CMD_ASSIGN_STD);

    // The bands (0, 0), (1, 1) and (2, 2), in image points.
    const SP clicks[] = {SP(30, 40), SP(60, 100), SP(90, 160)};
    const char* trial = std::getenv("VEXA_QUANT_TRIAL");
    using namespace SV::TestSupport;
    if (!trial) {
        for (const SP& at : clicks) {
            MouseDown(window, at, SV::MOUSE_LEFT);
            MouseUp(window, at, SV::MOUSE_LEFT);
        }
    } else {
        window.SetPosPixel(SP(100, 100));
        window.ToTop();
        ProcessEventsUntil([] { return false; }, 500);
        const SP origin = window.OutputToScreenPixel(SP(0, 0));
        const std::filesystem::path folder(trial);
        {
            std::ofstream(folder / "window.part") << origin.X() << ' ' << origin.Y() << '\n';
        }
        std::filesystem::rename(folder / "window.part", folder / "window.txt");
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                window.Invalidate();
                return First().GetStdCount() == 3;
            },
            120000))
            << "three bands not clicked within two minutes";
        ProcessEventsUntil([] { return false; }, 300);
        EXPECT_TRUE(GrabToPng(window, (folder / "bands.png").c_str()));
    }
    ASSERT_EQ(First().GetStdCount(), 3) << "one standard per click";
    EXPECT_DOUBLE_EQ(BandAt(0, 0).GetQStd(), 1.0) << "the list walks down with the clicks";
    EXPECT_DOUBLE_EQ(BandAt(1, 1).GetQStd(), 3.0);
    EXPECT_DOUBLE_EQ(BandAt(2, 2).GetQStd(), 6.0);

    // A curve chosen as the equation panel chooses it.
    {
        SetEquationIdCommand command(*data, Cali(), D1CaliDoc::XID, 0, 9);
        ASSERT_TRUE(command.Do());
    }
    // The band table's calibrated quantity of the band (0, 1) between them.
    const XColumn* quantity = lanes->GetColumns().ColumnById(16);
    ASSERT_NE(quantity, nullptr) << "the band table offers the calibrated quantity";
    EXPECT_EQ(quantity->GetPrecision(), 2) << "the list's digits";
    (void)lanes->InitReport();
    quantity = lanes->GetColumns().ColumnById(16);
    EXPECT_EQ(quantity->GetPrecision(), 2) << "the list's digits after InitReport";
    std::string shown;
    for (const ReportRow& row : lanes->GetRowList()) {
        const MultipleIndex at = RowDataToMultipleIndex(row.GetData());
        if (at.lane != 0 || at.peak != 1) continue;
        CellValue cell = quantity->InitialCellValue();
        // As the table draws it: the column's precision, then the value.
        quantity->GetCellValue(row.GetData(), lanes->GetReportInterface(), cell);
        shown = cell.GetText().StdString();
    }
    ASSERT_TRUE(BandAt(0, 1).IsQCalibrated());
    const double q = BandAt(0, 1).GetQuantity();
    EXPECT_GT(q, 1.0);
    EXPECT_LT(q, 6.0);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, "2.29") << "the calibrated quantity with the list's two decimals";

    // The curve and the last standard undone, then redone.
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_FALSE(BandAt(2, 2).IsQStd());
    EXPECT_EQ(First().GetEquationParam().GetEquationId(), 2);
    data->GetUndoBuffer().Redo();
    data->GetUndoBuffer().Redo();
    EXPECT_DOUBLE_EQ(BandAt(2, 2).GetQStd(), 6.0);
    EXPECT_DOUBLE_EQ(BandAt(0, 1).GetQuantity(), q) << "the same quantity again";
    image->GetOutput().SetOutputDevice(nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
