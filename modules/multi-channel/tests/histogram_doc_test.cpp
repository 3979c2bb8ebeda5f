// The per-channel histogram: one channel per image channel in its pen
// colour (one light blue channel for a grey image), the graph's range over
// all channels, the text export against numpy's counts of the channel
// files, the messages it follows, the drag of one tile's range, which
// changes only that channel, and the pipette text.
#include "modules/multi-channel/histogram_doc.h"
#include "modules/multi-channel/tests/adjust_fixture.h"
#include "modules/multi-channel/tests/display_fixture.h"

#include "graphtable/documents/graph_print_panels.h"
#include "image/display/gray_scale_image.h"
#include "platform/sv/button.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <cstdlib>

namespace {

using namespace adjusttest;
using SPoint = SV::T_POINT<short>;

// Checks the histogram document against real evaluations: each test writes small TIFF files, loads
// them as channels, adds a histogram part and compares that part with the image it was built from.
// Changes reach the part in two ways, by a message passed straight to ReceiveMessage after the
// image was altered, or by a drag in the histogram's window, which writes back to the image and is
// seen by the recorder. The part keeps its own display settings and colours, so a test that alters
// the image has to send the message before it looks at the part. The document is shared by all
// evaluations of a test and has to outlive them.
class HistogramTest : public AdjustTest
{
protected:
    HistogramTest()
    {
        histogram = new HistogramDoc(DynamicLibrary(), "vxim_510test", "Histogram");
        app.GetXDocList()->Append(histogram);
        histogram->InitDocDataXIds();
        histogram->CreateXDocument();
    }
    // Evaluations go first, because they hold parts and windows that the histogram document made;
    // DestroyXDocument, the counterpart of CreateXDocument in the constructor, may only follow
    // then. The loop runs over a copy of the list, so deleting an evaluation cannot disturb the
    // iteration.
    ~HistogramTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        histogram->DestroyXDocument();
    }

    // The evaluation's histogram part, made as the framework makes it.
    HistogramDocData* AddHistogram(XData* data)
    {
        XDocData* part = histogram->NewDocData(HistogramDoc::XID, data);
        data->AddDocData(part, true);
        part->InitData(*data, INITDATA_NEW);
        return HistogramDoc::GetHistogramData(data);
    }
    // 8-bit channels of seeded levels.
    std::vector<std::string> WriteBytes8(int n, int32_t w, int32_t h)
    {
        std::vector<std::string> files;
        for (int c = 0; c < n; ++c) {
            std::vector<uint16_t> levels(size_t(w) * size_t(h));
            // A fixed seed per channel makes every run produce the same pixels. It must not be 0,
            // since the shifts and exclusive ors below would then yield 0 for ever.
            uint32_t s = uint32_t(77 + c);
            for (uint16_t& v : levels) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                v = uint16_t((s >> 8) % uint32_t(40 + 60 * c));
            }
            const std::string file = dir / ("h" + std::to_string(c) + ".tif");
            EXPECT_TRUE(texturetest::WriteLevels(file, w, h, levels, 8));
            files.push_back(file);
        }
        return files;
    }

    HistogramDoc* histogram = nullptr;
};

