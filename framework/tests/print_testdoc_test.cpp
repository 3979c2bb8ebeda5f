// Printing and previewing an evaluation of the test image document
// (module xtestdoc510): the image is opened through the document's
// open/save interface, its offset edited through the undoable command, and
// the PDFs of the "PDF File" printer are read back with pdfinfo and
// pdftotext.

#include "framework/app/x_tool_box.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/print/preview_doc.h"
#include "framework/print/preview_tool_box.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/print_test_util.h"
#include "platform/sv/field.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace printtest;

constexpr short kImageXId = 10;
const char kStudy[] = "Image Study";
constexpr int kValues = 120; // enough lines for several pages
constexpr int kOffset = 7;

// The value lines of one page's text as their numbers, in order; each line
// must show its value (3 times its number, every fifth negative) and the
// sum with the offset.
std::vector<int> ValueNumbers(const std::string& text, int offset)
{
    std::vector<int> numbers;
    for (size_t at = 0; (at = text.find("Value ", at)) != std::string::npos; ++at) {
        int n = 0, v = 0, o = 0, sum = 0;
        if (std::sscanf(text.c_str() + at, "Value %d: %d + %d = %d", &n, &v, &o, &sum) != 4) {
            ADD_FAILURE() << "not a value line: " << text.substr(at, text.find('\n', at) - at);
            continue;
        }
        EXPECT_EQ(v, n % 5 == 0 ? -3 * n : 3 * n) << "value " << n;
        EXPECT_EQ(o, offset) << "value " << n;
        EXPECT_EQ(sum, v + offset) << "value " << n;
        numbers.push_back(n);
    }
    return numbers;
}

class PrintTestDocTest : public ::testing::Test
{
protected:
    PrintTestDocTest()
    {
        if (Study* study = app.GetStudy()) study->SetLoadTag(1000);
    }
    ~PrintTestDocTest() override = default;

    // Opens an image of kValues numbers as a new evaluation and adds the
    // offset through the document's undoable command.
    XData* OpenEditedImage()
    {
        std::string text = "VEXA TEST IMAGE\n";
        for (int n = 1; n <= kValues; ++n)
            text += std::to_string(n % 5 == 0 ? -3 * n : 3 * n) + "\n";
        filestest::WriteBytes(dir / "plate.tim", text);
        OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
        if (!iface || !iface->OpenOneFile(filestest::S(dir / "plate.tim"), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().size() != 1) return nullptr;
        XData* data = app.GetXDataList().front();
        if (data->CmdToXId(kImageXId, 1, kOffset) != 1) return nullptr;
        EXPECT_TRUE(data->GetUndoBuffer().CanUndo());
        app.ActivateData(data);
        return data;
    }

    // Checks the header and footnote of every page of a PDF and returns the
    // value numbers of each page.
    std::vector<std::vector<int>> CheckPages(const std::string& pdf,
                                             const std::vector<int>& pageNos, int of)
    {
        std::vector<std::vector<int>> values;
        const std::vector<std::string> texts = PdfPagesText(pdf);
        EXPECT_EQ(PdfPages(pdf), int(pageNos.size()));
        EXPECT_EQ(texts.size(), pageNos.size());
        for (size_t i = 0; i < texts.size() && i < pageNos.size(); ++i) {
            const std::string& text = texts[i];
            const std::string page =
                "Page " + std::to_string(pageNos[i]) + " of " + std::to_string(of);
            EXPECT_NE(text.find(page), std::string::npos) << page << ":\n" << text;
            EXPECT_NE(text.find(kStudy), std::string::npos) << "study name, " << page;
            EXPECT_NE(text.find("/plate.tim "), std::string::npos) << "image name, " << page;
            EXPECT_NE(text.find("Last Changed: "), std::string::npos) << "footnote, " << page;
            EXPECT_EQ(text.find("Test image, offset ") != std::string::npos, pageNos[i] == 1)
                << "the title line opens page 1 only, " << page;
            values.push_back(ValueNumbers(text, kOffset));
            EXPECT_FALSE(values.back().empty()) << page << ":\n" << text;
        }
        return values;
    }

    FreshSettings settings;
    filestest::Folder dir;
    PrintApp app{kStudy, {{"Preview", nullptr}, {"Test Image", "xtestdoc510.dll"}}};
    DialogScript script;
};

TEST_F(PrintTestDocTest, PrintsTheEditedImageOnEveryPageWithHeaderAndFootnote)
{
    XData* data = OpenEditedImage();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(script.titles.empty()) << "opening a new image asks nothing";
    const std::string pdf = app.PrintTo("image-all.pdf");
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data)) << "the image document collects its pages";
    ASSERT_EQ(script.titles.size(), 1u);
    EXPECT_EQ(script.titles[0].rfind(std::string("Print ") + kStudy, 0), 0u) << script.titles[0];
    EXPECT_TRUE(script.unanswered.empty());

    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 3) << kValues << " lines take several pages";
    std::vector<int> pageNos;
    for (int p = 1; p <= pages; ++p)
        pageNos.push_back(p);
    const std::vector<std::vector<int>> values = CheckPages(pdf, pageNos, pages);
    EXPECT_NE(PdfText(pdf, 1).find("Test image, offset 7\n"), std::string::npos)
        << "the edited offset:\n"
        << PdfText(pdf, 1);
    // Every value once, in order, across the pages.
    std::vector<int> all;
    for (const std::vector<int>& page : values)
        all.insert(all.end(), page.begin(), page.end());
    std::vector<int> expected;
    for (int n = 1; n <= kValues; ++n)
        expected.push_back(n);
    EXPECT_EQ(all, expected);
}

