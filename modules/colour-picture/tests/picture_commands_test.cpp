// The display and picture commands on a colour picture evaluation: view
// mode and mixture with undo and redo, the image library's display
// commands on the document's grey image (range drags merged into one step,
// palette codes, orientation), and the picture dialog's filters.
#include "image/display/display_commands.h"
#include "modules/colour-picture/picture_commands.h"
#include "modules/colour-picture/picture_registration.h"
#include "modules/colour-picture/tests/picture_command_fixture.h"

namespace picturetest {
namespace {

// Runs commands on an evaluation opened from freshly written TIFF files and reads the outcome from
// the document's data. A command is built as a local object and started with Do, which returns
// false when it would change nothing; undo and redo then go through the current command of the
// evaluation's undo buffer. The dialog tests need no user: the file dialog is answered by a
// handler set beforehand, and message boxes are recorded by the fixture for later checks.
TEST_F(PictureCommandTest, ViewModeAndMixtureAreUndoableStepsThatSkipNoChange)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 64, 32));
    ASSERT_NE(data, nullptr);
    DualImageDocData* part = Part(data);
    SmartLoadableFromLibrary<ImageFileAccess> access = OpenPicture(WriteRgbTiff("pic.tif", 32, 16));
    ASSERT_EQ(part->LoadColorImage(access), XERR_NONE);
    UndoBuffer& undo = data->GetUndoBuffer();

    // A new evaluation starts in view mode 0, so asking for 0 is no change and must leave the undo
    // buffer without a current command.
    DisplayModeCommand same(*data, *part, 0);
    EXPECT_FALSE(same.Do()) << "the mode already shown";
    EXPECT_EQ(undo.GetCurrentCommand(), nullptr);

    // Clearing the flag here ties the dirty state checked below to the mode change, not to loading
    // the picture.
    data->ClearDirty();
    DisplayModeCommand tile(*data, *part, 2);
    ASSERT_TRUE(tile.Do());
    EXPECT_TRUE(data->IsDirty());
    EXPECT_EQ(part->GetDualViewParameter().GetViewMode(), 2);
    XCommand* step = undo.GetCurrentCommand();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetGUIName().StdString(), "Change display mode");
    EXPECT_TRUE(step->Undo());
    EXPECT_EQ(part->GetDualViewParameter().GetViewMode(), 0);
    EXPECT_TRUE(step->Redo());
    EXPECT_EQ(part->GetDualViewParameter().GetViewMode(), 2);

    // 128 is the default mixture, and nothing has moved it yet.
    OverlaidBalanceCommand unchanged(*data, *part, 128);
    EXPECT_FALSE(unchanged.Do()) << "the slider on its current value adds no step";
    OverlaidBalanceCommand mixture(*data, *part, 200);
    ASSERT_TRUE(mixture.Do());
    EXPECT_EQ(part->GetDualViewParameter().GetMixture(), 200);
    XCommand* mixStep = undo.GetCurrentCommand();
    ASSERT_NE(mixStep, nullptr);
    EXPECT_EQ(mixStep->GetGUIName().StdString(), "Change mixture");
    EXPECT_TRUE(mixStep->Undo());
    EXPECT_EQ(part->GetDualViewParameter().GetMixture(), 128);
    EXPECT_TRUE(mixStep->Redo());
    EXPECT_EQ(part->GetDualViewParameter().GetMixture(), 200);
}

