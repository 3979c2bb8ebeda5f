// The run-length graph: one coordinate system per record with those of the
// standard lanes in use, its data rectangle, the lanes attached and
// detached, the pens of the records, the standards drawn (markers of the
// standard bands and of the combined values, standard lines in a profile
// graph), their texts, and the graph printed to the PDF printer where
// pdftotext reads each lane's formula and coefficient of determination.
#include "data1d/tests/runlen_test_util.h"

#include "calcurves/equation_curve.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/graph_print.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/font.h"
#include "platform/sv/printer.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
namespace VEXA_UNITY_ID {

using rltest::Band;
using rltest::Gel;

// Two standard lanes of a fragment ladder a little off the straight line,
// and a lane without standards between them.
struct Ladder
{
    Gel gel{600, 500};
    std::shared_ptr<LineLane> first, plain, second;

    explicit Ladder(short equation)
    {
        first =
            gel.AddLane(100, rltest::Standards({{80, 3000}, {150, 1500}, {260, 700}, {400, 200}}));
        plain = gel.AddLane(300, {Band{200}});
        second =
            gel.AddLane(500, rltest::Standards({{90, 3000}, {165, 1500}, {275, 700}, {420, 200}}));
        first->SetName("Marker left");
        second->SetName("Marker right");
        EXPECT_EQ(gel.Calibrate(equation), XERR_NONE);
    }
};

// The PDF's text as pdftotext lays it out.
std::string PdfText(const std::string& file)
{
    return VexaTest::RunProgram({"pdftotext", "-layout", file, "-"}, {.keepErrors = false}).output;
}

bool Inked(const SV::Color& c)
{
    return c.GetRed() < 0xF000 || c.GetGreen() < 0xF000 || c.GetBlue() < 0xF000;
}

std::string Collapsed(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\f') out += c;
    return out;
}

TEST(RunlenGraph, NoStandardLanesNoSystems)
{
    // Without standard lanes no coordinate system is in use, and the data
    // rectangle comes from the empty combined table: at least 1 by 1.
    Gel gel(300, 200);
    gel.AddLane(100, {Band{50}});
    gel.AddLane(200, {Band{60, 100}});
    gel.Attach();
    RunlenGraphData& g = gel.graph;
    ASSERT_EQ(g.GetCoordCount(), 2);
    EXPECT_EQ(g.GetSelCount(), 0);
    const DRectangle r = g.GetDataRect(&g);
    EXPECT_EQ(r.Left(), 0);
    EXPECT_EQ(r.Bottom(), 0);
    EXPECT_EQ(r.Right(), 1);
    EXPECT_EQ(r.Top(), 1);
    // Detached: no records, no lane list.
    g.SetLanes(nullptr, 0);
    EXPECT_EQ(g.GetRecords().GetCount(), 0);
    EXPECT_EQ(g.GetLaneList(), nullptr);
    EXPECT_EQ(g.GetCoordCount(), 0);
    EXPECT_EQ(g.GetPen(), XPEN_DARKBLUE_10);
}

TEST(RunlenGraph, SystemsOfTheStandardLanesAndTheirRectangle)
{
    // One system per record in list order, in use for the standard lanes;
    // the rectangle holds every standard and standard position with 10 %
    // to spare.
    Ladder l(1);
    RunlenGraphData& g = l.gel.graph;
    g.CoordInit();
    ASSERT_EQ(g.GetCoordCount(), 3);
    EXPECT_TRUE(g.GetMap(0).IsSelected());
    EXPECT_FALSE(g.GetMap(1).IsSelected()) << "the lane without standards";
    EXPECT_TRUE(g.GetMap(2).IsSelected());
    const DRectangle r = g.GetDataRect(&g);
    EXPECT_DOUBLE_EQ(r.Left(), 200 * 0.9);
    EXPECT_DOUBLE_EQ(r.Right(), 3000 * 1.1);
    EXPECT_DOUBLE_EQ(r.Bottom(), 80 * 0.9);
    EXPECT_DOUBLE_EQ(r.Top(), 420 * 1.1);
    // Records keep the lanes' order; the pens say who takes part.
    EXPECT_EQ(g.GetPen(0, false), XPEN_BLUE_9);
    g.GetRecords()[0]->SetSelected(true);
    EXPECT_EQ(g.GetPen(0, false), XPEN_MAGENTA_11);
    EXPECT_EQ(g.GetPen(0, true), XPEN_BLUE_9);
    g.SetApply(RLEN_HORIZONTAL);
    EXPECT_EQ(g.GetPen(0, false), XPEN_DARKBLUE_10);
    EXPECT_EQ(g.GetPen(7, false), XPEN_DARKBLUE_10);
    g.SetApply(RLEN_VERTICAL);
    l.gel.data.GetLanes().SetStudy(2);
    EXPECT_EQ(g.GetPen(), XPEN_BLUE_9);

    // Lanes that go lose their records; kept regions leave records alone.
    l.gel.data.GetLanes().RemoveLaneAt(1);
    g.SetLanes(&l.gel.data, RunlenGraphData::LANES_KEEP_REGIONS);
    ASSERT_EQ(g.GetRecords().GetCount(), 2);
    g.SetLanes(&l.gel.data, RunlenGraphData::LANES_EMPTY);
    ASSERT_EQ(g.GetRecords().GetCount(), 2);
    EXPECT_FALSE(g.GetRecords()[0]->HasSomeFlags(RLEN_FLAG_STANDARD)) << "records made anew";
}

TEST(RunlenGraph, StandardsDrawnInTheirSystems)
{
    // Each standard band is marked at (standard, position) in its lane's
    // system; combined values are marked only when the record has a
    // position for each of them.
    ovrtest::EnsureDrawing();
    Ladder l(2);
    RunlenGraphData& g = l.gel.graph;
    g.SetCoordMode(CoordinateAxes::MODE_TILE);
    ovrtest::Canvas cv(600, 600, 0);
    // Markers are a third of the font high.
    const SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 15));
    cv.dev.ChangeFont(font);
    g.DrawGraph(&cv.dev, CoordinateAxes::Rect());
    const SV::Color red = XPen::GetColor(XPEN_RED_3);
    for (int i : {0, 2}) {
        const XMap& m = g.GetMap(i);
        ASSERT_FALSE(m.ViewRect().IsEmpty()) << i;
        const ImgProfile& p = *g.GetLaneByRIndex(i)->GetImgProfile(0);
        for (PeakIndex b = 0; b < PeakIndex(p.GetPeakCount()); ++b) {
            const SV::T_POINT<short> at = m.ToViewPoint(p.GetRStdPoint(b));
            const SV::Color c = cv.At(at.X(), at.Y());
            EXPECT_EQ(c.GetRed(), red.GetRed()) << i << " band " << b;
            EXPECT_EQ(c.GetGreen(), red.GetGreen()) << i << " band " << b;
        }
    }
    // A record with fewer positions than combined values draws none.
    RLenLane& r = *g.GetRecords()[0];
    const XYArray& table = g.GetStd(0);
    const std::vector<double> values = table.GetX();
    ovrtest::Canvas blank(200, 200, 0);
    blank.dev.ChangeFont(font);
    const XMap map(SV::T_RECTANGLE<short>(0, 0, 199, 199), DRectangle(0, 500, 4000, 0), 0);
    r.SetStdPositions({100.0});
    r.DrawStdY(&blank.dev, map, values, XPen::GetPen(XPEN_BLUE_9));
    ProMap profileMap(map);
    l.gel.graph.DrawStdLines(0, &blank.dev, profileMap);
    int inked = 0;
    for (short y = 0; y < 200; y += 2)
        for (short x = 0; x < 200; x += 2)
            inked += Inked(blank.At(x, y)) ? 1 : 0;
    EXPECT_EQ(inked, 0) << "nothing for a record whose positions do not match";
    r.SetStdPositions(std::vector<double>(values.size(), 250.0));
    r.DrawStdY(&blank.dev, map, values, XPen::GetPen(XPEN_BLUE_9));
    const SV::T_POINT<short> at = map.ToViewPoint(values[0], 250.0);
    const SV::Color blue = XPen::GetColor(XPEN_BLUE_9);
    EXPECT_EQ(blank.At(at.X(), at.Y()).GetBlue(), blue.GetBlue());
    EXPECT_EQ(blank.At(at.X(), at.Y()).GetRed(), blue.GetRed());
    // Standard lines in a profile graph stand at the positions' columns.
    ovrtest::Canvas lines(200, 200, 0);
    const XMap rows(SV::T_RECTANGLE<short>(0, 0, 199, 199), DRectangle(0, 100, 500, 0), 0);
    ProMap rowMap(rows);
    g.DrawStdLines(0, &lines.dev, rowMap);
    EXPECT_TRUE(Inked(lines.At(rowMap.DataToViewX(250), 150)));
    EXPECT_FALSE(Inked(lines.At(rowMap.DataToViewX(300), 150)));
    g.DrawStdLines(-1, &lines.dev, rowMap);
}

