// The display commands of a single grey image: what each records in the
// undo history, the merging of a range drag into one step, the palette
// index table, the orientation codes, and that the image's look-up table
// (and so its picture) follows every do, undo and redo.
#include "modules/multi-channel/tests/display_fixture.h"

#include "framework/data/x_command.h"
#include "image/display/display_commands.h"
#include "image/display/transfer_look_up.h"

namespace displaytest {
namespace {

// Runs the display commands of one grey image on evaluations built for the test and reads back the
// returned bool, the image's settings and the undo buffer. A command gets a whole
// ImageDisplayData, so a test copies the image's current settings, changes one thing and passes
// the copy on. The bool tells whether a new undo step was recorded, not whether the image changed:
// a merged range step returns false though the image takes the new range. The order of commands
// matters, because whether a step merges depends on the one before it.
ImageDisplayData WithRange(const ImageDisplayData& base, int32_t low, int32_t high)
{
    // The copy carries palette, curves and exposure marks of the base along; a command made from
    // the image's own settings then differs from them in its bounds only.
    ImageDisplayData d = base;
    d.SetLowerLevel(low);
    d.SetUpperLevel(high);
    return d;
}

// Takes an rvalue so that a test can build and run a command in one expression. The command dies
// at the end of that expression, so whatever a later Undo needs must have been left in the buffer
// by Do.
bool DoCmd(XCommand&& command)
{
    return command.Do();
}

TEST_F(DisplayTest, DraggingTheLowerBoundInTenStepsIsOneUndoStep)
{
    // A drag of one bound records one step; undoing it restores the range
    // from before the first step and leaves nothing to redo.
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    // A copy by value: it keeps the loaded range while the commands below change the image.
    const ImageDisplayData before = image.GetDisplayData();
    const int32_t high = before.GetUpperLevel();
    // The first step opens the undo entry that the next nine merge into. It can only be recorded
    // if the loaded lower level is not already 100.
    ASSERT_TRUE(DoCmd(DisplayRangeCommand(*data, WithRange(before, 100, high))));
    // Nine further steps, 150 to 550 (100 + 9 * 50). Each starts from the image's current settings
    // and leaves the upper bound alone, so it counts as the same bound moving on.
    for (int32_t step = 1; step < 10; ++step)
        EXPECT_FALSE(DoCmd(
            DisplayRangeCommand(*data, WithRange(image.GetDisplayData(), 100 + step * 50, high))))
            << "a further step of the same bound merges";
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), 550);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change display range"));
    // Ten runs, ten messages at least: the nine merged steps return false but must still send
    // message 5, or the panels would stop following in the middle of a drag.
    EXPECT_GE(Messages(10, 5), 10) << "every step tells the panels and the histogram";

    // The merged entry keeps the range from before the first step and the range after the last;
    // the levels in between are lost to undo and redo.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), before.GetLowerLevel());
    EXPECT_EQ(image.GetDisplayData().GetUpperLevel(), before.GetUpperLevel());
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), 550) << "redo gives the end of the drag";
    EXPECT_EQ(image.GetDisplayData().GetUpperLevel(), high);
}

