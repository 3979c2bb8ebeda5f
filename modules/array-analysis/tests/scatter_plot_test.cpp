// The scatter plots of a slide: the plotted points, their states and the
// data range against numpy, the picture (points and guide lines) read by
// Pillow against numpy's pixels, rubber bands dragged with the mouse
// against numpy's selection, the markers of the first selected spot, the
// axes following the settings, the messages the plots answer and the edit
// menu of their windows.
#include "array/display/elemental_data.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/ratio_parameter.h"
#include "array/quantify/array_feature.h"
#include "base/geometry/x_map.h"
#include "modules/array-analysis/elemental_doc.h"
#include "modules/array-analysis/elemental_doc_data.h"
#include "modules/array-analysis/slide_scatter_plots.h"
#include "modules/array-analysis/tests/feature_table_fixture.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/config.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using probetabletest::RunScript;
using probetabletest::S;
using probetabletest::SetSpot;
using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

constexpr double kCut[2] = {2.0, 3.0};

struct SpotSpec
{
    double n0 = 1;
    double n1 = 1;
    bool selected = false;
    bool bad0 = false;
    bool bad1 = false;
    bool guide = false;
};

// Spread values with equal ones, a zero (no log value), selected, bad and
// guide spots; the guide spot 20 is selected and has the largest values.
SpotSpec Mixed(int i)
{
    SpotSpec s;
    s.n0 = 0.05 + double((i * 37) % 101) / 10.0;
    s.n1 = s.n0 * (0.5 + double((i * 13) % 7) / 4.0);
    if (i % 23 == 5) s.n0 = 0;
    s.selected = i % 11 == 3 || i == 20;
    s.bad0 = i % 17 == 2;
    s.bad1 = i % 9 == 4;
    s.guide = i == 7 || i == 20;
    if (i == 20) s.n0 = s.n1 = 500;
    return s;
}

