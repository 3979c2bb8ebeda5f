// The multi-channel document and its evaluation part as the framework and
// the File menu use them: the module's factory, the file filters, messages
// and commands, channel sets composed from TIFF files and from a data-set
// file, the checks of the channel dialogs, evaluation files written and
// read again (with the channels' images found anew), the block of older
// program versions built by hand, and the settings in the ini group.
#include "modules/multi-channel/tests/multi_channel_fixture.h"

#include "base/persist/load_list.h"
#include "base/persist/property_list.h"
#include "base/persist/tests/persist_test_util.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"
#include "gui/x_file_dialog.h"
#include "image/output/print/out_print_setup.h"
#include "image/output/window/output_win_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"

#include <map>

namespace multichanneltest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

// The entries a file dialog gets.
struct FilterRecorder : FileDialogInterface
{
    struct Entry
    {
        std::string name, pattern, type;
    };
    // Copies the three strings, so a test can compare them after the document's call has returned.
    void AddFilter(const SV::String& name, const SV::String& pattern,
                   const SV::String& type) override
    {
        entries.push_back({name.StdString(), pattern.StdString(), type.StdString()});
    }
    // The path and the current filter are dropped, because the tests that use this recorder check
    // nothing but the list of entries.
    void SetPath(const SV::String&) override {}
    void SetCurFilter(const SV::String&) override {}
    // Kept in the order of the calls. The filter test reads the first entries by index and the
    // last ones by their distance from the end.
    std::vector<Entry> entries;
};

// Compares the three components at their full width. These are 16 bits wide here (0xFFFF is full
// intensity), so two colours that differ just in a low byte count as different.
bool SameColor(const SV::Color& a, const SV::Color& b)
{
    return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() && a.GetBlue() == b.GetBlue();
}

// A three-page TIFF of 12 x 10 pixels, page p holding channel p's levels.
std::string WriteDataSet(const std::string& file)
{
    // The check is an EXPECT with a return of its own, because gtest's ASSERT macros cannot be
    // used in a function that returns a value. On failure the caller still gets the path, and the
    // test is already marked as failed.
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif) return file;
    for (int page = 0; page < 3; ++page) {
        // TIFFWriteDirectory starts an empty directory, so every page needs its tags set anew, and
        // they must be in place before the page's first scanline.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 12u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 10u);
        // TIFFSetField takes variable arguments and cannot convert them, so each value is given in
        // the type that libtiff expects for its tag.
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        // Marks the image as one page of a multi-page document, not as a reduced copy or a mask of
        // another image.
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        // Holds one scanline: 12 samples of 16 bits, 24 bytes. It is filled again for each of the
        // ten rows.
        std::vector<uint16_t> row(12);
        for (uint32_t y = 0; y < 10; ++y) {
            for (uint32_t x = 0; x < 12; ++x)
                row[x] = Level(page, int(x), int(y));
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        // Ends the page. The next pass of the loop then describes a new image instead of changing
        // the tags of this one.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return file;
}

// ---------------------------------------------------------------- the module file

TEST(MultiChannelModule, OffersTheDocumentByNameInAnyCase)
{
    TestXApp app;
    const std::string module = TestXApp::BinFolder() + "/vxim_510.so";
    struct Case
    {
        const char* name;
        short xid; // 0: not offered
    };
    // One name in three spellings shows that case does not matter. "Multiple Grayscale", the
    // beginning of an offered name, shows that a partial match is not enough.
    const Case cases[] = {
        {"Multiple Grayscale Image", 16}, {"multiple grayscale image", 16},
        {"MULTIPLE GRAYSCALE image", 16}, {"Grayscale Display Control", 110},
        {"Single Grayscale Image", 0},    {"Multiple Grayscale", 0},
    };
    for (const Case& c : cases) {
        // Starts as null in each pass, so that the refused names can also be checked for leaving
        // the pointer alone.
        XAppExtension* ext = nullptr;
        const unsigned short code = LinkExtensionModule(module.c_str(), c.name, nullptr, ext);
        // A refused name ends its pass here, because there is no extension to ask for its id or to
        // delete.
        if (c.xid == 0) {
            EXPECT_EQ(code, XLINK_NOEXTENSION) << c.name;
            EXPECT_EQ(ext, nullptr) << c.name;
            continue;
        }
        // ASSERT and not EXPECT: the lines below use the pointer, which a failed link would leave
        // null.
        ASSERT_EQ(code, XLINK_OK) << c.name;
        ASSERT_NE(ext, nullptr) << c.name;
        EXPECT_EQ(ext->XId(), c.xid) << c.name;
        // The id list and the flags are checked for the document with id 16 alone. The other
        // offered extension, 110, is compared by id.
        if (c.xid == 16) {
            EXPECT_EQ(ext->GetUniqueXIds(), std::vector<short>{16});
            EXPECT_FALSE(ext->HasSomeFlags(0x40000)) << "no import path kept";
            EXPECT_TRUE(ext->HasAllFlags(0x100000 | 0x2));
        }
        // Each successful link is paired with one DeleteExtension before the next name is tried,
        // so no extension of an earlier pass is still there.
        DeleteExtension(ext);
    }
}

// ---------------------------------------------------------------- the document

using MultiChannelDocTest = MultiChannelTest;

TEST_F(MultiChannelDocTest, FileFiltersOfEachDialogKind)
{
    // Readable formats for the open dialogs, with one combined entry first
    // whose pattern list ends with ";" and has no type code; the writable
    // bitmap formats and then "Windows Bitmap" for the export; nothing for
    // the save and import dialogs (no raw save, nothing imported).
    for (int kind : {0, 7}) {
        // A new recorder for each kind, so that entries of the first kind cannot satisfy the
        // checks of the second.
        FilterRecorder r;
        doc->AddFilter(r, kind, nullptr);
        // Entries 0 and 1 are read by index below, so the test must stop here if there are fewer
        // than two.
        ASSERT_GE(r.entries.size(), 2u) << kind;
        EXPECT_EQ(r.entries[0].name, "Image Files");
        EXPECT_EQ(r.entries[0].type, "");
        // Searched for and not compared as a whole, so that the combined list may name further
        // readable formats without breaking the test.
        EXPECT_NE(r.entries[0].pattern.find("*.tif;*.tiff;"), std::string::npos);
        EXPECT_EQ(r.entries[0].pattern.back(), ';');
        EXPECT_EQ(r.entries[1].name, "TIFF");
        EXPECT_EQ(r.entries[1].pattern, "*.tif;*.tiff");
    }
    for (int kind : {1, 2, 6, 9}) {
        FilterRecorder r;
        doc->AddFilter(r, kind, nullptr);
        EXPECT_TRUE(r.entries.empty()) << kind;
    }
    FilterRecorder exported;
    doc->AddFilter(exported, 3, nullptr);
    // The checks below go back to n - 4. With fewer than four entries this unsigned value would
    // wrap round and the access would leave the vector.
    ASSERT_GE(exported.entries.size(), 4u);
    // The bitmap export writes GIF and both metafiles itself: offered too.
    const size_t n = exported.entries.size();
    // Counted from the end, because how many bitmap formats come before these four is not fixed by
    // the test.
    EXPECT_EQ(exported.entries[n - 4].name, "CompuServe GIF");
    EXPECT_EQ(exported.entries[n - 4].pattern, "*.gif");
    EXPECT_EQ(exported.entries[n - 3].name, "Windows Enhanced Metafile");
    EXPECT_EQ(exported.entries[n - 3].pattern, "*.emf");
    EXPECT_EQ(exported.entries[n - 2].name, "Windows Metafile");
    EXPECT_EQ(exported.entries[n - 2].pattern, "*.wmf");
    EXPECT_EQ(exported.entries.back().name, "Windows Bitmap");
    EXPECT_EQ(exported.entries.back().pattern, "*.bmp");
    EXPECT_EQ(exported.entries.back().type, "");
}

TEST_F(MultiChannelDocTest, MessagesItTakesAndLeaves)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    struct Case
    {
        short sender;
        int msg;
        XParam result;
    };
    // The answer depends on sender and message together: message 2 is taken from sender 10 but
    // left when it comes from 16 or 11, and sender 10 gets 0 for message 5.
    const Case cases[] = {
        {10, 1000, 1}, {10, 2, 1},   {10, 3, 1}, {16, 2, 0}, {16, 1000, 0},
        {0, 1005, 1},  {0, 1010, 1}, {11, 2, 0}, {10, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc->ReceiveMessage(c.sender, c.msg, 0, data), c.result)
            << c.sender << " " << c.msg;
    EXPECT_EQ(Part(data)->GetChannelCount(), 3u) << "no message changes the evaluation";
}

TEST_F(MultiChannelDocTest, CommandsOfOtherExtensionsUseTheEvaluationTheyName)
{
    // Another extension names the evaluation; the active one may be a
    // different one (or have no multi-channel part at all).
    XData* composed = Compose(WriteThree());
    ASSERT_NE(composed, nullptr);
    // A bare XData for which no document data is created, so it has no multi-channel part. It
    // serves both as the active evaluation and as the named one.
    auto* plain = new XData(&app, 1, false);
    // The active evaluation now has no part. A 1 for the composed one can therefore come from
    // nothing but the evaluation named in the call.
    app.ActivateData(plain);
    ASSERT_EQ(app.GetActiveData(), plain);
    EXPECT_EQ(doc->ReceiveCommand(1120, 0, composed), 1) << "the named evaluation has a part";
    EXPECT_EQ(doc->ReceiveCommand(1120, 0, plain), 0) << "the named one has none";
    // The roles are exchanged: the active evaluation has a part and the named one has none. A
    // fallback to the active one would show up as 1 in the next check.
    app.ActivateData(composed);
    EXPECT_EQ(doc->ReceiveCommand(2, 0, plain), 0)
        << "the active evaluation does not stand in for the named one";
    // Depends on the activation above: with no evaluation named, the composed one is used because
    // it is active at this point.
    EXPECT_EQ(doc->ReceiveCommand(1120, 0, nullptr), 1) << "none named: the active one";
    EXPECT_EQ(doc->ReceiveCommand(15, 0, composed), 0) << "no memory transfer here";
}

TEST_F(MultiChannelDocTest, ExportWithTheEvaluationFilterWritesNothing)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    const std::string out = dir / "out.vdx";
    EXPECT_FALSE(doc->ExportDoc(*data, S(out), SV::String("vexa data format")));
    // The return value alone would not show that a file had been created before the refusal, so
    // the folder is looked at too.
    EXPECT_FALSE(Exists(out));
    // The second reason for a refusal: the filter is a writable bitmap format here, but the
    // evaluation has no multi-channel part to draw.
    XData empty(&app, 1, false);
    EXPECT_FALSE(doc->ExportDoc(empty, S(dir / "out.bmp"), SV::String("Windows Bitmap")));
}

