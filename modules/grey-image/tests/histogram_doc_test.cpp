// The histogram document: its part follows the evaluation's image, the
// text export (counts checked against numpy over the same TIFF, written
// through a temporary file so that a failed export keeps the old one), the
// data rectangle and logarithmic bound, a raw data object replaced under
// the part (message 1005), and the drag of the range in the window.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "base/persist/file_io.h"
#include "framework/app/x_app.h"
#include "framework/files/x_file_commands.h"
#include "graphtable/documents/graph_windows.h"
#include "image/display/histogram.h"
#include "modules/grey-image/histogram_doc.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/menu.h"
#include "platform/sv/virtual_device.h"

#include <fstream>
#include <numeric>
#include <sstream>

namespace greyimagetest {
namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HistogramDocTest : public GreyImageTest
{
protected:
    HistogramDocTest()
    {
        histogram = new HistogramDoc(DynamicLibrary(), "vximg510test", "Histogram");
        app.GetXDocList()->Append(histogram);
        histogram->InitDocDataXIds();
    }
    // A new evaluation of the image file with its histogram part.
    XData* Open(const std::string& file)
    {
        XData* data = NewData();
        EXPECT_TRUE(doc->LoadDoc(*data, S(file), SV::String()));
        app.InitData(*data, INITDATA_NEW);
        return data;
    }
    HistogramDoc* histogram = nullptr;
};

TEST_F(HistogramDocTest, ExportedCountsMatchNumpyAndSumToThePixelCount)
{
    const std::string image = WriteTiff("plate.tif", 300, 170);
    XData* data = Open(image);
    HistogramDocData* part = HistogramDoc::GetHistogramData(data);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetLevels(), 65536);
    const std::string out = dir / "counts.txt";
    ASSERT_TRUE(histogram->ExportDoc(*data, S(out), SV::String("histogram ascii file")))
        << "the filter is compared without case";

    const std::string text = ReadAll(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 65536);
    EXPECT_EQ(text.substr(0, 2), "0\t") << text.substr(0, 20);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 65536) << "lines end in CR LF";
    const std::string verdict =
        imagetest::Python(dir,
                          "import sys, numpy, tifffile\n"
                          "a = tifffile.imread(sys.argv[1])\n"
                          "want = numpy.bincount(a.ravel(), minlength=65536)\n"
                          "rows = [l.split('\\t') for l in open(sys.argv[2], "
                          "newline='').read().split('\\r\\n') if l]\n"
                          "levels = [int(r[0]) for r in rows]\n"
                          "got = numpy.array([int(r[1]) for r in rows])\n"
                          "assert levels == list(range(65536)), 'levels'\n"
                          "assert got.sum() == a.size, ('sum', got.sum(), a.size)\n"
                          "assert (got == want).all(), 'counts differ'\n"
                          "print('ok', got.sum())\n",
                          image + " " + out);
    EXPECT_EQ(verdict, "ok 51000\n") << verdict;
}