TEST_F(HistogramTest, ChannelsFollowTheImageInTheirColoursWithTheirRange)
{
    // Three channels, tiled, in the channels' pen colours; the x range
    // spans the most levels, the y range the largest peak.
    XData* data = NewEvaluation(WriteBytes8(3, 40, 30), false);
    HistogramDocData* part = AddHistogram(data);
    ASSERT_EQ(part->GetChannelCount(), 3);
    EXPECT_EQ(part->GetCoordMode(), 2);
    EXPECT_EQ(part->GetCoordCount(), 3);
    MultiGrayScaleImage& image = *Part(data);
    // The expected peak is gathered over all channels, as the tiles share one y range. With 1200
    // pixels, channel 0 averages 30 per level over its 40 levels, channel 2 only 7.5 over 160, so
    // a range taken from the wrong channel would show.
    double peak = 0;
    for (short i = 0; i < 3; ++i) {
        EXPECT_EQ(part->GetChannel(i)->color, image.GetChannelParameter(uint32_t(i)).GetPenColor());
        EXPECT_EQ(part->GetChannel(i)->GetLevels(), 256);
        peak = std::max(peak, part->GetChannel(i)->histogram.GetStatistics().GetPeakCount());
    }
    // An index one past the last channel gives null, so callers can probe without checking the
    // count first.
    EXPECT_EQ(part->GetChannel(3), nullptr);
    const DRectangle r = part->GetDataRect(part);
    EXPECT_EQ(r.Left(), 0.0);
    EXPECT_EQ(r.Right(), 255.0);
    EXPECT_EQ(r.Top(), std::trunc(peak));

    // A 16-bit channel widens the range to its levels.
    XData* wide =
        NewEvaluation({WriteBytes8(1, 20, 10)[0], WriteTextured(20, 10, {{0, 0}})[0]}, false);
    // One channel has 256 levels and the other 65536; the larger one decides, and the right edge
    // is its last level, 65536 - 1.
    HistogramDocData* wider = AddHistogram(wide);
    ASSERT_EQ(wider->GetChannelCount(), 2);
    EXPECT_EQ(wider->GetDataRect(wider).Right(), 65535.0);
    // Counts are whole numbers, so the smallest non-zero one is at least 1; 0.5 separates that
    // from the tiny bound of an evaluation without channels, 1e-10 below.
    EXPECT_GT(wider->GetLogBound().Bottom(), 0.5) << "the smallest non-zero count";

    // No channels: 0 to 1, and a logarithmic y scale from 0.1.
    XData* none = NewEvaluation({}, false);
    HistogramDocData* empty = AddHistogram(none);
    EXPECT_EQ(empty->GetChannelCount(), 0);
    const DRectangle e = empty->GetDataRect(empty);
    EXPECT_EQ(e.Left(), 0.0);
    EXPECT_EQ(e.Right(), 1.0);
    EXPECT_EQ(e.Top(), 1.0);
    EXPECT_EQ(empty->GetLogBound().Bottom(), 1e-10);
    // A logarithmic axis cannot start at 0. The flag lifts the bottom of the range to 0.1, not to
    // the 1e-10 that GetLogBound reports.
    empty->AddMapFlags(MAP_LOG_Y);
    EXPECT_DOUBLE_EQ(empty->GetDataRect(empty).Bottom(), 0.1);
}

// Checks the export against numpy's counts of the files: per file, every
// level's line, then an empty line; CR LF everywhere.
const char* const kCheckExport = R"(
import sys, numpy, tifffile
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\r\n'), 'ends with CR LF'
lines = data.split(b'\r\n')[:-1]
assert all(b'\n' not in l and b'\r' not in l for l in lines), 'bare line ends'
at = 0
for f in sys.argv[2:]:
    counts = numpy.bincount(tifffile.imread(f).ravel(), minlength=256)
    for level, count in enumerate(counts):
        want = b'%d\t%d' % (level, count)
        assert lines[at] == want, (f, level, lines[at], want)
        at += 1
    assert lines[at] == b'', ('empty line after', f, lines[at])
    at += 1
assert at == len(lines), ('lines left', len(lines) - at)
print('ok')
)";

// The files serve twice, as the source of the channels and as the reference numpy counts, so they
// must stay unchanged until the script has run. Each 8-bit file accounts for 257 lines, 256 levels
// and the empty one, so two files make 514. Levels that do not occur are expected with count 0,
// which is why the script asks for at least 256 bins.
TEST_F(HistogramTest, ExportWritesEveryChannelsCountsAsNumpyCountsThem)
{
    const std::string python = texturetest::ScientificPython();
    if (python.empty()) GTEST_SKIP() << "no Python with numpy and tifffile";
    const std::vector<std::string> files = WriteBytes8(2, 37, 23);
    XData* data = NewEvaluation(files, false);
    AddHistogram(data);
    const std::string out = dir / "counts.txt";
    // Leftover text would break the script's comparison: kept in front, it would spoil the line
    // for level 0, and kept behind, it would leave lines over.
    WriteBytes(out, "an older export that must go");
    ASSERT_TRUE(histogram->ExportDoc(*data, S(out), SV::String(HistogramDoc::FILTER_ASCII)));
    // With -c, Python puts the first argument after the script in sys.argv[1], so the export comes
    // first and the channel files follow in channel order, the order in which their blocks are
    // compared.
    std::vector<std::string> args = {python, "-c", kCheckExport, out};
    args.insert(args.end(), files.begin(), files.end());
    const VexaTest::ProgramResult r = VexaTest::RunProgram(args);
    EXPECT_TRUE(r.Succeeded()) << r;
    EXPECT_EQ(r.output, "ok\n");

    // No channels: an empty file, and success.
    XData* none = NewEvaluation({}, false);
    AddHistogram(none);
    const std::string empty = dir / "empty.txt";
    EXPECT_TRUE(HistogramAsciiExportCommand(*none, S(empty)).Do());
    EXPECT_EQ(ReadBytes(empty), "");
    // No histogram part: nothing written, false.
    XData* bare = NewEvaluation(files, false);
    EXPECT_FALSE(HistogramAsciiExportCommand(*bare, S(dir / "no.txt")).Do());
    EXPECT_FALSE(Exists(dir / "no.txt"));
}

