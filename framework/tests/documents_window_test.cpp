// Document windows: keys that become edit commands, captions of the master
// and of other windows, the default place, the editor a window hosts.

#include "framework/app/x_tool_box.h"
#include "framework/app/x_window_pos.h"
#include "framework/tests/support/documents_fixture.h"
#include "framework/window/x_editor.h"
#include "framework/x_ids.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Records which input handler a key reached.
struct Recorder : SV::LinkHdl
{
    // Filled by Hit() in the order the handlers run, so one comparison checks both which handler
    // ran and when.
    std::vector<std::string> hits;
    int32_t Cut(XEdit*) { return Hit("cut"); }
    int32_t Copy(XEdit*) { return Hit("copy"); }
    int32_t Paste(XEdit*) { return Hit("paste"); }
    int32_t Delete(XEdit*) { return Hit("delete"); }
    int32_t Select(XEdit*) { return Hit("select"); }
    int32_t Other(XKey*) { return Hit("key"); }
    int32_t Hit(const char* what)
    {
        hits.emplace_back(what);
        return 1;
    }
};

// A main window that sees the keys its document windows pass on.
class KeyWindow : public SV::WorkWindow
{
public:
    KeyWindow() : SV::WorkWindow(nullptr) {}
    // Does not call the base class, so a key that arrives here is recorded and goes no further.
    void KeyInput(const SV::KeyEvent& event) override
    {
        // The full code includes the modifiers, so it can be compared directly with values such as
        // KEY_DELETE | KEY_SHIFT.
        keys.push_back(event.GetKeyCode().GetFullCode());
    }
    std::vector<uint16_t> keys;
};

// An editor that logs each End() call with its name and whether the edit was kept. It holds the
// log by reference, so the log must be declared before the editor and outlive it.
class CountingEditor : public XEditor
{
public:
    explicit CountingEditor(std::vector<std::string>& log, const char* name)
        : log_(log), m_name(name)
    {
    }
    bool End(bool keep) override
    {
        log_.push_back(m_name + (keep ? " kept" : " dropped"));
        return true;
    }

private:
    std::vector<std::string>& log_;
    std::string m_name;
};