TEST(RunlenGraph, Texts)
{
    // Labels of the combined values with the standard digits; the lane's
    // name, its number and otherwise its profile's label per column.
    Ladder l(2);
    RunlenGraphData& g = l.gel.graph;
    StdParam digits;
    digits.SetDigits(1);
    g.GetCali().SetStdParam(digits);
    EXPECT_EQ(g.GetStdLabel(0), SV::String("3000.0"));
    EXPECT_EQ(g.GetStdLabel(3), SV::String("200.0"));
    EXPECT_EQ(g.GetStdLabel(4), SV::String());
    const XColumn name(1, CellValue::TYPE_STRING, SV::String("Name"), 0, 0, 10, 0);
    const XColumn number(29, CellValue::TYPE_LONG, SV::String("No"), 0, 0, 10, 0);
    EXPECT_EQ(g.GetLabelText(&name, 2), SV::String("Marker right"));
    EXPECT_EQ(g.GetLabelText(&number, 2), SV::String("3"));
    EXPECT_EQ(g.GetLabelText(&name, 5), SV::String()) << "no record";
}

TEST(RunlenGraph, PrintedWithTheCoefficientOfDetermination)
{
    // The PDF printer's file as pdftotext reads it: each standard lane's
    // formula and its r² (for a regression), only the formula for an
    // interpolation, and the lanes' names.
    if (VexaTest::FindProgram("pdftotext").empty()) GTEST_SKIP() << "poppler-utils missing";
    ovrtest::EnsureDrawing();
    for (short equation : {2, 1}) {
        Ladder l(equation);
        RunlenGraphData& g = l.gel.graph;
        g.SetCoordMode(CoordinateAxes::MODE_TILE);
        std::vector<std::string> formulas, r2;
        for (const auto& lane : {l.first, l.second}) {
            (void)g.GetCali().SetStd(l.gel.Record(lane->GetId()).GetStd());
            formulas.push_back(g.GetCali()
                                   .GetFormularText(g.GetXUnit(), g.GetYUnit(), g.GetXUnitFactor(),
                                                    g.GetYUnitFactor(), g.GetDigits())
                                   .StdString());
            char text[64];
            std::snprintf(text, sizeof text, "r\xC2\xB2 = %.6f", g.GetCali().GetCorrelation());
            r2.push_back(text);
            if (equation == 2) {
                EXPECT_GT(g.GetCali().GetCorrelation(), 0.0);
                EXPECT_LT(g.GetCali().GetCorrelation(), 1.0);
            }
        }
        SV::Printer printer(SV::String(SV::Printer::PDF_PRINTER_NAME));
        const char* home = std::getenv("HOME");
        const std::string file = std::string(home && *home ? home : "/tmp") + "/runlen-" +
                                 std::to_string(equation) + ".pdf";
        std::filesystem::remove(file);
        printer.SetPrintFile(SV::String(file.c_str()));
        ASSERT_TRUE(printer.StartJob(SV::String("Runlength")));
        ASSERT_TRUE(printer.StartPage());
        GraphPrintInfo info;
        GraphPrintData data(g, info);
        const SV::T_SIZE<short> page = printer.GetOutputSizePixel();
        g.PrintGraph(&printer,
                     CoordinateAxes::Rect(short(page.Width() / 10), short(page.Height() / 10),
                                          short(page.Width() * 9 / 10), short(page.Height() / 2)),
                     &data, 1.0);
        EXPECT_TRUE(data.GetMap(0).IsSelected());
        EXPECT_FALSE(data.GetMap(1).IsSelected());
        ASSERT_TRUE(printer.EndPage());
        ASSERT_TRUE(printer.EndJob());
        const std::string text = PdfText(file);
        const std::string flat = Collapsed(text);
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_FALSE(formulas[k].empty());
            EXPECT_NE(flat.find(Collapsed(formulas[k])), std::string::npos) << formulas[k] << "\n"
                                                                            << text;
            const bool shown =
                flat.find(Collapsed("Coefficient of Determination " + r2[k])) != std::string::npos;
            EXPECT_EQ(shown, equation == 2) << r2[k] << "\n" << text;
        }
        EXPECT_NE(text.find("Marker left"), std::string::npos) << text;
        EXPECT_NE(text.find("Marker right"), std::string::npos) << text;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
