// The spot click editors and the pick editors in an image window, clicked
// and dragged through the window's input as a user gives it: the factory
// and each editor's pointers, a table of clicks (which mark each editor
// sets or clears, the change bits the result data gets, the undo step), a
// click beside every spot and one in a window of another channel; the
// circle edits with their start diameters, the field they write and the
// handler they give back. On the synthetic membrane in the image
// document's own window: marking and clearing by clicks, the threshold
// pick that integrates a spot first (its mean against numpy's), a mobility
// circle dragged to diameter 21, and a clicked spot whose undo outlives a
// background change and its undo.
#include "array/grid/grid_field.h"
#include "framework/app/x_app_menu_local.h"
#include "framework/data/study.h"
#include "framework/extension/x_control.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "image/bitmap/output_view.h"
#include "image/lines/line_list_util.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/pick_editors.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "platform/sv/field.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <cstdlib>
#include <functional>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;
using SV::T_POINT;

// The array definition control as far as the editors need it: its id and
// the module's resources.
class DefinitionControl : public XControl
{
public:
    DefinitionControl() : XControl(DynamicLibrary(), "dezev510test", "Array Definition Control", 0)
    {
    }
    // The id comes from a plain member, so a test can change it once the control is registered and
    // make the factory's lookup by id fail.
    short XId() const override { return xid; }
    short xid = 170;
};

// What a panel hands the editors: pick handlers and a field's own modify
// handler.
class PanelStandIn : public SV::LinkHdl
{
public:
    // Mean and integration state are read at the moment of the call. Asking the spot later could
    // not show whether it was integrated before the handler ran. A null spot or one that is not
    // integrated records a mean of -1.0, which keeps the three lists the same length.
    int32_t Pick(GridDot* dot)
    {
        picked.push_back(dot);
        integrated.push_back(dot && dot->IsIntegrated(0));
        means.push_back(dot && dot->IsIntegrated(0) ? dot->GetValues(0).GetMean() : -1.0);
        return 0;
    }
    // Shift picks go into a list of their own, so a test can tell which of the two handlers a
    // click reached.
    int32_t PickDown(GridDot* dot)
    {
        shiftPicked.push_back(dot);
        return 0;
    }
    // Each run of the field's own handler adds one entry, so an empty list proves that nothing has
    // been applied yet. An edit that is no numeric field is recorded as -1.
    int32_t Modified(SV::Edit* edit)
    {
        auto* field = dynamic_cast<SV::NumericField*>(edit);
        // The qualified call names the formatter base's GetValue and bypasses virtual dispatch.
        // The tests read the field in the same way, so both sides compare the same integer.
        applied.push_back(field ? field->SV::NumericFormatter::GetValue() : -1);
        return 1;
    }
    // Each link binds this object and one method. Two links made from the same panel compare
    // equal, which is how the tests recognise that a field has its own handler back.
    SV::Link PickLink() { return SV::Link::Make<&PanelStandIn::Pick>(this); }
    SV::Link PickDownLink() { return SV::Link::Make<&PanelStandIn::PickDown>(this); }
    SV::Link ModifiedLink() { return SV::Link::Make<&PanelStandIn::Modified>(this); }

    std::vector<GridDot*> picked, shiftPicked;
    std::vector<bool> integrated;
    std::vector<double> means;
    std::vector<int32_t> applied;
};

// A spot's marks: B background, R reference, the bad code (1 to 7), K
// manual OK; a dot for each mark not set.
std::string Marks(const GridDot& dot)
{
    // The string has four fixed places, so "B.5." is a background spot with bad code 5. Quality is
    // read from channel 0 alone: a mark set in another channel does not show here.
    std::string s;
    s += dot.IsBkg() ? 'B' : '.';
    s += dot.IsRef() ? 'R' : '.';
    const short code = dot.GetValues(0).GetBadQualityValue();
    s += code ? char('0' + code) : '.';
    s += dot.GetValues(0).HasManualOkQuality() ? 'K' : '.';
    return s;
}

// The strings come in the order of the grid walk, so two snapshots can be compared index by index
// to find which spots changed.
std::vector<std::string> AllMarks(XData* data)
{
    std::vector<std::string> v;
    for (const GridDot* d : gridtest::Dots(GetGridDocData(data)->GetArrayData()))
        v.push_back(Marks(*d));
    return v;
}

// A click as the window hands it to its mouse.
void Click(XDocWin& window, const T_POINT<short>& at, bool shift = false)
{
    // Press and release use the same event at the same place, so the pointer does not move between
    // them. The window's mouse is called directly, without going through the platform's event
    // queue.
    const SV::MouseEvent event(at, 1, 0, LeftButton(shift));
    (void)window.GetMouse().Down(&window, event, nullptr);
    (void)window.GetMouse().Up(&window, event, nullptr);
}

const CircleOverlay* Circle(const XEditor* editor)
{
    // Null when the editor is no overlay editor or its working copy is no circle. The pointer is
    // borrowed from the editor's working copy, so read it before the editor ends, and ask again
    // after a drag step instead of keeping it.
    const auto* e = dynamic_cast<const XOverlayEditor*>(editor);
    return e ? dynamic_cast<const CircleOverlay*>(e->GetWorkingCopy().get()) : nullptr;
}

