// The publishing layout control: its two names, its parts of an
// evaluation by mode, the messages it answers, and its panels.

#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/support/documents_fixture.h"
#include "framework/tests/support/test_app.h"
#include "modules/publishing/annotation_doc_data.h"
#include "modules/publishing/arrow_dialog.h"
#include "modules/publishing/out_control.h"
#include "modules/publishing/out_control_panels.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/button.h"
#include "platform/sv/config.h"
#include "platform/sv/field.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ovrtest;

namespace {

// The built module beside the test program, needed by the factory test, which goes through the
// module's exported entry and not through the linked class.
std::string ModuleFile()
{
    return TestXApp::BinFolder() + "/vxout510.so";
}

class ControlTest : public ::testing::Test
{
protected:
    // The configuration is handed out by address before a test makes its first control; the
    // destructor takes it back once the controls are gone and while the member still exists.
    ControlTest() : config((dir / "prefs.ini").c_str())
    {
        EnsureDrawing();
        XAppExtension::SetPreferences(&config);
    }
    ~ControlTest() override
    {
        // Controls still held by the fixture are terminated and then deleted. A test that gives a
        // control to the application's list must set its pointer here to null, or it would be
        // deleted twice.
        for (OutControl* c : {control0, control2})
            if (c) {
                c->Terminate();
                delete c;
            }
        XAppExtension::SetPreferences(nullptr);
    }

    // Keeps the control in one of two slots, mode 0 in the first and other modes in the second. A
    // test may make one control per slot, since a second one would overwrite the pointer that the
    // destructor deletes.
    OutControl* Make(unsigned short mode)
    {
        auto* c =
            new OutControl(DynamicLibrary(), "vxout510test",
                           mode == 0 ? "Publishing Layout Control" : "Publishing Layout2", mode);
        c->InitDocDataXIds();
        (mode == 0 ? control0 : control2) = c;
        return c;
    }

    // The order of these members matters: the configuration is built from a path in the directory,
    // so the directory has to come first.
    TempDir dir;
    SV::Config config;
    DocumentsApp app;
    OutControl* control0 = nullptr;
    OutControl* control2 = nullptr;
};

} // namespace

// Letter case is ignored but spacing is not: "Publishing Layout 2" with a blank before the digit
// is unknown. An unknown name leaves the pointer null, which DeleteExtension receives as well.
TEST_F(ControlTest, FactoryOffersBothNamesInAnyCase)
{
    struct Case
    {
        const char* name;
        bool offered;
    } cases[] = {{"Publishing Layout Control", true},
                 {"publishing layout control", true},
                 {"PUBLISHING LAYOUT2", true},
                 {"Publishing Layout 2", false},
                 {"", false},
                 {"Publishing Layout", false}};
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext);
        EXPECT_EQ(ext != nullptr, c.offered) << c.name;
        if (ext) {
            EXPECT_EQ(ext->XId(), 150);
        }
        DeleteExtension(ext);
    }
}

// The ids a control lists and the parts it creates go together: mode 2 leaves 1001 out of its list
// and returns null when asked for it. An id that belongs to neither mode, such as 7, gives null
// too.
TEST_F(ControlTest, OnlyTheFirstModeKeepsAnnotations)
{
    OutControl* first = Make(0);
    OutControl* second = Make(2);
    EXPECT_EQ(first->GetUniqueXIds(), (std::vector<short>{150, 1001}));
    EXPECT_EQ(second->GetUniqueXIds(), (std::vector<short>{150}));
    std::unique_ptr<XDocData> a(first->NewDocData(1001, nullptr));
    std::unique_ptr<XDocData> b(second->NewDocData(1001, nullptr));
    EXPECT_NE(dynamic_cast<AnnotationDocData*>(a.get()), nullptr);
    EXPECT_EQ(b, nullptr);
    std::unique_ptr<XDocData> c(first->NewDocData(150, nullptr));
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(std::unique_ptr<XDocData>(first->NewDocData(7, nullptr)), nullptr);
}

