// The about window: version and maker texts, the study list that grows the
// dialog, the link, the click handler, and what the dialog and the splash
// look like.

#include "app/about_window.h"

#include "app/study_table.h"
#include "framework/data/study.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Builds the about box and the splash from program resources and checks their texts, their layout,
// how they take mouse and keys, and what they draw. The fixture opens a resource manager for each
// test; the test makes it the global one only while the dialogs are constructed, then puts the
// previous one back. Drawn results are grabbed to PNG files, and dark pixels are counted where a
// text should stand. The link's launcher is static state too, so a test that swaps it restores it
// at its end.
std::string ShotPath(const char* name)
{
    // Screenshots stay where VEXA_SCREENSHOT_DIR says, else in the test's
    // own temporary home.
    const char* dir = std::getenv("VEXA_SCREENSHOT_DIR");
    // Only an unset variable moves on to the next choice. One set to an empty string is kept, and
    // the path then starts at the root.
    if (!dir) dir = std::getenv("HOME");
    // A std::string must not be built from a null pointer, so the chain ends in a fixed directory.
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// The list is given a pointer, so the study is made on the heap to outlive this call. Family id
// and unique id get the same number.
void AddStudy(StudyList& list, const char* name, uint16_t id)
{
    auto* s = new Study;
    s->SetName(SV::String(name));
    s->SetUniqueId(id);
    s->SetFamilyId(id);
    list.AddEntry(s);
}

// Splits at line feeds and drops carriage returns, so both kinds of line ending give the same
// result. Empty lines inside the text are kept: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const SV::String& text)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text.StdString()) {
        if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    // Adds a last line that has no line feed after it; a text that ends in one gets no extra empty
    // entry.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Width and height from a PNG file's header; 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just far enough: 8 of signature, 8 of chunk length and type, then width at 16
    // and height at 20, four bytes each.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // A missing file or one shorter than 24 bytes fails the read and ends here as well.
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores numbers with the high byte first: 00 00 02 58 gives 2 * 256 + 88 = 600. The cast
    // comes before the shift so that a high first byte is not shifted into the sign of an int.
    auto be = [&](int at) {
        return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 |
               h[at + 3];
    };
    return {be(16), be(20)};
}

class About : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        mgr = std::make_unique<SV::ResMgr>("vexa510");
        // A fatal failure in SetUp keeps the test body from running, so no dialog is built from an
        // invalid manager.
        ASSERT_TRUE(mgr->IsValid()) << mgr->GetError();
    }
    std::unique_ptr<SV::ResMgr> mgr;
};

TEST_F(About, TextsAndTwentyStudiesGrowTheDialog)
{
    StudyList studies;
    std::vector<std::string> names;
    // The ids run 1000, 1010 and so on to 1190, which leaves 1005 and 1105 free for the
    // separators.
    for (int i = 0; i < 20; ++i) {
        names.push_back("Study number " + std::to_string(i + 1));
        AddStudy(studies, names.back().c_str(), uint16_t(1000 + 10 * i));
    }
    // Two spellings, because the separator must be recognised whatever its case. Neither goes into
    // names, so either one showing up in the list fails the comparison.
    AddStudy(studies, "Separator", 1005);
    AddStudy(studies, "SEPARATOR", 1105);

    SV::ResMgr* previous = SV::Resource::SetResManager(mgr.get());
    // A window without studies gives the height from which the growth is measured.
    AboutWindow plain(nullptr);
    const short plainHeight = plain.GetSizePixel().Height();
    ModalAbout about(nullptr, &studies);
    // Put back before the checks, since a failed ASSERT leaves the test at once and the fixture
    // then destroys its manager.
    SV::Resource::SetResManager(previous);
    AboutWindow& w = about.GetAboutWindow();

    EXPECT_EQ(about.GetText(), SV::String("About VEXA"));
    EXPECT_EQ(w.GetText(AboutWindow::TEXT_VERSION).GetText().StdString(),
              "\nVersion 5.1 SP 6\nBuild 1253\nSeptember 09, 2021");
    const std::string notice = AboutInfo::MakerNotice();
    const std::string maker = AboutInfo::MakerName();
    // The notice is shown in two parts, the text and then the link with the maker's name, so the
    // full notice must end with that name.
    EXPECT_EQ(w.GetText(AboutWindow::TEXT_NOTICE).GetText().StdString() + maker, notice);
    EXPECT_EQ(w.GetURLControl().GetText().StdString(), maker);
    EXPECT_EQ(w.GetURLControl().GetPosPixel().Y(),
              w.GetText(AboutWindow::TEXT_NOTICE).GetPosPixel().Y());
    EXPECT_EQ(w.GetURLControl().GetPosPixel().X(),
              w.GetText(AboutWindow::TEXT_NOTICE).GetPosPixel().X() +
                  w.GetText(AboutWindow::TEXT_NOTICE).GetSizePixel().Width())
        << "the link follows the notice";

    EXPECT_EQ(Lines(w.GetText(AboutWindow::TEXT_STUDIES).GetText()), names)
        << "all studies in list order, no separators";
    const short fieldHeight = w.GetText(AboutWindow::TEXT_STUDIES).GetSizePixel().Height();
    EXPECT_GE(fieldHeight, 20 * AboutWindow::STUDY_LINE_HEIGHT);
    // The field has room for one line from the start, so twenty studies add nineteen line heights.
    EXPECT_EQ(w.GetSizePixel().Height() - plainHeight,
              20 * AboutWindow::STUDY_LINE_HEIGHT - AboutWindow::STUDY_LINE_HEIGHT)
        << "the window grows by what the field needs more";
    EXPECT_GE(w.GetText(AboutWindow::TEXT_NOTICE).GetPosPixel().Y(),
              w.GetText(AboutWindow::TEXT_STUDIES).GetPosPixel().Y() + fieldHeight)
        << "the notice moved below the list";
    EXPECT_EQ(about.GetOutputSizePixel().Height(), w.GetSizePixel().Height() - 1 + 34);
    auto* ok = about.GetControl<SV::OKButton>(SV::RSC_OKBUTTON, 1);
    ASSERT_NE(ok, nullptr);
    EXPECT_GT(ok->GetPosPixel().Y(), w.GetSizePixel().Height());

    about.Show();
    const std::string path = ShotPath("about_dialog.png");
    ASSERT_TRUE(SV::TestSupport::GrabToPng(about, path.c_str()));
    const auto [width, height] = PngSize(path);
    // The picture may be larger than the dialog's output area but not smaller. A file that is no
    // PNG gives 0 x 0 and fails here.
    EXPECT_GE(width, uint32_t(about.GetOutputSizePixel().Width()));
    EXPECT_GE(height, uint32_t(about.GetOutputSizePixel().Height()));
}