class ScatterPlotTest : public ::testing::Test
{
protected:
    ScatterPlotTest() : config(S(dir / "prefs.ini"))
    {
        SV::TestSupport::EnsureApplication();
        XAppExtension::SetPreferences(&config);
        Study* slide = app.AddStudy("Microarray", probetabletest::kSlideStudy,
                                    probetabletest::kSlideStudy, 3002, 0, {});
        slide->SetLoadTag(probetabletest::kSlideStudy);
        app.GetStudyList()->SetActiveStudy(slide);
        spotDoc = new SlideDotCorrelationDoc(DynamicLibrary(), "zidi2510test",
                                             SlideDotCorrelationDoc::NAME);
        probeDoc = new SlideFeatureCorrelationDoc(DynamicLibrary(), "zidi2510test",
                                                  SlideFeatureCorrelationDoc::NAME);
        app.GetXDocList()->Append(spotDoc);
        app.GetXDocList()->Append(probeDoc);
        spotDoc->CreateXDocument();
        probeDoc->CreateXDocument();
    }
    ~ScatterPlotTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            data->CloseAllWindow(true);
        XAppExtension::SetPreferences(nullptr);
    }

    // A slide of two replicate blocks of rows x cols spots in two channels
    // ("Cy3", "Cy5"), every spot its own compare spot; the display leaves
    // guide spots out, plots channel 1 against channel 0, and both the
    // channels' and the display's cut-offs are thresholds (kCut).
    XData* NewSlide(short rows, short cols, const std::function<SpotSpec(int)>& spec,
                    short blocks = 2)
    {
        XData* data = app.NewEvaluation(probetabletest::ReplicateGrid(1, blocks, rows, cols, 2));
        GridData& grid = Grid(data);
        grid.SetChannels(2);
        grid.GetChannelInfo(0).SetName(S("Cy3"));
        grid.GetChannelInfo(1).SetName(S("Cy5"));
        std::vector<GridDot*> dots = gridtest::Dots(grid);
        for (size_t i = 0; i < dots.size(); ++i) {
            const SpotSpec s = spec(int(i));
            dots[i]->ResizeValues(2);
            SetSpot(*dots[i], 0, 1000, 10, 1, s.n0, s.bad0 ? 1 : 0);
            SetSpot(*dots[i], 1, 1000, 10, 1, s.n1, s.bad1 ? 1 : 0);
            dots[i]->SetFlags(GridEntry::GUIDE, s.guide);
            dots[i]->GetOwner()->SetCompareGrid(dots[i]->GetOwner());
        }
        grid.InitFeatureList();
        for (size_t i = 0; i < dots.size(); ++i)
            if (spec(int(i)).selected) dots[i]->Select(true);
        for (short c = 0; c < 2; ++c)
            grid.GetChannelInfo(c).SetRatioCutOff(Threshold(c));
        ElementalData& e = Elemental(data);
        e.SetExcludeDots(GridDotFilter(0x0200, 0));
        e.SetMasterCutOff(Threshold(0));
        e.SetClientCutOff(Threshold(1));
        ScatterPlotParameter scatter = e.GetScatterPlotParameter();
        scatter.SetChannel(1);
        scatter.SetElemental(0);
        e.SetScatterPlotParameter(scatter);
        ElementalRatioParameter ratio = e.GetRatioParameter();
        ratio.SetMasterIndex(0);
        e.SetRatioParameter(ratio);
        spotDoc->CreateMissingDocData(*data);
        probeDoc->CreateMissingDocData(*data);
        for (SlideCorrelationDoc* doc : {static_cast<SlideCorrelationDoc*>(spotDoc),
                                         static_cast<SlideCorrelationDoc*>(probeDoc)}) {
            doc->GetCorrelationData(data)->InitData(*data, INITDATA_NEW);
            doc->InitData(*data, INITDATA_NEW);
        }
        return data;
    }
    static RatioCutOff Threshold(short channel)
    {
        return RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(channel, kCut[channel]));
    }
    static GridData& Grid(XData* data) { return AnalysisApp::Part(data)->grid; }
    static ElementalData& Elemental(XData* data)
    {
        return ElementalDoc::GetElementalData(data)->GetElementalData();
    }
    static CorrelationDocData& Plot(XData* data, short xid)
    {
        return *dynamic_cast<CorrelationDocData*>(data->GetDocData(xid));
    }
    // The plotted kind of value (0 normalized, 1 log-normalized), as the
    // display announces a change of it.
    void UseScale(XData* data, short scale)
    {
        ElementalData& e = Elemental(data);
        ScatterPlotParameter scatter = e.GetScatterPlotParameter();
        scatter.SetElemental(scale);
        e.SetScatterPlotParameter(scatter);
        spotDoc->ReceiveMessage(73, 8, 0x20000, data);
        probeDoc->ReceiveMessage(73, 8, 0x20000, data);
    }
    // The plot laid out on a device of 480 x 360 pixels.
    static void Lay(CorrelationDocData& plot)
    {
        SV::VirtualDevice device;
        ASSERT_TRUE(device.SetOutputSizePixel(SSize(480, 360)));
        plot.DrawGraph(&device, CoordinateAxes::Rect(0, 0, 479, 359));
    }

    // The spots for the script: "index probe n0 n1 selected bad0 bad1 guide".
    std::string WriteSpots(XData* data, const std::string& name)
    {
        GridData& grid = Grid(data);
        std::map<const ArrayFeature*, int> probes;
        if (const auto& list = grid.GetFeatureList())
            for (int32_t i = 0; i < list->GetCount(); ++i)
                probes[list->GetFeature(i).get()] = i;
        const std::string path = dir / name;
        std::ofstream out(path);
        out.precision(17);
        int i = 0;
        for (const GridDot* dot : gridtest::Dots(grid)) {
            const auto it = probes.find(dot->GetFeature().get());
            out << i++ << ' ' << (it == probes.end() ? -1 : it->second) << ' '
                << dot->GetValues(0).GetNormalized() << ' ' << dot->GetValues(1).GetNormalized()
                << ' ' << dot->IsSelected() << ' ' << dot->GetValues(0).HasBadQuality() << ' '
                << dot->GetValues(1).HasBadQuality() << ' ' << dot->HasAllFlags(GridEntry::GUIDE)
                << '\n';
        }
        return path;
    }
    // What the plot holds, for the script.
    std::string WritePlot(XData* data, short xid, const std::string& name)
    {
        CorrelationDocData& plot = Plot(data, xid);
        std::map<const GridDot*, int> index;
        int i = 0;
        for (const GridDot* dot : gridtest::Dots(Grid(data)))
            index[dot] = i++;
        const XMap& map = plot.GetMap();
        const std::string path = dir / name;
        std::ofstream out(path);
        out.precision(17);
        out << "map " << map.ViewLeft() << ' ' << map.ViewTop() << ' ' << map.ViewRight() << ' '
            << map.ViewBottom() << ' ' << map.DataLeft() << ' ' << map.DataTop() << ' '
            << map.DataRight() << ' ' << map.DataBottom() << ' ' << map.GetAllFlags() << '\n';
        const DRectangle range = plot.GetDataRect(&plot);
        out << "range " << range.Left() << ' ' << range.Top() << ' ' << range.Right() << ' '
            << range.Bottom() << '\n';
        out << "half " << plot.GetMarkerHalfSize() << '\n';
        out << "cut " << kCut[0] << ' ' << kCut[1] << '\n';
        out << "plot " << (xid == SlideDotCorrelationDoc::XID ? "spots" : "probes") << '\n';
        out << "scale " << Elemental(data).GetScatterPlotParameter().GetElemental() << '\n';
        plot.VisitPoints(map, [&](const GridDot& dot, double x, double y, short state) {
            out << "point " << index[&dot] << ' ' << x << ' ' << y << ' ' << state << '\n';
        });
        return path;
    }
    static std::string Without(const std::string& selected, int index)
    {
        std::istringstream in(selected);
        std::string s;
        for (int i; in >> i;)
            if (i != index) s += (s.empty() ? "" : " ") + std::to_string(i);
        return s + "\n";
    }
    std::string Selected(XData* data)
    {
        std::string s;
        int i = 0;
        for (const GridDot* dot : gridtest::Dots(Grid(data))) {
            if (dot->IsSelected()) s += (s.empty() ? "" : " ") + std::to_string(i);
            ++i;
        }
        return s + "\n";
    }
    // The plot's window, shown at 520 x 420 pixels and painted.
    SlideCorrelationDocWindow* Show(XData* data, SlideCorrelationDoc* doc)
    {
        auto* window = dynamic_cast<SlideCorrelationDocWindow*>(doc->NewDocWin(data));
        if (!window) return nullptr;
        window->SetOutputSizePixel(SSize(520, 420));
        window->Show();
        SV::TestSupport::ProcessEvents();
        window->GetGraphWindow()->Invalidate();
        SV::TestSupport::ProcessEvents();
        return window;
    }

    VexaTest::TempFolder dir{"scatter-plot"};
    SV::Config config;
    AnalysisApp app;
    SlideDotCorrelationDoc* spotDoc = nullptr;
    SlideFeatureCorrelationDoc* probeDoc = nullptr;
};

