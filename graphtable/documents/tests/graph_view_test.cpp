// Graphs: print settings and fixed-size scaling, the graph model's ini
// settings, mouse zoom and read-out in a graph window, the coordinate
// dialogs' range checks and the undoable graph commands.
#include "graphtable/documents/coord_dialogs.h"
#include "graphtable/documents/graph_commands.h"
#include "graphtable/documents/graph_data.h"
#include "graphtable/documents/graph_print.h"
#include "graphtable/documents/graph_windows.h"
#include "graphtable/documents/tests/graph_test_util.h"
#include "gui/numeric_ctl.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/button.h"
#include "platform/sv/font.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

using namespace graphtest;
using Point = SV::T_POINT<short>;
using Rect = SV::T_RECTANGLE<short>;

namespace {

// Settings keys of an extension, in memory of the test's own ini.
struct GraphViewKeys : XAppExtension
{
    explicit GraphViewKeys(const char* name = "GraphKeys")
        : XAppExtension(DynamicLibrary(), "", name)
    {
    }
    short XId() const override { return 78; }
};

// A series graph shown in a mouse window of its own, painted once so that
// the axes have their places.
struct GraphFixture
{
    GraphFixture()
    {
        SV::TestSupport::EnsureApplication();
        XPointer::Init();
        XPen::Init();
        window = std::make_unique<GraphMouseWindow>(nullptr, &graph, nullptr);
        window->SetFont(SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 12)), 12);
        window->SetOutputSizePixel(SV::T_SIZE<short>(500, 360));
        window->Show();
        Paint();
    }
    void Paint()
    {
        window->Invalidate();
        window->Update();
    }
    // A point of the bottom x tic band below the plot's middle.
    Point XBand() const
    {
        const Rect& plot = graph.ViewRect();
        const short x = short((plot.Left() + plot.Right()) / 2);
        for (short y = plot.Bottom(); y < plot.Bottom() + 30; ++y)
            if (graph.Check(Point(x, y), true).code == COORD_DRAG_BOTTOM) return Point(x, y);
        return Point(-1, -1);
    }
    Point YBand() const
    {
        const Rect& plot = graph.ViewRect();
        const short y = short((plot.Top() + plot.Bottom()) / 2);
        for (short x = plot.Left(); x > plot.Left() - 40; --x)
            if (graph.Check(Point(x, y), true).code == COORD_DRAG_LEFT) return Point(x, y);
        return Point(-1, -1);
    }
    Point Inside() const
    {
        const Rect& plot = graph.ViewRect();
        return Point(short((plot.Left() + plot.Right()) / 2),
                     short((plot.Top() + plot.Bottom()) / 2));
    }
    void Drag(const Point& from, const Point& to)
    {
        SV::TestSupport::MouseDown(*window, from, SV::MOUSE_LEFT);
        SV::TestSupport::MouseMove(*window, to, SV::MOUSE_LEFT);
        SV::TestSupport::MouseUp(*window, to, SV::MOUSE_LEFT);
    }
    SeriesGraph graph;
    std::unique_ptr<GraphMouseWindow> window;
};

} // namespace

// ---- print settings ----

TEST(GraphPrint, IniDefaultsSizeAsIntegerAndFieldsLeftAlone)
{
    // Absent keys give the defaults of print, landscape, all, automatic size,
    // size and view mode; other fields keep their values; the size is read
    // as a fraction and written as its integer part.
    KeyIni ini;
    GraphViewKeys ext("GraphPrintKeys");
    GraphPrintInfo info;
    info.SetPrint(false);
    info.SetLandscape(true);
    info.SetAll(false);
    info.SetAutoSize(false);
    info.SetSize(33);
    info.SetCoordMode(1);
    info.SetKeepZoom(true);
    info.SetIndex(2);
    info.ReadConfig(&ext, S("None"));
    EXPECT_TRUE(info.GetPrint());
    EXPECT_FALSE(info.GetLandscape());
    EXPECT_TRUE(info.GetAll());
    EXPECT_TRUE(info.GetAutoSize());
    EXPECT_DOUBLE_EQ(info.GetSize(), 100.0);
    EXPECT_EQ(info.GetCoordMode(), 2);
    EXPECT_TRUE(info.GetKeepZoom()) << "keep zoom is no ini key";
    EXPECT_EQ(info.GetIndex(), 2) << "the index is no ini key";

    ext.WriteKey(S("DocPrintGraphicSize"), S("150.7"));
    info.ReadConfig(&ext, S("Doc"));
    EXPECT_DOUBLE_EQ(info.GetSize(), 150.7);
    info.WriteConfig(&ext, S("Doc"));
    EXPECT_EQ(ext.ReadKey(S("DocPrintGraphicSize"), S("")).StdString(), "150");
    EXPECT_EQ(ext.ReadKey(S("DocPrintGraphFontSize"), S("")).StdString(), "8");
}