TEST_F(ControlTest, MessagesOfTheImageDocumentAndTheAnnotations)
{
    OutControl* control = Make(0);
    auto* data = new XData(&app, 1, false);
    app.GetXCtlList()->Append(control);
    control0 = nullptr; // the application's list owns it now
    // The evaluation gets the application's lists, which by now hold the control, before the
    // control is asked to add the parts that are missing.
    data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    control->CreateMissingDocData(*data);
    AnnotationDocData* annotations = OutControl::GetAnnotations(data);
    ASSERT_NE(annotations, nullptr);
    auto arrow = std::make_shared<ArrowOverlay>();
    arrow->SetPoints(LPoint(-20, 5), LPoint(30, 300));
    annotations->GetAnnoList().push_back(arrow);

    SV::T_RECTANGLE<int32_t> rect(0, 0, 99, 99);
    EXPECT_EQ(control->ReceiveMessage(10, 11, reinterpret_cast<XParam>(&rect), data), 1);
    // The rectangle is widened to hold the arrow and never shrunk: left min(0, -20) = -20, top
    // min(0, 5) = 0, right max(99, 30) = 99, bottom max(99, 300) = 300.
    EXPECT_EQ(rect, SV::T_RECTANGLE<int32_t>(-20, 0, 99, 300)) << "the annotations' bounds";
    EXPECT_EQ(control->ReceiveMessage(10, 11, 0, data), 1) << "no rectangle";
    // Without an evaluation there are no annotations to add, yet the message still counts as
    // answered; 0 is kept for messages the control does not know.
    EXPECT_EQ(control->ReceiveMessage(10, 11, reinterpret_cast<XParam>(&rect), nullptr), 1);
    EXPECT_EQ(control->ReceiveMessage(10, 5, 0, data), 1);
    EXPECT_EQ(control->ReceiveMessage(16, 1000, 0, data), 0);
    EXPECT_EQ(control->ReceiveMessage(0, 1002, 0, data), 1);
    EXPECT_EQ(control->ReceiveMessage(0, 77, 0, data), 0);
    EXPECT_EQ(control->ReceiveMessage(1001, 3, 0, data), 1);
    EXPECT_EQ(control->ReceiveMessage(42, 3, 0, data), 0);
    // Goes before the fixture's application, whose lists it points to.
    delete data;
}

TEST_F(ControlTest, PanelsAndMouseBoxByMode)
{
    OutControl* first = Make(0);
    first->Acquire(app.window);
    EXPECT_EQ(first->GetPanelList().GetCount(), 3);
    ASSERT_NE(first->GetMouseBox(), nullptr);
    const SV::ToolBox* box = first->GetMouseBox();
    ASSERT_EQ(box->GetItemCount(), 6);
    // The mouse modes in the order of the buttons: arrow, line, text, rectangle, ellipse and
    // circle, the same numbers that NewOverlayFor turns into overlays.
    const uint16_t order[] = {2012, 2013, 2011, 2016, 2015, 2014};
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(box->GetItemId(i), order[i]);

    OutControl* second = Make(2);
    second->Acquire(app.window);
    EXPECT_EQ(second->GetPanelList().GetCount(), 2) << "no annotation panel";
    EXPECT_EQ(second->GetMouseBox(), nullptr);
}

namespace {

std::shared_ptr<ArrowOverlay> StyledArrow(short tips, short tipSize, double width)
{
    ArrowParameter style;
    style.SetTips(tips);
    style.SetTipSize(tipSize);
    style.SetLineWidth(width);
    auto arrow = std::make_shared<ArrowOverlay>(style);
    arrow->SetPoints(LPoint(0, 0), LPoint(10, 10));
    arrow->SetSelected(true);
    return arrow;
}

} // namespace