TEST_F(DisplayTest, RangeStepsMergeOnlyForTheSameBound)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    UndoBuffer& undo = data->GetUndoBuffer();
    // Set directly, not by a command, so the history is empty and the first row starts from the
    // known range 1000 to 50000.
    const ImageDisplayData start = WithRange(image.GetDisplayData(), 1000, 50000);
    image.SetDisplayData(start);

    // One row is a target range with the expected result of Do. Mode 0 stands for the lower bound
    // moved, 1 for the upper, 2 for both.
    struct Step
    {
        int32_t low, high;
        bool recorded;
        int32_t mode;
        const char* why;
    };
    // The rows build on each other, so their order is part of the test. From 1400/50000 to
    // 1400/48000 only the upper bound differs, which is mode 1 after mode 0 and so a new step;
    // 1500/47000 changes both, mode 2, and 1600/46000 merges into it.
    const Step steps[] = {
        {1200, 50000, true, 0, "the lower bound moves"},
        {1400, 50000, false, 0, "the lower bound moves on: merged"},
        {1400, 48000, true, 1, "then the upper bound: a step of its own"},
        {1500, 47000, true, 2, "both at once: a new step"},
        {1600, 46000, false, 2, "both again: merged"},
        {1600, 46000, false, 2, "no change: nothing"},
    };
    size_t expected = 0;
    for (const Step& s : steps) {
        // A named command instead of DoCmd, because its range mode is read after Do.
        DisplayRangeCommand command(*data, WithRange(image.GetDisplayData(), s.low, s.high));
        EXPECT_EQ(command.Do(), s.recorded) << s.why;
        // A merged or unchanged row leaves the count of steps as it was, while the levels below
        // must still match the row.
        if (s.recorded) ++expected;
        EXPECT_EQ(undo.PastSize(), expected) << s.why;
        EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), s.low) << s.why;
        EXPECT_EQ(image.GetDisplayData().GetUpperLevel(), s.high) << s.why;
        // The mode of rows that record nothing is not compared; their mode column has no effect.
        if (s.recorded) {
            EXPECT_EQ(command.GetRangeMode(), s.mode) << s.why;
        }
    }
    // A single undo passes over 1600/46000 and 1500/47000 together and lands on the third row's
    // range.
    undo.Undo();
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), 1400) << "undo of the merged pair of both";
    EXPECT_EQ(image.GetDisplayData().GetUpperLevel(), 48000);
}

TEST_F(DisplayTest, AutomaticAndFullRangeRecordOnlyAChange)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    UndoBuffer& undo = data->GetUndoBuffer();
    // Again set without a command, so that the step count below covers the commands alone.
    image.SetDisplayData(WithRange(image.GetDisplayData(), 10, 20));

    ImageDisplayData d = image.GetDisplayData();
    d.SetAutoContrast(2);
    EXPECT_TRUE(DoCmd(DisplayAutoRangeCommand(*data, d)));
    EXPECT_TRUE(image.GetDisplayData().IsAutoRange());
    EXPECT_FALSE(DoCmd(DisplayAutoRangeCommand(*data, d))) << "the same automatic level again";
    // Unlike the steps of a drag, two automatic levels in a row do not merge: 2 and then 5 leave
    // two steps.
    d.SetAutoContrast(5);
    EXPECT_TRUE(DoCmd(DisplayAutoRangeCommand(*data, d))) << "another automatic level";
    EXPECT_EQ(undo.PastSize(), 2u);
    EXPECT_EQ(undo.GetUndoGUIName(), SV::String("Automatic display range"));

    // The settings go in unchanged; the command itself widens them to the full range.
    EXPECT_TRUE(DoCmd(DisplayFullRangeCommand(*data, image.GetDisplayData())));
    EXPECT_TRUE(image.GetDisplayData().IsFullRange());
    EXPECT_EQ(image.GetDisplayData().GetUpperLevel(), 65535);
    EXPECT_FALSE(DoCmd(DisplayFullRangeCommand(*data, image.GetDisplayData())))
        << "already the full range";
    EXPECT_EQ(undo.GetUndoGUIName(), SV::String("Full display range"));
    // Undo brings back the automatic level 5 as well, not just the two bounds.
    undo.Undo();
    EXPECT_FALSE(image.GetDisplayData().IsFullRange());
    EXPECT_EQ(image.GetDisplayData().GetAutoContrast(), 5);
}