TEST_F(MultiChannelDocTest, InstallsItsOpenInterfaceWithoutRawSaveOrCut)
{
    MultiImageOpenSaveInterface* i = Interface();
    ASSERT_NE(i, nullptr);
    EXPECT_FALSE(i->CanSaveAs());
    EXPECT_FALSE(i->CanCut());
    EXPECT_TRUE(i->CanOpen() && i->CanImport() && i->CanExport() && i->CanInfo());
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    // Called although CanSaveAs() says no, since a caller may skip that question. The call itself
    // has to refuse as well.
    EXPECT_FALSE(i->SaveAs(*data));
}

// ---------------------------------------------------------------- composing

TEST_F(MultiChannelDocTest, ThreeTiffFilesBecomeOneEvaluation)
{
    // The order of this list matters: file c is expected as channel c, and the first file gives
    // the evaluation its raw data name.
    const std::vector<std::string> files = WriteThree();
    XData* data = Compose(files);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetMasterId(), 16);
    EXPECT_EQ(data->GetChannelCount(), 3);
    EXPECT_EQ(data->GetRawDataName().StdString(), files[0]);
    EXPECT_EQ(data->GetRawDataFormat().StdString(), "TIFF");
    MultiGrayScaleImageDocData* part = Part(data);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetChannelCount(), 3u);
    // The colours proposed for the first three rows: green, red, blue. They match entries 0 to 2
    // of the default colours that ColoursOfWavelengths checks.
    const SV::Color colors[] = {SV::Color(0, 0xFFFF, 0), SV::Color(0xFFFF, 0, 0),
                                SV::Color(0, 0, 0xFFFF)};
    for (uint32_t c = 0; c < 3; ++c) {
        const MultiGrayScaleImage::ChannelParameter& p = part->GetChannelParameter(c);
        EXPECT_EQ(p.GetParameterFileName().StdString(), files[c]);
        EXPECT_EQ(p.GetImageFileFormat().StdString(), "TIFF");
        EXPECT_EQ(p.GetImageFileIndex(), 0);
        EXPECT_TRUE(p.IsVisible());
        // rfind with position 0 tests for a beginning. The description has to start with "Ch 1",
        // "Ch 2" or "Ch 3", and what follows is left open.
        EXPECT_EQ(p.GetDescription().StdString().rfind("Ch " + std::to_string(c + 1), 0), 0u)
            << p.GetDescription().StdString();
        EXPECT_TRUE(SameColor(p.GetColor(), colors[c])) << c;
        auto raw = part->GetChannelData(c)->GetImageRawData();
        ASSERT_TRUE(raw);
        // Two opposite corners and a pixel inside. Swapped axes, an image read at a wrong offset
        // or the levels of another channel would show up in at least one of them.
        for (LPoint q : {LPoint(0, 0), LPoint(39, 29), LPoint(17, 11)})
            EXPECT_EQ(raw->GetPixelLevel(q), Level(int(c), q.X(), q.Y())) << c;
    }
    // Right and bottom are the last pixels inside the rectangle, so an image of 40 x 30 pixels
    // ends at 39 and 29.
    EXPECT_TRUE(part->GetCommonParameter().GetDataRect() == LRect(0, 0, 39, 29));
    // The view's areas: the data, and the data with a tenth of the larger
    // side around it.
    EXPECT_TRUE(part->GetOutput().GetFullDataRect() == LRect(0, 0, 39, 29));
    // The larger side is 40 pixels and a tenth of it is 4, so the edges 0, 0, 39, 29 move out to
    // -4, -4, 43, 33.
    EXPECT_TRUE(part->GetOutput().GetFullWorkRect() == LRect(-4, -4, 43, 33));
    EXPECT_NE(data->GetDocWindow(16), nullptr) << "the master window is shown";
}