TEST_F(ScatterPlotTest, PointsAndDataRangeAgainstNumpy)
{
    // Spots and probe means, normalized (log axes) and log2 (linear axes):
    // every point, its state and the data range as numpy finds them. The
    // excluded guide spots are not plotted but count in the spot plot's
    // range; a zero has no log value.
    XData* data = NewSlide(6, 8, Mixed);
    const std::string spots = WriteSpots(data, "spots.txt");
    struct Case
    {
        short xid;
        short scale;
        int atLeast;
    };
    const Case cases[] = {{73, 0, 60}, {73, 1, 60}, {79, 0, 30}, {79, 1, 25}};
    std::string jobs;
    for (const Case& c : cases) {
        UseScale(data, c.scale);
        CorrelationDocData& plot = Plot(data, c.xid);
        Lay(plot);
        const std::string name = "plot" + std::to_string(c.xid) + std::to_string(c.scale) + ".txt";
        jobs += " '" + spots + "' '" + WritePlot(data, c.xid, name) + "'";
    }
    const std::string out = RunScript("scatter_plot_check.py", "points" + jobs);
    std::istringstream lines(out);
    std::string expected;
    for (const Case& c : cases) {
        std::string word;
        int n = 0;
        lines >> word >> n;
        EXPECT_GE(n, c.atLeast) << c.xid << " scale " << c.scale << "\n" << out;
        expected += "points " + std::to_string(n) + "\n";
    }
    EXPECT_EQ(out, expected);
}