TEST_F(DisplayTest, CurveAndGammaCommands)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 32, 32));
    GrayScaleImage& image = Image(data);
    UndoBuffer& undo = data->GetUndoBuffer();
    // Find a curve with gamma and one without among the four.
    short withGamma = -1, withoutGamma = -1;
    // Takes the first curve of either sort and skips empty slots. The -1 stays if none is found,
    // and the assertions below stop the test before it could be used as an index.
    for (short i = 0; i < 4; ++i) {
        const TransferFunction& c = image.GetDisplayData().GetTransferFunction(i);
        if (!c) continue;
        if (c.HasGamma() && withGamma < 0) withGamma = i;
        if (!c.HasGamma() && withoutGamma < 0) withoutGamma = i;
    }
    ASSERT_GE(withGamma, 0);
    ASSERT_GE(withoutGamma, 0);

    ImageDisplayData d = image.GetDisplayData();
    d.SetActiveTransferIndex(withoutGamma);
    // The loaded image may already use this curve, and then the command would rightly return
    // false. Either way the curve is active afterwards, which the next expectation needs.
    if (image.GetDisplayData().GetActiveTransferIndex() != withoutGamma) {
        EXPECT_TRUE(DoCmd(DisplayTransferCurveCommand(*data, d)));
    }
    EXPECT_FALSE(DoCmd(DisplayTransferCurveCommand(*data, d))) << "the same curve again";
    d = image.GetDisplayData();
    d.GetActiveTransferFunction().SetGamma(2.5);
    EXPECT_FALSE(DoCmd(DisplayGammaCommand(*data, d))) << "the active curve has no gamma";

    // Read afresh, so that the gamma tried on the other curve is not carried into this command.
    d = image.GetDisplayData();
    d.SetActiveTransferIndex(withGamma);
    ASSERT_TRUE(DoCmd(DisplayTransferCurveCommand(*data, d)));
    EXPECT_EQ(undo.GetUndoGUIName(), SV::String("Change display transfer curve"));
    const double gamma = image.GetDisplayData().GetActiveTransferFunction().GetGamma();
    d = image.GetDisplayData();
    // Changes the curve inside the copy only. If the copy shared its curve with the image, the
    // image would already hold the new gamma and the command would find nothing to record.
    d.GetActiveTransferFunction().SetGamma(gamma + 0.5);
    ASSERT_TRUE(DoCmd(DisplayGammaCommand(*data, d)));
    EXPECT_EQ(undo.GetUndoGUIName(), SV::String("Change gamma value of display transfer"));
    EXPECT_DOUBLE_EQ(image.GetDisplayData().GetActiveTransferFunction().GetGamma(), gamma + 0.5);
    EXPECT_FALSE(DoCmd(DisplayGammaCommand(*data, d))) << "the same gamma again";
    undo.Undo();
    EXPECT_DOUBLE_EQ(image.GetDisplayData().GetActiveTransferFunction().GetGamma(), gamma)
        << "undo restores the curve's own gamma, not a shared copy's";
}