// Fixture for editors driven by direct calls on a plain window: Window() links evaluation, window
// and image, and the destructor undoes the link to the image. The definition control is registered
// for every test, since the factory starts no editor without it.
class DotClickEditors : public ArrayTableTest
{
protected:
    DotClickEditors()
    {
        // Needed by the tests that read Recorded(data).changes to compare the change bits of a
        // click.
        recordChanges = true;
        app.GetXCtlList()->Append(control);
    }
    ~DotClickEditors() override
    {
        // This body runs before the base fixture's destructor, so the outputs let go of their
        // windows while the images and windows still exist.
        for (ImagePart* image : shown)
            image->GetOutput().SetOutputDevice(nullptr);
    }
    // The evaluation's image window (the evaluation owns it), the image
    // drawn on it, the evaluation active.
    XDocWin& Window(XData* data)
    {
        XDocWin& w = *new XDocWin(nullptr, *data);
        w.SetOutputSizePixel(SV::T_SIZE<short>(320, 240));
        (void)data->SetWindow(XID_ARRAY_IMAGE, &w, true);
        // An evaluation without an image still gets its window. Only images that were really
        // connected are remembered for the destructor.
        if (ImagePart* image = ImageOf(data)) {
            image->GetOutput().SetOutputDevice(&w);
            shown.push_back(image);
        }
        app.ActivateData(data);
        return w;
    }

    // Kept as a pointer so that a test can alter its id after it has been added to the
    // application's list.
    DefinitionControl* control = new DefinitionControl;
    // Filled by Window() and read by the destructor; one entry for each image whose output draws
    // on a test window.
    std::vector<ImagePart*> shown;
};

TEST_F(DotClickEditors, TheFactoryStartsEachEditorWithItsPointers)
{
    XData* data = SpotData();
    XDocWin& w = Window(data);
    struct Row
    {
        // The ids pair up as set and remove for each family. The reference pair is 2032 and 2034;
        // the 2033 between them belongs to no editor and is tried further down.
        uint16_t id;
        // True for the ids that set a mark. Only these carry a second pointer and a second handler
        // for Shift, which clears the mark.
        bool assign;
        const char* family;
    };
    const Row rows[] = {{2030, true, "bkg"},  {2031, false, "bkg"}, {2032, true, "ref"},
                        {2034, false, "ref"}, {2035, true, "bad"},  {2036, false, "bad"},
                        {2037, true, "ok"},   {2038, false, "ok"}};
    // Collects the plain pointer of the four setting editors, for the pairwise comparison after
    // the loop.
    std::vector<SV::Pointer> setPointers;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ArrayDotClickEditor* editor = CreateDotClickEditor(r.id, data);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(w.GetXEditor(), editor) << "started on the master window";
        EXPECT_EQ(editor->Id(), r.id);
        const std::string family = r.family;
        EXPECT_EQ(dynamic_cast<BkgDotClickEditor*>(editor) != nullptr, family == "bkg");
        EXPECT_EQ(dynamic_cast<RefDotClickEditor*>(editor) != nullptr, family == "ref");
        EXPECT_EQ(dynamic_cast<BadDotClickEditor*>(editor) != nullptr, family == "bad");
        EXPECT_EQ(dynamic_cast<OkDotClickEditor*>(editor) != nullptr, family == "ok");
        // The bad editors start with code 1, the others with 0. After SetErrorCode(4) the bad ones
        // answer 4 while the others stay at 0, so a caller may set a code without knowing the
        // family.
        EXPECT_EQ(editor->GetErrorCode(), family == "bad" ? 1 : 0);
        editor->SetErrorCode(4);
        EXPECT_EQ(editor->GetErrorCode(), family == "bad" ? 4 : 0);
        // An editor starts with channel -1. The click table below runs with this default, and its
        // marks land in channel 0.
        EXPECT_EQ(editor->GetChannel(), -1);
        EXPECT_TRUE(editor->GetPointer().IsUserDefined()) << "the module's pointer picture";
        EXPECT_EQ(editor->GetPointer().GetHotSpot(), T_POINT<short>(7, 7));
        EXPECT_TRUE(editor->GetHelpText().IsEmpty());
        EXPECT_TRUE(editor->GetClickHandler().IsSet());
        EXPECT_EQ(editor->HasShiftPointer(), r.assign);
        EXPECT_EQ(editor->GetShiftClickHandler().IsSet(), r.assign) << "remove mode has none";
        if (r.assign) {
            EXPECT_NE(editor->GetShiftPointer(), editor->GetPointer());
            EXPECT_TRUE(editor->GetShiftPointer().IsUserDefined());
            setPointers.push_back(editor->GetPointer());
        }
        // Ending the editor empties the window, so the next row's check for the running editor
        // cannot be met by the one before.
        EXPECT_TRUE(editor->End(false));
        EXPECT_EQ(w.GetXEditor(), nullptr);
    }
    for (size_t i = 0; i < setPointers.size(); ++i)
        for (size_t j = i + 1; j < setPointers.size(); ++j)
            EXPECT_NE(setPointers[i], setPointers[j]) << "each family its own pointer";

    // No editor, nothing started: another id, no evaluation, no window, no
    // definition control.
    EXPECT_EQ(CreateDotClickEditor(2033, data), nullptr);
    EXPECT_EQ(CreateDotClickEditor(2039, data), nullptr);
    EXPECT_EQ(w.GetXEditor(), nullptr);
    EXPECT_EQ(CreateDotClickEditor(2030, nullptr), nullptr);
    // This evaluation never goes through Window(), so it has no window for an editor to start on.
    XData* windowless = SpotData();
    EXPECT_EQ(CreateDotClickEditor(2030, windowless), nullptr);
    // Comes last because the id stays changed for the rest of the test: from here on the factory
    // finds no definition control, even for the evaluation that worked before.
    control->xid = 171;
    EXPECT_EQ(CreateDotClickEditor(2030, data), nullptr);
    EXPECT_EQ(w.GetXEditor(), nullptr);
}

