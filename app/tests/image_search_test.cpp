// The search for the image of an evaluation being opened: beside the
// evaluation, under the evaluation's name, along the image search path and
// through its subfolders (level by level, link loops ended, cancellable),
// the stored path, and finally the file dialog.

#include "app/image_path_search.h"
#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/tests/support/documents_fixture.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/svmain.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Runs the application's image search on files made in a temporary folder and compares the path it
// gives back. The fixture's Search passes the stored path, format and evaluation, and the file
// dialog hook records every question and then cancels or picks a file, depending on choose. An
// empty list of titles therefore proves that a file was found without asking. One test leaves the
// application out and works on ImagePathSearch itself, to count and cancel its steps.
SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The content is no real image, so these tests rest on names and folders alone. A failed
    // assertion here returns from Touch only, not from the calling test.
    ASSERT_TRUE(VexaTest::WriteFile(path, "image"));
}

// Offers the dialog two formats whose names the fixture relies on: Search stores "TIFF Image" as
// the image's format, and the dialog's answer switches to "GEL Image".
class ImageDoc : public TestDocument
{
public:
    ImageDoc() : TestDocument(10, "Single Grayscale Image") {}
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const override
    {
        kinds.push_back(kind);
        dialog.AddFilter(S("TIFF Image"), S("*.tif"), S("TIFF"));
        dialog.AddFilter(S("GEL Image"), S("*.gel"), S("GEL "));
    }
    // Mutable because AddFilter is const; one entry is added for each time the filters are asked
    // for.
    mutable std::vector<int> kinds;
};

class ImageSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        app = std::make_unique<VexaApp>();
        app->InitVersion();
        answers.OnFileDialog([this](SV::FileDialog& d) {
            // Title, start path and filter are recorded before the answer changes the dialog, so
            // they show what the user would have been offered.
            titles.push_back(d.GetText().StdString());
            starts.push_back(d.GetPath().StdString());
            filters.push_back(d.GetCurFilter().StdString());
            if (choose.empty()) {
                d.Cancel();
                return;
            }
            d.SelectFilter(S("GEL Image"));
            d.SelectFile(S(choose));
            EXPECT_TRUE(d.Accept());
        });
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
    }
    // The application is declared before the document and the answers and would be destroyed after
    // them; ending it here keeps both alive until it is gone.
    void TearDown() override { app.reset(); }

    // The search as the framework asks it; the found path or "<cancel>".
    std::string Search(const std::string& stored, const std::string& evaluation)
    {
        // Both members go in as the stored values and may come back changed, so each call sets
        // them anew; a test can read filter afterwards.
        image = S(stored);
        filter = S("TIFF Image");
        const SV::String title = "Search File " + SV::DirEntry(image).GetName();
        if (!app->SearchImageData(&doc, image, filter, S(evaluation), title)) return "<cancel>";
        return image.StdString();
    }

    VexaTest::TempFolder dir;
    std::unique_ptr<VexaApp> app;
    ImageDoc doc;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> titles, starts, filters, messages;
    std::string choose;
    SV::String image, filter;
};

// Records how often it was asked; cancels at the given question.
class CountingSearch : public ImagePathSearch
{
public:
    CountingSearch(const SV::String& name, int cancelAt)
        : ImagePathSearch(name, nullptr), cancelAt_(cancelAt)
    {
    }
    int asked = 0;

protected:
    // Counts first and compares then: the first question is number 1, and a cancelAt of 0 never
    // cancels.
    bool Continue() override { return ++asked != cancelAt_; }

private:
    int cancelAt_;
};