TEST_F(DisplayTest, PaletteIndexTable)
{
    struct Case
    {
        short kind, photometric;
        bool inverted;
        short index;
    };
    // For kind 0, photometric 0 and 3 give 1 when not inverted, 1 and 2 give 0, and inverting
    // swaps them. Kind 1 gives 2 even for photometric 7, since it does not look at it, whereas
    // kinds 0 and 3 answer -1 to a photometric outside 0 to 3. Kind 6 is past the last kind and
    // gives -1 too.
    const Case cases[] = {
        {0, 0, true, 0},  {0, 0, false, 1},  {0, 1, true, 1},  {0, 1, false, 0},  {0, 2, false, 0},
        {0, 3, false, 1}, {1, 0, true, 3},   {1, 3, false, 2}, {2, 1, true, 19},  {2, 1, false, 20},
        {3, 0, true, 14}, {3, 1, true, 8},   {3, 2, false, 5}, {3, 3, false, 11}, {4, 0, false, 9},
        {4, 2, true, 12}, {5, 1, false, 16}, {5, 3, true, 7},  {0, 4, false, -1}, {3, -1, true, -1},
        {1, 7, false, 2}, {6, 1, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayCommand::PaletteIndex(c.kind, c.photometric, c.inverted), c.index)
            << "kind " << c.kind << " photometric " << c.photometric << " inverted " << c.inverted;
}

TEST_F(DisplayTest, PaletteCommandWithoutAPhotometricChangesNothing)
{
    // An image part without raw data has no photometric: the kinds that
    // depend on it record nothing and keep the settings; the others apply.
    auto* data = new XData(&app, 1, false);
    auto* part = new ImagePart(recorder, data);
    data->AddDocData(part, true);
    const short before = part->image.GetDisplayData().GetPaletteIndex();
    // These kinds find no index here, and that failure must neither reach the settings as a
    // palette index nor leave an undo step.
    for (short kind : {0, 3, 4, 5}) {
        EXPECT_FALSE(DoCmd(DisplayPaletteCommand(*data, kind, true))) << kind;
        EXPECT_EQ(part->image.GetDisplayData().GetPaletteIndex(), before) << kind;
    }
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
    EXPECT_TRUE(DoCmd(DisplayPaletteCommand(*data, 2, false)));
    EXPECT_EQ(part->image.GetDisplayData().GetPaletteIndex(), 20) << "kind 2 needs no photometric";
}

TEST_F(DisplayTest, PaletteCommandFollowsThePhotometricOfTheImage)
{
    // "Red Scale" inverted: 8 for an image with photometric 1, 14 for 0.
    XData* black = NewImageData(WriteTiff("black.tif", 16, 16, 16, PHOTOMETRIC_MINISBLACK));
    XData* white = NewImageData(WriteTiff("white.tif", 16, 16, 16, PHOTOMETRIC_MINISWHITE));
    // Taken from the loaded image and not from the TIFF constant, so the expected index follows
    // what the image itself reports.
    const short pb = Image(black).GetImageRawData()->GetPhotometric();
    const short pw = Image(white).GetImageRawData()->GetPhotometric();
    ASSERT_TRUE(DoCmd(DisplayPaletteCommand(*black, 3, true)));
    ASSERT_TRUE(DoCmd(DisplayPaletteCommand(*white, 3, true)));
    EXPECT_EQ(Image(black).GetDisplayData().GetPaletteIndex(),
              DisplayCommand::PaletteIndex(3, pb, true));
    EXPECT_EQ(Image(white).GetDisplayData().GetPaletteIndex(),
              DisplayCommand::PaletteIndex(3, pw, true));
    // The two checks above use the same table as the command and would also pass if both images
    // reported one photometric; this one would not.
    EXPECT_NE(Image(black).GetDisplayData().GetPaletteIndex(),
              Image(white).GetDisplayData().GetPaletteIndex());
    EXPECT_TRUE(Image(black).GetDisplayData().IsPaletteInverted());
    EXPECT_EQ(black->GetUndoBuffer().GetUndoGUIName(), SV::String("Change display palette"));

    EXPECT_FALSE(DoCmd(DisplayPaletteCommand(*black, 3, true))) << "the same palette again";
    EXPECT_FALSE(DoCmd(DisplayPaletteCommand(*black, -1, false))) << "no kind: nothing";
    EXPECT_FALSE(DoCmd(DisplayPaletteCommand(*black, 6, false))) << "no such kind";
    EXPECT_EQ(black->GetUndoBuffer().PastSize(), 1u);
    // One undo is enough, as the three refused commands left no steps behind.
    black->GetUndoBuffer().Undo();
    EXPECT_FALSE(Image(black).GetDisplayData().IsPaletteInverted());
}

TEST_F(DisplayTest, ExposureMarkingCommandsAreNamedByTheirState)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 16, 16));
    GrayScaleImage& image = Image(data);
    UndoBuffer& undo = data->GetUndoBuffer();
    // The loaded state is read first and then flipped, so the test holds whichever way the marks
    // are set by default.
    const bool over = image.GetDisplayData().GetShowOverExposed();
    EXPECT_FALSE(DoCmd(DisplayOverexposedCommand(*data, over))) << "already so";
    ASSERT_TRUE(DoCmd(DisplayOverexposedCommand(*data, !over)));
    // The name describes the state the command leads to: turning the marks on gives "Show",
    // turning them off "Hide".
    EXPECT_EQ(undo.GetUndoGUIName(),
              SV::String(!over ? "Show overexposed pixel" : "Hide overexposed pixel"));
    const bool under = image.GetDisplayData().GetShowUnderExposed();
    ASSERT_TRUE(DoCmd(DisplayUnderexposedCommand(*data, !under)));
    EXPECT_EQ(undo.GetUndoGUIName(),
              SV::String(!under ? "Show underexposed pixel" : "Hide underexposed pixel"));
    EXPECT_EQ(image.GetDisplayData().GetShowUnderExposed(), !under);
    // Two separate steps, undone in reverse: the underexposed mark first, then the overexposed
    // one.
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(image.GetDisplayData().GetShowOverExposed(), over);
    EXPECT_EQ(image.GetDisplayData().GetShowUnderExposed(), under);
}

