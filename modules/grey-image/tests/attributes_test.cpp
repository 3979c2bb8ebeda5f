// The image attribute, file information and overlay setup commands, with
// their dialogs answered as a user answers them: what each records for
// undo, the audit-trail texts, the warning of message 1003, the
// description taken from the Evaluation tab, and the overlay panels of
// another extension through undo, redo and the extension's end.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "base/audit_trail_info.h"
#include "base/x_unit.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/panels/dlg_panel_window.h"
#include "image/output/info/image_attributes.h"
#include "image/output/overlays/setup_image_overlays_command.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tab_control.h"

namespace greyimagetest {
namespace {

// Records what an evaluation hands to its audit trail.
class TrailPart : public XDocData
{
public:
    TrailPart(XData* data) : XDocData(nullptr, 500, data) {}
    void* GetData() override { return nullptr; }
    bool HasData() const override { return false; }
    // Keeps only the latest call's texts and warning, while calls counts them all. The result is
    // the decline flag: true refuses the change and leaves the dialog open.
    bool TrailChanges(AuditTrailInfo& info, SV::Window*) override
    {
        ++calls;
        changes.clear();
        for (const TrailChange& c : info)
            changes.push_back(c.text.StdString());
        warning = info.GetWarning().StdString();
        return decline;
    }
    int calls = 0;
    std::vector<std::string> changes;
    std::string warning;
    bool decline = false;
};

// An extension whose results depend on the interpretation (message 1003).
class DependentDoc : public XDocument
{
public:
    DependentDoc() : XDocument(DynamicLibrary(), nullptr, "Dependent", 0) {}
    short XId() const override { return 40; }
    // Answers only message 1003 from extension 10 and only with a parameter, which is the address
    // of a 16-bit flag; all else returns 0.
    XParam ReceiveMessage(short sender, int msg, XParam param, XData*) override
    {
        if (sender == 10 && msg == 1003 && param) {
            ++asked;
            // The flag is only ever raised. An extension that doesn't depend on the interpretation
            // leaves it as it is, so it can't cancel the yes of another.
            if (depends) *reinterpret_cast<int16_t*>(param) = 1;
            return 1;
        }
        return 0;
    }
    int asked = 0;
    bool depends = true;
};

class AttributesTest : public GreyImageTest
{
protected:
    // Loads a 30 x 20 TIFF into a new evaluation and then initialises it as new. The study flags
    // decide whether the evaluation counts as GLP: the audit-trail test passes 0x7 and checks
    // this.
    XData* Open(uint16_t studyFlags = 0)
    {
        XData* data = NewData(studyFlags);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(doc->LoadDoc(*data, S(WriteTiff("plate.tif", 30, 20)), SV::String()));
        app.InitData(*data, INITDATA_NEW);
        return data;
    }
    // Joins the entries in list order, each followed by a bar, so one string comparison checks
    // names, order and count. A single entry gives "pixel|", an empty list an empty string.
    static SV::String Names(const SV::ListBox& list)
    {
        SV::String all;
        for (uint16_t i = 0; i < list.GetEntryCount(); ++i)
            all += list.GetEntry(i) + "|";
        return all;
    }
};

TEST_F(AttributesTest, UnchangedAttributesRecordNothing)
{
    XData* data = Open();
    int dialogs = 0;
    std::string title;
    // The handler runs inside Do(), while the dialog is executing. What it stores in the captured
    // variables can be checked only after Do() has returned.
    answers.OnDialog([&](SV::ModalDialog& d) {
        ++dialogs;
        title = d.GetText().StdString();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ImageAttributesCommand command(*data, doc);
    EXPECT_FALSE(command.Do());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(title.rfind("Image Attributes: ", 0), 0u) << title;
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);
    // The dialog count stays at 1 after this call, which proves that the missing document is
    // noticed before any dialog opens.
    EXPECT_FALSE(ImageAttributesCommand(*data, nullptr).Do()) << "no document: no dialog";
    EXPECT_EQ(dialogs, 1);
}

TEST_F(AttributesTest, InterpretationChangeIsUndoneBeforeTheUnit)
{
    XData* data = Open();
    ImageDocData* image = Part(data);
    const short before = image->GetDataInterpretation();
    std::string offered, description;
    answers.OnDialog([&](SV::ModalDialog& d) {
        // A cast to a reference throws if another dialog comes up, so the handler can't go on with
        // the wrong one.
        auto& dlg = dynamic_cast<DlgAttributes&>(d);
        SV::ListBox* list = dlg.GetInterpretationList();
        offered = Names(*list).StdString();
        // Choose another entry than the current one.
        for (uint16_t i = 0; i < list->GetEntryCount(); ++i)
            if (dlg.InterpretationName(before) != list->GetEntry(i)) {
                // Setting the position is followed by Select(), as a user's choice would be,
                // before the description is read. The later tests that pick an entry and read no
                // description do without it.
                list->SelectEntryPos(i);
                list->Select();
                break;
            }
        description = dlg.GetDescriptionText()->GetText().StdString();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_TRUE(ImageAttributesCommand(*data, doc).Do()) << offered;
    const short after = image->GetDataInterpretation();
    EXPECT_NE(after, before);
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Image Attributes"));
    // Undo and redo are checked on the image itself, against the values read before and after the
    // command, not against fixed numbers.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image->GetDataInterpretation(), before);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(image->GetDataInterpretation(), after);
}

TEST_F(AttributesTest, ListsFollowTheFormatFlagsPaletteAndResolution)
{
    XData* data = Open();
    ImageDocData* image = Part(data);
    // The dialog takes its resources from the current manager, so the document's is made current
    // for the constructor and the previous one is put back right after it.
    SV::ResMgr* previous = doc->SetResManager();
    DlgAttributes dialog(nullptr);
    SV::Resource::SetResManager(previous);
    struct Case
    {
        short flags;
        const char* names;
    };
    // Flag 2 adds "Transmission" and "Inverted quantum levels", flag 4 adds "Extinction", and 6
    // brings both. Flag 1 replaces the usual list: alone it leaves one fixed entry, and together
    // with 2 it gives two entries of its own.
    const Case cases[] = {
        {0, "Emission|Quantum levels|"},
        {2, "Emission|Transmission|Quantum levels|Inverted quantum levels|"},
        {6, "Emission|Transmission|Quantum levels|Inverted quantum levels|Extinction|"},
        {4, "Emission|Quantum levels|Extinction|"},
        {1, "Image specific|"},
        {3, "Flurescence|Densitometer|"},
    };
    SmartLoadableFromLibrary<ImageFileAccess> access = image->GetFileAccess();
    ASSERT_TRUE(access);
    // The flags are changed on the image's own format information, so they are kept here and
    // written back after each group of checks.
    const short flags = access->GetFormatInfo().GetFlags();
    for (const Case& c : cases) {
        access->GetFormatInfo().SetFlags(c.flags);
        // The same dialog is filled again for each case, which also shows that Fill removes the
        // entries of the previous one.
        dialog.Fill(*data);
        EXPECT_EQ(Names(*dialog.GetInterpretationList()).StdString(), c.names) << c.flags;
    }
    // One fixed direction: the single entry and its description.
    access->GetFormatInfo().SetFlags(1);
    dialog.Fill(*data);
    EXPECT_EQ(dialog.GetInterpretationList()->GetSelectEntry(), SV::String("Image specific"));
    EXPECT_EQ(dialog.GetDescriptionText()->GetText(),
              SV::String("Fixed interpretation, defined by image format"));
    access->GetFormatInfo().SetFlags(flags);

    // Palette 0 describes "Emission" as a dark signal on white.
    ImageDisplayData d = image->GetDisplayData();
    // d is a copy, so a new palette index reaches the image only through SetDisplayData.
    d.SetPaletteIndex(0);
    image->SetDisplayData(d);
    // Set on the image after SetDisplayData, because d still carries the value from when it was
    // copied. In the other order that old value could come back.
    image->GetDisplayData().SetUnitKnown(false);
    access->GetFormatInfo().SetFlags(2);
    // Interpretation 0 is "Emission", as the selected entry below confirms; the description then
    // depends on the palette, 0 or 1.
    image->SetImageInterpretation(0);
    dialog.Fill(*data);
    ASSERT_EQ(dialog.GetInterpretationList()->GetSelectEntry(), SV::String("Emission"));
    EXPECT_EQ(dialog.GetDescriptionText()->GetText(),
              SV::String("Dark signal on white background"));
    EXPECT_EQ(Names(*dialog.GetUnitList()).StdString(), "pixel|")
        << "without a known resolution only pixel";
    d.SetPaletteIndex(1);
    image->SetDisplayData(d);
    image->GetDisplayData().SetUnitKnown(true);
    dialog.Fill(*data);
    EXPECT_EQ(dialog.GetDescriptionText()->GetText(),
              SV::String("White signal on dark background"));
    EXPECT_EQ(dialog.GetUnitList()->GetEntryCount(), 7);
    access->GetFormatInfo().SetFlags(flags);
}

TEST_F(AttributesTest, AuditTrailTextsAndTheWarningOfDependentResults)
{
    // Flags 0x7 make this a GLP evaluation. Changes then go through the audit trail, and the
    // warning travels with them as text instead of opening a dialog.
    XData* data = Open(0x7);
    ASSERT_TRUE(data->IsGlp());
    auto* trail = new TrailPart(data);
    data->AddDocData(trail);
    // The list receives the extension itself; the plain pointer is kept only to read how often it
    // was asked.
    auto* dependent = new DependentDoc;
    app.GetXDocList()->Append(dependent);
    ImageDocData* image = Part(data);
    // Sets a known start: flag 2 offers "Transmission", interpretation 0 is "Emission", the unit
    // is pixel, and a known resolution makes "mm" available.
    image->GetFileAccess()->GetFormatInfo().SetFlags(2);
    image->SetImageInterpretation(0);
    image->SetDistanceUnit(XUNIT_PIXEL);
    image->GetDisplayData().SetUnitKnown(true);

    // Nothing changed: no text, the trail is still asked.
    answers.OnDialog([&](SV::ModalDialog& dlg) { dlg.PressButton(SV::RSC_OKBUTTON, 1); });
    EXPECT_FALSE(ImageAttributesCommand(*data, doc).Do());
    EXPECT_EQ(trail->calls, 1);
    EXPECT_TRUE(trail->changes.empty());
    EXPECT_EQ(dependent->asked, 0);

    // Only the unit: no message 1003, no warning.
    answers.OnDialog([&](SV::ModalDialog& dlg) {
        auto& a = dynamic_cast<DlgAttributes&>(dlg);
        // Only the unit is touched, so the trail must get one text and the dependent extension no
        // question.
        a.GetUnitList()->SelectEntry(SV::String("mm"));
        dlg.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(ImageAttributesCommand(*data, doc).Do());
    EXPECT_EQ(trail->changes, (std::vector<std::string>{"Length unit 'pixel' changed to 'mm'"}));
    EXPECT_EQ(trail->warning, "");
    EXPECT_EQ(dependent->asked, 0);
    EXPECT_EQ(image->GetDisplayData().GetDistanceUnit(), XUNIT_MM);

    // The interpretation: message 1003, the text and the warning.
    answers.OnDialog([&](SV::ModalDialog& dlg) {
        auto& a = dynamic_cast<DlgAttributes&>(dlg);
        a.GetInterpretationList()->SelectEntry(SV::String("Transmission"));
        dlg.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(ImageAttributesCommand(*data, doc).Do());
    // Exactly one question in the whole test so far: the run without changes and the unit change
    // didn't send message 1003.
    EXPECT_EQ(dependent->asked, 1);
    EXPECT_EQ(trail->changes, (std::vector<std::string>{
                                  "Data interpretation 'Emission' changed to 'Transmission'"}));
    // The dependent extension's yes turns into the warning handed over with the changes; after the
    // unit change it was empty.
    EXPECT_EQ(trail->warning, DlgAttrWarn::TEXT);
    EXPECT_EQ(image->GetDataInterpretation(), 1);

    // A declined reason keeps the dialog open; the user then cancels.
    trail->decline = true;
    int shown = 0;
    answers.OnDialog([&](SV::ModalDialog& dlg) {
        ++shown;
        auto& a = dynamic_cast<DlgAttributes&>(dlg);
        a.GetInterpretationList()->SelectEntry(SV::String("Emission"));
        // Fails only if the press went through and the dialog has stopped executing. After a
        // declined reason it must still be running, so that the cancel on the next line has
        // something to close.
        EXPECT_FALSE(dlg.PressButton(SV::RSC_OKBUTTON, 1) && !dlg.IsInExecute());
        dlg.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(ImageAttributesCommand(*data, doc).Do());
    EXPECT_EQ(image->GetDataInterpretation(), 1) << "nothing applied";
    // The two entries are the unit and the interpretation change; the unchanged run and the
    // declined one added none.
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u);
}

TEST_F(AttributesTest, WithoutAuditTrailTheWarningDialogCanKeepTheChangeBack)
{
    XData* data = Open();
    auto* dependent = new DependentDoc;
    app.GetXDocList()->Append(dependent);
    ImageDocData* image = Part(data);
    image->GetFileAccess()->GetFormatInfo().SetFlags(2);
    image->SetImageInterpretation(0);
    std::vector<std::string> seen;
    bool acceptWarning = false;
    // Serves both dialogs. The warning opens while OK on the attributes dialog is still being
    // handled, so this handler is entered a second time from within its own PressButton call.
    answers.OnDialog([&](SV::ModalDialog& dlg) {
        seen.push_back(dlg.GetText().StdString());
        if (auto* a = dynamic_cast<DlgAttributes*>(&dlg)) {
            a->GetInterpretationList()->SelectEntry(SV::String("Quantum levels"));
            // Returns only after the nested warning has been answered. If that was cancelled, the
            // attributes dialog is still open and needs its own cancel, or Do() would not come
            // back.
            dlg.PressButton(SV::RSC_OKBUTTON, 1);
            // A cancelled warning keeps the dialog open: the user cancels it.
            if (!acceptWarning) dlg.PressButton(SV::RSC_CANCELBUTTON, 1);
        } else {
            EXPECT_NE(dlg.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 1), nullptr);
            dlg.PressButton(acceptWarning ? SV::RSC_OKBUTTON : SV::RSC_CANCELBUTTON, 1);
        }
    });
    EXPECT_FALSE(ImageAttributesCommand(*data, doc).Do()) << "the warning was cancelled";
    // Two titles are required before the second is read: the attributes dialog first, then the
    // warning.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "Image Interpretation Mode");
    EXPECT_EQ(image->GetDataInterpretation(), 0);
    // The handler captured the variable by reference, so the same answers now accept the warning
    // and the change goes through.
    acceptWarning = true;
    EXPECT_TRUE(ImageAttributesCommand(*data, doc).Do());
    // "Quantum levels" is interpretation 2, after 0 for "Emission" and 1 for "Transmission".
    EXPECT_EQ(image->GetDataInterpretation(), 2);
}

TEST_F(AttributesTest, DescriptionIsTakenWheneverItsTabWasShown)
{
    // Regression: an edit on the Evaluation tab was lost when another tab
    // was selected at OK.
    XData* data = Open();
    // Gives undo a text to return to. This direct change leaves no undo entry: the buffer holds
    // just one at the end of the test, the command's.
    data->ChangeDescription(SV::String("first plate"));
    std::vector<std::string> tabs;
    std::string title;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& info = dynamic_cast<DlgInformation&>(d);
        title = d.GetText().StdString();
        tabs.clear();
        for (uint16_t i = 0; i < info.GetTabControl()->GetPageCount(); ++i)
            tabs.push_back(
                info.GetTabControl()->GetPageText(info.GetTabControl()->GetPageId(i)).StdString());
        // The dialog opens on the Evaluation page although "Image" is the first tab.
        EXPECT_EQ(info.GetTabControl()->GetCurPageId(), DlgInformation::PAGE_EVALUATION);
        EXPECT_TRUE(info.GetPanel(DlgInformation::PAGE_EVALUATION)->IsVisible());
        info.GetPanel(DlgInformation::PAGE_EVALUATION)
            ->GetCommentEdit()
            ->SetText(SV::String("second plate"));
        // Leaving the page hides the panel with the edited text. OK is then pressed with the Image
        // page in front, and the text must still be taken.
        info.ShowPage(DlgInformation::PAGE_IMAGE);
        EXPECT_FALSE(info.GetPanel(DlgInformation::PAGE_EVALUATION)->IsVisible());
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_TRUE(FileInfoCommand(*data, doc).Do());
    EXPECT_EQ(title.rfind("File Information: ", 0), 0u) << title;
    EXPECT_EQ(data->GetDescription(), SV::String("second plate"));
    // At least two tabs, so further pages may follow; only the first two places are fixed.
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_EQ(tabs[0], "Image") << "the tab order";
    EXPECT_EQ(tabs[1], "Evaluation");
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Evaluation Description"));
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(data->GetDescription(), SV::String("first plate"));
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(data->GetDescription(), SV::String("second plate"));

    // OK without an edit: nothing recorded.
    answers.OnDialog([&](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    EXPECT_FALSE(FileInfoCommand(*data, doc).Do());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u);
}

TEST_F(AttributesTest, FactoryMakesTheCommandsOfTheirIds)
{
    XData* data = Open();
    ImageDocData* image = Part(data);
    for (int id : {2, 1120, 1404, 3009}) {
        // The factory returns a plain pointer that the caller owns, so it goes straight into a
        // unique_ptr and is freed without being run.
        std::unique_ptr<XCommand> command(image->CreateImageCommand(id, 0));
        EXPECT_NE(command, nullptr) << id;
    }
    std::unique_ptr<XCommand> a(image->CreateImageCommand(2, 0));
    EXPECT_NE(dynamic_cast<ImageAttributesCommand*>(a.get()), nullptr);
    std::unique_ptr<XCommand> f(image->CreateImageCommand(1120, 0));
    EXPECT_NE(dynamic_cast<FileInfoCommand*>(f.get()), nullptr);
}

// ---------------------------------------------------------------- overlay setup

// The part of the overlay settings of another extension.
class OverlayPart : public XDocData
{
public:
    OverlayPart(XAppExtension* ext, XData* data) : XDocData(ext, 60, data) {}
    // Hands out the address of the value itself, so whoever writes through it changes the part
    // directly.
    void* GetData() override { return &value; }
    bool HasData() const override { return false; }
    int32_t value = 1;
};

class OverlayControl;

// Its panel: one number, read from and written to the part.
class OverlayPanel : public DlgPanelWindow
{
public:
    // The panel keeps its control only to learn the part's id, not the part itself, which it looks
    // up afresh on each read and write.
    OverlayPanel(SV::Window* parent, OverlayControl* owner)
        : DlgPanelWindow(parent, false), m_owner(owner)
    {
    }
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    int32_t value = 0;

private:
    OverlayControl* m_owner;
};

class OverlayControl : public XControl
{
public:
    OverlayControl() : XControl(DynamicLibrary(), nullptr, "Overlay Settings Control", 0)
    {
        SetName(SV::String("Overlay Settings Control"));
    }
    short XId() const override { return 60; }
    // Registers id 60 for this control's part. It has to run before CreateMissingDocData, which is
    // what makes the part in the tests below.
    void InitDocDataXIds() override { AddUniqueXID(60); }
    XDocData* NewDocData(short, XData* data) override { return new OverlayPart(this, data); }
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override
    {
        // A panel exists only for document kind 10 and panel id 1100; every other request gets
        // null and so no panel.
        return kind == 10 && id == 1100 ? new OverlayPanel(parent, this) : nullptr;
    }
    short partId = 60;
};

void OverlayPanel::InitFromXData(const XData& data)
{
    // If the evaluation has no part of this kind, the cast gives null and the panel keeps its
    // value.
    if (auto* p = dynamic_cast<OverlayPart*>(data.GetDocData(m_owner->partId))) value = p->value;
}

void OverlayPanel::SaveToXData(XData& data)
{
    // The counterpart of InitFromXData; without a part there is nothing to write and the call has
    // no effect.
    if (auto* p = dynamic_cast<OverlayPart*>(data.GetDocData(m_owner->partId))) p->value = value;
}

TEST_F(AttributesTest, OverlaySetupUndoRedoThroughThePanels)
{
    auto* control = new OverlayControl;
    app.GetXCtlList()->Append(control);
    control->InitDocDataXIds();
    XData* data = Open();
    (void)app.CreateMissingDocData(*data);
    auto* part = dynamic_cast<OverlayPart*>(data->GetDocData(60));
    ASSERT_NE(part, nullptr);
    // Differs from the part's default of 1 and from the panel's 0, so reading 5 in the dialog
    // proves that the panel was filled from this evaluation.
    part->value = 5;
    std::string title;
    answers.OnDialog([&](SV::ModalDialog& d) {
        title = d.GetText().StdString();
        auto& dialog = dynamic_cast<DlgPanelDialog&>(d);
        ASSERT_EQ(dialog.GetPanels().size(), 1u);
        auto* panel = dynamic_cast<OverlayPanel*>(dialog.GetPanels()[0]);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->value, 5) << "the panel reads the evaluation";
        // Only the panel is changed here. The part gets the 9 when the command saves its panels to
        // the evaluation after OK.
        panel->value = 9;
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ImageDoc::GetImageDocData(data);
    std::unique_ptr<XCommand> command(Part(data)->CreateImageCommand(1404, 0));
    ASSERT_TRUE(command->Do());
    // The command is destroyed before undo is tried, so undo and redo have to work from what the
    // undo buffer holds by itself.
    command.reset();
    EXPECT_EQ(title.rfind("Image Overlays: ", 0), 0u) << title;
    EXPECT_EQ(part->value, 9);
    EXPECT_TRUE(data->IsDirty());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Image Overlays"));
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(part->value, 5);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(part->value, 9);

    // Cancel records nothing.
    answers.OnDialog([&](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    // A cancelled dialog makes Do() return false, and so does document id 77, which doesn't exist.
    EXPECT_FALSE(SetupImageOverlaysCommand(*data, 10).Do());
    EXPECT_FALSE(SetupImageOverlaysCommand(*data, 77).Do()) << "no such document: no dialog";
}

TEST_F(AttributesTest, OverlaySetupAfterItsPanelsExtensionHasGone)
{
    // Regression: the undo entry kept a dialog with other extensions'
    // panels; after a study change destroyed those extensions, undo ran
    // their panels (and dropping the entry destroyed them in unloaded code).
    auto* control = new OverlayControl;
    app.GetXCtlList()->Append(control);
    control->InitDocDataXIds();
    XData* data = Open();
    (void)app.CreateMissingDocData(*data);
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dialog = dynamic_cast<DlgPanelDialog&>(d);
        // The cast result is used without a check, so the handler first makes sure that there is a
        // panel at all.
        if (!dialog.GetPanels().empty())
            dynamic_cast<OverlayPanel*>(dialog.GetPanels()[0])->value = 3;
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    SetupImageOverlaysCommand command(*data, 10);
    ASSERT_TRUE(command.Do());
    // Checked while the control still exists, so that the false below is clearly the effect of its
    // removal.
    ASSERT_TRUE(command.PanelsAlive());
    // The study change: the control and its part go.
    data->DeleteData(60);
    // An empty list names no module to keep, so the control is removed along with the panels it
    // made. The pointer control must not be used from here on.
    const std::vector<XModule*> none;
    app.GetXCtlList()->RemoveAllLoadedXExtsNotInModuleList(&none, nullptr);
    EXPECT_FALSE(command.PanelsAlive());
    data->GetUndoBuffer().Undo(); // the panel must not run: its extension is gone
    // Redo must cope with the missing panels just as undo does; neither may reach the removed
    // control or its deleted part.
    data->GetUndoBuffer().Redo();
    data->GetUndoBuffer().Clear(); // dropping the entry destroys the panels safely
}

} // namespace
} // namespace greyimagetest
