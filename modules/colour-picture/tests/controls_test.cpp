// The display and picture controls driven as a user drives them: their
// panels in order, the percent field and the mixture, the palette entry of
// a display palette, the panels' states with and without a picture, while
// the registration is edited and without an evaluation, removing the
// picture, a panel whose evaluation was closed, and picture file names
// broken at both kinds of folder separator.
#include "modules/colour-picture/tests/colour_picture_fixture.h"

#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_ctl_list.h"
#include "image/output/display/gray_scale_transfer_window.h"
#include "modules/colour-picture/colour_picture_controls.h"
#include "modules/colour-picture/picture_registration.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/virtual_device.h"

namespace colourpicturetest {
namespace {

using namespace ColourPictureControls;

// Drives the display control and the picture control directly: a test opens an evaluation,
// activates it in both, then calls the panels' handlers itself instead of sending window events.
// What a handler did is read back from the evaluation's DualImageDocData, its undo buffer and the
// states of the buttons, sliders and lists. Where a test changes the data without going through a
// panel, it has to call UpdatePanel or UpdateAll before looking at the widgets.
class ColourControlsTest : public ColourPictureTest
{
protected:
    // The controls join the application's control list before a test opens an evaluation, because
    // NewData hands that list to each evaluation it makes.
    ColourControlsTest()
    {
        display = new SingleColorDisplayControl(DynamicLibrary(), "vxrgb510test",
                                                "Color Display Control");
        picture = new PictureControl(DynamicLibrary(), "vxrgb510test", "Picture Control");
        // The casts give both entries the type XControl*; a braced list of two different pointer
        // types would not compile as the range of this loop.
        for (XControl* c : {static_cast<XControl*>(display), static_cast<XControl*>(picture)}) {
            app.GetXCtlList()->Append(c);
            c->Acquire(app.window);
        }
    }
    // Runs before the base destructor, which deletes the evaluations and destroys the document.
    // Activating null first makes both controls let go of their evaluation while it still exists;
    // only then are they terminated.
    ~ColourControlsTest() override
    {
        for (XControl* c : {static_cast<XControl*>(display), static_cast<XControl*>(picture)}) {
            c->ActivateData(nullptr);
            c->Terminate();
        }
    }
    // Gives null when the panel at index i has another type, so a changed panel order shows up as
    // a null pointer in the accessors below. A test that uses an accessor without checking it
    // relies on these indices matching the order in which the controls create their panels.
    template <class P> P* Panel(XControl* c, int i) const
    {
        return dynamic_cast<P*>(c->GetPanelList().GetPanel(i));
    }
    PanelSingleGrayScaleTransfer* Transfer() const
    {
        return Panel<PanelSingleGrayScaleTransfer>(display, 0);
    }
    PanelGrayScalePalette* Palette() const { return Panel<PanelGrayScalePalette>(display, 1); }
    PanelOrientation* Orientation() const { return Panel<PanelOrientation>(display, 2); }
    PanelOverlaid* Overlaid() const { return Panel<PanelOverlaid>(display, 3); }
    PanelPictureFile* File() const { return Panel<PanelPictureFile>(picture, 0); }
    PanelPictureMapping* Mapping() const { return Panel<PanelPictureMapping>(picture, 1); }
    PanelPictureDisplay* Display() const { return Panel<PanelPictureDisplay>(picture, 2); }

    void Activate(XData* data)
    {
        display->ActivateData(data);
        picture->ActivateData(data);
    }
    // An evaluation with its window, the grey image and (optionally) a
    // picture.
    XData* WithWindow(bool withPicture)
    {
        // The picture is loaded before Activate, so the panels see it from their first update. A
        // test that loads one later must update the panels itself, as PanelsWithAndWithoutAPicture
        // does.
        XData* data = OpenImage(WriteTiff("plate.tif", 80, 60));
        doc->NewDocWin(data)->Show();
        if (withPicture) {
            EXPECT_EQ(LoadPicture(data, WritePicture("photo.tif", 40, 30)), XERR_NONE);
        }
        Activate(data);
        return data;
    }