TEST_F(DisplayTest, OrientationCodes)
{
    struct Case
    {
        short old;
        int32_t operation;
        short code;
    };
    // Operation 4 is the clockwise turn and 3 turns back: 3 leads from 0 to 6, and 4 from 6 to 0.
    // Operations 1 and 2 undo themselves, as 0 to 5 to 0 and 2 to 3 to 2 show.
    const Case cases[] = {{0, 4, 2}, {1, 4, 7}, {0, 3, 6}, {1, 3, 3}, {0, 1, 5},
                          {5, 1, 0}, {2, 2, 3}, {3, 2, 2}, {6, 4, 0}, {7, 4, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(SingleImageOrientationCommand::NewCode(c.old, c.operation), c.code)
            << "old " << c.old << " operation " << c.operation;
    // Covers all eight codes, also those missing from the table. From 0 the first turn gives 2,
    // and the last one returns from 6.
    for (short start = 0; start < 8; ++start) {
        short code = start;
        for (int i = 0; i < 4; ++i)
            code = SingleImageOrientationCommand::NewCode(code, 4);
        EXPECT_EQ(code, start) << "four clockwise turns come back";
    }
}

TEST_F(DisplayTest, OrientationCommandUndoRedoAndRestore)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 40, 20));
    GrayScaleImage& image = Image(data);
    UndoBuffer& undo = data->GetUndoBuffer();
    // The later codes are worked out from this one, so the test does not depend on the orientation
    // the file was stored with.
    const short stored = image.GetRotOp();
    // Operation 0 is no turn or mirror but the way back to the stored orientation, so it records
    // nothing while the image still has it.
    EXPECT_FALSE(DoCmd(SingleImageOrientationCommand(*data, 0)))
        << "restore on the stored orientation changes nothing";
    ASSERT_TRUE(DoCmd(SingleImageOrientationCommand(*data, 4)));
    EXPECT_EQ(image.GetRotOp(), SingleImageOrientationCommand::NewCode(stored, 4));
    // Exactly one message 1000 after two calls: the restore that changed nothing sent none.
    EXPECT_EQ(Messages(10, 1000), 1);
    ASSERT_TRUE(DoCmd(SingleImageOrientationCommand(*data, 1)));
    EXPECT_EQ(undo.GetUndoGUIName(), SV::String("Change image orientation"));
    // Restoring is a step of its own on top of the history; it does not clear the two before it.
    ASSERT_TRUE(DoCmd(SingleImageOrientationCommand(*data, 0)));
    EXPECT_EQ(image.GetRotOp(), stored);
    undo.Undo();
    // The nesting follows the order of the commands, turn first and then operation 1; turns and
    // mirrors give another result when swapped.
    EXPECT_EQ(image.GetRotOp(), SingleImageOrientationCommand::NewCode(
                                    SingleImageOrientationCommand::NewCode(stored, 4), 1));
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(image.GetRotOp(), stored);
    undo.Redo();
    EXPECT_EQ(image.GetRotOp(), SingleImageOrientationCommand::NewCode(stored, 4));
}