struct ClickCase
{
    // One row is a spot's state, a click and all that must follow from it. The strings before and
    // after use the format of Marks(), so they can be compared with it directly.
    const char* name;
    uint16_t id;
    // The spot's marks before the click (set directly) and whether it is
    // the selected spot then.
    const char* before;
    bool selected;
    bool shift;
    const char* after;
    // The exact change word expected. A click that only moves the selection gives 0x101, and each
    // value for a changed mark contains those bits too, since the clicked spot becomes selected in
    // the same update.
    uint32_t bits;
    // Compared letter for letter with the undo name in the buffer, so the text here has to follow
    // the program's own wording.
    const char* undoText;
};

TEST_F(DotClickEditors, AClickMarksTheSpotUnderThePointer)
{
    XData* data = SpotData();
    XDocWin& w = Window(data);
    GridDocData& table = Table(data);
    GridData& grid = table.GetArrayData();
    // The rows marked as selected beforehand isolate the case where a click has no effect at all.
    // Without the earlier selection the same click would still report 0x101.
    const ClickCase cases[] = {
        {"background set", 2030, "....", false, false, "B...", 0x400701,
         "Set background dot attribute"},
        {"background cleared with Shift", 2030, "B...", false, true, "....", 0x400701,
         "Clear background dot attribute"},
        {"background removed", 2031, "B...", false, false, "....", 0x400701,
         "Clear background dot attribute"},
        {"Shift in remove mode only selects", 2031, "B...", false, true, "B...", 0x101, ""},
        {"nothing to remove: only the selection", 2031, "....", false, false, "....", 0x101, ""},
        {"nothing at all to change", 2031, "....", true, false, "....", 0, ""},
        {"reference set beside the background", 2032, "B...", false, false, "BR..", 0x711,
         "Set reference dot attribute"},
        {"reference cleared with Shift", 2032, ".R..", false, true, "....", 0x711,
         "Clear reference dot attribute"},
        {"reference removed", 2034, ".R..", false, false, "....", 0x711,
         "Clear reference dot attribute"},
        {"bad with code 5", 2035, "....", false, false, "..5.", 0x10711, "Set bad attibute"},
        {"bad code 5 again changes nothing", 2035, "..5.", true, false, "..5.", 0, ""},
        {"bad cleared with Shift", 2035, "..5.", false, true, "....", 0x10711,
         "Clear bad attibute"},
        {"bad removed", 2036, "..3.", false, false, "....", 0x10711, "Clear bad attibute"},
        {"OK set on a rated spot", 2037, "..2.", false, false, "..2K", 0x10711, "Set OK attribute"},
        {"nothing rated to accept: only the selection", 2037, "....", false, false, "....", 0x101,
         ""},
        {"OK cleared with Shift", 2037, "...K", false, true, "....", 0x10711, "Clear OK attribute"},
        {"OK removed", 2038, "...K", false, false, "....", 0x10711, "Clear OK attribute"},
    };
    UndoBuffer& undo = data->GetUndoBuffer();
    // Each case takes the next spot of the walk. There are fewer cases than 24, so no spot is used
    // twice and the marks left by one case do not disturb another.
    size_t index = 0;
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A command with a snapshot puts new spots in place on undo: the
        // spot is looked up by its place in the walk each time.
        const size_t at = index++ % 24;
        const auto spot = [&]() -> GridDot& { return *Spots(data)[at]; };
        spot().SetBkg(c.before[0] == 'B');
        spot().SetRef(c.before[1] == 'R');
        // The digit becomes its number, '5' giving 5, and a dot gives 0, which stands for no bad
        // code.
        spot().GetValues(0).SetBadQualityValue(c.before[2] == '.' ? 0 : short(c.before[2] - '0'));
        spot().GetValues(0).SetManualOkQuality(c.before[3] == 'K');
        // The case before leaves its own spot selected. Clearing this first makes the selection
        // part of the expected bits depend on the row alone.
        grid.UnselectAll();
        if (c.selected) (void)grid.SelectAt(3, spot().GetPosition(), GridEntry::Size(1, 1), 0);
        // Taken after the setup and before the click, so any difference found later comes from the
        // click.
        const std::vector<std::string> others = AllMarks(data);
        ArrayDotClickEditor* editor = CreateDotClickEditor(c.id, data);
        ASSERT_NE(editor, nullptr);
        // Only the bad editors take the code over. Without this line they would mark with their
        // starting code 1, and the row expecting "..5." would fail.
        editor->SetErrorCode(5);
        // Dropped here so that only updates caused by the click are compared, not those from the
        // setup or from starting the editor.
        Recorded(data).changes.clear();
        // The command itself is remembered, not a count: the same pointer after the click means
        // that no step was added.
        const XCommand* last = undo.GetCurrentCommand();

        Click(w, DeviceOf(data, spot().GetPosition()), c.shift);
        EXPECT_EQ(Marks(spot()), c.after);
        EXPECT_TRUE(spot().IsSelected()) << "the clicked spot is selected";
        EXPECT_EQ(Hex(Recorded(data).changes), Hex({c.bits})) << "one update with every bit";
        std::vector<std::string> now = AllMarks(data);
        // Counts the spots whose marks differ. For "background set" the clicked spot goes from
        // "...." to "B...", so the count must be 1; a row with equal strings must give 0.
        size_t changed = 0;
        for (size_t i = 0; i < now.size(); ++i)
            changed += now[i] != others[i] ? 1 : 0;
        // One side is made a std::string because comparing the two character pointers would
        // compare addresses, not text.
        EXPECT_EQ(changed, std::string(c.before) == c.after ? 0u : 1u)
            << "only the clicked spot changes";
        // A row with a text goes through undo and redo as well, and ends with the mark redone, so
        // its command is the current one when the next case begins.
        if (*c.undoText) {
            ASSERT_NE(undo.GetCurrentCommand(), last) << "one undo step";
            EXPECT_EQ(undo.GetUndoGUIName().StdString(), c.undoText);
            undo.Undo();
            EXPECT_EQ(Marks(spot()), c.before) << "undone";
            undo.Redo();
            EXPECT_EQ(Marks(spot()), c.after) << "redone";
        } else {
            EXPECT_EQ(undo.GetCurrentCommand(), last) << "no undo step";
        }
        EXPECT_EQ(w.GetXEditor(), editor) << "the editor keeps running";
        (void)editor->End(false);
    }
}