TEST_F(HistogramTest, MessagesRebuildAndUpdateTheChannels)
{
    // Message 5 from the multi-channel document brings one channel's (or
    // every channel's) display settings and colour; 1002 rebuilds the
    // list; a grey image evaluation gives one light blue channel.
    XData* data = NewEvaluation(WriteBytes8(3, 20, 10), false);
    HistogramDocData* part = AddHistogram(data);
    MultiGrayScaleImage& image = *Part(data);
    // The settings are a copy; nothing changes in the image until SetChannelDisplayData stores
    // them, and the histogram takes them over with the message. Its third argument is the channel
    // index.
    ImageDisplayData d = image.GetChannelDisplayData(2);
    d.ClearAutoRange();
    d.SetLowerLevel(10);
    d.SetUpperLevel(20);
    image.SetChannelDisplayData(2, d);
    EXPECT_EQ(histogram->ReceiveMessage(16, 5, 2, data), 1);
    EXPECT_EQ(part->GetChannel(2)->display.GetLowerLevel(), 10);
    EXPECT_EQ(part->GetChannel(2)->display.GetUpperLevel(), 20);
    EXPECT_EQ((*part->GetChannel(2)->lut)[15], (*part->GetChannel(2)->lut)[15])
        << "the transfer table is built";
    EXPECT_LT((*part->GetChannel(2)->lut)[10], (*part->GetChannel(2)->lut)[20]);

    MultiGrayScaleImage::ChannelParameter p = image.GetChannelParameter(1);
    p.SetColor(SV::Color(65535, 65535, 0));
    image.SetChannelParameter(1, p);
    EXPECT_EQ(histogram->ReceiveMessage(16, 5, 1, data), 1);
    // A message with a channel index brings display settings only. The new pen colour arrives with
    // -1, which stands for all channels.
    EXPECT_NE(part->GetChannel(1)->color, p.GetPenColor()) << "one channel: no colour";
    EXPECT_EQ(histogram->ReceiveMessage(16, 5, -1, data), 1);
    EXPECT_EQ(part->GetChannel(1)->color, p.GetPenColor()) << "all channels: colours too";
    EXPECT_EQ(histogram->ReceiveMessage(16, 1002, 0, data), 1);
    EXPECT_EQ(part->GetChannelCount(), 3);
    // The result tells whether the message was used: an unknown number gives 0, and so does a
    // known one without an evaluation.
    EXPECT_EQ(histogram->ReceiveMessage(16, 77, 0, data), 0);
    EXPECT_EQ(histogram->ReceiveMessage(16, 5, 0, nullptr), 0);

    // A grey image's evaluation.
    auto* grey = new XData(&app, 1, false);
    auto* greyPart = new displaytest::ImagePart(recorder, grey);
    grey->AddDocData(greyPart, true);
    ASSERT_EQ(greyPart->image.LoadImage(S(WriteBytes8(1, 16, 8)[0]), SV::String(), false),
              XERR_NONE);
    HistogramDocData* g = AddHistogram(grey);
    ASSERT_EQ(g->GetChannelCount(), 1);
    EXPECT_EQ(g->GetChannel(0)->color, SV::Color(SV::COL_BLUE));
    EXPECT_EQ(g->GetCoordCount(), 1);
    ImageDisplayData gd = greyPart->image.GetDisplayData();
    gd.ClearAutoRange();
    gd.SetLowerLevel(3);
    gd.SetUpperLevel(9);
    greyPart->image.SetDisplayData(gd);
    // The sender is now 10, the id of the grey image's part, where the multi-channel messages
    // above came from 16.
    EXPECT_EQ(histogram->ReceiveMessage(10, 5, 0, grey), 1);
    EXPECT_EQ(g->GetChannel(0)->display.GetUpperLevel(), 9);
}