TEST_F(ScatterPlotTest, PictureAgainstNumpy)
{
    // The painted window read by Pillow: each point's square in the colour
    // of its state, the threshold cross and the ratio lines (y = x * 4 and
    // x / 4, the colouring's 1, 2 and 0.5) at numpy's pixels, on log axes
    // and, log2, on linear axes.
    XData* data = NewSlide(6, 8, Mixed);
    RatioParameter ratio = Grid(data).GetRatioParameter();
    ratio.SetCutOffMethod(0);
    ratio.SetBkgThreshold(1.5);
    ratio.SetMaxRatio(4);
    Grid(data).SetRatioParameter(ratio);
    const std::string spots = WriteSpots(data, "spots.txt");
    SlideCorrelationDocWindow* window = Show(data, spotDoc);
    ASSERT_NE(window, nullptr);
    std::string jobs;
    for (const short scale : {0, 1}) {
        UseScale(data, scale);
        window->GetGraphWindow()->Invalidate();
        const std::string png = dir / ("plot" + std::to_string(scale) + ".png");
        ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(*window->GetGraphWindow(), png.c_str()));
        const std::string plot = WritePlot(data, 73, "plot" + std::to_string(scale) + ".txt");
        jobs += " '" + spots + "' '" + plot + "' '" + png + "' 1.5 4 0.5 2";
    }
    const std::string out = RunScript("scatter_plot_check.py", "pixels" + jobs);
    std::istringstream lines(out);
    std::string expected;
    for (const short scale : {0, 1}) {
        std::string word;
        int squares = 0, pixels = 0;
        lines >> word >> squares >> pixels;
        EXPECT_GE(squares, 40) << "scale " << scale << "\n" << out;
        EXPECT_GE(pixels, 100) << "scale " << scale << "\n" << out;
        expected += "pixels " + std::to_string(squares) + " " + std::to_string(pixels) + "\n";
    }
    EXPECT_EQ(out, expected);
}