    SingleColorDisplayControl* display = nullptr;
    PictureControl* picture = nullptr;
};

TEST_F(ColourControlsTest, PanelsInTheirOrder)
{
    EXPECT_EQ(display->XId(), 110);
    EXPECT_EQ(picture->XId(), 111);
    // Asserted rather than expected: the accessors used next ask for panels up to index 3 and 2,
    // which must exist.
    ASSERT_EQ(display->GetPanelList().GetCount(), 4);
    ASSERT_EQ(picture->GetPanelList().GetCount(), 3);
    EXPECT_TRUE(Transfer() && Palette() && Orientation() && Overlaid());
    EXPECT_TRUE(File() && Mapping() && Display());
    EXPECT_FALSE(display->HasSomeFlags(XControl::FLAG_MOUSE)) << "no mouse tool box";
    EXPECT_FALSE(picture->HasSomeFlags(XControl::FLAG_MOUSE));
    // The names differ from the strings given to the constructors, "Color Display Control" and
    // "Picture Control"; those strings are not what GetName returns.
    EXPECT_EQ(display->GetName().StdString(), "Display Control");
    EXPECT_EQ(picture->GetName().StdString(), "Underlying Picture");
    EXPECT_EQ(Palette()->GetPaletteList()->GetEntryCount(), 5);
    EXPECT_EQ(Orientation()->GetToolBox()->GetItemCount(), 6);
    EXPECT_EQ(Mapping()->GetToolBox()->GetItemCount(), 4);
    EXPECT_EQ(Display()->GetToolBox()->GetItemCount(), 3);
}

TEST_F(ColourControlsTest, PercentFieldAndMixture)
{
    struct Case
    {
        int32_t percent;
        short mixture;
    };
    // The mixture runs from 0 to 256, not 255, and is rounded to the nearest step: 33 percent is
    // 33 * 256 / 100 = 84.48, so 84, while 1 percent is 2.56, so 3.
    for (const Case& c :
         {Case{50, 128}, Case{100, 256}, Case{0, 0}, Case{33, 84}, Case{1, 3}, Case{99, 253}}) {
        EXPECT_EQ(MixtureOfPercent(c.percent), c.mixture) << c.percent;
    }
    struct Back
    {
        short mixture;
        int32_t percent;
    };
    // The way back rounds too: 84 * 100 / 256 = 32.8 gives 33 again, so a typed percentage
    // survives the round trip. Mixture 1 is 0.39 percent and shows as 0, mixture 2 is 0.78 and
    // shows as 1.
    for (const Back& b :
         {Back{128, 50}, Back{256, 100}, Back{0, 0}, Back{84, 33}, Back{2, 1}, Back{1, 0}}) {
        EXPECT_EQ(PercentOfMixture(b.mixture), b.percent) << b.mixture;
    }
    // Unclamped, 250 percent would give 640.
    EXPECT_EQ(MixtureOfPercent(250), 256) << "kept within the picture's full weight";
}

TEST_F(ColourControlsTest, PaletteNamesAndTheListEntryOfAPalette)
{
    EXPECT_EQ(PaletteKindOfName(SV::String("rainbow colors")), 1);
    EXPECT_EQ(PaletteKindOfName(SV::String("Blue Scale")), 5);
    EXPECT_EQ(PaletteKindOfName(SV::String("Purple")), -1);
    struct Case
    {
        short index, kind;
    };
    // Several palette numbers can share a kind: 0 and 1 are both kind 0, 19 and 20 both kind 2. A
    // number without a kind, such as 4 or 21, gives -1, the same answer as an unknown name.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 1}, Case{8, 3}, Case{15, 4}, Case{16, 5},
                          Case{19, 2}, Case{20, 2}, Case{4, -1}, Case{21, -1}})
        EXPECT_EQ(PaletteKindOfIndex(c.index), c.kind) << c.index;

