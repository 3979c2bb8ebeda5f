// The application's side of documents: showing a document's window on an
// evaluation, activating documents with their menu, the window places a
// control keeps in the preferences, the paths a document remembers.

#include "framework/app/x_window_pos.h"
#include "framework/tests/support/documents_fixture.h"
#include "framework/x_ids.h"
#include "platform/sv/config.h"
#include "platform/sv/menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Image, with XId 10, serves as the master document in these tests, and Profile, with XId 20,
// supplies the second window.
class DocumentsAppTest : public ::testing::Test
{
protected:
    DocumentsApp app;
    TestDocument* image = app.AddDocument(10, "Image");
    TestDocument* profile = app.AddDocument(20, "Profile");
};

TEST_F(DocumentsAppTest, ShowingAnOpenWindowMakesNoSecondOne)
{
    XData* data = app.NewDoc(10, nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetMasterId(), 10);
    // The windowsMade counter tells a newly made window from one that was brought up again, which
    // the return value of ShowDocData does not show.
    EXPECT_EQ(image->windowsMade, 1);

    EXPECT_TRUE(app.ShowDocData(20, data));
    EXPECT_TRUE(app.ShowDocData(20, data));
    EXPECT_EQ(profile->windowsMade, 1) << "the open window is brought up again";
    // Showing a minimized window must open it again and still not make another one, so the counter
    // stays at 1.
    data->GetDocWindow(20)->Minimize();
    EXPECT_TRUE(app.ShowDocData(20, data));
    EXPECT_FALSE(data->GetDocWindow(20)->IsMinimized());
    EXPECT_EQ(profile->windowsMade, 1);

    EXPECT_FALSE(app.ShowDocData(99, data)) << "no document of that XId";
    app.ActivateData(data);
    EXPECT_TRUE(app.ShowDocData(20, nullptr)) << "the active evaluation is meant";
    app.ActivateData(nullptr);
    EXPECT_FALSE(app.ShowDocData(20, nullptr)) << "no active evaluation";
}

TEST_F(DocumentsAppTest, WindowsAndPartsAreFoundOnlyInOpenEvaluations)
{
    XData* data = app.NewDoc(10, nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.ShowDocData(20, data));
    XDocWin* window = data->GetDocWindow(20);
    EXPECT_TRUE(app.XDocWinIsValid(window));
    EXPECT_TRUE(app.XDocDataIsValid(data->GetDocData(10)));
    // The callbacks capture nothing and can reach the vector just because it is static. For the
    // same reason it keeps its content when the test is repeated in one process, hence the clear.
    static std::vector<std::pair<XDocWin*, int32_t>> seen;
    seen.clear();
    app.EnumXDocWin(
        20, [](XDocWin* w, int32_t user) { seen.emplace_back(w, user); }, 7);
    // No window of a document 30 exists, so this callback must not run. An entry with the user
    // value 8 would make the comparison below fail.
    app.EnumXDocWin(
        30, [](XDocWin* w, int32_t user) { seen.emplace_back(w, user); }, 8);
    EXPECT_EQ(seen, (std::vector<std::pair<XDocWin*, int32_t>>{{window, 7}}));
    EXPECT_TRUE(window->Close());
    // After Close the pointer serves as a value to look up and must not be dereferenced.
    EXPECT_FALSE(app.XDocWinIsValid(window));
    EXPECT_FALSE(app.XDocWinIsValid(nullptr));
}