TEST_F(ScatterPlotTest, RubberBandsAgainstNumpy)
{
    // Bands dragged over the plot with the mouse select what numpy finds
    // inside them (5 pixels wider on each side): with the grid's replicate
    // mode a replicate inside selects the spot; with Ctrl the band toggles
    // (a probe with a selected spot is unselected, then has all its spots
    // selected), and twice leaves the spots as they were; excluded spots
    // end unselected; the probe plot selects whole probes.
    struct Case
    {
        short xid;
        bool replicates;
        bool toggle;
        double from[2], to[2]; // fractions of the plot area
    };
    const Case cases[] = {
        {73, false, false, {0.2, 0.3}, {0.6, 0.8}}, {73, true, false, {0.2, 0.3}, {0.6, 0.8}},
        {73, false, true, {0.1, 0.1}, {0.5, 0.6}},  {79, false, false, {0.3, 0.2}, {0.9, 0.7}},
        {79, false, true, {0.3, 0.2}, {0.9, 0.7}},
    };
    struct Slide
    {
        XData* data;
        SV::Window* graph;
        SPoint a, b;
        std::string before;
    };
    std::vector<Slide> slides;
    std::string jobs;
    for (const Case& c : cases) {
        XData* data = NewSlide(6, 8, Mixed);
        Grid(data).SetSelectMode(CorrelationDocData::SELECT_MODE_REPLICATES, c.replicates);
        SlideCorrelationDoc* doc = c.xid == 73 ? static_cast<SlideCorrelationDoc*>(spotDoc)
                                               : static_cast<SlideCorrelationDoc*>(probeDoc);
        SlideCorrelationDocWindow* window = Show(data, doc);
        ASSERT_NE(window, nullptr);
        const XMap& map = Plot(data, c.xid).GetMap();
        auto at = [&](const double* f) {
            return SPoint(short(map.ViewLeft() + f[0] * map.ViewWidth()),
                          short(map.ViewTop() + f[1] * map.ViewHeight()));
        };
        const SPoint a = at(c.from), b = at(c.to);
        const std::string n = std::to_string(slides.size());
        jobs += " '" + WriteSpots(data, "spots" + n + ".txt") + "' '" +
                WritePlot(data, c.xid, "plot" + n + ".txt") + "' " + std::to_string(a.X() - 5) +
                " " + std::to_string(a.Y() - 5) + " " + std::to_string(b.X() + 5) + " " +
                std::to_string(b.Y() + 5) + " " + (c.replicates ? "1" : "0") + " " +
                (c.toggle ? "1" : "0");
        slides.push_back({data, window->GetGraphWindow(), a, b, Selected(data)});
    }
    std::istringstream want(RunScript("scatter_plot_check.py", "band" + jobs));
    auto next = [&] {
        std::string line;
        std::getline(want, line);
        return line + "\n";
    };
    for (size_t k = 0; k < slides.size(); ++k) {
        const Case& c = cases[k];
        const Slide& s = slides[k];
        const uint16_t code = uint16_t(SV::MOUSE_LEFT | (c.toggle ? SV::KEY_MOD1 : 0));
        auto drag = [&] {
            SV::TestSupport::MouseDown(*s.graph, s.a, code);
            SV::TestSupport::MouseMove(*s.graph, SPoint(short(s.a.X() + 10), short(s.a.Y() + 10)),
                                       code);
            SV::TestSupport::MouseMove(*s.graph, s.b, code);
            SV::TestSupport::MouseUp(*s.graph, s.b, code);
        };
        app.recorder->messages.clear();
        AnalysisApp::Part(s.data)->commands.clear();
        drag();
        EXPECT_EQ(Selected(s.data), next())
            << "plot " << c.xid << " replicates " << c.replicates << " toggle " << c.toggle;
        EXPECT_NE(Selected(s.data), s.before) << "the band changed the selection";
        ASSERT_FALSE(AnalysisApp::Part(s.data)->commands.empty());
        EXPECT_EQ(AnalysisApp::Part(s.data)->commands.back().first, 1001);
        bool told = false;
        for (const auto& m : app.recorder->messages)
            told |= m.from == c.xid && m.msg == 1;
        EXPECT_TRUE(told) << "(" << c.xid << ", 1) to all";
        if (c.toggle) {
            drag();
            EXPECT_EQ(Selected(s.data), next()) << "toggled twice, plot " << c.xid;
            if (c.xid == 73) {
                EXPECT_EQ(Selected(s.data), Without(s.before, 20)) << "spot 20 is excluded";
            }
        }
        s.data->CloseAllWindow(true);
    }
}