TEST_F(PictureCommandTest, DisplayCommandsActOnTheDocumentsGreyImage)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 64, 32));
    ASSERT_NE(data, nullptr);
    DualImageDocData* part = Part(data);
    UndoBuffer& undo = data->GetUndoBuffer();
    ASSERT_EQ(DisplayCommand::ImageOf(*data), static_cast<GrayScaleImage*>(part))
        << "the display commands find the document's grey image";

    // Three drags of the low marker are one step; its undo restores the
    // range from before the first.
    const int32_t low = part->GetDisplayData().GetLowerLevel();
    const int32_t high = part->GetDisplayData().GetUpperLevel();
    // Each pass starts from the display data as the previous drag left it and moves the low level
    // alone, as a marker held by the mouse would.
    for (int32_t l : {low + 10, low + 20, low + 30}) {
        ImageDisplayData proposed = part->GetDisplayData();
        proposed.SetLowerLevel(l);
        proposed.SetUpperLevel(high);
        DisplayRangeCommand drag(*data, proposed);
        drag.Do();
    }
    EXPECT_EQ(part->GetDisplayData().GetLowerLevel(), low + 30);
    XCommand* step = undo.GetCurrentCommand();
    ASSERT_NE(step, nullptr);
    // One undo has to go from low + 30 straight back to low; with three separate steps it would
    // stop at low + 20.
    EXPECT_TRUE(step->Undo());
    EXPECT_EQ(part->GetDisplayData().GetLowerLevel(), low);
    EXPECT_TRUE(step->Redo());

    // Palette codes by the image's photometric interpretation (the test
    // TIFF's minimum is black).
    DisplayPaletteCommand red(*data, 3, false);
    ASSERT_TRUE(red.Do());
    const short photometric = part->GetImageRawData()->GetPhotometric();
    // The same palette code 3 ends in index 14 or 8, so the expectation follows the photometric
    // value of the loaded image.
    EXPECT_EQ(part->GetDisplayData().GetPaletteIndex(), photometric == 1 ? 14 : 8);
    DisplayPaletteCommand again(*data, 3, false);
    EXPECT_FALSE(again.Do()) << "the palette already shown";

    // Orientation: clockwise on 0 gives 2; restoring gives the file's 0.
    SingleImageOrientationCommand clockwise(*data, 4);
    ASSERT_TRUE(clockwise.Do());
    EXPECT_EQ(part->GetRotOp(), 2);
    // Operation 0 is not a turn by nothing: it takes the orientation from 2 back to the file's 0,
    // which is why a second one finds nothing to do.
    SingleImageOrientationCommand restore(*data, 0);
    ASSERT_TRUE(restore.Do());
    EXPECT_EQ(part->GetRotOp(), 0);
    SingleImageOrientationCommand restoreAgain(*data, 0);
    EXPECT_FALSE(restoreAgain.Do());
}

TEST_F(PictureCommandTest, PictureDialogOffersEveryLoadableFormatAndStartsNearTheImage)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 16, 16));
    ASSERT_NE(data, nullptr);
    DlgBrowseImage dialog(nullptr, *Part(data));
    EXPECT_EQ(dialog.GetText().StdString(), "Open Underlying Picture");
    // The fixture registers a single format, TIFF, so one format filter stands between the
    // combined filter at index 0 and the catch-all at index 2.
    ASSERT_EQ(dialog.GetFilterCount(), 3) << "Image Files, TIFF, All Files";
    EXPECT_EQ(dialog.GetFilterName(0).StdString(), "Image Files");
    EXPECT_EQ(dialog.GetFilterWildcard(0).StdString(),
              DlgBrowseImage::LoadablePatterns().StdString());
    EXPECT_EQ(dialog.GetFilterName(2).StdString(), "All Files (*.*)");
    EXPECT_EQ(dialog.GetFilterWildcard(2).StdString(), "*.*");
    EXPECT_EQ(dialog.GetCurFilter().StdString(), "Image Files");
    EXPECT_NE(dialog.GetPath().StdString().find(dir.Path()), std::string::npos);
}

TEST_F(PictureCommandTest, AnUnknownPictureFormatIsShownWithItsName)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 16, 16));
    ASSERT_NE(data, nullptr);
    const std::string bogus = dir / "notes.xyz";
    WriteBytes(bogus, "not an image");
    // The handler runs inside browse.Do() below, so it must be set first. It switches to the
    // catch-all filter because the .xyz file belongs to no registered format.
    answers.OnFileDialog([&](SV::FileDialog& d) {
        EXPECT_TRUE(d.SelectFilter("All Files (*.*)"));
        d.SelectFile(S(bogus));
        EXPECT_TRUE(d.Accept());
    });
    BrowseColorImageCommand browse(*data, *Part(data));
    EXPECT_FALSE(browse.Do());
    // This has to be an ASSERT: calling back() on an empty vector is undefined.
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("notes.xyz"), std::string::npos) << messages.back();
    EXPECT_FALSE(Part(data)->HasColorData());
}

} // namespace
} // namespace picturetest