TEST_F(PrintTestDocTest, PreviewShowsTheSamePagesAndPrintsTheChosenRange)
{
    XData* data = OpenEditedImage();
    ASSERT_NE(data, nullptr);
    // The pages a direct print gives, to compare with.
    const std::string full = app.PrintTo("image-full.pdf");
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    const int pages = PdfPages(full);
    ASSERT_GE(pages, 3);
    std::vector<int> pageNos;
    for (int p = 1; p <= pages; ++p)
        pageNos.push_back(p);
    const std::vector<std::vector<int>> fullValues = CheckPages(full, pageNos, pages);

    PreviewDoc* preview = app.Preview();
    ASSERT_NE(preview, nullptr);
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PreviewData(COLLECT_PREVIEW, data));
    ASSERT_EQ(script.titles.size(), 2u);
    EXPECT_EQ(script.titles[1].rfind("Preview ", 0), 0u) << script.titles[1];
    PreviewWindow* win = preview->GetPreviewWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->GetPageCount(), pages) << "the preview shows the printed pages";
    EXPECT_EQ(win->GetCurrentPage(), 0);
    EXPECT_FALSE(win->GetPage1()->GetBitmap().IsEmpty()) << "the first page is rendered";

    // Paging through: next, two pages, back to one.
    SV::ToolBox* items = app.window->GetPreviewBox()->GetToolBox();
    EXPECT_FALSE(items->IsItemEnabled(PREVIEW_ITEM_PREVIOUS));
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_NEXT));
    EXPECT_EQ(win->GetCurrentPage(), 1);
    EXPECT_TRUE(items->IsItemEnabled(PREVIEW_ITEM_PREVIOUS));
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_TWOPAGES));
    EXPECT_TRUE(win->IsTwoPages());
    EXPECT_TRUE(win->GetPage2()->IsVisible());
    EXPECT_FALSE(win->GetPage2()->GetBitmap().IsEmpty());
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_PREVIOUS));
    EXPECT_EQ(win->GetCurrentPage(), 0);
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_ONEPAGE));
    EXPECT_FALSE(win->IsTwoPages());

    // A click zooms in, the next one fits the page again.
    ASSERT_TRUE(win->IsFullView());
    const SV::T_SIZE<short> fitted = win->GetPage1()->GetOutputSizePixel();
    const SV::T_POINT<short> at(short(fitted.Width() / 2), 40);
    ClickAt(*win->GetPage1(), at);
    EXPECT_FALSE(win->IsFullView());
    EXPECT_GT(win->GetPage1()->GetOutputSizePixel().Height(), fitted.Height());
    EXPECT_TRUE(win->GetVScroll()->IsVisible());
    ClickAt(*win->GetPage1(), SV::T_POINT<short>(20, 20));
    EXPECT_TRUE(win->IsFullView());
    EXPECT_EQ(win->GetPage1()->GetOutputSizePixel(), fitted);

    // Printing from the preview: its dialog chooses pages 2 to 3, and the
    // PDF holds those pages with their own numbers and values only.
    const std::string range = app.PrintTo("image-range.pdf");
    script.steps.push_back(ChoosePages(2, 3));
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    ASSERT_EQ(script.titles.size(), 3u);
    EXPECT_EQ(script.titles[2].rfind("Print", 0), 0u) << script.titles[2];
    const std::vector<std::vector<int>> rangeValues = CheckPages(range, {2, 3}, pages);
    ASSERT_EQ(rangeValues.size(), 2u);
    EXPECT_EQ(rangeValues[0], fullValues[1]);
    EXPECT_EQ(rangeValues[1], fullValues[2]);
    EXPECT_TRUE(script.unanswered.empty());
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
}

} // namespace VEXA_UNITY_ID
} // namespace