    XData* data = WithWindow(false);
    DualImageDocData* part = Part(data);
    // Here only the sign of kind is read: a negative one means that the list must show no
    // selection. Palette 19 is such a case although PaletteKindOfIndex knows it as kind 2, so
    // having a kind does not imply having a list entry.
    for (const Case& c : {Case{0, 0}, Case{10, 4}, Case{19, -1}}) {
        ImageDisplayData d = part->GetDisplayData();
        d.SetPaletteIndex(c.index);
        // Set directly on the data, without a command, so the undo buffer stays out of it and the
        // panel has to be updated by hand.
        part->SetDisplayData(d);
        Palette()->UpdatePanel();
        SV::ListBox* list = Palette()->GetPaletteList();
        if (c.kind < 0) {
            EXPECT_EQ(list->GetSelectEntryCount(), 0) << "palette " << c.index << ": no entry";
        } else {
            ASSERT_EQ(list->GetSelectEntryCount(), 1) << c.index;
            EXPECT_EQ(PaletteKindOfName(list->GetSelectEntry()), c.index == 10 ? 5 : 0);
        }
    }
    // Choosing a list entry runs the palette command.
    const size_t before = data->GetUndoBuffer().PastSize();
    // List positions and kinds are separate numberings: position 3 ends up as kind 4. The test
    // calls the handler itself after selecting, and the choice must leave exactly one step in the
    // undo buffer.
    Palette()->GetPaletteList()->SelectEntryPos(3);
    Palette()->SelectHdl(Palette()->GetPaletteList());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), before + 1);
    EXPECT_EQ(PaletteKindOfIndex(part->GetDisplayData().GetPaletteIndex()), 4) << "Green Scale";
}

TEST_F(ColourControlsTest, PanelsWithAndWithoutAPicture)
{
    XData* data = WithWindow(false);
    DualImageDocData* part = Part(data);
    EXPECT_EQ(Transfer()->GetTransferWindow()->GetGrayScaleData(), part);
    EXPECT_TRUE(Overlaid()->GetEditButton()->IsEnabled());
    EXPECT_TRUE(Overlaid()->GetSlider()->IsEnabled());
    // Without a picture the overlaid slider still works and stands at 128, the middle of the
    // mixture range.
    EXPECT_EQ(Overlaid()->GetSlider()->GetThumbPos(), 128);
    EXPECT_FALSE(File()->GetRemoveButton()->IsEnabled()) << "nothing to remove";
    EXPECT_TRUE(File()->GetOpenButton()->IsEnabled());
    EXPECT_TRUE(File()->GetNameText()->GetText().IsEmpty());
    EXPECT_FALSE(Mapping()->GetEditButton()->IsEnabled()) << "no picture to adjust";

    ASSERT_EQ(LoadPicture(data, WritePicture("photo.tif", 40, 30)), XERR_NONE);
    // LoadPicture changes the data behind the controls' backs, so the picture control's panels are
    // refreshed here before their buttons are read.
    picture->GetPanelList().UpdateAll();
    EXPECT_TRUE(File()->GetRemoveButton()->IsEnabled());
    EXPECT_NE(File()->GetNameText()->GetText().StdString().find("photo.tif"), std::string::npos);
    EXPECT_TRUE(Mapping()->GetEditButton()->IsEnabled());
    EXPECT_FALSE(Mapping()->GetToolBox()->IsItemEnabled(1)) << "turning only while editing";

    // The display panel in each view mode.
    struct Mode
    {
        unsigned short item;
        short mode;
        bool mixed;
    };
    // Tool box items count from 1 and view modes from 0, so item 2 selects mode 1. The mixed mode
    // comes last on purpose of the steps below, which need the slider and percent field enabled;
    // in the other two modes both are greyed and show the middle, 128 and 50 percent.
    for (const Mode& m : {Mode{2, 1, false}, Mode{3, 2, false}, Mode{1, 0, true}}) {
        SCOPED_TRACE(m.mode);
        Display()->SelectItem(m.item);
        EXPECT_EQ(part->GetDualViewParameter().GetViewMode(), m.mode);
        Display()->UpdatePanel();
        for (unsigned short item = 1; item <= 3; ++item)
            EXPECT_EQ(Display()->GetToolBox()->IsItemChecked(item), item == m.item) << item;
        EXPECT_EQ(Display()->GetSlider()->IsEnabled(), m.mixed);
        EXPECT_EQ(Display()->GetPercentField()->IsEnabled(), m.mixed);
        if (!m.mixed) {
            EXPECT_EQ(Display()->GetSlider()->GetThumbPos(), 128);
            EXPECT_EQ(Display()->GetPercentField()->GetValue(), 50);
        }
    }
    // The percent field and the sliders set the mixture.
    Display()->GetPercentField()->SetValue(33);
    Display()->PercentHdl(Display()->GetPercentField());
    EXPECT_EQ(part->GetDualViewParameter().GetMixture(), 84);
    Display()->UpdatePanel();
    EXPECT_EQ(Display()->GetSlider()->GetThumbPos(), 84);
    EXPECT_EQ(Display()->GetPercentField()->GetValue(), 33);
    Overlaid()->GetSlider()->SetThumbPos(200);
    Overlaid()->SliderHdl(Overlaid()->GetSlider());
    EXPECT_EQ(part->GetDualViewParameter().GetMixture(), 200);

    // "Remove Picture": gone, and the panels follow.
    File()->RemoveHdl(File()->GetRemoveButton());
    EXPECT_FALSE(part->HasColorData());
    EXPECT_FALSE(File()->GetRemoveButton()->IsEnabled());
    EXPECT_TRUE(File()->GetNameText()->GetText().IsEmpty());
}