TEST_F(DocumentsAppTest, ActiveDocumentCarriesItsPopupAsMenuItem3000)
{
    // The third argument gives this document a popup, which is available once Acquire has run. The
    // image document goes through the same steps without one.
    TestDocument* withMenu = app.AddDocument(30, "Lanes", true);
    withMenu->Acquire(app.window);
    ASSERT_NE(withMenu->GetPopupMenu(), nullptr);
    image->Acquire(app.window);
    EXPECT_EQ(image->GetPopupMenu(), nullptr) << "no popup resource, no menu";

    SV::MenuBar bar;
    for (uint16_t id : {1100, 1200, 1300, 1400})
        bar.InsertItem(id, SV::String("Item"));
    app.SetMainMenu(&bar);
    XData* data = app.NewDoc(10, nullptr, nullptr);
    ASSERT_NE(data, nullptr);

    EXPECT_EQ(app.ActivateXDoc(withMenu, data), withMenu);
    EXPECT_EQ(app.GetActiveData(), data);
    EXPECT_EQ(app.ActiveXDoc(), withMenu);
    // The bar held 1100, 1200, 1300 and 1400 at positions 0 to 3. The popup goes in before the
    // last item, so it takes position 3 and 1400 moves to 4, which makes five items.
    ASSERT_EQ(bar.GetItemPos(3000), 3);
    EXPECT_EQ(bar.GetItemText(3000), SV::String("Resource Document"));
    EXPECT_EQ(bar.GetPopupMenu(3000), withMenu->GetPopupMenu());

    app.ActivateXDoc(withMenu, data); // again: still one item
    EXPECT_EQ(bar.GetItemCount(), 5);

    // The popup's export and import entries only while the active
    // evaluation holds data of the document.
    SV::PopupMenu* popup = withMenu->GetPopupMenu();
    (void)app.CreateMissingDocData(*data);
    // Calling the activate handler directly updates the entries without opening the menu. The part
    // for document 30 exists by now but is empty, and an empty part must leave the entries
    // disabled.
    popup->GetActivateHdl().Call(popup);
    EXPECT_FALSE(popup->IsItemEnabled(ID_FIRST_DOCUMENT));
    EXPECT_FALSE(popup->IsItemEnabled(3002));
    // A value in the part makes it count as data. The entries change at the next call of the
    // handler, not at once.
    dynamic_cast<NumberPart*>(data->GetDocData(30))->Set(1);
    popup->GetActivateHdl().Call(popup);
    EXPECT_TRUE(popup->IsItemEnabled(ID_FIRST_DOCUMENT));
    EXPECT_TRUE(popup->IsItemEnabled(3002));

    app.ActivateXDoc(image, data);
    EXPECT_EQ(bar.GetItemPos(3000), SV::MENU_ITEM_NOTFOUND) << "a document without popup";

    app.ActivateXDoc(withMenu, data);
    // Hiding the windows first matters: the call with two nulls leaves no active evaluation
    // because none has a visible window.
    data->HideAll();
    app.ActivateXDoc(nullptr, nullptr);
    EXPECT_EQ(bar.GetItemPos(3000), SV::MENU_ITEM_NOTFOUND);
    EXPECT_EQ(app.GetActiveData(), nullptr) << "no visible window: no active evaluation";

    // The bar is a local object and is destroyed before the application, so the application must
    // let go of it here.
    app.SetMainMenu(nullptr);
    withMenu->Terminate();
}