TEST_F(HistogramDocTest, EightBitImageExportsTwoHundredFiftySixLines)
{
    XData* data = Open(WriteTiff("small.tif", 40, 30, 8));
    const std::string out = dir / "counts.txt";
    // An older, longer export at the same name leaves nothing behind.
    WriteBytes(out, std::string(3000000, 'x'));
    ASSERT_TRUE(HistogramAsciiExportCommand(*data, S(out)).Do());
    const std::string text = ReadAll(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
    EXPECT_EQ(text.find('x'), std::string::npos);
    long sum = 0;
    std::istringstream lines(text);
    long level = 0, count = 0;
    while (lines >> level >> count)
        sum += count;
    EXPECT_EQ(sum, 40 * 30);
}

TEST_F(HistogramDocTest, FailedExportKeepsThePreviousFile)
{
    // Regression: the export truncated the old file before writing. Held
    // open by another handle, the old file cannot be replaced; it must stay
    // as it was.
    XData* data = Open(WriteTiff("small.tif", 40, 30, 8));
    const std::string out = dir / "counts.txt";
    WriteBytes(out, "previous export\r\n");
    const int handle = openFile(S(out), XFILE_READ | XFILE_DENYWRITE);
    ASSERT_GE(handle, 0);
    const bool done = HistogramAsciiExportCommand(*data, S(out)).Do();
    (void)closeFile(handle);
    if (done) GTEST_SKIP() << "this platform replaces an open file";
    EXPECT_EQ(ReadAll(out), "previous export\r\n");
    EXPECT_FALSE(messages.empty()) << "the failure is reported";

    // Without a histogram nothing is written at all.
    XData* empty = NewData();
    EXPECT_FALSE(HistogramAsciiExportCommand(*empty, S(out)).Do());
    EXPECT_EQ(ReadAll(out), "previous export\r\n");
}

TEST_F(HistogramDocTest, TheExportMenuReachesTheTextExport)
{
    // Regression: the histogram document cleared its export-menu flag, so
    // no menu reached the export of its counts. File > Export now lists it,
    // and its entry leads through the export dialog to the text file.
    XData* data = Open(WriteTiff("menu.tif", 8, 4));
    app.ActivateData(data);
    // The flag by which the framework lists a document in File > Export.
    EXPECT_TRUE(histogram->HasAllFlags(0x20000));
    const uint16_t id = histogram->GetFirstMenuId();
    const std::string out = dir / "menu counts.txt";
    answers.OnFileDialog([&](SV::FileDialog& d) {
        EXPECT_TRUE(d.SelectFilter(SV::String("Histogram ASCII File")));
        d.SelectFile(S(out));
        EXPECT_TRUE(d.Accept());
    });
    ExportDocDataCommand command(*data, histogram, id);
    EXPECT_TRUE(command.Do()) << (messages.empty() ? "" : messages.back());
    const std::string text = ReadAll(out);
    EXPECT_EQ(text.rfind("0\t", 0), 0u) << text.substr(0, 40);
}

TEST_F(HistogramDocTest, AxesDataRectangleAndLogBound)
{
    XData* data = Open(WriteTiff("small.tif", 40, 30, 8));
    HistogramDocData* part = HistogramDoc::GetHistogramData(data);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetXName(), SV::String("Quantum Level"));
    EXPECT_EQ(part->GetYName(), SV::String("Count"));
    const Histogram* h = part->GetHistogram();
    ASSERT_NE(h, nullptr);
    const int32_t peak = *std::max_element(h->begin(), h->end());
    int32_t least = peak;
    for (int32_t v : *h)
        if (v > 0) least = std::min(least, v);
    const DRectangle r = part->GetDataRect(part);
    EXPECT_DOUBLE_EQ(r.Left(), 0.0);
    EXPECT_DOUBLE_EQ(r.Right(), 255.0);
    EXPECT_DOUBLE_EQ(r.Top(), double(peak));
    EXPECT_DOUBLE_EQ(part->GetLogBound().Bottom(), double(least));
    EXPECT_FALSE(part->HasData()) << "nothing of its own to save";
    EXPECT_EQ(part->GetData(), static_cast<const void*>(h));

    XData* empty = NewData();
    HistogramDocData none(histogram, empty);
    EXPECT_FALSE(none.TakeImage(*empty));
    EXPECT_EQ(none.GetHistogram(), nullptr);
    EXPECT_DOUBLE_EQ(none.GetDataRect(&none).Right(), 1.0);
    EXPECT_DOUBLE_EQ(none.GetLogBound().Bottom(), 1e-10);
}

