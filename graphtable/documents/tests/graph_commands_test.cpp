// The coordinate dialogs with their range checks and the undoable graph
// commands: grid, scales, zoom, view and draw modes, hidden lines, the
// perspective point; their notifications, merging and gone graphs.
#include "base/persist/dynamic_library.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "graphtable/documents/coord_dialogs.h"
#include "graphtable/documents/graph_commands.h"
#include "graphtable/documents/tests/graph_test_util.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

using namespace graphtest;
using Point = SV::T_POINT<short>;

namespace {

// A series graph laid out on an off-screen device of 500 x 360 pixels.
struct LaidOut
{
    LaidOut()
    {
        SV::TestSupport::EnsureApplication();
        device.SetOutputSizePixel(SV::T_SIZE<short>(500, 360));
        graph.DrawInit(&device, &graph);
    }
    SV::VirtualDevice device;
    SeriesGraph graph;
};

void SetFields(DlgCoordScales& d, double xMin, double xMax, double yMin, double yMax)
{
    d.GetField(1)->SetValue(xMin);
    d.GetField(2)->SetValue(xMax);
    d.GetField(3)->SetValue(yMin);
    d.GetField(4)->SetValue(yMax);
}

} // namespace

TEST(CoordDialogs, ScalingChecksReversedAndNonPositiveLogLimits)
{
    // A reversed range names its axis (both in one message); a logarithmic
    // axis needs positive limits, x checked before y; equal limits pass.
    LaidOut l;
    DlgCoordScales d(nullptr);
    d.SetFromAxes(l.graph, 0);
    struct Case
    {
        double xMin, xMax, yMin, yMax;
        bool xLog, yLog;
        std::string message;
    };
    const std::string x = "Time [s]", y = "Signal [mV]";
    for (const Case& c : {
             Case{10, 5, 0, 1, false, false, x + " : upper limit is below lower limit\n"},
             Case{10, 5, 3, 1, false, false,
                  x + " : upper limit is below lower limit\n" + y +
                      " : upper limit is below lower limit"},
             Case{0, 5, 0, 1, true, true, x + " : logarithm of non positive number\n"},
             Case{1, 5, 0, 1, true, true, y + " : logarithm of non positive number\n"},
             Case{5, 5, 1, 1, false, false, ""},
         }) {
        d.GetXLog()->Check(c.xLog);
        d.GetYLog()->Check(c.yLog);
        SetFields(d, c.xMin, c.xMax, c.yMin, c.yMax);
        EXPECT_EQ(d.Validate().StdString(), c.message)
            << c.xMin << ".." << c.xMax << " / " << c.yMin << ".." << c.yMax;
    }
}

TEST(CoordDialogs, OkKeepsTheDialogOpenOnAnErrorAndAutomaticUnzooms)
{
    // Through the scales command: a reversed x range beeps, shows its
    // message and leaves the dialog open; "Automatic" on both axes then
    // makes both ranges automatic and unzooms.
    LaidOut l;
    l.graph.SetDefaultRect(0, 30, 100, 0);
    l.graph.ScaleX(10.0, 20.0);
    tabletest::Answers answers;
    answers.dialogs.push_back([](SV::ModalDialog& dialog) {
        auto& d = static_cast<DlgCoordScales&>(dialog);
        SetFields(d, 10, 5, 0, 30);
        d.PressButton(SV::RSC_OKBUTTON, 1);
        EXPECT_TRUE(d.IsInExecute()) << "the dialog stays open";
        SetFields(d, 0, 100, 0, 30);
        d.GetXAuto()->Check(true);
        d.GetYAuto()->Check(true);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    std::unique_ptr<XCommand> command(l.graph.CreateGraphCommand(GraphData::ID_SCALES));
    ASSERT_TRUE(command->Do());
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].rfind("Time [s] : upper limit is below lower limit", 0), 0u);
    EXPECT_FALSE(l.graph.GetAllFlags() & CoordinateAxes::X_FIXED) << "x automatic";
    EXPECT_FALSE(l.graph.GetAllFlags() & CoordinateAxes::Y_FIXED) << "y automatic";
    EXPECT_FALSE(l.graph.IsZoomed());
    EXPECT_TRUE(l.graph.data.IsDirty()) << "the scales change the evaluation";
}

