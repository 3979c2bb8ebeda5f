// The image search path dialog driven through its controls: the list of
// search folders, the folder browser, Add and Delete, and what OK gives.

#include "app/dlg_image_path.h"
#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/x_ids.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/svmain.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// Works the dialog's controls on real folders, once as an object the first test builds itself and
// once as the application's command runs it, with the answers given inside the dialog hook.
// Browser entries are looked up by full path, because the levels above the temporary folder differ
// between systems. A choice in a list comes first, then Add or Delete acts on it, and the
// resulting search path is read back as one text of folders, each ended by a semicolon.
SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

class ImagePathDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        // The manager set before is kept, since res lives only as long as the fixture; TearDown
        // puts the old one back before res is destroyed.
        previous = SV::Resource::SetResManager(&res);
        std::filesystem::create_directories(dir / "images/2021");
        std::filesystem::create_directories(dir / "images/2022");
    }
    void TearDown() override { SV::Resource::SetResManager(previous); }

    VexaTest::TempFolder dir;
    SV::ResMgr res{"vexa510"};
    SV::ResMgr* previous = nullptr;
};

// The position of a browser entry by its full path.
uint16_t PosOf(DlgImagePath2& d, const std::string& path)
{
    // The index in the path list serves as the position in the browser's list box, so the two must
    // run in step, entry for entry.
    for (size_t i = 0; i < d.GetBrowserPaths().size(); ++i)
        if (d.GetBrowserPaths()[i] == S(path)) return uint16_t(i);
    return SV::LISTBOX_ENTRY_NOTFOUND;
}

TEST_F(ImagePathDialog, ListBrowserAddDeleteAndTheSearchPath)
{
    // Four pieces come in: "/lab/a", " .", an empty one and "/lab/b c". The blank before the dot
    // does not save it, while the blank inside the last name stays.
    DlgImagePath2 d(nullptr, S("/lab/a; .;;/lab/b c"), true, S(dir / "images"));
    ASSERT_EQ(d.GetList().GetEntryCount(), 2) << "\".\" and empty entries are left out";
    EXPECT_EQ(d.GetList().GetEntry(1), "/lab/b c");
    EXPECT_TRUE(d.GetCheckBox().IsChecked());
    EXPECT_EQ(d.GetCurrentFolder(), S(dir / "images"));
    // The working folder, the levels down to "images", then its subfolders.
    EXPECT_EQ(d.GetBrowser().GetEntry(0), DlgImagePath2::CURRENT_ENTRY);
    // Asserted before the order is compared: for a missing entry PosOf gives the not-found value,
    // which is no position.
    ASSERT_NE(PosOf(d, dir / "images/2021"), SV::LISTBOX_ENTRY_NOTFOUND);
    ASSERT_NE(PosOf(d, dir.Path()), SV::LISTBOX_ENTRY_NOTFOUND);
    EXPECT_LT(PosOf(d, dir.Path()), PosOf(d, dir / "images"));
    EXPECT_LT(PosOf(d, dir / "images"), PosOf(d, dir / "images/2021"));
    EXPECT_FALSE(d.GetAdd().IsEnabled()) << "nothing chosen in the browser";
    EXPECT_FALSE(d.GetDelete().IsEnabled());

    // Choosing a subfolder makes it the current folder; Add appends it once.
    d.GetBrowser().SelectEntryPos(PosOf(d, dir / "images/2022"));
    d.GetBrowser().Select();
    EXPECT_EQ(d.GetCurrentFolder(), S(dir / "images/2022"));
    ASSERT_TRUE(d.GetAdd().IsEnabled());
    d.GetAdd().Click();
    EXPECT_EQ(d.GetList().GetEntryCount(), 3);
    EXPECT_FALSE(d.GetAdd().IsEnabled()) << "already in the list";
    // The working folder is written as ".".
    d.GetBrowser().SelectEntryPos(0);
    d.GetBrowser().Select();
    d.GetAdd().Click();
    // Delete removes the chosen entries.
    d.GetList().SelectEntryPos(0);
    d.GetList().Select();
    ASSERT_TRUE(d.GetDelete().IsEnabled());
    d.GetDelete().Click();
    d.GetCheckBox().Check(false);
    // Of "/lab/a", "/lab/b c", the 2022 folder and ".", the first was deleted; the rest keep the
    // order in which they were added.
    EXPECT_EQ(d.GetSearchPath(), S("/lab/b c;" + dir / "images/2022" + ";.;"));
    EXPECT_FALSE(d.GetSubfolders());
}

TEST_F(ImagePathDialog, CurrentFolderTextDoublesTildesAndShortens)
{
    // The 12 characters become 13 with the second tilde, still below the limit of 40, so nothing
    // is cut.
    EXPECT_EQ(DlgImagePath2::ShortText(S("/home/~lab/x"), 40), "/home/~~lab/x");
    const SV::String longText = DlgImagePath2::ShortText(
        S("/very/long/folder/names/that/do/not/fit/into/the/text/field/at/all"), 30);
    // The 66 characters are cut to exactly the limit, with the dots counted in and the start of
    // the path kept.
    EXPECT_EQ(longText.Len(), 30);
    EXPECT_NE(longText.Search("..."), SV::STRING_NOTFOUND);
    EXPECT_EQ(longText.Copy(0, 5), "/very");
}

TEST_F(ImagePathDialog, CommandRunsTheDialogAndOkStoresTheSettings)
{
    auto app = std::make_unique<VexaApp>();
    app->InitVersion();
    app->SetDataPath(S(dir / "images;"));
    app->SetRawDataPath(S(dir / "images/2021/*.tif"));
    SV::DialogTestHook::Answers answers;
    std::string title;
    // Captured by reference, so the same answer ends the first run with OK and the second with
    // cancel.
    bool ok = true;
    answers.OnDialog([&](SV::ModalDialog& m) {
        title = m.GetText().StdString();
        auto* d = dynamic_cast<DlgImagePath2*>(&m);
        // A failed assertion leaves only this lambda; the test itself goes on after AppCommand.
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetCurrentFolder(), S(dir / "images/2021")) << "the folder picked last";
        d->GetCheckBox().Check(true);
        d->GetBrowser().SelectEntryPos(PosOf(*d, dir / "images/2021"));
        d->GetBrowser().Select();
        d->GetAdd().Click();
        d->EndDialog(ok ? 1 : 0);
    });
    EXPECT_TRUE(VexaApp::IsCommandAvailable(ID_IMAGE_SEARCH_PATH));
    EXPECT_TRUE(app->AppCommand(ID_IMAGE_SEARCH_PATH));
    EXPECT_EQ(title, "Image Search Path");
    EXPECT_EQ(app->GetDataPath(), S(dir / "images;" + dir / "images/2021;"));
    EXPECT_TRUE(app->IsSubDirDataPath());
    ok = false;
    EXPECT_FALSE(app->AppCommand(ID_IMAGE_SEARCH_PATH)) << "cancel changes nothing";
    EXPECT_EQ(app->GetDataPath(), S(dir / "images;" + dir / "images/2021;"));
    // Ended here by hand: locals go in reverse order, so the application would otherwise outlive
    // the answers and the variables they refer to.
    app.reset();
}

} // namespace VEXA_UNITY_ID
} // namespace