// The modifier is part of the match: Delete alone gives 6, with Shift 3, and with MOD2 0. No
// window is needed, as EditCodeOfKey works on the key alone.
TEST(DocumentWindowKeys, EditKeysGiveTheEditMenuCodes)
{
    // The codes are the Edit menu ids less 1200: 1 undo, 3 cut, 4 copy,
    // 5 paste, 6 delete, 7 select all; other keys are no edit command.
    struct Case
    {
        SV::KeyCode key;
        unsigned short code;
    } cases[] = {
        {SV::KeyCode(SV::KEY_DELETE), 6},
        {SV::KeyCode(SV::KEY_INSERT, SV::KEY_SHIFT), 5},
        {SV::KeyCode(SV::KEY_DELETE, SV::KEY_SHIFT), 3},
        {SV::KeyCode(SV::KEY_A, SV::KEY_MOD1), 7},
        {SV::KeyCode(SV::KEY_INSERT, SV::KEY_MOD1), 4},
        {SV::KeyCode(SV::KEYFUNC_CUT), 3},
        {SV::KeyCode(SV::KEYFUNC_COPY), 4},
        {SV::KeyCode(SV::KEYFUNC_PASTE), 5},
        {SV::KeyCode(SV::KEYFUNC_UNDO), 1},
        {SV::KeyCode(SV::KEY_A), 0},
        {SV::KeyCode(SV::KEY_INSERT), 0},
        {SV::KeyCode(SV::KEY_RETURN), 0},
        {SV::KeyCode(SV::KEY_DELETE, SV::KEY_MOD2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XDocWin::EditCodeOfKey(c.key), c.code)
            << "key 0x" << std::hex << c.key.GetFullCode();
}

// Each key must do two things: reach exactly one handler of the document window, and still arrive
// at the main window.
TEST(DocumentWindowKeys, EditKeysReachTheEditInputAndStillTheLibrary)
{
    DocumentsApp app;
    KeyWindow main;
    // Set before the document window is made, so that the keys this window passes on end up in
    // main.keys instead of the application's usual main window.
    app.SetAppWindow(&main);
    TestDocument* document = app.AddDocument(20, "Profile");
    XData data(&app, 1, true);
    auto* window = new XDocWin(document, data, SV::String("Profile"));
    data.SetWindow(20, window, false);

    Recorder rec;
    window->ChangeEdit(
        XEditAction(SV::Link::Make<&Recorder::Cut>(&rec), SV::Link::Make<&Recorder::Copy>(&rec),
                    SV::Link::Make<&Recorder::Paste>(&rec), SV::Link::Make<&Recorder::Delete>(&rec),
                    SV::Link::Make<&Recorder::Select>(&rec), SV::Link()),
        SV::Link(), SV::Link());
    // Only the third link is set. It gets the keys that are no edit command, here the plain letter
    // after A.
    window->ChangeKey(XKeyAction(SV::Link(), SV::Link(), SV::Link::Make<&Recorder::Other>(&rec)));

    const uint16_t keys[] = {
        uint16_t(SV::KEY_DELETE | SV::KEY_SHIFT), SV::KEY_DELETE,
        uint16_t(SV::KEY_INSERT | SV::KEY_MOD1),  uint16_t(SV::KEY_INSERT | SV::KEY_SHIFT),
        uint16_t(SV::KEY_A | SV::KEY_MOD1),       uint16_t(SV::KEY_A + 1)};
    for (uint16_t key : keys)
        window->KeyInput(SV::KeyEvent(0, SV::KeyCode(key)));
    EXPECT_EQ(rec.hits,
              (std::vector<std::string>{"cut", "delete", "copy", "paste", "select", "key"}));
    // The library's own handling (here: the main window) sees every key.
    EXPECT_EQ(main.keys, std::vector<uint16_t>(std::begin(keys), std::end(keys)));

    // The document window has to go while main still exists: main is a local declared after app
    // and is destroyed first. Afterwards the application gets its usual main window back.
    data.CloseAllWindow(true);
    app.SetAppWindow(app.window);
}

class DocumentWindowTest : public ::testing::Test
{
protected:
    // Must stay the first member, because the initializers of master and profile call AddDocument
    // on it.
    DocumentsApp app;
    TestDocument* master = app.AddDocument(10, "Image");
    TestDocument* profile = app.AddDocument(20, "Profile");
};

TEST_F(DocumentWindowTest, MasterCaptionIsTheFileNameOtherWindowsStartWithTheirName)
{
    // The master's caption holds only the (shortened) file name; another
    // window's caption starts with its name up to ":".
    XData* data = master->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    data->SetFullName(SV::String("/data/gels/2024/sample.vdx"));
    // NewWindow reads windowName at the moment it makes the window, so the name has to be set
    // before ShowDocData.
    profile->windowName = "Profile: Lanes";
    ASSERT_TRUE(app.ShowDocData(20, data));
    XDocWin* masterWin = data->GetDocWindow(10);
    XDocWin* profileWin = data->GetDocWindow(20);
    ASSERT_TRUE(masterWin && profileWin);
    EXPECT_TRUE(masterWin->IsMaster());
    EXPECT_FALSE(profileWin->IsMaster());

    for (XDocWin* w : {masterWin, profileWin})
        w->SetSizePixel(SV::T_SIZE<short>(900, 400));
    // Lets the pending events of the resize run before the captions are read.
    SV::Application::Reschedule();
    EXPECT_EQ(masterWin->GetText(), SV::String("/data/gels/2024/sample.vdx"));
    EXPECT_EQ(profileWin->GetText(), SV::String("Profile: /data/gels/2024/sample.vdx"));

    // A narrow window keeps the file name readable and drops folders.
    masterWin->SetSizePixel(SV::T_SIZE<short>(260, 400));
    SV::Application::Reschedule();
    std::string narrow = masterWin->GetText().StdString();
    EXPECT_LT(narrow.size(), std::string("/data/gels/2024/sample.vdx").size());
    EXPECT_NE(narrow.find("sample.vdx"), std::string::npos) << narrow;

    // The new name has no colon, so all of it becomes the start of the caption. The caption
    // follows at once, with no Reschedule in between.
    profileWin->ChangeName(SV::String("Lanes"));
    EXPECT_EQ(profileWin->GetText(), SV::String("Lanes: /data/gels/2024/sample.vdx"));
}

TEST_F(DocumentWindowTest, WindowNameComesFromTheDocumentsResources)
{
    // The name Plain loses against the resources: the constructor of TestDocument sets the given
    // name only while GetName() is empty.
    TestDocument* withRes = app.AddDocument(30, "Plain", true);
    EXPECT_EQ(withRes->GetName(), SV::String("Resource Document"));
    XData data(&app, 1, true);
    // windowName is left empty, so NewWindow makes the window without passing a name and the one
    // found below must come from the resources.
    XDocWin* window = withRes->NewDocWin(&data);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), SV::String("Profile: Lanes"));
    EXPECT_EQ(withRes->HasAllFlags(XDocument::FLAG_DOCUMENT_DEFAULT), true);
}

TEST_F(DocumentWindowTest, WindowsShowTheirDocumentsIconOrTheProgramsNeverTheToolkits)
{
    // The main window shows the program's icon (Icon 1000 of its resources)
    // and makes it the program's; a document with an icon of its own
    // (3000 + its offset) gives it to its windows, the others show the
    // program's.
    const SV::Bitmap program(SV::ResId(XAppWin::RID_ICON, SV::RSC_ICON, &app.resources));
    ASSERT_FALSE(program.IsEmpty()) << "the program's icon is read from its Icon record";
    EXPECT_TRUE(SV::TestSupport::ShowsIcon(*app.window, program));

    TestDocument* withIcon = app.AddDocument(30, "Plain", true);
    XData data(&app, 1, true);
    XDocWin* own = withIcon->NewDocWin(&data);
    XDocWin* plain = profile->NewDocWin(&data);
    ASSERT_TRUE(own && plain);
    // The document's resource manager is the current one only while its icon is read. The previous
    // one is put back so that later resources are not looked up in the wrong place.
    SV::ResMgr* previous = withIcon->SetResManager();
    const SV::Bitmap document(withIcon->MakeResId(3000).SetRT(SV::RSC_ICON));
    SV::Resource::SetResManager(previous);
    ASSERT_FALSE(document.IsEmpty());
    EXPECT_TRUE(SV::TestSupport::ShowsIcon(*own, document));
    // Shows that the two icons differ; otherwise the check before it would also pass for a window
    // that merely shows the program's icon.
    EXPECT_FALSE(SV::TestSupport::ShowsIcon(*own, program));
    EXPECT_TRUE(SV::TestSupport::ShowsIcon(*plain, program));
    data.CloseAllWindow(true);
}

