// The commands that switch the grid editors of an image window (frame,
// lattice, spotting) and the edit level of the array: which editor runs
// afterwards, how the editor before it ended, the mouse mode, and that none
// of them enters the undo history.
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// Records the overlay events of the editors and hands them to the array
// data, as the definition control does.
class EventRecorder : public EventHdl
{
public:
    // The kind is stored before the event is passed on, so an event counts as seen whatever the
    // table makes of it. The table's answer goes back to the sender; with no table set the answer
    // is 1.
    int32_t Hdl(OverlayEvent* event)
    {
        kinds.push_back(int(event->GetType()));
        return table ? table->OverlayEventHdl(event) : 1;
    }
    EventLink Link() { return EventLink(this, &EventRecorder::Hdl); }
    bool Saw(int kind) const
    {
        for (int k : kinds)
            if (k == kind) return true;
        return false;
    }

    GridDocData* table = nullptr;
    // Kept in order of arrival and never emptied here: a test clears it just before the command it
    // examines, or Saw() would also find events of the set-up.
    std::vector<int> kinds;
};

// An editor of any id in a window that says how it was ended.
class StandInEditor : public XEditor
{
public:
    // Puts itself into the window at once, so the caller need not keep the pointer. It must be
    // created with new, because End() deletes it.
    StandInEditor(uint16_t id, XDocWin* window, std::vector<bool>* ends)
        : m_id(id), m_window(window), m_ends(ends)
    {
        window->SetXEditor(this);
    }
    uint16_t Id() const override { return m_id; }
    bool End(bool keep) override
    {
        // An editor that is no longer the window's own neither reports a second end nor deletes
        // itself.
        if (m_window->GetXEditor() != this) return true;
        m_ends->push_back(keep);
        // The window lets go of the pointer before the object is deleted; after the delete no
        // member may be touched.
        m_window->SetXEditor(nullptr);
        delete this;
        return true;
    }

private:
    uint16_t m_id;
    XDocWin* m_window;
    std::vector<bool>* m_ends;
};

// The values 0 to 2 also index ids and stand for the running editor in the case table, so the
// order matters.
enum Level
{
    FRAME,
    FIELD,
    SPOTTING
};

class EditModeTest : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        data = SpotData();
        window = ShowImage(data);
        // From here the recorder passes events to the same array data that the commands work on.
        recorder.table = &Table(data);
    }
    void TearDown() override
    {
        // Ends an editor a test left running while the recorder, which its event link points to,
        // still exists. The check on window covers a set-up that stopped before the image was
        // shown.
        if (XEditor* editor = window ? window->GetXEditor() : nullptr) editor->End(false);
        ArrayTableTest::TearDown();
    }

    std::unique_ptr<XCommand> Command(Level level)
    {
        switch (level) {
        case FRAME:
            return std::make_unique<EditArrayFrameLevelCommand>(*data, recorder.Link());
        case FIELD:
            return std::make_unique<EditArrayFieldLevelCommand>(*data, recorder.Link());
        default:
            return std::make_unique<EditArraySpottingLevelCommand>(*data, recorder.Link());
        }
    }
    uint16_t EditorId() const { return window->GetXEditor() ? window->GetXEditor()->Id() : 0; }

    XData* data = nullptr;
    XDocWin* window = nullptr;
    EventRecorder recorder;
};