TEST_F(ScatterPlotTest, MarkersOfTheFirstSelectedSpot)
{
    // Spot 2's probe (spots 2 and 50) has the same x twice: the upper
    // marker's drop line ends at the lower one; marker colours are the
    // inverse of the ratio colour (black, shown as white, when excluded);
    // the probe plot marks the spot alone; drawing the markers twice
    // leaves the picture as it was.
    XData* data = NewSlide(6, 8, [](int i) {
        SpotSpec s;
        s.n0 = 1 + i % 7;
        s.n1 = 1 + i % 5;
        if (i == 2 || i == 50) s.n0 = 4;
        if (i == 2) s.n1 = 5;
        if (i == 50) s.n1 = 8;
        return s;
    });
    std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    ASSERT_EQ(dots[2]->GetFeature(), dots[50]->GetFeature());
    Grid(data).SetFirstSelectedDot(dots[2]);
    CorrelationDocData& spots = Plot(data, 73);
    Lay(spots);
    const std::vector<SelectedDotMarkers::Marker>& markers = spots.GetMarkers().GetMarkers();
    ASSERT_EQ(markers.size(), 2u);
    const XMap& map = spots.GetMap();
    EXPECT_EQ(markers[0].x, map.ToViewX(4));
    EXPECT_EQ(markers[1].x, markers[0].x);
    EXPECT_EQ(markers[0].y, map.ToViewY(8, 0)) << "the upper one first";
    EXPECT_EQ(markers[0].y0, markers[1].y) << "its drop line ends at the lower marker";
    EXPECT_EQ(markers[1].y0, map.ViewBottom());
    EXPECT_EQ(markers[0].x0, map.ViewLeft());
    for (const auto& m : markers) {
        const SV::RGB8 c = m.color.GetRGB();
        const SV::RGB8 red = SV::Color::GetNamedRGB(SV::COL_RED);
        const SV::RGB8 green = SV::Color::GetNamedRGB(SV::COL_GREEN);
        const SV::RGB8 grey = SV::Color::GetNamedRGB(SV::COL_DARKGRAY);
        bool inverse = false;
        for (const SV::RGB8& w : {red, green, grey})
            inverse |= c.red == 255 - w.red && c.green == 255 - w.green && c.blue == 255 - w.blue;
        EXPECT_TRUE(inverse) << int(c.red) << " " << int(c.green) << " " << int(c.blue);
    }
    dots[50]->SetFlags(GridEntry::GUIDE, true);
    Lay(spots);
    EXPECT_TRUE(spots.GetMarkers().GetMarkers()[0].color.GetRGB() == (SV::RGB8{255, 255, 255}))
        << "an excluded spot's marker is black";

    CorrelationDocData& probes = Plot(data, 79);
    Lay(probes);
    EXPECT_EQ(probes.GetMarkers().GetMarkers().size(), 1u);

    SV::VirtualDevice device;
    ASSERT_TRUE(device.SetOutputSizePixel(SSize(480, 360)));
    spots.DrawGraph(&device, CoordinateAxes::Rect(0, 0, 479, 359));
    const SV::Bitmap drawn = device.GetBitmap(SPoint(0, 0), SSize(480, 360));
    const SV::RGB8 corner = drawn.GetPixelColor(markers[1].x, short(markers[1].y + 3)).GetRGB();
    EXPECT_FALSE(corner == (SV::RGB8{255, 255, 255})) << "the drop line is drawn";
    spots.GetMarkers().Draw(&device);
    spots.GetMarkers().Draw(&device);
    const SV::Bitmap again = device.GetBitmap(SPoint(0, 0), SSize(480, 360));
    int differ = 0;
    for (short y = 0; y < 360; y += 1)
        for (short x = 0; x < 480; x += 1)
            differ += !(drawn.GetPixelColor(x, y) == again.GetPixelColor(x, y));
    EXPECT_EQ(differ, 0);
}

TEST_F(ScatterPlotTest, AxesFollowTheSettings)
{
    // A new plot shows normalized values on log axes unless the graph
    // settings say otherwise; log-normalized makes both axes linear (and
    // the settings cannot make them log), and switching back leaves them
    // linear. The labels name the channels; a y channel beyond the grid's
    // is "Channel " and its number.
    spotDoc->WriteKey(S("CoordXLogarithmic"), S("0"));
    XData* data = NewSlide(3, 4, Mixed);
    CorrelationDocData& spots = Plot(data, 73);
    CorrelationDocData& probes = Plot(data, 79);
    EXPECT_FALSE(spots.HasMapFlags(MAP_LOG_X)) << "the settings' linear x";
    EXPECT_TRUE(spots.HasMapFlags(MAP_LOG_Y));
    EXPECT_TRUE(probes.HasMapFlags(MAP_LOG_X | MAP_LOG_Y));
    EXPECT_TRUE(probes.HasAllFlags(CoordinateAxes::X_LOG | CoordinateAxes::Y_LOG));
    EXPECT_EQ(spots.GetXName().StdString(), "Cy3 Normalized");
    EXPECT_EQ(spots.GetYName().StdString(), "Cy5 Normalized");
    EXPECT_EQ(probes.GetYName().StdString(), "Cy5 Normalized Mean");

    UseScale(data, 1);
    EXPECT_FALSE(probes.HasMapFlags(MAP_LOG_X));
    EXPECT_FALSE(probes.HasMapFlags(MAP_LOG_Y));
    EXPECT_TRUE(probes.HasAllFlags(CoordinateAxes::X_LINEAR | CoordinateAxes::Y_LINEAR));
    EXPECT_EQ(probes.GetGraphFlags() & 0x3, 0x3);
    EXPECT_EQ(spots.GetXName().StdString(), "Cy3 Log Normalized");
    EXPECT_EQ(probes.GetXName().StdString(), "Cy3 Log Normalized Mean");
    spotDoc->LoadConfig(*data, -1);
    EXPECT_FALSE(spots.HasMapFlags(MAP_LOG_Y)) << "the settings do not turn log2 values log";

    UseScale(data, 0);
    EXPECT_FALSE(probes.HasMapFlags(MAP_LOG_X | MAP_LOG_Y)) << "stays linear";
    EXPECT_EQ(probes.GetGraphFlags() & 0x3, 0);

    ScatterPlotParameter scatter = Elemental(data).GetScatterPlotParameter();
    scatter.SetChannel(5);
    Elemental(data).SetScatterPlotParameter(scatter);
    spotDoc->ReceiveMessage(73, 8, 0x20000, data);
    EXPECT_EQ(spots.GetYName().StdString(), "Channel 6 Normalized");
    Lay(spots);
    int count = 0;
    spots.VisitPoints(spots.GetMap(),
                      [&](const GridDot&, double x, double y, short) { count += x == y ? 0 : 1; });
    EXPECT_EQ(count, 0) << "the y values from channel 0 then";
}