TEST(CoordDialogs, ScalingWithout3DPointIsEightyPixelsLower)
{
    // Without graph flag 0x4 the 3D controls are hidden and the dialog
    // shrinks by 80 pixels.
    LaidOut l;
    DlgCoordScales with(nullptr), without(nullptr);
    with.SetFromAxes(l.graph, GraphData::FLAG_3D_POINT);
    without.SetFromAxes(l.graph, 0);
    EXPECT_EQ(with.GetSizePixel().Height() - without.GetSizePixel().Height(), 80);
    EXPECT_TRUE(with.Get3DGroup()->IsVisible());
    EXPECT_FALSE(without.Get3DGroup()->IsVisible());
}

TEST(CoordDialogs, ZoomOkWithoutEditsUnzoomsAutomaticAxes)
{
    // The zoom dialog marks automatic axes; OK without edits unzooms them,
    // while a fixed axis keeps the range shown.
    LaidOut l;
    l.graph.ScaleX(10.0, 20.0);
    ASSERT_TRUE(l.graph.IsZoomed());
    DlgZoomScales d(nullptr);
    d.SetFromAxes(l.graph);
    EXPECT_TRUE(d.IsXAutomatic());
    d.SetToAxes(l.graph);
    EXPECT_FALSE(l.graph.IsZoomed());

    // An edit clears the axis's mark: the typed range is zoomed.
    d.SetFromAxes(l.graph);
    d.GetField(1)->SetText(S("40"));
    d.GetField(1)->Modify();
    d.GetField(2)->SetText(S("60"));
    EXPECT_FALSE(d.IsXAutomatic());
    d.SetToAxes(l.graph);
    EXPECT_TRUE(l.graph.IsZoomed());
    EXPECT_NEAR(l.graph.DataRect().Left(), 40, 5);
}

TEST(CoordDialogs, GridStatesRoundTrip)
{
    // "Big Tics" sets both grid bits, "Small Tics" the grid bit alone,
    // "None" clears both; the fill reads them back.
    LaidOut l;
    DlgCoordGrid d(nullptr);
    l.graph.ClearFlags(CoordinateAxes::X_GRID | CoordinateAxes::X_GRID_MAJOR |
                       CoordinateAxes::Y_GRID | CoordinateAxes::Y_GRID_MAJOR);
    d.SetFromAxes(l.graph);
    EXPECT_TRUE(d.GetButton(1)->IsChecked());
    EXPECT_TRUE(d.GetButton(4)->IsChecked());
    d.GetButton(2)->Check(true);
    d.GetButton(1)->Check(false);
    d.GetButton(6)->Check(true);
    d.GetButton(4)->Check(false);
    d.SetToAxes(l.graph);
    EXPECT_TRUE(l.graph.HasAllFlags(CoordinateAxes::Y_GRID | CoordinateAxes::Y_GRID_MAJOR));
    EXPECT_TRUE(l.graph.HasAllFlags(CoordinateAxes::X_GRID));
    EXPECT_FALSE(l.graph.HasAllFlags(CoordinateAxes::X_GRID_MAJOR));
    EXPECT_EQ(GraphGridCommand::GridState(l.graph, true), 2);
    EXPECT_EQ(GraphGridCommand::GridState(l.graph, false), 1);
}

TEST(GraphCommands, SameModeMakesNoUndoEntryAndUndoRestoresTheMode)
{
    // Choosing the active view or draw mode changes nothing; another mode
    // enters the history under its name and undo brings the old one back.
    LaidOut l;
    UndoBuffer& undo = l.graph.data.GetUndoBuffer();
    const short mode = l.graph.GetCoordMode();
    std::unique_ptr<XCommand> same(
        l.graph.CreateGraphCommand(uint16_t(GraphData::ID_SCALES + mode)));
    EXPECT_FALSE(same->Do());
    std::unique_ptr<XCommand> draw(
        l.graph.CreateGraphCommand(uint16_t(GraphData::ID_DRAW_MODE_0 + l.graph.GetDrawMode())));
    EXPECT_FALSE(draw->Do());
    EXPECT_FALSE(undo.CanUndo()) << "no entry for the active modes";

    std::unique_ptr<XCommand> tile(l.graph.CreateGraphCommand(GraphData::ID_MODE_TILE));
    ASSERT_TRUE(tile->Do());
    EXPECT_EQ(l.graph.GetCoordMode(), CoordinateAxes::MODE_TILE);
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change view mode of Series");
    undo.Undo();
    EXPECT_EQ(l.graph.GetCoordMode(), mode);
}