TEST(GraphPrint, FixedSizeCentresTheRangeOrShowsItsMiddle)
{
    // At 100 per cent one x unit takes a millimetre: 50 units on 10 pixels
    // per millimetre need 500 pixels, centred in 600, or the middle 40
    // units of a 400-pixel area.
    struct Case
    {
        short width;
        short left, right;
        double x1, x2;
    };
    for (const Case& c : {Case{600, 50, 550, 0, 50}, Case{400, 0, 399, 5, 45}}) {
        XMap map(Rect(0, 0, short(c.width - 1), 100), DRectangle(0, 10, 50, 0), 0);
        AdjustMapToSize(map, 100, 1.0);
        EXPECT_EQ(map.ViewLeft(), c.left) << "width " << c.width;
        EXPECT_EQ(map.ViewRight(), c.right) << "width " << c.width;
        EXPECT_NEAR(map.DataLeft(), c.x1, 1e-9) << "width " << c.width;
        EXPECT_NEAR(map.DataRight(), c.x2, 1e-9) << "width " << c.width;
        EXPECT_DOUBLE_EQ(map.DataTop(), 10) << "the vertical range stays";
    }
    // With automatic size nothing changes.
    SeriesGraph graph;
    GraphPrintData print(graph, GraphPrintInfo());
    const XMap before = print.GetMap();
    SV::VirtualDevice device;
    print.AdjustScale(device);
    EXPECT_EQ(print.GetMap().ViewRect(), before.ViewRect());
}

// ---- the graph model ----

TEST(GraphModel, IniReadsThe3DPointBoundedAndSkipsLockedLogKeys)
{
    // The 3D point is read as an absolute per-mille value, too large values
    // fall back to 250 and 500; a graph without x log choice neither reads
    // nor writes "CoordXLogarithmic".
    KeyIni ini;
    GraphViewKeys ext("GraphModelKeys");
    SeriesGraph graph;
    graph.SetGraphFlags(GraphData::FLAG_3D_POINT | GraphData::FLAG_NO_X_LOG);
    ext.WriteKey(S("Coord3DWidth"), short(-300));
    ext.WriteKey(S("Coord3DHeight"), short(1200));
    ext.WriteKey(S("CoordXLogarithmic"), short(1));
    ext.WriteKey(S("CoordYLogarithmic"), short(1));
    ext.WriteKey(S("CoordViewMode"), short(2));
    graph.ReadConfig(&ext);
    EXPECT_EQ(graph.Get3DPointRel(), Point(300, 500));
    EXPECT_FALSE(graph.HasMapFlags(0x1)) << "x log is locked";
    EXPECT_TRUE(graph.HasMapFlags(0x10000));
    EXPECT_TRUE(graph.HasAllFlags(CoordinateAxes::Y_LOG));
    EXPECT_EQ(graph.GetCoordMode(), 2);

    ext.WriteKey(S("Coord3DWidth"), short(1500));
    graph.ReadConfig(&ext);
    EXPECT_EQ(graph.Get3DPointRel().X(), 250);

    ext.WriteKey(S("CoordXLogarithmic"), short(7));
    graph.WriteConfig(&ext);
    EXPECT_EQ(ext.ReadKey(S("CoordXLogarithmic"), short(0)), 7) << "not written";
    EXPECT_EQ(ext.ReadKey(S("CoordYLogarithmic"), short(0)), 1);
}

TEST(GraphModel, PositionTextInsideThePlotOnly)
{
    // Inside the plot the read-out shows both coordinates with their units,
    // three blanks apart; elsewhere and over an empty plot it is empty.
    SeriesGraph empty;
    EXPECT_EQ(
        empty.GetPositionText(Point(10, 10), CoordDragParam(COORD_DRAG_INSIDE, -1)).StdString(), "")
        << "no plot laid out";
    GraphFixture f;
    const Point p = f.Inside();
    const std::string text = f.graph.GetPositionText(p, f.graph.Check(p, true)).StdString();
    EXPECT_NE(text.find(" s   "), std::string::npos) << text;
    EXPECT_NE(text.find(" mV"), std::string::npos) << text;
    EXPECT_EQ(f.graph.GetPositionText(p, CoordDragParam(COORD_DRAG_BOTTOM, -1)).StdString(), "");
    SV::TestSupport::MouseMove(*f.window, p, 0);
    EXPECT_EQ(f.graph.position, text) << "the move hands the read-out on";
}