TEST_F(ScatterPlotTest, DataRangeAndStatistic)
{
    // The same x everywhere gives a range one wide; the spot plot's
    // statistic takes every spot, also those the display leaves out; a
    // probe of four spots gives four equal pairs to the probe plot's.
    struct Case
    {
        short xid;
        short blocks;
        std::function<SpotSpec(int)> spec;
        int count;
        double left, right;
    };
    const Case cases[] = {
        {73, 2,
         [](int i) {
             SpotSpec s;
             s.n0 = 3;
             s.n1 = 1 + i;
             return s;
         },
         24, 3, 4},
        {73, 2,
         [](int i) {
             SpotSpec s;
             s.n0 = 1 + i;
             s.guide = i == 23;
             return s;
         },
         24, 1, 24},
        // The probes pair spot i with spot i + 12 (mean 7 + i); the guide
        // spot 23 gives no pair but counts in its probe's mean (18).
        {79, 2,
         [](int i) {
             SpotSpec s;
             s.n0 = 1 + i;
             s.guide = i == 23;
             return s;
         },
         23, 7, 18},
        {79, 4,
         [](int i) {
             SpotSpec s;
             s.n0 = 1 + i % 12;
             return s;
         },
         48, 1, 12},
    };
    for (const Case& c : cases) {
        XData* data = NewSlide(3, 4, c.spec, c.blocks);
        CorrelationDocData& plot = Plot(data, c.xid);
        EXPECT_EQ(plot.GetStatistic().Count(), c.count) << c.xid;
        const DRectangle range = plot.GetDataRect(&plot);
        EXPECT_EQ(range.Left(), c.left) << c.xid;
        EXPECT_EQ(range.Right(), c.right) << c.xid;
    }
}