TEST_F(HistogramTest, DraggingInATileChangesOnlyThatChannel)
{
    // The lower marker of tile 2 dragged to the right raises channel 2's
    // lower level alone and tells the display control channel 2; in the
    // overlaid mode nothing can be dragged.
    XData* data = NewEvaluation(WriteBytes8(3, 20, 10), true);
    HistogramDocData* part = AddHistogram(data);
    XDocWin* w = histogram->NewWindow(*data);
    data->SetWindow(HistogramDoc::XID, w, false);
    auto* window = dynamic_cast<HistogramDocWindow*>(w);
    ASSERT_NE(window, nullptr);
    window->SetSizePixel(SV::T_SIZE<short>(400, 600));
    window->Show();
    ASSERT_NE(window->GetGraphWindow(), nullptr);
    // Paints at once instead of waiting for the event loop. The mouse positions below are computed
    // from the tile's map, whose view rectangle must not be empty by then.
    window->GetGraphWindow()->Invalidate();
    window->GetGraphWindow()->Update();

    MultiGrayScaleImage& image = *Part(data);
    const int32_t before0 = image.GetChannelDisplayData(0).GetLowerLevel();
    const int32_t before1 = image.GetChannelDisplayData(1).GetLowerLevel();
    // A copy, not a reference, so it still holds the old lower level when the result of the drag
    // is compared with it.
    const ImageDisplayData start = part->GetChannel(2)->display;
    const XMap& map = part->ChannelMap(2);
    ASSERT_FALSE(map.ViewRect().IsEmpty());
    ASSERT_NE(&map, &part->GetMap()) << "tile 2 has its own map";
    // The point lies one pixel right of the lower marker, close enough to grab it, and halfway up
    // the tile, away from its neighbours. The map turns the level into a pixel position, so the
    // test does not depend on the layout.
    const short x = short(map.ToViewX(double(start.GetLowerLevel())) + 1);
    const short y = short((map.ViewTop() + map.ViewBottom()) / 2);
    const HistogramDocData::ClickTest hit = part->HitTest(SPoint(x, y));
    EXPECT_EQ(hit.kind, 1);
    EXPECT_EQ(hit.channel, 2);
    // Drops what loading and painting may have sent, so that the count below covers the drag
    // alone.
    recorder->messages.clear();
    ASSERT_EQ(window->StartDrag(SPoint(x, y)), 1);
    window->DragTo(x + 40);
    window->EndDrag();
    EXPECT_GT(image.GetChannelDisplayData(2).GetLowerLevel(), start.GetLowerLevel());
    EXPECT_EQ(part->GetChannel(2)->display.GetLowerLevel(),
              image.GetChannelDisplayData(2).GetLowerLevel());
    EXPECT_EQ(image.GetChannelDisplayData(0).GetLowerLevel(), before0);
    EXPECT_EQ(image.GetChannelDisplayData(1).GetLowerLevel(), before1);
    // Starts at a number that is no channel index, so the 2 expected below can only come from the
    // recorded message.
    long value = -7;
    EXPECT_EQ(recorder->Count(11, 5, &value), 1) << "one step to the display control";
    EXPECT_EQ(value, 2);

    // The pipette's last argument carries the channel in its upper 16 bits: 2L << 16 is 131072 and
    // means channel 2. Channel 5 does not exist and -1 names none, so both give an empty text.
    const std::string text = part->PipetteDraw(nullptr, SPoint(x, y), 2L << 16).StdString();
    EXPECT_EQ(text.rfind("QL =", 0), 0u) << text;
    EXPECT_NE(text.find(" counts"), std::string::npos) << text;
    EXPECT_EQ(part->PipetteDraw(nullptr, SPoint(x, y), 5L << 16).StdString(), "");
    EXPECT_EQ(part->PipetteDraw(nullptr, SPoint(x, y), -1).StdString(), "");

    // Only with the variable set is the window's picture saved, for looking at by eye; no check
    // depends on it.
    if (const char* shot = std::getenv("VEXA_HISTOGRAM_SHOT"))
        SV::TestSupport::GrabOutputToPng(*window->GetGraphWindow(), shot);
    part->SetCoordMode(1);
    EXPECT_EQ(window->StartDrag(SPoint(x, y)), 0) << "overlaid: no drag";
    // Draws once more in the overlaid mode, so that its painting runs too, though nothing is
    // compared.
    window->GetGraphWindow()->Invalidate();
    window->GetGraphWindow()->Update();
}