TEST_F(ColourControlsTest, WhileTheRegistrationIsEditedTheFileCannotChange)
{
    XData* data = WithWindow(true);
    ASSERT_TRUE(PictureRegistration::EditPictureTransformation(data, false));
    ASSERT_TRUE(IsFrameEdited(data));
    picture->GetPanelList().UpdateAll();
    EXPECT_FALSE(File()->GetOpenButton()->IsEnabled());
    EXPECT_FALSE(File()->GetRemoveButton()->IsEnabled());
    // The greyed buttons' tips say why and what ends it.
    const SV::String openTip = File()->GetOpenButton()->GetHelpText();
    EXPECT_NE(openTip.StdString().find("Return"), std::string::npos) << openTip.StdString();
    EXPECT_EQ(File()->GetRemoveButton()->GetHelpText(), openTip);
    EXPECT_FALSE(Mapping()->GetEditButton()->IsEnabled());
    EXPECT_TRUE(Mapping()->GetToolBox()->IsItemEnabled(1)) << "the picture can be turned";
    // Turning it goes through the frame.
    const LinXForm before = Part(data)->GetDualViewParameter().GetTransformation();
    Mapping()->SelectItem(4);
    // The transformation is compared only after the overlay edit has been ended. If no window were
    // found, the edit would stay open and the IsFrameEdited check below would fail.
    if (XDocWin* w = data->GetDocWindow(10)) w->EndOverlayEdit(true);
    EXPECT_NE(Part(data)->GetDualViewParameter().GetTransformation(), before);
    EXPECT_FALSE(IsFrameEdited(data));
    picture->GetPanelList().UpdateAll();
    EXPECT_TRUE(File()->GetOpenButton()->IsEnabled());
    EXPECT_EQ(File()->GetOpenButton()->GetHelpText().StdString(), "Open a picture")
        << "the button's own tip again";
}

TEST_F(ColourControlsTest, WithoutAnEvaluationEveryActionDoesNothing)
{
    // This evaluation is open but not activated in the controls. Its empty undo buffer and
    // unchanged view parameters show that no handler falls back on some other open evaluation when
    // its own is null.
    XData* other = OpenImage(WriteTiff("plate.tif", 30, 20));
    Activate(nullptr);
    const DualViewParameter kept = Part(other)->GetDualViewParameter();
    Orientation()->SelectItem(1);
    // Several handlers get a null sender here, so they must not use it before they have found out
    // that there is no evaluation.
    Overlaid()->EditHdl(nullptr);
    Overlaid()->SliderHdl(Overlaid()->GetSlider());
    File()->OpenHdl(nullptr);
    File()->RemoveHdl(nullptr);
    Mapping()->SelectItem(1);
    Mapping()->EditHdl(nullptr);
    Display()->SelectItem(2);
    Display()->SliderHdl(Display()->GetSlider());
    Display()->PercentHdl(Display()->GetPercentField());
    Palette()->SelectHdl(nullptr);
    Transfer()->RunAction(GrayScaleTransferWindow::CMD_FULL_RANGE, ImageDisplayData());
    EXPECT_EQ(other->GetUndoBuffer().PastSize(), 0u);
    EXPECT_EQ(Part(other)->GetDualViewParameter(), kept);
    EXPECT_FALSE(File()->GetOpenButton()->IsEnabled());
    EXPECT_FALSE(Display()->GetToolBox()->IsItemEnabled(1));
    EXPECT_FALSE(Overlaid()->GetSlider()->IsEnabled());
    EXPECT_EQ(Transfer()->GetTransferWindow()->GetGrayScaleData(), nullptr);
}