TEST_F(ScatterPlotTest, MessagesThePlotsAnswer)
{
    // Which messages take the new settings (the scale) and which follow
    // the array (a spot newly left out); each answers 0.
    struct Case
    {
        short xid;
        short from;
        int msg;
        XParam flags;
        bool axes;
        bool arranged;
    };
    const Case cases[] = {
        {73, 70, 1, 0, false, false}, {73, 70, 8, 0, false, true},  {73, 72, 8, 0, false, false},
        {73, 72, 8, 1, true, true},   {73, 73, 8, 0, true, true},   {73, 73, 1, 0, false, false},
        {73, 79, 8, 0, false, false}, {79, 72, 8, 0, true, true},   {79, 73, 8, 0, true, true},
        {79, 70, 8, 0, false, true},  {79, 90, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        XData* data = NewSlide(3, 4, [](int i) {
            SpotSpec s;
            s.n0 = 1 + i;
            return s;
        });
        CorrelationDocData& plot = Plot(data, c.xid);
        ScatterPlotParameter scatter = Elemental(data).GetScatterPlotParameter();
        scatter.SetElemental(1);
        Elemental(data).SetScatterPlotParameter(scatter);
        GridData& grid = Grid(data);
        gridtest::Dots(grid)[0]->SetFlags(GridEntry::GUIDE, true);
        std::shared_ptr<ArrayFeatureList> before;
        if (c.xid == 79) {
            before = dynamic_cast<SlideFeatureCorrelationDocData&>(plot).GetFeatureList();
            grid.SetFeatureList(std::make_shared<ArrayFeatureList>());
        }
        SlideCorrelationDoc* doc = c.xid == 73 ? static_cast<SlideCorrelationDoc*>(spotDoc)
                                               : static_cast<SlideCorrelationDoc*>(probeDoc);
        EXPECT_EQ(doc->ReceiveMessage(c.from, c.msg, c.flags, data), 0);
        EXPECT_EQ((plot.GetGraphFlags() & 0x3) != 0, c.axes)
            << c.xid << " (" << c.from << ", " << c.msg << ")";
        bool arranged;
        if (c.xid == 73)
            arranged =
                dynamic_cast<SlideDotCorrelationDocData&>(plot).GetExcludedDots().size() == 2;
        else
            arranged =
                dynamic_cast<SlideFeatureCorrelationDocData&>(plot).GetFeatureList() != before;
        EXPECT_EQ(arranged, c.arranged) << c.xid << " (" << c.from << ", " << c.msg << ")";
    }
}

TEST_F(ScatterPlotTest, TheWindowsBarAndEditMenu)
{
    // The bar lists the channels and the two kinds of value with the
    // settings selected; choosing one is an undoable change of the
    // scatter-plot settings that the plot follows. Select all selects
    // every spot, tells the array (1001) and everyone (73, 1); the menu
    // offers what applies.
    XData* data = NewSlide(3, 4, Mixed);
    SlideCorrelationDocWindow* window = Show(data, spotDoc);
    ASSERT_NE(window, nullptr);
    CorrelationDocWindow::PlotControlBar* bar = window->GetControlBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetChannelList().GetEntryCount(), 2);
    EXPECT_EQ(bar->GetChannelList().GetEntry(1).StdString(), "Cy5");
    EXPECT_EQ(bar->GetChannelList().GetSelectEntryPos(), 1);
    ASSERT_EQ(bar->GetDataList().GetEntryCount(), 2);
    EXPECT_EQ(bar->GetDataList().GetEntry(0).StdString(), "Normalized");
    EXPECT_EQ(bar->GetDataList().GetSelectEntryPos(), 0);
    EXPECT_GE(window->GetGraphWindow()->GetPosPixel().Y(), bar->GetSizePixel().Height());

    bar->GetDataList().SelectEntryPos(1);
    EXPECT_EQ(window->DataSelectHdl(&bar->GetDataList()), 1);
    EXPECT_EQ(Elemental(data).GetScatterPlotParameter().GetElemental(), 1);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change scatter plot settings");
    EXPECT_EQ(Plot(data, 73).GetGraphFlags() & 0x3, 0x3) << "the plot took the new kind";
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Elemental(data).GetScatterPlotParameter().GetElemental(), 0);

    SV::Menu menu;
    for (uint16_t id = 1203; id <= 1209; ++id)
        menu.InsertItem(id, S("item"));
    auto enabled = [&] {
        window->EditActivate(&menu);
        std::string s;
        for (uint16_t id = 1203; id <= 1209; ++id)
            s += menu.IsItemEnabled(id) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(enabled(), "0000111");
    app.recorder->messages.clear();
    (void)window->GetEdit().EditCmd(window, 7, nullptr);
    EXPECT_EQ(Selected(data).size() > 40, true);
    EXPECT_EQ(enabled(), "0000011");
    EXPECT_EQ(AnalysisApp::Part(data)->commands.back().first, 1001);
    bool told = false;
    for (const auto& m : app.recorder->messages)
        told |= m.from == 73 && m.msg == 1;
    EXPECT_TRUE(told);
    (void)window->GetEdit().EditCmd(window, 8, nullptr);
    EXPECT_EQ(Selected(data), "\n");
    EXPECT_EQ(enabled(), "0000101");
}

} // namespace VEXA_UNITY_ID
} // namespace