TEST_F(DotClickEditors, AClickBesideEverySpotOrInAnotherChannelOnlyBeeps)
{
    XData* data = SpotData();
    XDocWin& w = Window(data);
    // A held reference is enough in this test, because nothing is undone and so no spot is
    // replaced.
    GridDot& spot = *Spots(data)[7];
    const std::vector<std::string> before = AllMarks(data);
    ArrayDotClickEditor* editor = CreateDotClickEditor(2035, data);
    ASSERT_NE(editor, nullptr);
    Recorded(data).changes.clear();
    // The position (1, 1) lies outside every spot. It is tried plain and with Shift, as the two go
    // to different handlers.
    Click(w, DeviceOf(data, T_POINT<int32_t>(1, 1)));
    Click(w, DeviceOf(data, T_POINT<int32_t>(1, 1)), true);

    // A window that shows channel 2 and an editor that marks channel 1.
    ImagePart* image = ImageOf(data);
    // The click now hits a spot exactly, so the mismatch between the window's channel 2 and the
    // editor's channel 1 is the only thing that can stop it.
    image->GetOutput().SetChannel(2);
    editor->SetChannel(1);
    Click(w, DeviceOf(data, spot.GetPosition()));
    Click(w, DeviceOf(data, spot.GetPosition()), true);
    EXPECT_EQ(AllMarks(data), before);
    EXPECT_TRUE(Recorded(data).changes.empty()) << "no selection, no update";
    EXPECT_FALSE(spot.IsSelected());
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());

    // The same channel, or a window of every channel, marks.
    editor->SetChannel(2);
    // The mark goes to channel 2 here, which Marks() does not read, so the selection serves as
    // proof that the click was accepted.
    Click(w, DeviceOf(data, spot.GetPosition()));
    EXPECT_TRUE(spot.IsSelected());
    // With -1 the window is tied to no single channel, so the editor's own channel decides where
    // the mark goes.
    image->GetOutput().SetChannel(-1);
    editor->SetChannel(0);
    Click(w, DeviceOf(data, spot.GetPosition()));
    // No code was set in this test, so the starting code 1 is used. The mark made before in
    // channel 2 does not appear in the string.
    EXPECT_EQ(Marks(spot), "..1.") << "channel 0 marked with the first code";
}

// ------------------------------------------------------------- pick editors

struct StartCase
{
    const char* name;
    int kind; // 0 percent, 1 value, 2 mobility
    // Whether the grid has spotting information. Without it there is no dot diameter that a
    // percentage could refer to.
    bool spotting;
    // The field's plain integer; the digits say how many of its places are decimals. So 40 with
    // one digit reads 4.0, and 3 reads 0.3.
    int32_t field;
    uint16_t digits;
    // The diameter the circle must start with. A percentage takes its share of the dot diameter,
    // 50 of 13 giving 6.5, or 0 without one. A mobility of m pixels gives 2m + 1, so 3 becomes 7
    // and 0 becomes 1. A value of 0.3 pixels starts at 1.
    double diameter;
};