TEST_F(ImageSearch, CandidatesBesideTheEvaluationThenItsNameThenTheSearchPath)
{
    // The evaluation is never created, nor is its folder before the second search; its path alone
    // gives the folder and the name to try.
    const std::string eval = dir / "moved here/plate 7.vdx";
    const std::string stored = "/lab/old place/scan 7.tif";
    Touch(dir / "path one/scan 7.tif");
    Touch(dir / "path two/scan 7.tif");
    // The missing folder "nowhere" is passed over and the blank after its semicolon ignored. Both
    // other folders hold the image, so the order in this text decides, not the order of creation.
    app->SetDataPath(S(dir / "nowhere") + "; " + S(dir / "path two") + ";" + S(dir / "path one"));
    EXPECT_EQ(Search(stored, eval), dir / "path two/scan 7.tif") << "the first folder that has it";
    // The better places are filled one after another while the earlier files stay, so each search
    // shows that the new place wins over those before. This name is "plate 7" from the evaluation
    // with ".tif" from the image.
    Touch(dir / "moved here/plate 7.tif");
    EXPECT_EQ(Search(stored, eval), dir / "moved here/plate 7.tif") << "the evaluation's name";
    Touch(dir / "moved here/scan 7.tif");
    EXPECT_EQ(Search(stored, eval), dir / "moved here/scan 7.tif") << "beside the evaluation";
    EXPECT_EQ(filter, "TIFF Image") << "a found image keeps its format";
    EXPECT_TRUE(titles.empty()) << "nobody was asked";
}

TEST_F(ImageSearch, FoundBesideTheEvaluationEvenWhenTheStoredPathExists)
{
    // An evaluation copied with its image: the copy beside it is taken.
    Touch(dir / "old/gel.tif");
    Touch(dir / "copy/gel.tif");
    EXPECT_EQ(Search(dir / "old/gel.tif", dir / "copy/gel.vdx"), dir / "copy/gel.tif");
    // Nothing elsewhere: the stored path itself, without a question.
    EXPECT_EQ(Search(dir / "old/gel.tif", dir / "other/x.vdx"), dir / "old/gel.tif");
    EXPECT_TRUE(titles.empty());
}

TEST_F(ImageSearch, ImageNameWithoutExtension)
{
    Touch(dir / "e/raw image");
    EXPECT_EQ(Search("/gone/raw image", dir / "e/eval.vdx"), dir / "e/raw image");
    // The stored name "other" has no extension, so "eval.vdx" gives plain "eval" as the name to
    // try.
    Touch(dir / "f/eval");
    EXPECT_EQ(Search("/gone/other", dir / "f/eval.vdx"), dir / "f/eval")
        << "the evaluation's name with the image's (empty) extension";
}

TEST_F(ImageSearch, SubfoldersAreSearchedLevelByLevelOnlyWhenSetAndLoopsEnd)
{
    // One x.tif lies one level below the root and the other three levels below, under the folder
    // "a", which a search going depth first could enter before "b".
    const std::string root = dir / "images";
    Touch(root + "/a/deep/down/x.tif");
    Touch(root + "/b/x.tif");
    std::filesystem::create_directories(root + "/a/deep/down/loop");
    // Following this link leads from a/deep back to the root, and so round again without end
    // unless the search notices it.
    std::filesystem::create_directory_symlink(root, root + "/a/deep/loop back");
    app->SetDataPath(S(root + ";"));
    EXPECT_EQ(Search("/gone/x.tif", dir / "e/eval.vdx"), "<cancel>") << "subfolders are off";
    ASSERT_EQ(titles.size(), 1u);
    app->SetSubDirDataPath(true);
    EXPECT_EQ(Search("/gone/x.tif", dir / "e/eval.vdx"), root + "/b/x.tif")
        << "every subfolder itself before anything below the first";
    // With the near file gone, only the one three levels down is left to find.
    std::filesystem::remove(root + "/b/x.tif");
    EXPECT_EQ(Search("/gone/x.tif", dir / "e/eval.vdx"), root + "/a/deep/down/x.tif");
    // A name that exists nowhere makes the search go through the whole tree, the link included, so
    // returning at all shows that the loop ends.
    EXPECT_EQ(Search("/gone/none.tif", dir / "e/eval.vdx"), "<cancel>")
        << "a link back to the top ends; then the user is asked";
    // One question with subfolders off and one for the missing name; the two hits between them
    // asked nothing.
    EXPECT_EQ(titles.size(), 2u);
}