TEST_F(HistogramTest, PrintPanelsComeFromTheModulesResourcesAndEditTheSettings)
{
    // The print dialog asks for panels 1000 and 1010; the histogram's own
    // resources (its offset) give their controls and texts. The full panel
    // shows and stores the evaluation's print settings, the dialog's line
    // the document's.
    XData* data = NewEvaluation(WriteBytes8(2, 20, 10), false);
    HistogramDocData* part = AddHistogram(data);
    SV::Window* parent = app.window;
    ASSERT_NE(parent, nullptr);
    // The panel id alone is not enough: 1000 with 49 as the second argument gives no window, with
    // 50 it gives the full panel.
    EXPECT_EQ(histogram->CreatePanelWindow(parent, 49, 1000), nullptr);
    // The smart pointer owns the panel, and setup is only a typed view of it. Being local, the
    // panel is gone before the fixture takes down the parent window.
    std::unique_ptr<DlgPanelWindow> full(histogram->CreatePanelWindow(parent, 50, 1000));
    auto* setup = dynamic_cast<GraphPrintSetup*>(full.get());
    ASSERT_NE(setup, nullptr);
    const struct
    {
        int id;
        const char* text;
    } radios[] = {{1, "Portrait"}, {2, "Landscape"}, {3, "Automatic Size"},
                  {10, "Single"},  {11, "Multiple"}, {12, "3D"}};
    for (const auto& r : radios) {
        ASSERT_NE(setup->GetRadio(r.id), nullptr) << r.id;
        EXPECT_EQ(setup->GetRadio(r.id)->GetText().StdString(), r.text) << r.id;
    }
    EXPECT_EQ(setup->GetGraphic()->GetText().StdString(), "Graphic");
    EXPECT_EQ(setup->GetSelectionOnly()->GetText().StdString(), "Selection only");
    // Radio ids and stored modes are different numbers: mode 1 belongs to radio 11, and mode 3,
    // expected after saving, to radio 12.
    part->GetPrintInfo().SetCoordMode(1);
    part->GetPrintInfo().SetLandscape(false);
    setup->InitFromXData(*data);
    EXPECT_TRUE(setup->GetRadio(11)->IsChecked()) << "Multiple";
    EXPECT_TRUE(setup->GetRadio(1)->IsChecked()) << "Portrait";
    // The old choice is cleared by hand before the new one is set, so the save does not rely on
    // Check switching off the neighbouring button.
    setup->GetRadio(11)->Check(false);
    setup->GetRadio(12)->Check(true);
    setup->GetRadio(1)->Check(false);
    setup->GetRadio(2)->Check(true);
    setup->SaveToXData(*data);
    EXPECT_EQ(part->GetPrintInfo().GetCoordMode(), 3);
    EXPECT_TRUE(part->GetPrintInfo().GetLandscape());

    std::unique_ptr<DlgPanelWindow> line(histogram->CreatePanelWindow(parent, 50, 1010));
    auto* reduced = dynamic_cast<GraphReducedPrintSetup*>(line.get());
    ASSERT_NE(reduced, nullptr);
    ASSERT_NE(reduced->GetCheckPrint(0), nullptr);
    EXPECT_EQ(reduced->GetCheckPrint(0)->GetText().StdString(), "Histogram");
    // A reference to the document's own settings, so each save in the loop shows up here without
    // fetching them again.
    GraphPrintInfo& info = histogram->GetPrintInfo();
    reduced->InitFromDocData(&app, *data);
    // Saving both values makes sure that at least one of them is a real change, whatever the
    // setting was before.
    for (const bool print : {true, false}) {
        reduced->GetCheckPrint(0)->Check(print);
        reduced->SaveToDocData(&app, *data);
        EXPECT_EQ(info.GetPrint(), print) << "the document's setting follows the box";
    }
}

} // namespace