// The program's own study table, as the about command shows it.
TEST_F(About, ListsTheProgramsStudies)
{
    StudyList studies;
    FillStudyList(studies);
    std::vector<std::string> expected;
    for (const Study* s : studies)
        if (!s->GetName().IEquals(SV::String("Separator")))
            expected.push_back(s->GetName().GetStr());
    // Without this an empty table would pass, as two empty lists are equal.
    ASSERT_GT(expected.size(), 10u);
    SV::ResMgr* previous = SV::Resource::SetResManager(mgr.get());
    ModalAbout about(nullptr, &studies);
    SV::Resource::SetResManager(previous);
    EXPECT_EQ(Lines(about.GetAboutWindow().GetText(AboutWindow::TEXT_STUDIES).GetText()), expected);
    about.Show();
    const std::string path = ShotPath("about_program.png");
    ASSERT_TRUE(SV::TestSupport::GrabToPng(about, path.c_str()));
    // The picture shows text where the list of studies stands.
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader (python3-pil)";
    VexaTest::PngImage shot;
    ASSERT_TRUE(shot.Load(path)) << shot.Error();
    AboutWindow& w = about.GetAboutWindow();
    const AboutWindow::XFixedText& list = w.GetText(AboutWindow::TEXT_STUDIES);
    // The text's position counts from the about window and the window's from the dialog, so the
    // sum is the place in the picture of the dialog.
    const int left = w.GetPosPixel().X() + list.GetPosPixel().X();
    const int top = w.GetPosPixel().Y() + list.GetPosPixel().Y();
    // The threshold grows with the table: 12 studies need more than 480 dark pixels.
    EXPECT_GT(shot.CountPixels(left, top, left + list.GetSizePixel().Width(),
                               top + list.GetSizePixel().Height(), VexaTest::PngImage::IsDark),
              int(expected.size()) * 40)
        << "every study's name is drawn";
}

TEST_F(About, LinkOpensOnLeftClickOnly)
{
    // Static, so that the launcher can reach it without a capture. It outlives the test, hence the
    // clear before use when the test is repeated in one process.
    static std::vector<std::string> opened;
    opened.clear();
    auto previousLauncher = AboutWindow::URLControl::SetLauncher(
        [](const SV::String& url) { opened.push_back(url.StdString()); });
    SV::ResMgr* previous = SV::Resource::SetResManager(mgr.get());
    ModalAbout about(nullptr, nullptr);
    SV::Resource::SetResManager(previous);
    about.Show();
    AboutWindow::URLControl& link = about.GetAboutWindow().GetURLControl();
    // The right button goes first, while the list is still empty, so an opening caused by it
    // cannot be mistaken for the left click's.
    SV::TestSupport::MouseDown(link, SV::T_POINT<short>(3, 3), SV::MOUSE_RIGHT);
    SV::TestSupport::MouseUp(link, SV::T_POINT<short>(3, 3), SV::MOUSE_RIGHT);
    EXPECT_TRUE(opened.empty());
    SV::TestSupport::MouseDown(link, SV::T_POINT<short>(3, 3), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(link, SV::T_POINT<short>(3, 3), SV::MOUSE_LEFT);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], AboutInfo::MakerWebAddress());
    AboutWindow::URLControl::SetLauncher(previousLauncher);
}