TEST_F(DotClickEditors, EachCircleStartsAtTheFieldsSize)
{
    // Spots of radius 6: a dot diameter of 13 pixels.
    const StartCase cases[] = {
        {"half the dot diameter", 0, true, 50, 0, 6.5},
        {"a percentage without spotting", 0, false, 50, 0, 0},
        {"a diameter of 4.0 pixels", 1, true, 40, 1, 4},
        {"a diameter of 0.3 pixels", 1, true, 3, 1, 1},
        {"a mobility of 3 pixels", 2, true, 3, 0, 7},
        {"no mobility", 2, false, 0, 0, 1},
    };
    SV::Window parent(nullptr);
    XData* data = SpotData();
    XDocWin& w = Window(data);
    GridData& grid = Table(data).GetArrayData();
    // This shared pointer keeps the matrix information alive while a case takes it off the grid,
    // so a later case can put it back.
    const std::shared_ptr<SpottingMatrixInfo> spotting = grid.GetSpottingInfoPtr();
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetSpottingInfo(c.spotting ? spotting : nullptr);
        SV::NumericField field(&parent);
        field.SetDecimalDigits(c.digits);
        field.SetMax(100000);
        field.SetValue(c.field);
        PanelStandIn panel;
        (void)field.ChangeModifyHdl(panel.ModifiedLink());
        const bool started =
            c.kind == 0 ? StartDiameterPercentEdit(data, field, PICK_ALIGN_DIAMETER)
            : c.kind == 1
                ? StartDiameterValueEdit(data, field, XLength(), PICK_SLIDE_FIXED_DIAMETER)
                : StartMobilityEdit(data, field, PICK_MOBILITY);
        ASSERT_TRUE(started);
        XEditor* editor = w.GetXEditor();
        const CircleOverlay* circle = Circle(editor);
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(editor->Id(), c.kind == 0   ? PICK_ALIGN_DIAMETER
                                : c.kind == 1 ? PICK_SLIDE_FIXED_DIAMETER
                                              : PICK_MOBILITY);
        // Plain equality is enough: the expected sizes halve exactly in binary, 6.5 to 3.25 for
        // instance.
        EXPECT_EQ(circle->GetRadius() * 2, c.diameter);
        EXPECT_EQ(circle->GetFamilyString().StdString(),
                  c.kind == 2 ? "alignment mobility" : "alignment diameter");
        EXPECT_EQ(field.SV::NumericFormatter::GetValue(), c.field) << "the field as it was";
        // While the circle runs it needs the field's changes itself, so the panel's handler is set
        // aside and must return when the editor ends.
        EXPECT_NE(field.GetModifyHdl(), panel.ModifiedLink()) << "the circle's while it runs";
        EXPECT_EQ(app.GetMouseMode(), 1901);
        // Ended with its result kept, but the circle was never altered, so the panel's handler
        // must not run.
        EXPECT_TRUE(editor->End(true));
        EXPECT_EQ(field.GetModifyHdl(), panel.ModifiedLink()) << "given back, nothing changed";
        EXPECT_TRUE(panel.applied.empty());
        EXPECT_FALSE(data->GetUndoBuffer().CanUndo()) << "the circle is no overlay to undo";
    }
}

TEST_F(DotClickEditors, TheFieldAndTheCircleFollowEachOther)
{
    // Editor events as the circle's editor sends them while the user drags,
    // ends the drag and cancels; typing into the field resizes the circle.
    SV::Window parent(nullptr);
    SV::NumericField field(&parent);
    // The percentage reaches 200 in this test, so the limit has to lie well above 100.
    field.SetMax(100000);
    XData* data = SpotData();
    XDocWin& w = Window(data);
    GridData& grid = Table(data).GetArrayData();
    const std::shared_ptr<SpottingMatrixInfo> info = grid.GetSpottingInfoPtr();
    for (bool spotting : {true, false}) {
        SCOPED_TRACE(spotting ? "dot diameter 13" : "no spotting");
        grid.SetSpottingInfo(spotting ? info : nullptr);
        field.SetValue(100);
        PanelStandIn panel;
        (void)field.ChangeModifyHdl(panel.ModifiedLink());
        ASSERT_TRUE(StartDiameterPercentEdit(data, field, PICK_ALIGN_DIAMETER));
        auto* editor = dynamic_cast<AlignmentCircleEditor*>(w.GetXEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Circle(editor)->GetRadius() * 2, spotting ? 13 : 0);

        // Twice the dot diameter: 26 of 13 pixels is 200 percent. Without spotting there is
        // nothing to divide by, and the field keeps its 100. The overlay event stands for a drag
        // in progress, so it updates the field but does not call the panel.
        editor->SetDiameter(26);
        (void)editor->Notify(editor->GetWorkingCopy(), OVREVT_OVERLAY, 0);
        EXPECT_EQ(field.SV::NumericFormatter::GetValue(), spotting ? 200 : 100) << "dragging";
        EXPECT_TRUE(panel.applied.empty()) << "not applied while dragging";
        (void)editor->Notify(editor->GetWorkingCopy(), OVREVT_CHANGED, 0);
        // The changed event closes the drag, and the panel's handler then runs exactly once with
        // the value the field shows.
        EXPECT_EQ(panel.applied, std::vector<int32_t>{spotting ? 200 : 100})
            << "a finished drag applies the field";

        // Setting the value runs the circle's handler at once: 50 percent of 13 makes 6.5. The
        // circle must not write its size back into the field, and the panel is not told, so its
        // list keeps one entry.
        field.SetValue(50);
        EXPECT_EQ(Circle(editor)->GetRadius() * 2, spotting ? 6.5 : 0)
            << "typed: the circle follows";
        EXPECT_EQ(field.SV::NumericFormatter::GetValue(), 50) << "the typed value stays";
        EXPECT_EQ(panel.applied.size(), 1u);

        EXPECT_TRUE(editor->End(false));
        // The circle began at 13 pixels, so a cancel writes 100 percent again. With no dot
        // diameter that size has no percentage, and the typed 50 is left standing.
        EXPECT_EQ(field.SV::NumericFormatter::GetValue(), spotting ? 100 : 50)
            << "a cancel shows the start diameter again";
        EXPECT_EQ(field.GetModifyHdl(), panel.ModifiedLink());
        EXPECT_EQ(w.GetXEditor(), nullptr);
    }
}