TEST_F(MultiChannelDocTest, TheWorkAreaGrowsByATenthOfTheLargerSide)
{
    struct Case
    {
        LRect data, work;
    };
    // Sides are counted inclusively. 0 to 999 is 1000 pixels, which gives a margin of 100. One
    // pixel gives 1 / 10 = 0, so nothing grows. 5 to 13 by 5 to 104 is 9 x 100, so the height
    // decides and the margin is 10: -5, -5, 23, 114. An empty rectangle stays empty and is not
    // turned into a small area by the margin.
    const Case cases[] = {
        {LRect(0, 0, 999, 299), LRect(-100, -100, 1099, 399)},
        {LRect(0, 0, 0, 0), LRect(0, 0, 0, 0)},
        {LRect(5, 5, 13, 104), LRect(-5, -5, 23, 114)},
        {LRect(0, 0, LRect::EMPTY, LRect::EMPTY), LRect(0, 0, LRect::EMPTY, LRect::EMPTY)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(MultiGrayScaleImageDocData::WorkRect(c.data) == c.work)
            << c.data.Right() << " " << c.data.Bottom();
}

TEST_F(MultiChannelDocTest, OpenWithNoRowTickedIsRefused)
{
    // Without a chosen file there is nothing to take the evaluation's name
    // from: the dialog says so and stays open (here: ends unanswered).
    std::vector<std::string> unanswered;
    // After the refusal the dialog is still running and wants another answer, which the test does
    // not have. That request is collected here and counted at the end.
    answers.OnUnanswered([&](const std::string& what) { unanswered.push_back(what); });
    onDialog = [](SV::ModalDialog& d) {
        auto* compose = dynamic_cast<DlgComposeMultiChannelDataSet*>(&d);
        ASSERT_NE(compose, nullptr);
        // Runs over the row slots and not over the three files. Slots without a file are set to
        // unticked too, which changes nothing for them.
        for (size_t i = 0; i < compose->GetRowCount(); ++i)
            compose->GetRow(i)->Tick(false);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    // The application's list may already hold evaluations, so the test compares its length before
    // and after instead of expecting zero.
    const size_t before = app.GetXDataList().size();
    EXPECT_EQ(Interface()->ComposeDataSet(Open(WriteThree())), XERR_NOTPROCESSED);
    EXPECT_EQ(app.GetXDataList().size(), before);
    // The text is read by index in the next line, so an empty list has to end the test here.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("at least one"), std::string::npos) << messages[0];
    EXPECT_EQ(unanswered.size(), 1u);
}

TEST_F(MultiChannelDocTest, CompositionChecksOfOpen)
{
    std::vector<std::string> unanswered;
    answers.OnUnanswered([&](const std::string& what) { unanswered.push_back(what); });
    // Seven images: seven row slots, and at most six may be composed.
    std::vector<std::string> seven;
    // c % 3 uses the level patterns of channels 0 to 2 again for seven files. The file names
    // s0.tif to s6.tif keep them apart.
    for (int c = 0; c < 7; ++c)
        seven.push_back(WriteChannel("s" + std::to_string(c) + ".tif", c % 3, 8, 6));
    // Filled inside the dialog callback and checked after the composition. A failed ASSERT in the
    // callback leaves just the callback, not the test.
    size_t slots = 0, proposed = 0;
    onDialog = [&](SV::ModalDialog& d) {
        auto* compose = dynamic_cast<DlgComposeMultiChannelDataSet*>(&d);
        ASSERT_NE(compose, nullptr);
        slots = compose->GetRowCount();
        // Counts what the dialog ticked by itself. All seven files have the same pixel size, so
        // all seven are proposed, and the limit of six shows only when OK is pressed.
        for (size_t i = 0; i < slots; ++i)
            proposed += compose->GetRow(i)->IsTicked() ? 1 : 0;
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    EXPECT_EQ(Interface()->ComposeDataSet(Open(seven)), XERR_NOTPROCESSED);
    EXPECT_EQ(slots, 7u);
    EXPECT_EQ(proposed, 7u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Maximal 6 images can be composed in an Vexa Multi-Channel evaluation.");

    // 50 and 100 µm (200 and 100 pixels a centimetre): only the finer file
    // is proposed, and both ticked are refused.
    messages.clear();
    // 100 pixels per centimetre are 10 mm / 100 = 100 µm a pixel, and 200 are 50 µm. The coarse
    // file is given first, so finding the fine one at index 0 proves that the dialog has sorted
    // them.
    const std::vector<std::string> mixed = {WriteChannel("coarse.tif", 0, 8, 6, 100.0f),
                                            WriteChannel("fine.tif", 1, 8, 6, 200.0f)};
    std::vector<bool> ticked;
    std::vector<std::string> names;
    onDialog = [&](SV::ModalDialog& d) {
        auto* compose = dynamic_cast<DlgComposeMultiChannelDataSet*>(&d);
        ASSERT_NE(compose, nullptr);
        for (const auto& f : compose->GetFiles()) {
            names.push_back(f->GetFileName().StdString());
        }
        // Goes by the number of files, since the dialog has more row slots than the two files
        // fill.
        for (size_t i = 0; i < compose->GetFiles().size(); ++i) {
            // The proposal has to be noted before the row is ticked in the next line, or it would
            // read true for both.
            ticked.push_back(compose->GetRow(i)->IsTicked());
            compose->GetRow(i)->Tick(true);
        }
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    EXPECT_EQ(Interface()->ComposeDataSet(Open(mixed)), XERR_NOTPROCESSED);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], mixed[1]) << "sorted by pixel size, the finer first";
    EXPECT_EQ(ticked, (std::vector<bool>{true, false}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Selected images have different pixel size.");
    // One unanswered dialog for each of the two refused compositions, so both stayed open after
    // their message.
    EXPECT_EQ(unanswered.size(), 2u);
}

TEST_F(MultiChannelDocTest, RowsAreNumberedAndMovedAsTheUserTicksAndMoves)
{
    const std::vector<std::string> files = WriteThree();
    std::vector<std::string> labels;
    MultiGrayScaleImage::ChannelParameterCollection chosen;
    onDialog = [&](SV::ModalDialog& d) {
        // The cast to a reference throws std::bad_cast if another dialog appears, so the lines
        // below need no null check.
        auto& compose = dynamic_cast<DlgComposeMultiChannelDataSet&>(d);
        // The first row unticked: the others become channels 1 and 2.
        DlgMultiChannel::ChannelWindow* first = compose.GetRow(0);
        // The state is set first, then Click() lets the dialog react to it. Click() does not turn
        // the box over by itself: the row's label is empty afterwards, as for an unticked row.
        first->Check().Check(false);
        first->Check().Click();
        for (size_t i = 0; i < 3; ++i)
            labels.push_back(compose.GetRow(i)->Label().GetText().StdString());
        // The third row moved up to the top, and stays the current row.
        compose.SelectRow(compose.GetRow(2));
        // The current row is the third one at this point, so there is still room above it.
        EXPECT_TRUE(compose.Up().IsEnabled());
        // Two steps from index 2 to index 0. The files then stand as c2, c0, c1, and because c0 is
        // unticked the channels become c2 and c1.
        compose.Up().Click();
        compose.Up().Click();
        EXPECT_EQ(compose.GetCurrentRow(), 0);
        EXPECT_FALSE(compose.Up().IsEnabled()) << "the first row cannot move up";
        EXPECT_TRUE(compose.Down().IsEnabled());
        d.PressButton(SV::RSC_OKBUTTON, 1);
        chosen = compose.GetChannels();
    };
    const size_t before = app.GetXDataList().size();
    ASSERT_EQ(Interface()->ComposeDataSet(Open(files)), XERR_NONE);
    EXPECT_EQ(labels, (std::vector<std::string>{"", "Channel 1", "Channel 2"}));
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    MultiGrayScaleImageDocData* part = Part(app.GetXDataList().back());
    ASSERT_EQ(part->GetChannelCount(), 2u);
    EXPECT_EQ(part->GetChannelParameter(0).GetParameterFileName().StdString(), files[2]);
    EXPECT_EQ(part->GetChannelParameter(1).GetParameterFileName().StdString(), files[1]);
    // The raw data name follows the order in the dialog: it is the file moved to the top, not the
    // first one that was opened.
    EXPECT_EQ(app.GetXDataList().back()->GetRawDataName().StdString(), files[2]);
}

TEST_F(MultiChannelDocTest, RemovingAndAddingFilesOfTheComposition)
{
    const std::vector<std::string> files = WriteThree();
    // The same size as the other images, 40 x 30, so that it can be composed together with them.
    const std::string extra = WriteChannel("extra.tif", 2, 40, 30);
    messageAnswer = SV::RET_YES;
    std::vector<std::string> asked;
    size_t afterRemove = 0, afterAdd = 0, slots = 0;
    bool addedTicked = false, fullRefused = false;
    onDialog = [&](SV::ModalDialog& d) {
        auto& compose = dynamic_cast<DlgComposeMultiChannelDataSet&>(d);
        slots = compose.GetRowCount();
        compose.SelectRow(compose.GetRow(1));
        // Removes the current row, which is why the second one is selected just before. The dialog
        // asks first, and the message handler below answers yes.
        compose.Remove().Click();
        afterRemove = compose.GetFiles().size();
        ASSERT_TRUE(compose.AddFile(Open({extra}).front()));
        afterAdd = compose.GetFiles().size();
        addedTicked = compose.GetRow(afterAdd - 1)->IsTicked();
        // Adds the same file until every slot is taken: three files plus three more make six. A
        // file that is already in the list is accepted again.
        while (compose.GetFiles().size() < compose.GetRowCount())
            ASSERT_TRUE(compose.AddFile(Open({extra}).front()));
        // With as many files as row slots, one more has to be refused with false.
        fullRefused = !compose.AddFile(Open({extra}).front());
        // Only the first three rows stay ticked.
        for (size_t i = 3; i < compose.GetFiles().size(); ++i)
            compose.GetRow(i)->Tick(false);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    // Installed before the composition starts, since the question comes up while the dialog
    // callback is running. The text is kept so that its wording and the number of questions can be
    // checked.
    answers.OnMessage([&](const SV::MessageInfo& m) {
        asked.push_back(m.aText.StdString());
        return short(SV::RET_YES);
    });
    const size_t before = app.GetXDataList().size();
    ASSERT_EQ(Interface()->ComposeDataSet(Open(files)), XERR_NONE);
    EXPECT_EQ(slots, 6u) << "at least six row slots";
    // Removing one file asks once. Adding files and the refused one beyond the slots bring up no
    // message.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Remove image file\n'" + files[1] + "'\nform data set composition?");
    EXPECT_EQ(afterRemove, 2u);
    EXPECT_EQ(afterAdd, 3u);
    EXPECT_TRUE(addedTicked) << "an added file is ticked";
    EXPECT_TRUE(fullRefused) << "no file beyond the row slots";
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    MultiGrayScaleImageDocData* part = Part(app.GetXDataList().back());
    ASSERT_EQ(part->GetChannelCount(), 3u);
    // Removing the second file closes the gap: files 0 and 2 move together and the added one
    // follows as the third channel.
    EXPECT_EQ(part->GetChannelParameter(0).GetParameterFileName().StdString(), files[0]);
    EXPECT_EQ(part->GetChannelParameter(1).GetParameterFileName().StdString(), files[2]);
    EXPECT_EQ(part->GetChannelParameter(2).GetParameterFileName().StdString(), extra);
}

TEST_F(MultiChannelDocTest, ColoursOfWavelengths)
{
    struct Case
    {
        double nm;
        const char* name;
    };
    // Pairs on both sides of the limits: 479 and 480, 499 and 500, 569 and 570, 609 and 610, 699
    // and 700. The limit itself belongs to the upper band, so 480 is cyan and 479 still blue.
    const Case cases[] = {{300, "blue"},    {479, "blue"},   {480, "cyan"},  {499, "cyan"},
                          {500, "green"},   {520, "green"},  {569, "green"}, {570, "yellow"},
                          {609, "yellow"},  {610, "red"},    {650, "red"},   {699, "red"},
                          {700, "magenta"}, {720, "magenta"}};
    // The expected colours are looked up by name in the table the interface offers, so the test
    // says which entry is meant and not which numbers it has.
    std::map<std::string, SV::Color> table;
    for (const auto& e : MultiImageOpenSaveInterface::ChannelColors())
        table[e.first.StdString()] = e.second;
    // Has to come before the lookups below: operator[] of a map adds a missing name with a default
    // colour, which would change the size and hide the missing name.
    ASSERT_EQ(table.size(), 10u);
    for (const Case& c : cases)
        EXPECT_TRUE(SameColor(MultiImageOpenSaveInterface::WavelengthColor(c.nm), table[c.name]))
            << c.nm;
    // There are six default colours, and the seventh channel starts again with the first one:
    // index 6 gives green, like index 0.
    const char* defaults[] = {"green", "red", "blue", "cyan", "magenta", "yellow", "green"};
    for (size_t n = 0; n < 7; ++n)
        EXPECT_TRUE(SameColor(MultiImageOpenSaveInterface::DefaultColor(n), table[defaults[n]]))
            << n;
    // The components have 16 bits. Shifted right by 8 they give the usual range of 0 to 255, where
    // half intensity is 127.
    EXPECT_EQ(table["gray 50%"].GetRed() >> 8, 127);
}

TEST_F(MultiChannelDocTest, ADataSetFileOpensThroughItsDialog)
{
    // A three-page TIFF: each page may be a channel; the second is left out.
    const std::string file = WriteDataSet(dir / "set.tif");
    std::vector<std::string> labels;
    onDialog = [&](SV::ModalDialog& d) {
        auto* set = dynamic_cast<DlgOpenMultiChannelDataSet*>(&d);
        ASSERT_NE(set, nullptr);
        // One row for each page of the file. Unlike the composing dialog, this one has no spare
        // slots to fill with more files.
        ASSERT_EQ(set->GetRowCount(), 3u);
        EXPECT_EQ(set->DataSetName().GetText().StdString(), file);
        // The second page is unticked in the way a user does it, state first and then the click,
        // so that the dialog numbers the remaining rows again.
        DlgMultiChannel::ChannelWindow* second = set->GetRow(1);
        second->Check().Check(false);
        second->Check().Click();
        for (size_t i = 0; i < 3; ++i)
            labels.push_back(set->GetRow(i)->Label().GetText().StdString());
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    const size_t before = app.GetXDataList().size();
    ASSERT_EQ(Interface()->Load(S(file), SV::String("TIFF"), 515, 0, 0), XERR_NONE);
    EXPECT_EQ(labels, (std::vector<std::string>{"Channel 1", "", "Channel 2"}));
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    XData* data = app.GetXDataList().back();
    MultiGrayScaleImageDocData* part = Part(data);
    ASSERT_EQ(part->GetChannelCount(), 2u);
    // The image index is the page in the file, not the channel's number: channel 1 comes from page
    // 2 because page 1 was left out.
    EXPECT_EQ(part->GetChannelParameter(1).GetImageFileIndex(), 2);
    EXPECT_EQ(part->GetCommonParameter().GetDataSetFileName().StdString(), file);
    // Reads a pixel of the second channel and expects the levels of page 2. A loader that took the
    // page from the channel number would deliver Level(1, 5, 4).
    EXPECT_EQ(part->GetChannelData(1)->GetImageRawData()->GetPixelLevel(LPoint(5, 4)),
              Level(2, 5, 4));
    // The data set file names the evaluation, just as the first image file does for a composition.
    EXPECT_EQ(data->GetRawDataName().StdString(), file);
}

TEST_F(MultiChannelDocTest, OpeningSeveralFilesShowsTheDataSetFirstThenOneComposition)
{
    // Three single images and a data set chosen together: the data set's
    // dialog comes at once, the three single images go into one
    // composition after the last file.
    const std::vector<std::string> singles = WriteThree();
    WriteDataSet(dir / "set.tif");
    answers.OnFileDialog([](SV::FileDialog& d) {
        // Several names go into one selection, each in quotes and separated by blanks. The data
        // set stands in second place, so its dialog coming first cannot be due to the order of the
        // files.
        d.SelectFile(S("\"c0.tif\" \"set.tif\" \"c1.tif\" \"c2.tif\""));
        EXPECT_TRUE(d.Accept());
    });
    // The names in the selection have no folder, so the dialog's start path has to point to the
    // test folder before Open() is called.
    app.SetLastUsedPath(S(dir.Path() + "/"), SV::String("TIFF"), XApp::USEDPATH_OPEN, 0x2000);
    std::vector<std::string> order;
    size_t composed = 0;
    onDialog = [&](SV::ModalDialog& d) {
        order.push_back(d.GetText().StdString());
        if (auto* compose = dynamic_cast<DlgComposeMultiChannelDataSet*>(&d))
            composed = compose->GetFiles().size();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    const size_t before = app.GetXDataList().size();
    // Open() returns false although two evaluations come out of it, so the result is read from the
    // application's list and not from the return value.
    EXPECT_FALSE(Interface()->Open());
    EXPECT_EQ(order, (std::vector<std::string>{"Open Multi-Channel Data Set",
                                               "Compose Multi-Channel Data Set"}));
    EXPECT_EQ(composed, 3u);
    ASSERT_EQ(app.GetXDataList().size(), before + 2);
    // New evaluations are appended in the order of their dialogs, which puts the data set at index
    // `before` and the composition right after it.
    EXPECT_EQ(Part(app.GetXDataList()[before])->GetChannelCount(), 3u) << "the data set";
    EXPECT_EQ(Part(app.GetXDataList()[before + 1])->GetChannelCount(), 3u) << "the composition";
}

// Regression: the open dialog starts on "VEXA Data Format", and every image
// typed there was taken for an evaluation ("Bad format of file"). The
// file's own bytes decide: images open as images, evaluations as
// evaluations, under that filter or with the command line's.
TEST_F(MultiChannelDocTest, ImagesTypedUnderTheEvaluationFilterOpenAsImages)
{
    const std::vector<std::string> singles = WriteThree();
    const std::string set = WriteDataSet(dir / "set.tif");
    XData* composed = Compose(singles);
    ASSERT_NE(composed, nullptr);
    const std::string evaluation = dir / "multi.vdx";
    ASSERT_EQ(Save(*composed, *study, evaluation), XERR_NONE);
    // The composed evaluation goes before its file is opened below, so that what the load brings
    // in does not stand next to its original.
    delete composed;

    std::vector<std::string> shown;
    onDialog = [&](SV::ModalDialog& d) {
        shown.push_back(d.GetText().StdString());
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    const SV::String data("VEXA Data Format");
    struct Case
    {
        std::string file, dialog;
        size_t channels;
    };
    // An empty dialog title means that no dialog may appear. A single image still goes through the
    // composing dialog and becomes an evaluation with one channel.
    const Case cases[] = {
        {singles[0], "Compose Multi-Channel Data Set", 1},
        {set, "Open Multi-Channel Data Set", 3},
        {evaluation, "", 3},
    };
    for (const Case& c : cases) {
        // Titles and messages are collected across loads, so both lists are emptied for each case.
        shown.clear();
        messages.clear();
        const size_t before = app.GetXDataList().size();
        EXPECT_EQ(Interface()->Load(S(c.file), data, 515, 901, 0), XERR_NONE) << c.file;
        ASSERT_EQ(app.GetXDataList().size(), before + 1) << c.file;
        EXPECT_EQ(Part(app.GetXDataList().back())->GetChannelCount(), c.channels) << c.file;
        EXPECT_EQ(shown, c.dialog.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.dialog})
            << c.file;
        // The evaluation is written here without a signature, which its
        // open tells once.
        const std::string unsigned_ = "The evaluation\n" + c.file + "\nis not signed";
        // Takes the signature notice out of the list and counts it in one step. It must come once
        // for the evaluation and not at all for the images, and the next check then finds any
        // message that is left.
        EXPECT_EQ(std::erase_if(messages,
                                [&](const std::string& m) { return m.rfind(unsigned_, 0) == 0; }),
                  c.file == evaluation ? 1u : 0u);
        // messages.front() is evaluated just when the check fails, and then the list has an entry.
        // When the check holds, gtest skips the streamed part.
        EXPECT_TRUE(messages.empty()) << c.file << ": " << messages.front();
    }

    // The File menu's dialog: a typed name with the filter it starts on.
    answers.OnFileDialog([&](SV::FileDialog& d) {
        // The filter is set before the name, so the dialog is accepted with an image path under
        // the evaluation filter.
        d.SetCurFilter(data);
        d.SelectFile(S(singles[1]));
        EXPECT_TRUE(d.Accept());
    });
    shown.clear();
    const size_t before = app.GetXDataList().size();
    EXPECT_FALSE(Interface()->Open());
    EXPECT_EQ(shown, std::vector<std::string>{"Compose Multi-Channel Data Set"});
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(MultiChannelDocTest, TheDataSetDialogRefusesWhatCannotBeOneEvaluation)
{
    std::vector<std::string> unanswered;
    answers.OnUnanswered([&](const std::string& what) { unanswered.push_back(what); });
    const std::string file = WriteDataSet(dir / "set.tif");
    onDialog = [](SV::ModalDialog& d) {
        auto& set = dynamic_cast<DlgOpenMultiChannelDataSet&>(d);
        // With every page left out there would be an evaluation without channels, which the dialog
        // must refuse as the composing dialog does.
        for (size_t i = 0; i < set.GetRowCount(); ++i)
            set.GetRow(i)->Tick(false);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    const size_t before = app.GetXDataList().size();
    EXPECT_EQ(Interface()->Load(S(file), SV::String("TIFF"), 515, 0, 0), XERR_NOTPROCESSED);
    EXPECT_EQ(app.GetXDataList().size(), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("at least one"), std::string::npos) << messages[0];
    EXPECT_EQ(unanswered.size(), 1u);
}

// ---------------------------------------------------------------- evaluation files

TEST_F(MultiChannelDocTest, AnEvaluationFileRoundTripsAndFindsItsImagesAgain)
{
    const std::vector<std::string> files = WriteThree();
    XData* data = Compose(files);
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    // Settings the file must keep: a hidden channel, a moved one, a colour
    // and the orientation of the view.
    MultiGrayScaleImage::ChannelParameter p1 = part->GetChannelParameter(1);
    // p1 is a copy, so none of these changes reaches the evaluation until SetChannelParameter
    // stores it below.
    p1.SetIsVisible(false);
    p1.SetDataOffset(LPoint(3, -2));
    p1.SetColor(SV::Color(0xFFFF, 0xFFFF, 0));
    p1.SetEmission(SV::String("FITC"));
    p1.SetExcitation(488);
    part->SetChannelParameter(1, p1);
    // Set on the output and not in the common parameter. The copy that is read back must have it
    // in both places, so saving has to carry the view's orientation over into the common
    // parameter.
    part->GetOutput().SetRotOp(2);
    part->GetPrintParameter().SetPrintParameter(false);
    const std::string file = dir / "multi.vdx";
    ASSERT_EQ(Save(*data, *study, file), XERR_NONE);

    // The original stays loaded while its file is read, so that both can be compared field by
    // field. The new evaluation therefore has to be a different object.
    const size_t before = app.GetXDataList().size();
    ASSERT_EQ(Interface()->Load(S(file), SV::String("VEXA Data Format"), 515, 0, 0), XERR_NONE);
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    XData* read = app.GetXDataList().back();
    ASSERT_NE(read, data);
    MultiGrayScaleImageDocData* back = Part(read);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetChannelCount(), 3u);
    EXPECT_EQ(read->GetChannelCount(), 3);
    EXPECT_EQ(back->GetCommonParameter().GetRotOp(), 2);
    EXPECT_EQ(back->GetRotOp(), 2) << "the view turns as it was";
    EXPECT_FALSE(back->GetPrintParameter().GetPrintParameter()) << "the protocol settings too";
    for (uint32_t c = 0; c < 3; ++c) {
        // a is the channel as it was saved and b the one read from the file. Channel 1, with its
        // changed settings, is the one that default values could not satisfy.
        const auto& a = part->GetChannelParameter(c);
        const auto& b = back->GetChannelParameter(c);
        EXPECT_EQ(b.GetParameterFileName(), a.GetParameterFileName()) << c;
        EXPECT_EQ(b.GetDescription(), a.GetDescription()) << c;
        EXPECT_EQ(b.IsVisible(), a.IsVisible()) << c;
        EXPECT_TRUE(b.GetDataOffset() == a.GetDataOffset()) << c;
        EXPECT_TRUE(SameColor(b.GetColor(), a.GetColor())) << c;
        EXPECT_EQ(b.GetEmission(), a.GetEmission()) << c;
        EXPECT_EQ(b.GetExcitation(), a.GetExcitation()) << c;
        // The pixel is read at the same place for channel 1 too, although its offset is (3, -2):
        // the offset is kept as a setting and does not move the raw levels.
        EXPECT_EQ(back->GetChannelData(c)->GetImageRawData()->GetPixelLevel(LPoint(9, 8)),
                  Level(int(c), 9, 8));
    }
    // Composing added nothing to this list, as it has exactly the three entries of the load.
    EXPECT_EQ(app.searched.size(), 3u) << "each channel's image is searched for";
    EXPECT_NE(read->GetDocWindow(16), nullptr);
    EXPECT_NE(read->GetDocData(716), nullptr) << "the window state is read with the part";
}

TEST_F(MultiChannelDocTest, AMissingChannelImageFailsTheOpening)
{
    const std::vector<std::string> files = WriteThree();
    XData* data = Compose(files);
    ASSERT_NE(data, nullptr);
    const std::string file = dir / "multi.vdx";
    ASSERT_EQ(Save(*data, *study, file), XERR_NONE);
    // The second image is deleted, so the loading fails with the first channel's image still
    // available. The composed evaluation is still in memory with its pixels, and the load must not
    // fall back on them.
    ASSERT_EQ(std::remove(files[1].c_str()), 0);
    const size_t before = app.GetXDataList().size();
    EXPECT_EQ(Interface()->Load(S(file), SV::String(), 515, 0, 0), XERR_NOIMAGE);
    EXPECT_EQ(app.GetXDataList().size(), before) << "the half-built evaluation is deleted";
}

TEST_F(MultiChannelDocTest, AnEvaluationOfTheGreyDocumentIsRefused)
{
    // An evaluation of another study, so that only the master decides.
    Study* other = app.AddStudy("Other", 1000, 1000, 3002, 0, {});
    other->SetLoadTag(1000);
    app.SetActiveStudy(other);
    XData grey(&app, 1, false);
    grey.ApplyStudy(other);
    grey.SetMasterId(10);
    // The raw data file is just a name here and is not written, because the refusal comes before
    // the image would be needed.
    grey.SetRawDataName(S(dir / "grey.tif"), false);
    const std::string file = dir / "grey.VDX";
    // Written with the other study and with master 10, so the file is well formed and its master
    // is what the loader has to object to.
    ASSERT_EQ(Save(grey, *other, file), XERR_NONE);
    XData probe(&app, 1, false);
    EXPECT_EQ(Interface()->LoadEvaluation(&probe, S(file), 901, 0), XERR_NOTPROCESSED);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot change from a Multi Grayscale Image\nto a Single Grayscale "
                           "Image evaluation mode automatical.");
}

// The study block of an evaluation as the document reads it.
struct StudyBlock : XLoadData
{
    StudyBlock(MultiGrayScaleImageDoc* d, XData* e) : doc(d), data(e) {}
    // Passes the reader's list on to the document's own registration, so a file holding nothing
    // but the study block can be read without a whole evaluation around it.
    void Registrate(XLoadList* list, short mode, void*) override
    {
        doc->RegistrateData(list, data, mode);
    }
    // Both pointers are borrowed: the document and the evaluation must outlive the block, which is
    // used for a single read.
    MultiGrayScaleImageDoc* doc;
    XData* data;
};

TEST_F(MultiChannelDocTest, TheBlockOfOlderVersionsReads)
{
    // Built by hand: list 15 with two old channel records (206), the data
    // rectangle (204) and a damaged record that must not stop the reading.
    ByteBuilder b;
    // Gives a new, empty payload for every entry. b collects the file itself, and each P() holds
    // the bytes of one value.
    auto P = []() { return ByteBuilder(); };
    b.Header();
    b.Open(15, 15);
    // A visible light-red channel moved by (12.7, -3.9), its palette 2.
    b.Open(206, 13);
    // The flags of the record. The expectations further down show what the reader makes of them:
    // visible and red.
    b.Entry(401, 5, P().U32(0x48));
    b.Entry(404, 3, P().Text("/data/scan/red.tif"));
    b.Entry(410, 3, P().Text("TIFF"));
    b.Entry(406, 2, P().Raw(std::string(12, '\x01')));
    // Two rows of three numbers, each row ending in its shift: x is 12.7 and y is -3.9. The
    // expected offset is (12, -3), so the fraction is cut off towards zero. Rounding would give
    // (13, -4).
    b.Open(407, 13).Entry(1, 6, P().F64(1).F64(0).F64(12.7).F64(0).F64(1).F64(-3.9)).End().Close();
    b.Entry(8, 4, P().U16(2));
    b.Entry(4, 4, P().U16(3));
    b.End().Close();
    // An invisible light-green one whose older transformation (an offset)
    // comes after its affine one and so counts.
    b.Open(206, 13);
    b.Entry(401, 5, P().U32(0x10));
    b.Entry(404, 3, P().Text("/data/scan/green.tif"));
    b.Open(407, 13).Entry(1, 6, P().F64(1).F64(0).F64(100).F64(0).F64(1).F64(100)).End().Close();
    // The offset (-5, 7). The negative number is written as its unsigned 32-bit pattern and has to
    // come back as signed. It replaces the shift of (100, 100) from the entry before it.
    b.Entry(405, 14, P().U16(1).U32(uint32_t(-5)).U32(7));
    b.End().Close();
    // Flags 0: an invisible light-blue channel.
    b.Open(206, 13);
    // Nothing but flags and a path follow, so this record also shows the defaults: its offset must
    // be (0, 0).
    b.Entry(401, 5, P().U32(0));
    b.Entry(404, 3, P().Text("blue.tif"));
    b.End().Close();
    // A record cut short: its text claims more bytes than the entry holds.
    b.Open(206, 13);
    // The length says 200 but just the five bytes of "short" follow. A reader that trusted the
    // length would run on into the entries behind this record.
    b.Entry(404, 3, P().U16(200).Raw("short"));
    b.End().Close();
    // Stands after the damaged record on purpose: if the rectangle arrives, reading went on from
    // the right place.
    b.Entry(204, 11, P().U32(0).U32(0).U32(499).U32(299));
    b.End().Close();
    b.End();
    const std::string file = dir / "old.vdx";
    WriteBytes(file, b.Bytes());

    XData data(&app, 6, false);
    // Another master to begin with, so that the 16 found after reading must have been set by the
    // old block.
    data.SetMasterId(10);
    (void)app.CreateMissingDocData(data);
    MultiGrayScaleImageDocData* part = Part(&data);
    ASSERT_NE(part, nullptr);
    StudyBlock block(doc, &data);
    // Opened for loading, the mode in which the document registers list 15. It is not registered
    // for saving.
    XLoader reader(file.c_str(), XLOAD_LOAD);
    // A damaged record inside the block is no error of the whole file, so the result must still be
    // XERR_NONE.
    EXPECT_EQ(reader.Read(&block), XERR_NONE);
    reader.Close();

    EXPECT_EQ(data.GetMasterId(), 16) << "the old block makes the evaluation multi-channel";
    const auto& channels = part->GetChannelParameterCollection();
    // Four records were written and three count. The loop below reads indexes 0 to 2 and needs
    // this number to be right.
    ASSERT_EQ(channels.GetCount(), 3u) << "the damaged record adds nothing";
    struct Expect
    {
        const char* path;
        bool visible;
        SV::Color color;
        LPoint offset;
    };
    const Expect expect[] = {
        {"/data/scan/red.tif", true, SV::Color(SV::COL_RED), LPoint(12, -3)},
        {"/data/scan/green.tif", false, SV::Color(SV::COL_GREEN), LPoint(-5, 7)},
        {"blue.tif", false, SV::Color(SV::COL_BLUE), LPoint(0, 0)},
    };
    for (size_t i = 0; i < 3; ++i) {
        const auto& p = channels[i];
        // The old record has one path, and the reader puts it into both names, that of the
        // parameter file and that of the image file.
        EXPECT_EQ(p.GetParameterFileName().StdString(), expect[i].path) << i;
        EXPECT_EQ(p.GetImageFileName().StdString(), expect[i].path) << i;
        EXPECT_EQ(p.GetImageFileIndex(), 0);
        EXPECT_EQ(p.IsVisible(), expect[i].visible) << i;
        EXPECT_TRUE(SameColor(p.GetColor(), expect[i].color)) << i;
        EXPECT_TRUE(p.GetDataOffset() == expect[i].offset)
            << i << ": " << p.GetDataOffset().X() << ", " << p.GetDataOffset().Y();
        // No description was written in these records, yet each channel ends up with one, numbered
        // by its position in the list.
        EXPECT_EQ(p.GetDescription().StdString().rfind("Ch " + std::to_string(i + 1), 0), 0u)
            << p.GetDescription().StdString();
        EXPECT_EQ(p.GetDisplayData().GetActiveTransferIndex(), 0) << "transfer index reset";
    }
    // Checked for the first channel alone, since its record is the one with entries for the format
    // and the palette.
    EXPECT_EQ(channels[0].GetImageFileFormat().StdString(), "TIFF");
    EXPECT_EQ(channels[0].GetDisplayData().GetPaletteIndex(), 2);
    // The corners 0, 0 and 499, 299 from the block, without any margin.
    EXPECT_TRUE(part->GetCommonParameter().GetDataRect() == LRect(0, 0, 499, 299));
}

TEST_F(MultiChannelDocTest, AnOldBlockWithoutItsRectangleLeavesTheCommonOne)
{
    ByteBuilder b;
    auto P = []() { return ByteBuilder(); };
    b.Header();
    b.Open(15, 15);
    // One channel record with nothing but its flags, so that the block is valid and simply lacks
    // the rectangle.
    b.Open(206, 13).Entry(401, 5, P().U32(0x40)).End().Close();
    b.End().Close();
    b.End();
    const std::string file = dir / "old.vdx";
    WriteBytes(file, b.Bytes());
    XData data(&app, 6, false);
    (void)app.CreateMissingDocData(data);
    MultiGrayScaleImageDocData* part = Part(&data);
    MultiGrayScaleImage::CommonParameter common = part->GetCommonParameter();
    // A rectangle with four different numbers, set before reading. Neither a reset to a default
    // nor a rectangle made up by the reader could be mistaken for it.
    common.SetDataRect(LRect(1, 2, 3, 4));
    part->SetCommonParameter(common);
    StudyBlock block(doc, &data);
    XLoader reader(file.c_str(), XLOAD_LOAD);
    EXPECT_EQ(reader.Read(&block), XERR_NONE);
    reader.Close();
    EXPECT_EQ(part->GetChannelParameterCollection().GetCount(), 1u);
    EXPECT_TRUE(part->GetCommonParameter().GetDataRect() == LRect(1, 2, 3, 4));
}

TEST_F(MultiChannelDocTest, WritingNeverStoresTheOldBlock)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    // What the document registers for writing: the part, its window state,
    // nothing under 15; reading adds 15.
    for (short mode : {XLOAD_SAVE, XLOAD_LOAD}) {
        // A separate loader and list for each mode, so that the tags of the first pass do not
        // appear in the second.
        XLoader loader;
        XLoadList list(&loader);
        // Registration alone is enough for this test: the list shows what would be written or read
        // without touching a file.
        doc->RegistrateData(&list, data, mode);
        std::vector<int> tags;
        for (const auto& item : list)
            tags.push_back(item->GetTag());
        // The order of registration is not part of this check, so the tags are sorted before they
        // are compared.
        std::sort(tags.begin(), tags.end());
        if (mode == XLOAD_SAVE)
            EXPECT_EQ(tags, (std::vector<int>{16, 716}));
        else
            EXPECT_EQ(tags, (std::vector<int>{15, 16, 716}));
    }
    // The part writes its common block once and one block per channel, and
    // the print settings under the tag that older readers skip.
    XLoader loader;
    XLoadList list(&loader);
    Part(data)->Registrate(&list, XLOAD_SAVE, nullptr);
    std::vector<int> tags;
    for (const auto& item : list)
        tags.push_back(item->GetTag());
    // Not sorted, unlike above: here the order counts too, with the common block first, then one
    // block for each of the three channels, then the print settings.
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 2, 2, 207}));
}

// A document that records the messages every extension receives.
class Listener : public XDocument
{
public:
    // Built with an empty library handle, as this document is part of the test program and does
    // not come from a module.
    Listener() : XDocument(DynamicLibrary(), nullptr, "Listener", 0) {}
    short XId() const override { return 77; }
    // Neither a window nor document data is made, so the listener can stand in the application's
    // list without adding anything to an evaluation.
    XDocWin* NewWindow(XData&) override { return nullptr; }
    XDocData* NewDocData(short, XData*) override { return nullptr; }
    // Notes the message and returns 0 for each one. The evaluation it belongs to is not recorded.
    XParam ReceiveMessage(short sender, int msg, XParam value, XData*) override
    {
        heard.push_back({sender, msg, value});
        return 0;
    }
    struct Message
    {
        short sender;
        int msg;
        XParam value;
        // Compares sender, message and value together, so a check fails if any of the three
        // differs.
        bool operator==(const Message& o) const
        {
            return sender == o.sender && msg == o.msg && value == o.value;
        }
    };
    // Grows with each message. The test empties it before every step it wants to look at by
    // itself.
    std::vector<Message> heard;
};

TEST_F(MultiChannelDocTest, ReadingReplacesTheChannelRecords)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    const std::string file = dir / "one.vdx";
    // A file of the part holding one channel record.
    XData one(&app, 1, false);
    (void)app.CreateMissingDocData(one);
    MultiGrayScaleImage::ChannelParameter p;
    p.SetParameterFileName(SV::String("/x/one.tif"));
    // Goes straight into the collection of records, without an image behind it. That is enough
    // here because the records are what the part writes.
    Part(&one)->GetChannelParameterCollection().AddChannel(p);
    {
        // The writer has its own scope and is closed before the reader below opens the same file,
        // so the data is complete on disk by then.
        XLoader w(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(Part(&one)), XERR_NONE);
        w.Close();
    }
    MultiGrayScaleImageDocData* part = Part(data);
    // Three records before and one afterwards: reading that appended would leave four.
    ASSERT_EQ(part->GetChannelParameterCollection().GetCount(), 3u);
    XLoader r(file.c_str(), XLOAD_LOAD);
    ASSERT_EQ(r.Read(part), XERR_NONE);
    ASSERT_EQ(part->GetChannelParameterCollection().GetCount(), 1u);
    EXPECT_EQ(part->GetChannelParameter(0).GetParameterFileName().StdString(), "/x/one.tif");
}

TEST_F(MultiChannelDocTest, InitialisingAPartWithoutChannelsOnlyAttachesTheWindow)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    XData empty(&app, 1, false);
    (void)app.CreateMissingDocData(empty);
    MultiGrayScaleImageDocData* part = Part(&empty);
    // A copy of the work area before the call, to show that a part without channels does not get a
    // new layout.
    const SV::T_RECTANGLE<int32_t> before = part->GetOutput().GetFullWorkRect();
    part->InitData(empty, INITDATA_LOADED);
    EXPECT_TRUE(part->GetOutput().GetFullWorkRect() == before);
    // A loaded part with channels lays the view out over the common data.
    MultiGrayScaleImageDocData* full = Part(data);
    // Puts areas into the view that do not fit the data, so that the right ones afterwards can
    // come from nothing but InitData.
    full->GetOutput().SetFullAreas(LRect(0, 0, 1, 1), LRect(0, 0, 1, 1));
    full->InitData(*data, INITDATA_LOADED);
    // The same 40 x 30 data and margin of 4 as right after composing, now worked out again from
    // the common data rectangle.
    EXPECT_TRUE(full->GetOutput().GetFullWorkRect() == LRect(-4, -4, 43, 33));
    auto* window = dynamic_cast<MultiGrayScaleImageDocWin*>(data->GetDocWindow(16));
    ASSERT_NE(window, nullptr);
    // The window shows the part itself, so later changes to the part are what the window draws
    // from.
    EXPECT_EQ(window->GetImage(), full);
}

TEST_F(MultiChannelDocTest, MessagesThePartSends)
{
    auto* listener = new Listener;
    // Appended before the composition, so the listener also hears whatever that sends. This is why
    // the list is emptied before the first check.
    app.GetXDocList()->Append(listener);
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    listener->heard.clear();
    // 150 selects the print settings and 110, below, the common ones. Just the second tells the
    // other extensions, because they use the distance unit.
    part->ReadConfig(150);
    EXPECT_TRUE(listener->heard.empty()) << "the print settings alone tell nobody";
    // The key has to be written before ReadConfig(110), which takes the unit from it and sends its
    // type as the value of message 2.
    SetKey("CommonParameter.DistanceUnit", "mm");
    part->ReadConfig(110);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_TRUE(listener->heard[0] == (Listener::Message{16, 2, XUnit::GetUnitType("mm")}));

    // Each channel takes the interpretation of its record; the evaluation
    // becomes changed and every extension hears of it.
    listener->heard.clear();
    // Without this, a change left over from the composition could satisfy the check for IsDirty()
    // at the end.
    data->ClearDirty();
    // A copy of the records. Changing them does nothing to the channels until they are handed to
    // SetImageInterpretation.
    MultiGrayScaleImage::ChannelParameterCollection records = part->GetChannelParameterCollection();
    for (uint32_t c = 0; c < 3; ++c)
        records[c].SetImageDataInterpret(short(c == 1 ? 1 : 2));
    part->SetImageInterpretation(records);
    // Channel 1 was given another value than its neighbours, so one value applied to every channel
    // would be noticed.
    EXPECT_EQ(part->GetChannelData(0)->GetDataInterpretation(), 2);
    EXPECT_EQ(part->GetChannelData(1)->GetDataInterpretation(), 1);
    // One message for the whole change, not one for each of the three channels.
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_TRUE(listener->heard[0] == (Listener::Message{16, 1002, 0}));
    EXPECT_TRUE(data->IsDirty());
}

TEST_F(MultiChannelDocTest, PrintPanelsAndParameterCollections)
{
    // "Created with 16 and 9": slot counts; the collections keep id -1.
    EXPECT_EQ(doc->GetDefaultPrintParameter().GetId(), -1);
    EXPECT_EQ(doc->GetDefaultDIBExportParameter().GetId(), -1);
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Part(data)->GetPrintParameter().GetId(), -1);
    struct Case
    {
        short kind;
        unsigned short id;
        bool made;
    };
    // Both numbers decide: kind 50 makes a panel for 1000 and 1010 but not for 1020, and kind 10
    // makes none even for 1000.
    const Case cases[] = {{50, 1000, true}, {50, 1010, true}, {50, 1020, false}, {10, 1000, false}};
    for (const Case& c : cases) {
        // The caller owns the panel, and null is the regular answer for a pair the document does
        // not know. unique_ptr handles both.
        std::unique_ptr<DlgPanelWindow> panel(doc->CreatePanelWindow(app.window, c.kind, c.id));
        EXPECT_EQ(panel != nullptr, c.made) << c.kind << " " << c.id;
    }
    // The full panel edits the evaluation's own settings.
    std::unique_ptr<DlgPanelWindow> panel(doc->CreatePanelWindow(app.window, 50, 1000));
    auto* setup = dynamic_cast<OutPrintSetup*>(panel.get());
    ASSERT_NE(setup, nullptr);
    // A reference to the evaluation's own settings and not a copy, so the changes below are made
    // in the evaluation itself.
    ImagePrintParameter& theirs = Part(data)->GetPrintParameter();
    theirs.SetPrintParameter(false);
    theirs.SetLandscape(true);
    setup->InitFromXData(*data);
    // Turns both values round after the panel has taken them over. The panel still holds false and
    // true, and these must be back after SaveToXData. If the values had stayed as they were, a
    // save that does nothing would pass.
    theirs.SetPrintParameter(true);
    theirs.SetLandscape(false);
    setup->SaveToXData(*data);
    EXPECT_FALSE(theirs.GetPrintParameter()) << "the panel wrote back what it showed";
    EXPECT_TRUE(theirs.GetLandscape());
}

// ---------------------------------------------------------------- settings

TEST_F(MultiChannelDocTest, SettingsOfTheIniGroup)
{
    SetKey("CommonParameter.InvertedDisplay", "1");
    SetKey("CommonParameter.GrayscaleDisplay", "0");
    SetKey("CommonParameter.DistanceUnit", "mm");
    SetKey("CommonParameter.ViewMode", "2");
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    // -1 reads every group of settings, while a number such as 150 further down reads just one.
    part->ReadConfig(-1);
    EXPECT_TRUE(part->GetCommonParameter().IsInvertedDisplay());
    EXPECT_FALSE(part->GetCommonParameter().IsGrayscaleDisplay());
    EXPECT_EQ(part->GetCommonParameter().GetDistanceUnit().GetUnit(), XUnit::GetUnitType("mm"));
    EXPECT_EQ(part->GetCommonParameter().GetViewMode(), 2);

    // Works on a copy again. The three values are set opposite to, or different from, what was
    // read, so that the keys checked below must have been rewritten.
    MultiGrayScaleImage::CommonParameter c = part->GetCommonParameter();
    c.SetGrayscaleDisplay(true);
    c.SetInvertedDisplay(false);
    c.SetViewMode(1);
    part->SetCommonParameter(c);
    part->WriteConfig(-1);
    EXPECT_EQ(Key("CommonParameter.InvertedDisplay"), "0");
    EXPECT_EQ(Key("CommonParameter.GrayscaleDisplay"), "1");
    // The unit was not touched since reading, so it must come back in the same spelling and not as
    // the number of its type.
    EXPECT_EQ(Key("CommonParameter.DistanceUnit"), "mm");
    EXPECT_EQ(Key("CommonParameter.ViewMode"), "1");
    EXPECT_EQ(Key("ProtocolPrint Parameter.DoAutoSize"), "1")
        << "the protocol print settings are written under their prefix";

    // Only the print settings: the common ones stay as they are.
    SetKey("CommonParameter.ViewMode", "0");
    // The key says 0 now while the evaluation has 1. Since 150 reads the print settings alone, the
    // 1 must stay.
    part->ReadConfig(150);
    EXPECT_EQ(part->GetCommonParameter().GetViewMode(), 1);
}

TEST_F(MultiChannelDocTest, PropertiesListEveryChannel)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    PropertyList list;
    Part(data)->AddProperties(list, XData::PROPERTY(3));
    const std::string text = list.GetString().StdString();
    // Titles count from 1, although the channels are indexed from 0 everywhere else. On a failure
    // the whole property text is printed, which shows which title is absent.
    for (const char* title : {"Channel 1", "Channel 2", "Channel 3"})
        EXPECT_NE(text.find(title), std::string::npos) << text;
}

} // namespace
} // namespace multichanneltest