TEST_F(HistogramDocTest, NewRawDataUnderThePartIsTakenOnMessage1005)
{
    // Regression: the part kept raw pointers into the image's histogram;
    // when a raw save-as gave the image new raw data they pointed into
    // freed memory. The part now holds the raw data itself and takes the
    // image afresh on message 1005.
    XData* data = Open(WriteTiff("wide.tif", 64, 40));
    HistogramDocData* part = HistogramDoc::GetHistogramData(data);
    ASSERT_EQ(part->GetLevels(), 65536);
    ImageDocData* image = Part(data);
    ASSERT_EQ(image->LoadImage(S(WriteTiff("other.tif", 20, 10, 8)), SV::String(), false),
              XERR_NONE);
    // Until the message comes the old histogram stays readable.
    const Histogram* old = part->GetHistogram();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(std::accumulate(old->begin(), old->end(), int64_t(0)), 64 * 40);
    app.MsgToAll(10, 1005, 0, data);
    ASSERT_EQ(part->GetLevels(), 256);
    const std::string out = dir / "counts.txt";
    ASSERT_TRUE(HistogramAsciiExportCommand(*data, S(out)).Do());
    const std::string text = ReadAll(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
}

TEST_F(HistogramDocTest, DisplayMessageTakesTheImageSettings)
{
    XData* data = Open(WriteTiff("small.tif", 40, 30, 8));
    HistogramDocData* part = HistogramDoc::GetHistogramData(data);
    ImageDocData* image = Part(data);
    ImageDisplayData d = image->GetDisplayData();
    d.SetLowerLevel(20);
    d.SetUpperLevel(90);
    image->SetDisplayData(d);
    app.MsgToAll(10, 5, 1, data);
    EXPECT_EQ(part->GetDisplayInfo().GetLowerLevel(), 20);
    EXPECT_EQ(part->GetDisplayInfo().GetUpperLevel(), 90);
    const TransferLookUp* lut = part->GetTransferTable();
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ((*lut)[int32_t(10)], (*lut)[int32_t(20)]) << "the table follows the range";
    EXPECT_NE((*lut)[int32_t(20)], (*lut)[int32_t(90)]);
}

TEST_F(HistogramDocTest, DraggingTheMarkersInTheWindow)
{
    XData* data = Open(WriteTiff("small.tif", 40, 30, 8));
    HistogramDocData* part = HistogramDoc::GetHistogramData(data);
    ImageDocData* image = Part(data);
    ImageDisplayData d = image->GetDisplayData();
    d.SetLowerLevel(50);
    d.SetUpperLevel(200);
    image->SetDisplayData(d);
    app.MsgToAll(10, 5, 1, data);
    ASSERT_TRUE(app.ShowDocData(HistogramDoc::XID, data));
    auto* window = dynamic_cast<HistogramDocWindow*>(data->GetDocWindow(HistogramDoc::XID));
    ASSERT_NE(window, nullptr);
    SV::Window* graph = window->GetGraphWindow();
    ASSERT_NE(graph, nullptr);
    graph->SetOutputSizePixel(SV::T_SIZE<short>(600, 300));
    part->DrawGraph(graph, SV::T_RECTANGLE<short>());
    const XMap& map = part->GraphMap();
    ASSERT_FALSE(map.ViewRect().IsEmpty());

    const short lowerX = short(map.ToViewX(50.0) + 1);
    const short upperX = short(map.ToViewX(201.0) - 1);
    const short top = short(map.ViewTop() + 5);
    EXPECT_EQ(part->HitTest(SV::T_POINT<short>(lowerX, top)), 1);
    EXPECT_EQ(part->HitTest(SV::T_POINT<short>(upperX, top)), 2);
    EXPECT_EQ(part->HitTest(SV::T_POINT<short>(short((lowerX + upperX) / 2), top)), 3);
    EXPECT_EQ(part->HitTest(SV::T_POINT<short>(short(map.ViewRight() + 20), top)), 0);

    // The lower marker far to the left stops at level 0.
    ASSERT_EQ(window->StartDrag(lowerX), 1);
    window->DragTo(map.ViewLeft() - 40);
    window->EndDrag();
    EXPECT_EQ(image->GetDisplayData().GetLowerLevel(), 0);
    EXPECT_EQ(image->GetDisplayData().GetUpperLevel(), 200);
    // Onto the upper marker it stops one level below it.
    ASSERT_EQ(window->StartDrag(short(map.ToViewX(0.0) + 1)), 1);
    window->DragTo(map.ViewRight() + 40);
    window->EndDrag();
    EXPECT_EQ(image->GetDisplayData().GetLowerLevel(), 199);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image->GetDisplayData().GetLowerLevel(), 0) << "each drag is one undo step";

    // The range moved right stops at the last level with its width.
    const int32_t width =
        image->GetDisplayData().GetUpperLevel() - image->GetDisplayData().GetLowerLevel();
    const short middle = short(map.ToViewX(100.0));
    ASSERT_EQ(window->StartDrag(middle), 3);
    for (short x = middle; x < map.ViewRight() + 100; x = short(x + 7))
        window->DragTo(x);
    window->EndDrag();
    EXPECT_EQ(image->GetDisplayData().GetUpperLevel(), 255);
    EXPECT_EQ(image->GetDisplayData().GetUpperLevel() - image->GetDisplayData().GetLowerLevel(),
              width);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image->GetDisplayData().GetUpperLevel(), 200);
    EXPECT_EQ(part->GetDisplayInfo().GetUpperLevel(), 200) << "the histogram follows the undo";
}

TEST_F(HistogramDocTest, EditMenuOffersOnlyCopyContent)
{
    // The window's edit handling, as the main window's edit menu drives it:
    // "Copy Content" enabled, the other edit items disabled, and only the
    // copy of the content runs.
    XData* data = Open(WriteTiff("edit.tif", 20, 10, 8));
    ASSERT_TRUE(app.ShowDocData(HistogramDoc::XID, data));
    auto* window = dynamic_cast<HistogramDocWindow*>(data->GetDocWindow(HistogramDoc::XID));
    ASSERT_NE(window, nullptr);
    window->GetGraphWindow()->SetOutputSizePixel(SV::T_SIZE<short>(300, 200));
    SV::PopupMenu menu;
    for (uint16_t id = 1203; id <= 1209; ++id)
        menu.InsertItem(id, SV::String("item"));
    for (uint16_t id = 1203; id <= 1208; ++id)
        menu.EnableItem(id, true);
    menu.EnableItem(1209, false);
    EXPECT_EQ(window->GetEdit().ActivateMenu(&menu, 1200, data), 1)
        << "the window's own handler decides";
    EXPECT_TRUE(menu.IsItemEnabled(1209));
    for (uint16_t id = 1203; id <= 1208; ++id)
        EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
    for (unsigned short command = 3; command <= 8; ++command)
        EXPECT_EQ(window->GetEdit().EditCmd(window, command, data), 0) << command;
    EXPECT_EQ(window->GetEdit().EditCmd(window, 9, data), 1) << "copies the graph";
}

} // namespace
} // namespace greyimagetest