// After a click on the link (which takes the focus) the keys still reach
// the about dialog: Return presses OK.
TEST_F(About, KeysAfterAClickOnTheLinkReachTheDialog)
{
    // The click below must not start a browser, so the launcher does nothing.
    auto previousLauncher = AboutWindow::URLControl::SetLauncher([](const SV::String&) {});
    SV::ResMgr* previous = SV::Resource::SetResManager(mgr.get());
    ModalAbout about(nullptr, nullptr);
    SV::Resource::SetResManager(previous);
    SV::DialogTestHook::Answers answers;
    bool linkFocused = false;
    // Runs while Execute holds the dialog open, so it has to be set before that call.
    answers.OnDialog([&](SV::ModalDialog& d) {
        ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return d.IsActive(); }, 3000));
        AboutWindow::URLControl& link = about.GetAboutWindow().GetURLControl();
        SV::TestSupport::PointerClick(link, SV::T_POINT<short>(3, 3));
        // Read before Return is typed, because that key closes the dialog and the focus goes with
        // it.
        linkFocused = link.HasFocus();
        // No target window is named here, unlike with KeyPress, so the key has to find its way
        // from the focused link to the dialog.
        EXPECT_TRUE(SV::TestSupport::TypeKey(SV::KEY_RETURN));
    });
    EXPECT_EQ(about.Execute(), 1) << "Return pressed OK";
    EXPECT_TRUE(linkFocused) << "the click went to the link";
    AboutWindow::URLControl::SetLauncher(previousLauncher);
}

// Derives from LinkHdl so that LINK can bind its member. The count is not kept in the object but
// comes in as the pointer given to SetClickHdl.
class ClickCounter : public SV::LinkHdl
{
public:
    int32_t Clicked(int* count)
    {
        ++*count;
        return 0;
    }
};

TEST_F(About, ClicksReachTheHandlerOnlyWhenSet)
{
    SV::ResMgr* previous = SV::Resource::SetResManager(mgr.get());
    ModelessAbout splash(nullptr);
    SV::Resource::SetResManager(previous);
    ShowSplash(splash);
    AboutWindow& w = splash.GetAboutWindow();
    AboutWindow::XFixedText& version = w.GetText(AboutWindow::TEXT_VERSION);
    // Without a handler nothing happens (and nothing breaks).
    SV::TestSupport::MouseDown(w, SV::T_POINT<short>(2, 2), SV::MOUSE_LEFT);
    SV::TestSupport::MouseDown(version, SV::T_POINT<short>(2, 2), SV::MOUSE_LEFT);

    ClickCounter counter;
    int count = 0;
    // The handler is set once, on the window, yet clicks on its texts and keys must reach it too.
    // The count is a running total: 1, 2, then 3.
    w.SetClickHdl(LINK(&counter, ClickCounter, Clicked), &count);
    SV::TestSupport::MouseDown(w, SV::T_POINT<short>(2, 2), SV::MOUSE_LEFT);
    EXPECT_EQ(count, 1) << "a click on the window";
    SV::TestSupport::MouseDown(version, SV::T_POINT<short>(2, 2), SV::MOUSE_LEFT);
    EXPECT_EQ(count, 2) << "a click on a text";
    SV::TestSupport::KeyPress(w, SV::KEY_SPACE, ' ');
    EXPECT_EQ(count, 3) << "a key";

    EXPECT_TRUE(w.GetText(AboutWindow::TEXT_STUDIES).GetText().IsEmpty())
        << "the splash lists no studies";
    const std::string path = ShotPath("splash.png");
    ASSERT_TRUE(SV::TestSupport::GrabToPng(splash, path.c_str()));
    // The picture shows the program's name and the empty place of the list.
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader (python3-pil)";
    VexaTest::PngImage shot;
    ASSERT_TRUE(shot.Load(path)) << shot.Error();
    const AboutWindow::XFixedText& product = w.GetText(AboutWindow::TEXT_PRODUCT);
    const int left = w.GetPosPixel().X() + product.GetPosPixel().X();
    const int top = w.GetPosPixel().Y() + product.GetPosPixel().Y();
    // An empty or unpainted area would stay below this count even though the control holds its
    // text.
    EXPECT_GT(shot.CountPixels(left, top, left + product.GetSizePixel().Width(),
                               top + product.GetSizePixel().Height(), VexaTest::PngImage::IsDark),
              100)
        << "the product name";
}

} // namespace VEXA_UNITY_ID
} // namespace