// ---------------------------------------------------- the real image window

class EditorsOnTheMembrane : public ArrayProgramTest
{
protected:
    EditorsOnTheMembrane() { app.GetXCtlList()->Append(new DefinitionControl); }

    XData* Membrane()
    {
        // Null comes back when either the document or its window is absent, so one ASSERT_NE in
        // the test covers both. The checks in here are EXPECT because an ASSERT cannot be used in
        // a function that returns a value.
        XData* data = OpenMembrane(std::string(dir.Path()));
        EXPECT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
        window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
        EXPECT_NE(window, nullptr) << "the image document's window";
        // The grid as an active array control shows it: selection and marks.
        if (data) GetGridDocData(data)->GetArrayData().Activate(true);
        return window ? data : nullptr;
    }
    std::vector<GridDot*> Spots(XData* data) const
    {
        // Walks the grid anew on each call. Ask again after an undo that may have replaced the
        // spots, and do not keep the pointers across it.
        return gridtest::Dots(GetGridDocData(data)->GetArrayData());
    }

    // With VEXA_ARRAY_TRIAL_DIR set, the window as the user sees it now.
    void Grab(const char* name) const
    {
        const char* trial = std::getenv("VEXA_ARRAY_TRIAL_DIR");
        if (!trial || !*trial || !window) return;
        // Pending events are handled first so that the picture includes the repaint caused by the
        // last click.
        SV::TestSupport::ProcessEvents();
        EXPECT_TRUE(SV::TestSupport::GrabToPng(*window, (std::string(trial) + "/" + name).c_str()));
    }

    // Null until Membrane() has run. The document owns the window; the tests only borrow it.
    XDocWin* window = nullptr;
};

TEST_F(EditorsOnTheMembrane, ClicksMarkAndClearSpotsAndAClickBesideChangesNothing)
{
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    // Background from the marked spots: the image shows them filled.
    GridData& grid = GetGridDocData(data)->GetArrayData();
    // The parameter is a copy, so the changed mode takes effect only when it is set on the grid
    // again.
    BackgroundParameter bkg = grid.GetBackgroundParameter();
    bkg.SetMode(BackgroundParameter::BKGMODE_GRID_DOTS);
    grid.SetBackgroundParameter(bkg);
    ArrayDotClickEditor* editor = CreateDotClickEditor(DOT_EDITOR_BKG_ASSIGN, data);
    ASSERT_NE(editor, nullptr);
    GridDot& spot = *Spots(data)[9];
    const T_POINT<short> at = DeviceOf(data, spot.GetPosition());
    SV::TestSupport::MouseMove(*window, at, 0);
    EXPECT_EQ(window->GetPointer(), editor->GetPointer()) << "the editor's pointer";
    // The same position is sent again with Shift held, so only the key can cause the change of
    // pointer.
    SV::TestSupport::MouseMove(*window, at, SV::KEY_SHIFT);
    EXPECT_EQ(window->GetPointer(), editor->GetShiftPointer()) << "and with Shift its other";

    UserClick(*window, at, false, [&] { return spot.IsBkg(); });
    Grab("bkg_click.png");
    EXPECT_TRUE(spot.IsSelected());
    EXPECT_EQ(GetGridDocData(data)->GetFirstSelectedDot(), &spot) << "the table's current row";
    UserClick(*window, at, true, [&] { return !spot.IsBkg(); });
    const std::vector<std::string> before = AllMarks(data);
    // This click should change nothing, so there is no condition to wait for, and the marks are
    // compared afterwards.
    UserClick(*window, DeviceOf(data, T_POINT<int32_t>(2, 2)), false);
    EXPECT_EQ(AllMarks(data), before);
    EXPECT_TRUE(spot.IsSelected()) << "the selection stays";
    // One step for setting the mark and one for clearing it; the click beside the spots adds none.
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u);

    // A right click ends the editor.
    SV::TestSupport::MouseDown(*window, at, SV::MOUSE_RIGHT);
    SV::TestSupport::MouseUp(*window, at, SV::MOUSE_RIGHT);
    // The editor's end is awaited by handling events until the window has no editor, for a limited
    // time so that a failure does not hang the test.
    EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return !window->GetXEditor(); }, 2000));
}