TEST_F(ColourControlsTest, APanelWhoseEvaluationWasClosedActsOnNothing)
{
    XData* data = WithWindow(true);
    // The evaluation goes without another being activated in the panels.
    delete data;
    Orientation()->SelectItem(3);
    Display()->SelectItem(2);
    File()->RemoveHdl(nullptr);
    picture->GetPanelList().UpdateAll();
    display->GetPanelList().UpdateAll();
    EXPECT_FALSE(File()->GetOpenButton()->IsEnabled());
    EXPECT_EQ(Transfer()->GetTransferWindow()->GetGrayScaleData(), nullptr);
}

TEST_F(ColourControlsTest, FileNamesBreakAtBothSeparators)
{
    SV::VirtualDevice device;
    // The limit is measured with the device's own font rather than fixed in pixels. Line breaks
    // therefore depend on the font, and the counts in the table are lower bounds.
    const int width = device.GetTextWidth(SV::String("photos/2026/"));
    struct Case
    {
        const char* name;
        int lines;
    };
    for (const Case& c :
         {Case{"/data/photos/2026/blot.tif", 3}, Case{"C:\\data\\photos\\2026\\blot.tif", 3},
          Case{"C:\\data/photos\\2026/blot.tif", 3}, Case{"blot.tif", 1}}) {
        const SV::String text = BrokenFileName(SV::String(c.name), device, width);
        const uint16_t lines = text.GetTokenCount('\n');
        EXPECT_GE(lines, c.lines) << text.StdString();
        std::string joined;
        for (uint16_t i = 0; i < lines; ++i) {
            const SV::String line = text.GetToken(i, '\n');
            // A line wider than the text holds no separator left to break at.
            if (device.GetTextWidth(line) > width && line.GetTokenCount('/') > 1) {
                // An overlong line that still contains a slash passes only if the part up to its
                // first slash takes more than half the width.
                const SV::String head = line.GetToken(0, '/');
                EXPECT_GT(device.GetTextWidth(head + "/"), width / 2) << line.StdString();
            }
            joined += line.StdString();
        }
        EXPECT_EQ(joined, c.name) << "only line breaks are added";
    }
}

TEST_F(ColourControlsTest, MessagesEachControlAnswers)
{
    // Both controls take the document's and the histogram's display change
    // and the repaint request; only the display control takes a turned
    // image; neither takes a reread image nor another message.
    XData* data = WithWindow(true);
    struct Case
    {
        short sender;
        int msg;
        XParam display;
        XParam picture;
    };
    // Sender and message count together: message 5 is taken from 10 and 11 but not from 16, and
    // message 3 from 0 but not from 10. A result of 1 means taken, 0 ignored.
    const Case cases[] = {
        {10, 5, 1, 1},    {11, 5, 1, 1}, {0, 3, 1, 1},  {0, 1000, 1, 0},
        {10, 1005, 0, 0}, {10, 3, 0, 0}, {16, 5, 0, 0}, {0, 7, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display->ReceiveMessage(c.sender, c.msg, 0, data), c.display)
            << c.sender << "/" << c.msg;
        EXPECT_EQ(picture->ReceiveMessage(c.sender, c.msg, 0, data), c.picture)
            << c.sender << "/" << c.msg;
    }
}

} // namespace
} // namespace colourpicturetest