TEST(GraphWindow, AxisDragZoomsBeyondTwoPixelsAndUndoUnzooms)
{
    // A 2-pixel drag along the x band zooms nothing; a longer one zooms x
    // through the zoom command, which enters the undo history; undo of a
    // zoom on an automatic axis unzooms it, and so does redo.
    GraphFixture f;
    const Point band = f.XBand();
    ASSERT_GE(band.X(), 0) << "the x tic band is found";
    const DRectangle full = f.graph.DataRect();
    f.Drag(band, Point(short(band.X() + 2), band.Y()));
    EXPECT_FALSE(f.graph.IsZoomed()) << "2 pixels zoom nothing";
    EXPECT_TRUE(f.graph.asked.empty());

    f.Drag(Point(short(band.X() - 60), band.Y()), Point(short(band.X() + 60), band.Y()));
    ASSERT_EQ(f.graph.asked, std::vector<unsigned short>{GraphData::ID_ZOOM});
    EXPECT_TRUE(f.graph.IsZoomed());
    EXPECT_GT(f.graph.DataRect().Left(), full.Left());
    EXPECT_LT(f.graph.DataRect().Right(), full.Right());
    EXPECT_DOUBLE_EQ(f.graph.DataRect().Top(), full.Top()) << "y stays";
    ASSERT_TRUE(f.graph.data.GetUndoBuffer().CanUndo());
    EXPECT_EQ(f.graph.data.GetUndoBuffer().GetUndoGUIName().StdString(), "Zoom in Series");

    f.graph.data.GetUndoBuffer().Undo();
    EXPECT_FALSE(f.graph.IsZoomed()) << "undo unzooms the automatic axis";
    f.graph.data.GetUndoBuffer().Redo();
    EXPECT_FALSE(f.graph.IsZoomed()) << "redo of a recorded automatic axis unzooms as well";
}

TEST(GraphWindow, DoubleClicksDragModeAndRightClickUnzoom)
{
    // A double click in the x band is left to the owner; with drag mode 0 a
    // press inside the plot is not handled and a right click inside does
    // not unzoom; with mode 1 the zoom rectangle and the unzoom work.
    GraphFixture f;
    const Point band = f.XBand();
    SV::TestSupport::MouseDown(*f.window, band, SV::MOUSE_LEFT, true);
    SV::TestSupport::MouseUp(*f.window, band, SV::MOUSE_LEFT);
    EXPECT_TRUE(f.graph.asked.empty());

    const Point in = f.Inside();
    f.Drag(Point(short(in.X() - 50), short(in.Y() - 40)),
           Point(short(in.X() + 50), short(in.Y() + 40)));
    EXPECT_FALSE(f.graph.IsZoomed()) << "mode 0 draws no zoom rectangle";

    f.window->ChangeCoordDrag(GraphData::DRAG_ZOOM);
    f.Drag(Point(short(in.X() - 50), short(in.Y() - 40)),
           Point(short(in.X() + 50), short(in.Y() + 40)));
    EXPECT_TRUE(f.graph.IsZoomed()) << "mode 1 zooms both axes";

    f.window->ChangeCoordDrag(GraphData::DRAG_AXES);
    SV::TestSupport::MouseDown(*f.window, in, SV::MOUSE_RIGHT);
    SV::TestSupport::MouseUp(*f.window, in, SV::MOUSE_RIGHT);
    EXPECT_TRUE(f.graph.IsZoomed()) << "mode 0: right click inside keeps the zoom";
    f.window->ChangeCoordDrag(GraphData::DRAG_ZOOM);
    SV::TestSupport::MouseDown(*f.window, in, SV::MOUSE_RIGHT);
    SV::TestSupport::MouseUp(*f.window, in, SV::MOUSE_RIGHT);
    EXPECT_FALSE(f.graph.IsZoomed()) << "mode 1: right click inside unzooms";
}

TEST(GraphWindow, DestroyingTheWindowLeavesTheGraphWithoutWindow)
{
    // The window registers itself with its graph and unregisters when it goes.
    GraphFixture f;
    EXPECT_EQ(f.graph.GetGraphWindow(), f.window.get());
    f.window.reset();
    EXPECT_EQ(f.graph.GetGraphWindow(), nullptr);
}

TEST(GraphMetafile, RecordsTheGraphAtTwelveHundredByNineHundred)
{
    // The metafile of a graph has the fixed pixel size and holds drawing.
    GraphFixture f;
    SV::GDIMetaFile metaFile;
    f.graph.ExportToMetafile(metaFile, true);
    EXPECT_EQ(metaFile.GetPrefSize(), SV::T_SIZE<short>(1200, 900));
    EXPECT_GT(metaFile.GetActionCount(), 20u) << "axes, tics and labels are recorded";
    EXPECT_FALSE(metaFile.IsRecord());
}