TEST_F(EditModeTest, EachLevelStartsItsEditorAndEndsTheOneBefore)
{
    const uint16_t ids[] = {GRID_EDITOR_FRAME, GRID_EDITOR_LATTICE, GRID_EDITOR_SPOTTING};
    // Running: 0 none, a grid level's editor started by its command, or a
    // stand-in of another id. Ended: -1 not at all, 1 keeping, 0 dropping.
    const struct
    {
        int running; // -1 none, 0 to 2 a level, else a stand-in's id
        Level asked;
        bool result;
        int ended;
    } cases[] = {
        {-1, FRAME, true, -1},      {-1, FIELD, true, -1},      {-1, SPOTTING, true, -1},
        {FRAME, FRAME, false, -1},  {FRAME, FIELD, true, 1},    {FRAME, SPOTTING, true, 1},
        {FIELD, FRAME, true, 1},    {FIELD, FIELD, false, -1},  {FIELD, SPOTTING, true, 1},
        {SPOTTING, FRAME, true, 1}, {SPOTTING, FIELD, true, 1}, {SPOTTING, SPOTTING, false, -1},
        {4503, FRAME, false, -1},   {4503, FIELD, true, 0},     {4503, SPOTTING, true, 0},
        {4010, FRAME, true, 0},     {4504, FIELD, true, 0},     {4505, SPOTTING, true, 0},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.running) + " -> " + std::to_string(c.asked);
        std::vector<bool> ends;
        if (c.running >= FRAME && c.running <= SPOTTING) {
            ASSERT_TRUE(Command(Level(c.running))->Do()) << what;
            ASSERT_EQ(EditorId(), ids[c.running]) << what;
        } else if (c.running > SPOTTING) {
            new StandInEditor(uint16_t(c.running), window, &ends);
        }
        // Starting the first editor may have sent events of its own; only those of the asked
        // command may count below.
        recorder.kinds.clear();
        // Set after the first editor's start, which itself switches the mouse mode. A refused
        // command must leave 1902 in place, a successful one replaces it.
        app.ChangeMouse(1902);
        const size_t undo = data->GetUndoBuffer().PastSize();
        EXPECT_EQ(Command(c.asked)->Do(), c.result) << what;
        // A grid editor ended with its changes may leave its own step.
        if (c.running < FRAME || c.running > SPOTTING) {
            EXPECT_EQ(data->GetUndoBuffer().PastSize(), undo) << "not undoable: " << what;
        }
        if (c.result) {
            EXPECT_EQ(EditorId(), ids[c.asked]) << what;
            EXPECT_EQ(app.GetMouseMode(), ARRAY_MOUSE_SELECT) << what;
        } else {
            // Every row with running -1 expects success, so ids is not read at -1 here; a new row
            // has to keep to that.
            EXPECT_EQ(EditorId(), c.running > SPOTTING ? c.running : ids[c.running]) << what;
            EXPECT_EQ(app.GetMouseMode(), 1902) << "nothing switched: " << what;
        }
        if (c.running > SPOTTING) {
            EXPECT_EQ(ends, c.ended < 0 ? std::vector<bool>{} : std::vector<bool>{c.ended == 1})
                << what;
        } else if (c.running >= FRAME) {
            EXPECT_EQ(recorder.Saw(OVREVT_EDITOR_END), c.ended >= 0) << what;
            EXPECT_FALSE(recorder.Saw(OVREVT_EDITOR_CANCEL)) << "kept: " << what;
        }
        if (XEditor* editor = window->GetXEditor()) editor->End(false);
        EXPECT_EQ(window->GetXEditor(), nullptr);
    }
}

TEST_F(EditModeTest, TheSpottingEditorAskedWhileTheLatticeEditorRunsKeepsTheLatticeChanges)
{
    ASSERT_TRUE(Command(FIELD)->Do());
    ASSERT_EQ(EditorId(), GRID_EDITOR_LATTICE);
    recorder.kinds.clear();
    ASSERT_TRUE(Command(SPOTTING)->Do());
    EXPECT_EQ(EditorId(), GRID_EDITOR_SPOTTING);
    EXPECT_TRUE(recorder.Saw(OVREVT_EDITOR_END));
    EXPECT_FALSE(recorder.Saw(OVREVT_EDITOR_CANCEL)) << "ended with End(true)";
    EXPECT_TRUE(recorder.Saw(OVREVT_LABEL_FONT)) << "the new editor announced itself";
}