// Several arrows are edited at once. Where they agree the dialog shows the value, where they
// differ it shows an undecided state, and on applying it writes just the properties whose handler
// has reported a change.
TEST_F(ControlTest, ArrowDialogAppliesOnlyWhatChanged)
{
    OutControl* control = Make(0);
    // The dialog's resources come from the control's module, so its manager is current while the
    // dialog is built; the former one is put back right after.
    SV::ResMgr* previous = control->SetResManager();
    {
        DlgArrowProperties dialog(app.window);
        SV::Resource::SetResManager(previous);
        EXPECT_FALSE(dialog.SetProperties(OverlayVector{std::make_shared<PrintAreaOverlay>()}))
            << "no arrow among the overlays";
        // Tips 1 has bit 0 set, tips 3 has bits 0 and 1: the first box is checked for both, the
        // second is undecided. The tip sizes 10 and 20 differ, so that field stays empty.
        auto a = StyledArrow(1, 10, 1.0), b = StyledArrow(3, 20, 2.5);
        const OverlayVector both{a, b, std::make_shared<LayoutRectangleOverlay>()};
        ASSERT_TRUE(dialog.SetProperties(both));
        EXPECT_EQ(dialog.GetTip(0)->GetState(), SV::STATE_CHECK) << "bit 0 agrees";
        EXPECT_EQ(dialog.GetTip(1)->GetState(), SV::STATE_DONTKNOW) << "bit 1 differs";
        EXPECT_TRUE(dialog.GetTipSizeField()->GetText().IsEmpty()) << "tip sizes differ";
        EXPECT_EQ(dialog.GetChangeMask(), 0);
        // Only the first tip is switched off.
        dialog.GetTip(0)->SetState(SV::STATE_NOCHECK);
        // The handler is called directly, as no user clicks here. It marks the first tip as
        // changed; clearing that bit turns 1 into 0 and 3 into 2, so the second arrow keeps its
        // other tip.
        dialog.TipsChanged(dialog.GetTip(0));
        EXPECT_TRUE(dialog.GetProperties(both));
        EXPECT_EQ(a->GetArrowStyle().GetTips(), 0);
        EXPECT_EQ(b->GetArrowStyle().GetTips(), 2);
        EXPECT_EQ(a->GetArrowStyle().GetTipSize(), 10) << "untouched sizes stay";
        EXPECT_EQ(b->GetArrowStyle().GetTipSize(), 20);
        EXPECT_DOUBLE_EQ(b->GetArrowStyle().GetLineWidth(), 2.5);

        // A width of 1.6 is stored as 2 and -40 hundredths.
        ASSERT_TRUE(dialog.SetProperties(OverlayVector{a}));
        // The field counts in tenths: a width of 1.0 shows as 10, and 16 stands for 1.6. The whole
        // part is the rounded width, hence 2, and the rest of -0.4 becomes the negative
        // hundredths.
        EXPECT_EQ(dialog.GetWidthField()->GetValue(), 10);
        dialog.GetWidthField()->SetValue(16);
        dialog.LineWidthChanged(dialog.GetWidthField());
        dialog.GetProperties(OverlayVector{a});
        EXPECT_EQ(a->GetArrowStyle().GetLineWidthInteger(), 2);
        EXPECT_EQ(a->GetArrowStyle().GetLineWidthHundrets(), -40);
        EXPECT_DOUBLE_EQ(a->GetArrowStyle().GetLineWidth(), 1.6);
    }
}

TEST_F(ControlTest, PropertiesOfTextsAndArrowsOnly)
{
    AnnotationDocData data(nullptr, AnnotationDocData::XID, nullptr);
    auto rect = std::make_shared<LayoutRectangleOverlay>();
    XOutput output;
    OverlayVector list{rect};
    OverlayEvent event(rect, OVREVT_PROPERTIES, reinterpret_cast<intptr_t>(&output));
    // Output and list are both supplied, so the 0 below is due to the kind of overlay and not to a
    // missing argument.
    event.SetList(&list);
    EXPECT_EQ(data.OverlayEventHandler(&event), 0) << "a rectangle has no properties dialog";
    OverlayEvent noOutput(rect, OVREVT_PROPERTIES, 0);
    EXPECT_EQ(data.OverlayEventHandler(&noOutput), 0);
}

TEST_F(ControlTest, StylesAreSettingsOfTheControlsGroup)
{
    OutControl* control = Make(0);
    AnnotationDocData data(control, AnnotationDocData::XID, nullptr);
    data.GetArrowStyle().SetTips(2);
    data.GetTextStyle().SetAngle(450);
    data.WriteConfig(control);
    config.SetGroup(control->GetName());
    // The key is the name of the style, a dot and the name of the value, within the group named
    // after the control.
    EXPECT_EQ(config.ReadKey(SV::String("ArrowAnnotationParameter.Tips")).StdString(), "2");
    EXPECT_EQ(config.ReadKey(SV::String("TextAnnotationParameter.Angle")).StdString(), "450");
    EXPECT_FALSE(config.ReadKey(SV::String("ArrowAnnotationParameter.TipSize")).IsEmpty());

    AnnotationDocData fresh(control, AnnotationDocData::XID, nullptr);
    // A new object starts from the defaults (tips 1) although the configuration already holds 2;
    // the stored values arrive with ReadConfig.
    EXPECT_EQ(fresh.GetArrowStyle().GetTips(), 1);
    config.WriteKey(SV::String("TextAnnotationParameter.FontSize"), SV::String("12.5"));
    fresh.ReadConfig(control);
    EXPECT_EQ(fresh.GetArrowStyle().GetTips(), 2);
    EXPECT_EQ(fresh.GetTextStyle().GetAngle(), 450);
    EXPECT_DOUBLE_EQ(fresh.GetTextStyle().GetFontSize(), 12.5);
}