TEST_F(EditorsOnTheMembrane, BadMarksAreUndoneFromTheEditMenuWhileTheToolRuns)
{
    // Four spots marked bad with "Assign Bad by Mouse Click": each mark is
    // an undo step at once, so Edit offers to undo it while the tool still
    // runs (it stayed greyed until the tool ended), and Edit > Undo takes
    // the last mark back with the tool running on.
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    study->AddFlags(xappmenu::STUDY_UNDO);
    // The Edit popup with the application's handlers, as its menu bar has it.
    SV::PopupMenu popup;
    SV::PopupMenu* edit = &popup;
    // Without the application's handler, choosing Undo in this popup further down would not reach
    // the undo buffer.
    edit->ChangeSelectHdl(LINK(&app, XApp, SelectEditHdl));
    ArrayDotClickEditor* editor = CreateDotClickEditor(DOT_EDITOR_BAD_ASSIGN, data);
    ASSERT_NE(editor, nullptr);
    editor->SetErrorCode(5);
    // The edit handlers work on the active document, so the membrane's window has to be the active
    // one before the menu is opened.
    app.ActivateXDoc(window->GetXDoc(), data);
    ASSERT_EQ(app.GetActiveDocWin(), window);
    for (size_t k = 1; k <= 4; ++k) {
        GridDot* spot = Spots(data)[k];
        UserClick(*window, DeviceOf(data, spot->GetPosition()), false,
                  [&] { return spot->GetValues(0).GetBadQualityValue() == 5; });
    }
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 4u);
    // Follows the order of a real menu: activation refreshes the entries, so the state and text of
    // Undo are read after it, then the menu closes and the choice arrives.
    app.ActivateEditHdl(edit);
    EXPECT_TRUE(edit->IsItemEnabled(ID_UNDO));
    EXPECT_EQ(edit->GetItemText(ID_UNDO).StdString(), "~Undo 'Set bad attibute'");
    app.DeactivateEditHdl(edit);
    EXPECT_TRUE(edit->SelectItem(ID_UNDO));
    // The spots are fetched again after the undo. Spot 4 was marked last and loses its code, while
    // spot 3 must keep its own.
    EXPECT_EQ(Spots(data)[4]->GetValues(0).GetBadQualityValue(), 0) << "the last mark undone";
    EXPECT_EQ(Spots(data)[3]->GetValues(0).GetBadQualityValue(), 5);
    EXPECT_EQ(window->GetXEditor(), editor) << "the tool runs on";
    (void)editor->End(false);
}

TEST_F(EditorsOnTheMembrane, AClickedSpotsUndoOutlivesABackgroundChangeAndItsUndo)
{
    // The spot is marked on the array without values (no snapshot); the
    // background method then changes on the calculated array with a
    // snapshot, whose undo puts new spotting matrices in place. Undoing the
    // click works on the spot now at its place (ASan: no freed spot).
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    GridDocData& table = *GetGridDocData(data);
    ArrayDotClickEditor* editor = CreateDotClickEditor(DOT_EDITOR_BKG_ASSIGN, data);
    ASSERT_NE(editor, nullptr);
    // The condition looks the spot up each time, as this test later replaces the spots and holds
    // no pointer to one.
    UserClick(*window, DeviceOf(data, Spots(data)[4]->GetPosition()), false,
              [&] { return Spots(data)[4]->IsBkg(); });
    ASSERT_TRUE(Spots(data)[4]->IsBkg());
    (void)editor->End(false);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    ASSERT_TRUE(ChangeBkgModeCommand(*data, &table, BackgroundParameter::BKGMODE_GRID_DOTS).Do());
    UndoBuffer& undo = data->GetUndoBuffer();
    // The first undo takes back the background method and replaces the spots, the second takes
    // back the click. The buffer is empty after these two, so the calculation in between left no
    // step of its own.
    undo.Undo();
    undo.Undo();
    EXPECT_FALSE(Spots(data)[4]->IsBkg());
    EXPECT_EQ(undo.PastSize(), 0u);
    // Redo starts with the older step, so the click's mark must appear on the replaced spot as
    // well.
    undo.Redo();
    EXPECT_TRUE(Spots(data)[4]->IsBkg());
}