TEST_F(DocumentWindowTest, DefaultPlaceIsTheLowerTwoThirdsExceptForTheMaster)
{
    XData* data = master->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.ShowDocData(20, data));
    SV::T_SIZE<short> size = app.window->GetMaxChildSize();
    // The added 1 makes up for the rounding of the divisions. With a height of 601 the window
    // starts at 200 and is 400 + 1 = 401 high, which ends exactly at 601; without it the last row
    // would stay uncovered.
    XWindowPos expected(0, int16_t(size.Height() / 3), size.Width(),
                        int16_t(2 * size.Height() / 3 + 1), true, false, false, 0);
    EXPECT_EQ(data->GetDocWindow(20)->DefaultPosWindowString(), expected.GetString());
    EXPECT_TRUE(data->GetDocWindow(10)->DefaultPosWindowString().IsEmpty());
}

TEST_F(DocumentWindowTest, EditorIsEndedWhenReplacedAndWhenTheWindowGoes)
{
    std::vector<std::string> log;
    XData* data = master->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    XDocWin* window = data->GetDocWindow(10);
    CountingEditor first(log, "first"), second(log, "second");
    window->SetXEditor(&first);
    window->SetXEditor(&first); // the same editor again is not ended
    window->SetXEditor(&second);
    // Three calls of SetXEditor give a single entry: only the change from first to second ends an
    // editor, and a replaced editor's edit is dropped.
    EXPECT_EQ(log, std::vector<std::string>{"first dropped"});
    EXPECT_EQ(window->GetXEditor(), &second);
    // Ends the edit but leaves the editor in the window, which is why the same editor is ended a
    // second time below.
    window->EndOverlayEdit(true);
    EXPECT_EQ(log.back(), "second kept");
    // Deleted here and not left to the destructor of DocumentsApp, because the window calls End()
    // on second, a local of this test that would be gone by then.
    delete data; // the window goes with its evaluation
    EXPECT_EQ(log.back(), "second dropped");
}

TEST_F(DocumentWindowTest, MouseToolBoxFollowsTheEditor)
{
    // With an editor only its own editor mode stays usable; a current
    // editor mode of another editor falls back to the plain mode 1901.
    XToolBox* box = app.GetMouseToolBox();
    ASSERT_NE(box, nullptr);
    // Without this item in the box the later checks of its state would say nothing.
    ASSERT_NE(box->GetItemPos(ID_MOUSE_PIPETTE), SV::TOOLBOX_ITEM_NOTFOUND);
    XData* data = master->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    XDocWin* window = data->GetDocWindow(10);
    std::vector<std::string> log;
    CountingEditor editor(log, "editor");
    editor.SetMouseId(1904);

    // SetMouseMode only stores the number and leaves the tool box alone, so the item of mode 1905
    // is checked by hand.
    app.SetMouseMode(1905);
    box->CheckItem(ID_MOUSE_CUT, true);
    // The current mode 1905 is not the editor's 1904, so its item is disabled and unchecked and
    // the check moves to the plain mode's item.
    window->SetXEditor(&editor);
    EXPECT_FALSE(box->IsItemEnabled(ID_MOUSE_CUT));
    EXPECT_FALSE(box->IsItemChecked(ID_MOUSE_CUT));
    EXPECT_TRUE(box->IsItemChecked(ID_MOUSE_SELECT));

    app.SetMouseMode(1904);
    // Needed because the mode was changed behind the tool box's back. The mode is now the editor's
    // own, so its item takes the check.
    window->UpdateEditorToolItems();
    EXPECT_TRUE(box->IsItemChecked(ID_MOUSE_PIPETTE));
    EXPECT_FALSE(box->IsItemChecked(ID_MOUSE_SELECT));

    // Also detaches the local editor before it goes out of scope; the window lives on until the
    // fixture is destroyed and would otherwise end an editor that no longer exists.
    window->SetXEditor(nullptr);
    EXPECT_TRUE(box->IsItemEnabled(ID_MOUSE_PIPETTE));
    EXPECT_TRUE(box->IsItemEnabled(ID_MOUSE_CUT));
    EXPECT_FALSE(box->IsItemChecked(ID_MOUSE_CUT));
    EXPECT_TRUE(box->IsItemChecked(ID_MOUSE_PIPETTE)) << "the current mode's item";
}

} // namespace VEXA_UNITY_ID
} // namespace