TEST_F(EditModeTest, NothingStartsWithoutAWindowAnArrayOrAFieldMatrix)
{
    // No window.
    XData* bare = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    // Each command is asked in all three passes, so a refusal must also leave nothing behind that
    // lets a later one start.
    for (Level level : {FRAME, FIELD, SPOTTING}) {
        EXPECT_FALSE(EditArrayFrameLevelCommand(*bare, recorder.Link()).Do()) << level;
        EXPECT_FALSE(EditArrayFieldLevelCommand(*bare, recorder.Link()).Do()) << level;
        EXPECT_FALSE(EditArraySpottingLevelCommand(*bare, recorder.Link()).Do()) << level;
    }
    // A window over an empty grid: a new frame is drawn, there is no
    // lattice or spotting to edit.
    ShowImage(bare);
    // Both refusals are asked before the frame command, which leaves an editor in the window.
    EXPECT_FALSE(EditArrayFieldLevelCommand(*bare, recorder.Link()).Do());
    EXPECT_FALSE(EditArraySpottingLevelCommand(*bare, recorder.Link()).Do());
    EXPECT_TRUE(EditArrayFrameLevelCommand(*bare, recorder.Link()).Do());
    XDocWin* bareWindow = bare->GetDocWindow(XID_ARRAY_IMAGE);
    ASSERT_NE(bareWindow->GetXEditor(), nullptr);
    EXPECT_EQ(bareWindow->GetXEditor()->Id(), GRID_EDITOR_FRAME);
    // TearDown() ends only the editor of the fixture's own window, so this one is ended here.
    bareWindow->GetXEditor()->End(false);
    // A window without the array data.
    auto* alone = new XData(&app, 1, false);
    alone->AddDocData(ImagePartOf(alone, std::vector<uint16_t>(size_t(W) * H, 0)).release(), true);
    ShowImage(alone);
    EXPECT_FALSE(EditArrayFrameLevelCommand(*alone, recorder.Link()).Do());
    EXPECT_EQ(alone->GetDocWindow(XID_ARRAY_IMAGE)->GetXEditor(), nullptr);
}

TEST_F(EditModeTest, AFixedFrameIsEditedAtTheFieldLevel)
{
    GridDocData& table = Table(data);
    table.GetArrayData().SetFlags(0x100, true);
    // Starting from level 3 shows that the 1 found below was set by the frame command.
    table.ChangeEditLevel(3);
    ASSERT_TRUE(Command(FRAME)->Do());
    EXPECT_EQ(table.GetEditLevel(), 1);
    window->GetXEditor()->End(false);
}

// Asking for the level already set returns false and sends no selection message, yet the mouse
// mode still changes: {1902, 1, 1, false} ends in ARRAY_MOUSE_SELECT.
TEST_F(EditModeTest, TheSelectModeSetsTheEditLevelAndThePointerMode)
{
    GridDocData& table = Table(data);
    const struct
    {
        uint16_t mouse;
        short before, asked;
        bool result;
    } cases[] = {
        {1902, 3, 1, true},  {1902, 1, 1, false}, {1901, 1, 2, true},
        {1901, 2, 2, false}, {1902, 2, 3, true},  {1901, 3, 3, false},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.mouse) + " " + std::to_string(c.before) + " -> " +
                                 std::to_string(c.asked);
        app.ChangeMouse(c.mouse);
        table.ChangeEditLevel(c.before);
        // Changes and messages are cleared after the mouse mode and level are prepared, since
        // those steps may cause some themselves.
        table.ClearChanges(0xFFFFFFFF);
        listener->heard.clear();
        EXPECT_EQ(ArraySelectModeCommand(*data, c.asked).Do(), c.result) << what;
        EXPECT_EQ(app.GetMouseMode(), ARRAY_MOUSE_SELECT) << what;
        EXPECT_EQ(table.GetEditLevel(), c.asked) << what;
        bool selection = false;
        for (const Heard& h : listener->heard)
            selection = selection || (h.from == XID_ARRAY_RESULTS && h.msg == 1);
        EXPECT_EQ(selection, c.result) << "the selection message: " << what;
        if (!c.result) {
            // So {1901, 2, 2, false} leaves CHG_IMAGE pending and {1902, 1, 1, false} does not.
            // Rows that change the level are not checked for it.
            EXPECT_EQ(table.HasChanges(GridDocData::CHG_IMAGE), c.mouse == 1901)
                << "a repaint is pending only when the pointer mode was on: " << what;
        }
    }
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);
    XData* other = new XData(&app, 1, false);
    EXPECT_FALSE(ArraySelectModeCommand(*other, 2).Do()) << "no array data";
}

} // namespace VEXA_UNITY_ID
} // namespace