TEST(GraphCommands, HiddenLineToggleUndoRedo)
{
    // Undo of the toggle restores the bit, redo leaves it as after the toggle.
    LaidOut l;
    const bool before = l.graph.HasMapFlags(CoordinateAxes::MAP_HIDDEN_LINE);
    std::unique_ptr<XCommand> command(l.graph.CreateGraphCommand(GraphData::ID_HIDDEN_LINE));
    ASSERT_TRUE(command->Do());
    EXPECT_NE(l.graph.HasMapFlags(CoordinateAxes::MAP_HIDDEN_LINE), before);
    UndoBuffer& undo = l.graph.data.GetUndoBuffer();
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Toogle hidden line in Series");
    undo.Undo();
    EXPECT_EQ(l.graph.HasMapFlags(CoordinateAxes::MAP_HIDDEN_LINE), before);
    undo.Redo();
    EXPECT_NE(l.graph.HasMapFlags(CoordinateAxes::MAP_HIDDEN_LINE), before);
}

TEST(GraphCommands, ScalesUndoRestoresTheDataRangeWithAUnitFactor)
{
    // With a unit factor of 1000 the dialog shows unit values; undo of the
    // change restores exactly the range shown before.
    LaidOut l;
    l.graph.SetXAxis(S("Time"), S("ms"), 0, 1000);
    l.graph.SetDefaultRect(0, 30, 100000, 0);
    const DRectangle before = l.graph.GetDefaultRect();
    tabletest::Answers answers;
    double shownMax = 0;
    answers.dialogs.push_back([&](SV::ModalDialog& dialog) {
        auto& d = static_cast<DlgCoordScales&>(dialog);
        shownMax = d.GetField(2)->GetValue();
        SetFields(d, 20, 80, 0, 30);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    std::unique_ptr<XCommand> command(l.graph.CreateGraphCommand(GraphData::ID_SCALES));
    ASSERT_TRUE(command->Do());
    EXPECT_DOUBLE_EQ(shownMax, 100) << "unit values";
    EXPECT_DOUBLE_EQ(l.graph.GetDefaultRect().Left(), 20000);
    EXPECT_DOUBLE_EQ(l.graph.GetDefaultRect().Right(), 80000);
    l.graph.data.GetUndoBuffer().Undo();
    EXPECT_DOUBLE_EQ(l.graph.GetDefaultRect().Left(), before.Left());
    EXPECT_DOUBLE_EQ(l.graph.GetDefaultRect().Right(), before.Right());
}

TEST(GraphCommands, CancelledDialogsChangeNothing)
{
    // A dialog closed with Cancel gives no command result and no entry.
    LaidOut l;
    tabletest::Answers answers; // every dialog ends with 0
    for (unsigned short id : {GraphData::ID_GRID, GraphData::ID_SCALES, GraphData::ID_ZOOM}) {
        std::unique_ptr<XCommand> command(l.graph.CreateGraphCommand(id));
        ASSERT_NE(command, nullptr) << id;
        EXPECT_FALSE(command->Do()) << id;
    }
    EXPECT_FALSE(l.graph.data.GetUndoBuffer().CanUndo());
    EXPECT_EQ(answers.titles, (std::vector<std::string>{"Grid", "Data Scaling", "Zoom Scaling"}));
    std::unique_ptr<XCommand> none(l.graph.CreateGraphCommand(3107));
    EXPECT_EQ(none, nullptr) << "3107 is no graph command";
}

namespace {

// The active control of the application: it records the codes of the
// framework messages 5 that tell it of a changed graph.
struct ControlProbe : XAppExtension
{
    ControlProbe() : XAppExtension(DynamicLibrary(), "", "Probe") {}
    short XId() const override { return 77; }
    XParam ReceiveMessage(short, int msg, XParam param, XData*) override
    {
        if (msg == 5) codes.push_back(param);
        return 0;
    }
    std::vector<XParam> codes;
};

struct NotifiedGraph
{
    NotifiedGraph()
    {
        keys.app.GetXCtlList()->Append(probe);
        keys.app.GetXCtlList()->SetActive(probe);
        l.graph.xid = kGraphXId;
    }
    KeyIni keys;
    ControlProbe* probe = new ControlProbe; // owned by the list
    LaidOut l;
};

} // namespace

TEST(GraphCommands, ValueCommandsNotifyOnceForDoUndoAndRedo)
{
    // View mode (code 2), draw mode and hidden line (4): one message each
    // for the change, its undo and its redo.
    struct Case
    {
        unsigned short id;
        XParam code;
    };
    for (const Case& c : {Case{GraphData::ID_MODE_TILE, 2}, Case{GraphData::ID_DRAW_MODE_2, 4},
                          Case{GraphData::ID_HIDDEN_LINE, 4}}) {
        NotifiedGraph n;
        std::unique_ptr<XCommand> command(n.l.graph.CreateGraphCommand(c.id));
        ASSERT_TRUE(command->Do()) << c.id;
        EXPECT_EQ(n.probe->codes, std::vector<XParam>{c.code}) << c.id << ": the change notifies";
        UndoBuffer& undo = n.l.graph.data.GetUndoBuffer();
        undo.Undo();
        undo.Redo();
        EXPECT_EQ(n.probe->codes, std::vector<XParam>(3, c.code)) << c.id;
    }
}

TEST(GraphCommands, PerspectiveMovesInOneGestureAreOneStep)
{
    NotifiedGraph n;
    SeriesGraph& graph = n.l.graph;
    UndoBuffer& undo = graph.data.GetUndoBuffer();
    const Point before = graph.Get3DPointRel();
    const auto& plot = graph.ViewRect();
    {
        UndoGesture drag(undo);
        for (short dx : {10, 20, 30}) {
            std::unique_ptr<XCommand> command(graph.CreateGraphCommand(GraphData::ID_3D_VIEW));
            auto* view = dynamic_cast<Graph3DViewCommand*>(command.get());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->SetPointByMouse(Point(short(plot.Left() + dx), plot.Top())), 1);
        }
    }
    const Point after = graph.Get3DPointRel();
    ASSERT_NE(after, before);
    EXPECT_EQ(undo.PastSize(), 1u);
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change perspective point in Series");
    EXPECT_EQ(n.probe->codes, std::vector<XParam>(3, 0));
    undo.Undo();
    EXPECT_EQ(graph.Get3DPointRel(), before);
    undo.Redo();
    EXPECT_EQ(graph.Get3DPointRel(), after);
}

TEST(GraphCommands, UndoAfterTheGraphIsGoneDoesNothing)
{
    // The evaluation outlives the graph its commands changed: undo and redo
    // touch nothing and drop the steps.
    SV::TestSupport::EnsureApplication();
    XData data;
    SV::VirtualDevice device;
    device.SetOutputSizePixel(SV::T_SIZE<short>(500, 360));
    auto graph = std::make_unique<SeriesGraph>();
    graph->DrawInit(&device, graph.get());
    for (unsigned short id :
         {GraphData::ID_MODE_TILE, GraphData::ID_HIDDEN_LINE, GraphData::ID_DRAW_MODE_2}) {
        std::unique_ptr<XCommand> command(
            CreateGraphViewCommand(id, data, 0, S("Series"), graph.get(), nullptr, 0));
        ASSERT_TRUE(command->Do()) << id;
    }
    data.GetUndoBuffer().Undo();
    ASSERT_EQ(data.GetUndoBuffer().FutureSize(), 1u);
    graph.reset();
    UndoBuffer& undo = data.GetUndoBuffer();
    undo.Redo();
    EXPECT_EQ(undo.FutureSize(), 0u);
    while (undo.CanUndo())
        undo.Undo();
    EXPECT_EQ(undo.PastSize(), 0u);
    EXPECT_EQ(undo.FutureSize(), 0u) << "nothing was undone";
}