TEST_F(DisplayTest, WithoutAnImagePartNothingIsRecorded)
{
    // An evaluation with no image part at all. A command is built before Do can refuse, so both
    // its constructor and Do must cope with the missing part.
    auto* data = new XData(&app, 1, false);
    const ImageDisplayData d;
    EXPECT_FALSE(DoCmd(DisplayRangeCommand(*data, d)));
    EXPECT_FALSE(DoCmd(DisplayAutoRangeCommand(*data, d)));
    EXPECT_FALSE(DoCmd(DisplayFullRangeCommand(*data, d)));
    EXPECT_FALSE(DoCmd(DisplayGammaCommand(*data, d)));
    EXPECT_FALSE(DoCmd(DisplayTransferCurveCommand(*data, d)));
    EXPECT_FALSE(DoCmd(DisplayPaletteCommand(*data, 0, false)));
    EXPECT_FALSE(DoCmd(DisplayOverexposedCommand(*data, true)));
    EXPECT_FALSE(DoCmd(DisplayUnderexposedCommand(*data, true)));
    EXPECT_FALSE(DoCmd(SingleImageOrientationCommand(*data, 4)));
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);
}

TEST_F(DisplayTest, PicturePixelsFollowTheLookUpTableThroughDoUndoRedo)
{
    // The view's picture is the raw values mapped through the look-up table
    // of the current settings, after each do, undo and redo.
    const std::string file = WriteTiff("plate.tif", 48, 32);
    XData* data = NewImageData(file);
    GrayScaleImage& image = Image(data);
    // An assertion that fails in here leaves only the lambda; the test goes on with the next step,
    // and the text passed as "when" tells which one failed.
    auto check = [&](const char* when) {
        const TransferLookUp& lut = image.GetTransferLookUp();
        ASSERT_TRUE(lut.IsValid()) << when;
        // The same size and number of colours as the image's own table; otherwise the entries
        // could not be compared one by one.
        TransferLookUp expected(lut.GetSize());
        expected.SetNumColors(lut.GetNumColors());
        // The expected table is built anew from the current settings, so a table left over from
        // before a do, undo or redo shows up as a difference.
        ImageDisplayData settings = image.GetDisplayData();
        settings.BuildTransferLookUp(expected);
        for (int32_t level : {0, 1000, 5000, 20000, 40000, 65535})
            EXPECT_EQ(lut[level], expected[level]) << when << " level " << level;
        // Source and target are both 48 by 32 with inclusive corners, so nothing is scaled and
        // picture pixel (x, y) shows raw value (x, y).
        const SV::Bitmap picture =
            image.BuildBitmap(SV::T_RECTANGLE<int32_t>(0, 0, 47, 31),
                              SV::T_RECTANGLE<short>(0, 0, 47, 31), 0, image.GetPalette(), false);
        ASSERT_FALSE(picture.IsEmpty()) << when;
        for (int y = 0; y < 32; y += 5)
            for (int x = 0; x < 48; x += 7)
                EXPECT_EQ(picture.GetPixelIndex(short(x), short(y)), lut[int32_t(Level(x, y))])
                    << when << " at " << x << "," << y;
    };
    check("loaded");
    ASSERT_TRUE(DoCmd(DisplayRangeCommand(*data, WithRange(image.GetDisplayData(), 9000, 30000))));
    check("after the range");
    // 8000 lies below the new lower bound 9000 and must map like 0.
    EXPECT_EQ(image.GetTransferLookUp()[int32_t(8000)], image.GetTransferLookUp()[int32_t(0)])
        << "levels below the range share the lowest entry";
    data->GetUndoBuffer().Undo();
    check("after undo");
    data->GetUndoBuffer().Redo();
    check("after redo");
}

} // namespace
} // namespace displaytest