TEST_F(DocumentsAppTest, ControlSavesAndRestoresWindowPlacesWithAMaximizedWindow)
{
    PlacingControl* control = app.AddControl(50, "Lane Control");
    // Flag 0x2 switches on the automatic restoring of window places for this control. The end of
    // the test clears it and makes the same call without effect.
    control->SetFlags(0x2, true);
    app.SetPreferencesName(SV::String((std::string(std::getenv("HOME")) + "/places.ini").c_str()));
    SV::Config* config = app.GetPreferencesConfig();
    ASSERT_NE(config, nullptr);
    XData* data = app.NewDoc(10, nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(app.ShowDocData(20, data));
    (void)app.CreateMissingDocData(*data);
    ASSERT_NE(dynamic_cast<XCtlData*>(data->GetDocData(50)), nullptr);

    data->GetDocWindow(20)->Maximize();
    // Raising the window gives it z-order 0, which is the value expected in the saved text.
    data->ZOrder(20);
    app.SaveDocWinPos(control, data);
    config->SetGroup(SV::String("Lane Control"));
    // The group is named after the control and the key after the document. Counted from 0, token 0
    // of the text is the visible flag, token 2 the maximized flag and token 3 the z-order.
    SV::String profileKey = config->ReadKey(SV::String("Profile"), SV::String());
    EXPECT_EQ(profileKey.GetToken(0), SV::String("1")) << profileKey.GetStr();
    EXPECT_EQ(profileKey.GetToken(2), SV::String("1")) << "maximized";
    EXPECT_EQ(profileKey.GetToken(3), SV::String("0")) << "top window";
    EXPECT_NE(app.Status().Search(SV::String("Lane Control window positions save in ")),
              SV::STRING_NOTFOUND);

    // Both saved states are undone, so the checks for maximized and visible hold only if the
    // restore really sets them again.
    data->GetDocWindow(20)->Restore();
    data->GetDocWindow(20)->Hide();
    app.RestoreDocWinPos(control, data, true);
    EXPECT_TRUE(data->GetDocWindow(20)->IsMaximized());
    EXPECT_TRUE(data->GetDocWindow(20)->IsVisible());
    EXPECT_NE(app.Status().Search(SV::String("window positions restored from")),
              SV::STRING_NOTFOUND);

    control->SetFlags(0x2, false);
    data->GetDocWindow(20)->Restore();
    app.RestoreDocWinPos(control, data, true);
    EXPECT_FALSE(data->GetDocWindow(20)->IsMaximized()) << "automatic restore is off";
}

TEST_F(DocumentsAppTest, NewWindowTakesTheActiveControlsPlaceOrItsDefault)
{
    PlacingControl* control = app.AddControl(50, "Lane Control");
    // A new window asks the active control for its place, so the control has to be active before
    // the first window is opened.
    app.GetXCtlList()->SetActive(control);
    app.SetPreferencesName(
        SV::String((std::string(std::getenv("HOME")) + "/defaults.ini").c_str()));
    XData* data = app.NewDoc(10, nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    (void)app.CreateMissingDocData(*data);
    auto* places = dynamic_cast<XCtlData*>(data->GetDocData(50));
    ASSERT_NE(places, nullptr);

    // No key in the control's group: the window's default place is used.
    ASSERT_TRUE(app.ShowDocData(20, data));
    XDocWin* window = data->GetDocWindow(20);
    // The default place is a text in the same form as a stored one. Parsing it gives the numbers
    // to compare with the real window.
    XWindowPos expected;
    expected.SetString(window->DefaultPosWindowString());
    // The default is not just applied to the window but also stored in the control's part of this
    // evaluation.
    EXPECT_EQ(places->GetPosString(20), window->DefaultPosWindowString());
    EXPECT_EQ(window->GetPosPixel().Y(), expected.y);
    EXPECT_EQ(window->GetSizePixel().Height(), expected.height);

    // A key of the control's group places the next window.
    EXPECT_TRUE(window->Close());
    SV::Config* config = app.GetPreferencesConfig();
    config->SetGroup(SV::String("Lane Control"));
    // The text asks for a visible window at x 12 and y 34, 321 wide and 123 high.
    config->WriteKey(SV::String("Profile"), SV::String("1;0;0;0;12;34;321;123"));
    // A second evaluation is needed here, because the part of the first one already holds a place
    // for document 20.
    XData* second = app.NewDoc(10, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    (void)app.CreateMissingDocData(*second);
    ASSERT_TRUE(app.ShowDocData(20, second));
    XDocWin* placed = second->GetDocWindow(20);
    EXPECT_EQ(placed->GetPosPixel().X(), 12);
    EXPECT_EQ(placed->GetPosPixel().Y(), 34);
    EXPECT_EQ(placed->GetSizePixel().Width(), 321);
    EXPECT_TRUE(placed->IsVisible());
}

TEST(DocumentPaths, KindsAndUnknownKinds)
{
    DocumentsApp app;
    TestDocument* document = app.AddDocument(10, "Image");
    // ChangeCurrentPath returns the path that was set before, so the first call for a kind gives
    // an empty text.
    EXPECT_TRUE(document->ChangeCurrentPath(SV::String("/save"), 1).IsEmpty());
    EXPECT_EQ(document->ChangeCurrentPath(SV::String("/import"), 2), SV::String());
    EXPECT_EQ(document->ChangeCurrentPath(SV::String("/export"), 3), SV::String());
    // Kind 6 shares its path with kind 1: the call returns the "/save" stored under 1, and reading
    // kind 1 afterwards gives "/again".
    EXPECT_EQ(document->ChangeCurrentPath(SV::String("/again"), 6), SV::String("/save"));
    EXPECT_EQ(document->ChangeCurrentPath(SV::String("/four"), 4), SV::String());
    EXPECT_EQ(document->GetCurrentPath(1), SV::String("/again"));
    EXPECT_EQ(document->GetCurrentPath(2), SV::String("/import"));
    EXPECT_EQ(document->GetCurrentPath(3), SV::String("/export"));
    EXPECT_TRUE(document->GetCurrentPath(4).IsEmpty()) << "kind 4 stores nothing";
    // Filters follow the same pattern as paths: the old value is returned, and an unknown kind
    // such as 5 reads as empty.
    EXPECT_EQ(document->ChangeCurrentFilter(SV::String("TIFF"), 2), SV::String());
    EXPECT_EQ(document->GetCurrentFilter(2), SV::String("TIFF"));
    EXPECT_TRUE(document->GetCurrentFilter(5).IsEmpty());
}

} // namespace VEXA_UNITY_ID
} // namespace