TEST_F(ImageSearch, SubfolderSearchAsksBeforeEveryFolderAndStopsWhenCancelled)
{
    const std::string root = dir / "tree";
    for (const char* sub : {"a", "b", "c"})
        std::filesystem::create_directories(root + "/" + sub + "/inner");
    Touch(root + "/c/inner/x.tif");
    CountingSearch all(S("x.tif"), 0);
    // The leading "." must cost no question: the loop below searches the root alone, yet expects
    // to reach every question counted here.
    ASSERT_TRUE(all.FindInSubfolders(S(". ;" + root + "; ..")));
    EXPECT_EQ(all.GetFound(), S(root + "/c/inner/x.tif"));
    const int questions = all.asked;
    EXPECT_GE(questions, 7) << "the top folder, three subfolders twice, then below";
    // Cancels at each question in turn, up to the last one before the hit; even there the search
    // must report nothing found.
    for (int cancelAt = 1; cancelAt <= questions; ++cancelAt) {
        CountingSearch cancelled(S("x.tif"), cancelAt);
        EXPECT_FALSE(cancelled.FindInSubfolders(S(root))) << cancelAt;
        EXPECT_EQ(cancelled.asked, cancelAt) << "nothing is asked after the cancel";
    }
    EXPECT_EQ(ImagePathSearch::FindInPath(S("x.tif"), S(root + "/c/inner")),
              S(root + "/c/inner/x.tif"));
    EXPECT_EQ(ImagePathSearch::FindInPath(S("x.tif"), S(root)), SV::String()) << "not below";
    EXPECT_EQ(ImagePathSearch::SplitPath(S(" a ;;b;")).size(), 2u);
    // "." is the working folder; the hit is a full path all the same.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back straight after the one
    // call, before anything can leave the test early.
    std::filesystem::current_path(root + "/c/inner");
    const SV::String here = ImagePathSearch::FindInPath(S("x.tif"), S(".;"));
    std::filesystem::current_path(previous);
    EXPECT_EQ(here, S(root + "/c/inner/x.tif"));
}

TEST_F(ImageSearch, FileDialogStartsWhereItCanAndRemembersTheChoice)
{
    // The stored folder exists: the dialog starts at the stored path.
    std::filesystem::create_directories(dir / "stored");
    // Only the folder exists, not x.tif, so every other place fails and the dialog opens.
    EXPECT_EQ(Search(dir / "stored/x.tif", dir / "e/eval.vdx"), "<cancel>");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Search File x.tif");
    EXPECT_EQ(filters[0], "TIFF Image") << "the stored format";
    EXPECT_EQ(doc.kinds, std::vector<int>{7});
    const std::string startStored = starts[0];

    // A missing folder: the folder of the image picked last, else the
    // evaluation's.
    EXPECT_EQ(Search("/no such/x.tif", dir / "e/eval.vdx"), "<cancel>");
    // The path picked last is kept as a folder with a file pattern; the dialog needs only its
    // folder, which must exist to be used.
    app->SetRawDataPath(S(dir / "last pick/*.gel"));
    std::filesystem::create_directories(dir / "last pick");
    EXPECT_EQ(Search("/no such/x.tif", dir / "e/eval.vdx"), "<cancel>");
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NE(startStored.find("stored"), std::string::npos) << startStored;
    EXPECT_NE(starts[2].find("last pick"), std::string::npos) << starts[2];

    Touch(dir / "picked folder/new name.gel");
    // A set choose turns the dialog's answer from cancel to accept. The picked file may have
    // another name and format than the stored x.tif.
    choose = dir / "picked folder/new name.gel";
    EXPECT_EQ(Search("/no such/x.tif", dir / "e/eval.vdx"), choose);
    EXPECT_EQ(filter, "GEL Image");
    // The chosen file's name is replaced by the pattern of the chosen format: "new name.gel" is
    // remembered as "*.gel" in its folder, in the form set by hand above.
    EXPECT_EQ(app->GetRawDataPath(), S(dir / "picked folder/*.gel"));
}

} // namespace VEXA_UNITY_ID
} // namespace