TEST_F(EditorsOnTheMembrane, TheThresholdPickIntegratesTheSpotBeforeHandingItOn)
{
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    PanelStandIn panel;
    XControl* caller = app.XCtlAtXId(170);
    ASSERT_TRUE(
        StartThresholdPick(data, caller, PICK_THRESHOLD, panel.PickLink(), panel.PickDownLink()));
    auto* editor = dynamic_cast<ArrayDotClickEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Id(), PICK_THRESHOLD);
    EXPECT_EQ(editor->GetHelpText().StdString(), "Enlarge threshold level to clicked spot value");
    EXPECT_EQ(editor->GetShiftHelpText().StdString(),
              "Reduce threshold level to clicked spot value");
    EXPECT_TRUE(editor->GetPointer().IsUserDefined());
    EXPECT_TRUE(editor->GetShiftPointer().IsUserDefined());

    GridDot& spot = *Spots(data)[14];
    // A precondition: if the spot were already integrated, the check after the click would prove
    // nothing about the pick.
    ASSERT_FALSE(spot.IsIntegrated(0));
    UserClick(*window, DeviceOf(data, spot.GetPosition()), false,
              [&] { return !panel.picked.empty(); });
    ASSERT_EQ(panel.picked, std::vector<GridDot*>{&spot});
    EXPECT_TRUE(panel.integrated[0]) << "integrated before the panel sees it";
    // The Shift click uses another spot, so its entry cannot be confused with that of the plain
    // click.
    UserClick(*window, DeviceOf(data, Spots(data)[15]->GetPosition()), true,
              [&] { return !panel.shiftPicked.empty(); });
    EXPECT_EQ(panel.shiftPicked, std::vector<GridDot*>{Spots(data)[15]});
    EXPECT_EQ(Spots(data)[16]->IsIntegrated(0), false) << "only clicked spots";

    // numpy's mean over the spot's circle of the image written.
    const auto raw = dynamic_cast<GrayScaleImage*>(data->GetDocData(10))->GetImageRawData();
    ASSERT_TRUE(raw);
    // The pixel values are written as they lie in memory, two bytes each.
    WriteBytes(std::string(dir.Path()) + "/img.u2",
               std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2));
    std::string act;
    // The bound is inclusive: the table needs an entry for the highest level too, so it holds the
    // maximum plus one doubles.
    for (int32_t l = 0; l <= raw->GetMaxLevel(); ++l) {
        const double v = raw->GetLevelActivity(l);
        act.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    WriteBytes(std::string(dir.Path()) + "/img.act", act);
    CircleLineListHashTable circles;
    // The circle is built for the spot's diameter around the origin and then moved to the spot's
    // position, which gives the script the runs of pixels the spot covers.
    ImageLineList circle = circles.GetCircle(spot.GetValues(0).GetDiameter());
    circle.MoveBy(spot.GetPosition().X(), spot.GetPosition().Y());
    std::ostringstream runs;
    // One line for each run: a leading 0, the row, then the first and last column.
    for (const ImageLineSegment& s : circle)
        runs << "0 " << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
    WriteBytes(std::string(dir.Path()) + "/runs.txt", runs.str());
    std::ostringstream args;
    args << dir.Path() << "/img.u2 " << W << ' ' << H << ' ' << dir.Path() << "/img.act "
         << dir.Path() << "/runs.txt 1e300";
    const auto rows = arraytest::Rows(arraytest::RunScript("pixel_stats.py", args.str()));
    ASSERT_EQ(rows.size(), 1u) << "numpy ran";
    // The script reports a total and a count, not the mean, so the division is done here: third
    // column by second.
    const double mean = std::stod(rows[0][2]) / std::stod(rows[0][1]);
    // The tolerance is relative, so it grows with the signal: a mean of 5000 may differ by
    // 0.000005.
    EXPECT_NEAR(panel.means[0], mean, 1e-9 * mean);
}

TEST_F(EditorsOnTheMembrane, AMobilityCircleDraggedToDiameter21ShowsTenPixels)
{
    XData* data = Membrane();
    ASSERT_NE(data, nullptr);
    SV::Window parent(nullptr);
    SV::NumericField field(&parent);
    field.SetMax(1000);
    field.SetValue(15);
    PanelStandIn panel;
    (void)field.ChangeModifyHdl(panel.ModifiedLink());
    ASSERT_TRUE(StartMobilityEdit(data, field, PICK_MOBILITY));
    auto* editor = dynamic_cast<AlignmentCircleEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    // A mobility of 15 pixels starts as a circle of 2 * 15 + 1 = 31.
    ASSERT_EQ(Circle(editor)->GetDiameter(), 31);
    const CircleOverlay* circle = Circle(editor);
    auto* view = dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId()));
    const T_POINT<int32_t> raw = circle->GetCenter();
    EXPECT_TRUE(view->GetRawDataRect().IsInside(raw)) << "on the image shown";

    // The bottom right handle of the circle, dragged towards its top left
    // until the circle is 21 pixels wide.
    const SV::T_RECTANGLE<short> box = view->GetOutput().toDevice(editor->GetBounds());
    T_POINT<short> at(box.Right(), box.Bottom());
    SV::TestSupport::MouseMove(*window, at, 0);
    SV::TestSupport::MouseDown(*window, at, SV::MOUSE_LEFT);
    SV::TestSupport::ProcessEvents();
    // Moves one window pixel at a time and asks for the diameter after each step, so the drag
    // stops on 21 without passing it. The cap of 40 steps ends the loop if the handle was never
    // caught, and the assertion after it then fails.
    for (int step = 0; step < 40 && Circle(editor)->GetDiameter() > 21; ++step) {
        at = T_POINT<short>(short(at.X() - 1), short(at.Y() - 1));
        SV::TestSupport::MouseMove(*window, at, SV::MOUSE_LEFT);
        SV::TestSupport::ProcessEvents();
    }
    ASSERT_EQ(Circle(editor)->GetDiameter(), 21);
    Grab("mobility_drag.png");
    // The reverse of the starting rule: (21 - 1) / 2 = 10.
    EXPECT_EQ(field.SV::NumericFormatter::GetValue(), 10) << "the field follows the drag";
    EXPECT_TRUE(panel.applied.empty()) << "applied when the drag ends";
    SV::TestSupport::MouseUp(*window, at, SV::MOUSE_LEFT);
    EXPECT_EQ(panel.applied, std::vector<int32_t>{10});

    // Return keeps it: no undo step, the field's own handler back.
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(field.GetModifyHdl(), panel.ModifiedLink());
    EXPECT_EQ(field.SV::NumericFormatter::GetValue(), 10);
    // The release already applied 10 and Return changes nothing more, so the panel's handler must
    // not run a second time.
    EXPECT_EQ(panel.applied, std::vector<int32_t>{10}) << "nothing new to apply";
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
}

} // namespace VEXA_UNITY_ID
} // namespace
