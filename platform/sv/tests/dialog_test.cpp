// Dialogs built from resources and answered from tests.

#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace {

using namespace SV;

// The colours dialog of the test resources, built as every dialog above the
// layer is: members from ResIds in the constructor, then the context popped.
class DlgColours : public ModalDialog
{
public:
    explicit DlgColours(Window* pParent)
        : ModalDialog(pParent, ResId(100)), aLabel(this, ResId(1)), aList(this, ResId(1)),
          aName(this, ResId(2)), aThick(this, ResId(3)), aOK(this, ResId(1)),
          aCancel(this, ResId(1))
    {
        FreeResource();
    }
    FixedText aLabel;
    ListBox aList;
    Edit aName;
    CheckBox aThick;
    OKButton aOK;
    CancelButton aCancel;
};

struct DialogTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
        pOld = Resource::SetResManager(&mgr);
        answers.OnUnanswered([this](const std::string& s) { unanswered.push_back(s); });
    }
    void TearDown() override { Resource::SetResManager(pOld); }
    ResMgr mgr{"svtest"};
    ResMgr* pOld = nullptr;
    DialogTestHook::Answers answers;
    std::vector<std::string> unanswered;
};

T_POINT<short> P(short x, short y)
{
    return T_POINT<short>(x, y);
}
T_SIZE<short> S(short w, short h)
{
    return T_SIZE<short>(w, h);
}

// Every control finds its own record by type and id; OK and Cancel share
// id 1, as do the label and the list.
TEST_F(DialogTest, BuiltFromResourceWithControlsByTypeAndId)
{
    DlgColours dlg(nullptr);
    EXPECT_EQ(dlg.GetText().StdString(), "Colours");
    EXPECT_EQ(dlg.GetOutputSizePixel(), S(300, 200));
    EXPECT_EQ(dlg.aLabel.GetText().StdString(), "Pen:");
    EXPECT_EQ(dlg.aLabel.GetPosPixel(), P(10, 12));
    EXPECT_EQ(dlg.aList.GetPosPixel(), P(120, 10));
    EXPECT_EQ(dlg.aList.GetSizePixel(), S(160, 100));
    EXPECT_EQ(dlg.aList.GetEntryCount(), 2);
    EXPECT_EQ(dlg.aList.GetEntry(1).StdString(), "green");
    EXPECT_EQ(dlg.aName.GetText().StdString(), "start");
    EXPECT_EQ(dlg.aName.GetMaxTextLen(), 20);
    EXPECT_EQ(dlg.aThick.GetHelpText().StdString(), "Draw with a thick pen");
    EXPECT_EQ(dlg.aOK.GetPosPixel(), P(110, 170));
    EXPECT_EQ(dlg.aCancel.GetPosPixel(), P(200, 170));
    EXPECT_EQ(dlg.aOK.ImplGetButton()->text(), "OK");
    EXPECT_EQ(dlg.aCancel.ImplGetButton()->text(), "Cancel");
    EXPECT_TRUE(dlg.aOK.IsDefault());

    EXPECT_EQ(dlg.GetControl(RSC_OKBUTTON, 1), &dlg.aOK);
    EXPECT_EQ(dlg.GetControl(RSC_CANCELBUTTON, 1), &dlg.aCancel);
    EXPECT_EQ(dlg.GetControl<ListBox>(RSC_LISTBOX, 1), &dlg.aList);
    EXPECT_EQ(dlg.GetControl(RSC_EDIT, 1), nullptr);
    EXPECT_EQ(mgr.GetContext(), nullptr) << "FreeResource popped the dialog's context";
}

// A control that paints itself (a colour toggle) takes its place, size and
// text from its record as well.
TEST_F(DialogTest, SelfPaintingControlFromResource)
{
    ModalDialog dlg(nullptr, ResId(100));
    Control toggle(&dlg, ResId(5));
    EXPECT_EQ(toggle.GetPosPixel(), P(10, 100));
    EXPECT_EQ(toggle.GetOutputSizePixel(), S(15, 15));
    EXPECT_EQ(toggle.GetText().StdString(), "Colour");
    EXPECT_TRUE(toggle.IsVisible());
    EXPECT_EQ(dlg.GetControl(RSC_CONTROL, 5), &toggle);
}

// A control whose record is missing exists anyway, empty.
TEST_F(DialogTest, MissingControlRecordGivesEmptyControl)
{
    ModalDialog dlg(nullptr, ResId(100));
    Edit missing(&dlg, ResId(9));
    EXPECT_EQ(missing.GetText().StdString(), "");
    EXPECT_EQ(missing.GetResId(), 9);
    EXPECT_EQ(dlg.GetControl(RSC_EDIT, 9), &missing);
}

// A dialog that outlives the manager it was built from (an extension
// changed its resource file) ends without touching the gone manager.
TEST_F(DialogTest, DialogOutlivesItsResourceManager)
{
    auto other = std::make_unique<ResMgr>("svtest");
    auto dlg = std::make_unique<ModalDialog>(nullptr, ResId(100, other.get()));
    EXPECT_EQ(other->GetContext(), dlg->ImplGetRecord());
    other.reset();
    dlg.reset(); // must not pop a context of the deleted manager
    SUCCEED();
}

// The answerer sets values and presses OK; Execute returns 1 and the
// values stay for the caller to read.
TEST_F(DialogTest, ModalAnsweredWithValuesAndButton)
{
    DlgColours dlg(nullptr);
    answers.OnDialog([](ModalDialog& d) {
        EXPECT_TRUE(d.IsInExecute());
        d.GetControl<Edit>(RSC_EDIT, 2)->SetText("thick red");
        EXPECT_TRUE(d.PressButton(RSC_CHECKBOX, 3));
        d.GetControl<ListBox>(RSC_LISTBOX, 1)->SelectEntry("green");
        EXPECT_TRUE(d.PressButton(RSC_OKBUTTON, 1));
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(dlg.aName.GetText().StdString(), "thick red");
    EXPECT_TRUE(dlg.aThick.IsChecked());
    EXPECT_EQ(dlg.aList.GetSelectEntryPos(), 1);

    answers.OnDialog([](ModalDialog& d) { d.PressButton(RSC_CANCELBUTTON, 1); });
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_TRUE(unanswered.empty());
}

// An OK handler that refuses keeps the dialog open; a disabled button
// cannot be pressed; a dialog left open is reported, not waited for.
TEST_F(DialogTest, OKHandlerRefusesAndLeftOpenIsReported)
{
    class Owner : public LinkHdl
    {
    public:
        int32_t OK(void*) { return ++n > 1 ? 1 : 0; }
        int n = 0;
    } owner;
    DlgColours dlg(nullptr);
    dlg.ChangeOKHdl(LINK(&owner, Owner, OK));
    answers.OnDialog([&](ModalDialog& d) {
        d.PressButton(RSC_OKBUTTON, 1);
        EXPECT_TRUE(d.IsInExecute()) << "refused";
        d.PressButton(RSC_OKBUTTON, 1);
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(owner.n, 2);

    dlg.aCancel.Disable();
    answers.OnDialog([](ModalDialog& d) { EXPECT_FALSE(d.PressButton(RSC_CANCELBUTTON, 1)); });
    EXPECT_EQ(dlg.Execute(), 0);
    ASSERT_EQ(unanswered.size(), 1u);
    EXPECT_EQ(unanswered[0], "modal dialog 'Colours' was left open");
}

// While a modal dialog runs every other window takes no input; afterwards
// the windows are enabled again. Keys typed through the real event loop
// reach the dialog: Return presses the default button.
TEST_F(DialogTest, ModalBlocksOtherWindowsAndTakesKeys)
{
    WorkWindow main(nullptr);
    main.Show();
    DlgColours dlg(&main);
    bool bMainEnabledInside = true;
    answers.OnDialog([&](ModalDialog& d) {
        bMainEnabledInside = main.IsEnabled() || main.ImplGetFrame()->isEnabled();
        d.GetControl<Edit>(RSC_EDIT, 2)->GrabFocus();
        QLineEdit* e = d.GetControl<Edit>(RSC_EDIT, 2)->ImplGetLineEdit();
        QTimer::singleShot(0, e, [e] {
            QKeyEvent a(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            QCoreApplication::sendEvent(e, &a);
            QKeyEvent r(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QCoreApplication::sendEvent(e, &r);
        });
        DialogTestHook::LetDialogRun();
    });
    EXPECT_EQ(dlg.Execute(), 1) << "Return pressed OK";
    EXPECT_FALSE(bMainEnabledInside);
    EXPECT_TRUE(main.ImplGetFrame()->isEnabled());
    EXPECT_EQ(dlg.aName.GetText().StdString(), "startx");
    EXPECT_TRUE(unanswered.empty()) << unanswered.front();
}

// What a user sees: the dialog grabbed to a PNG shows the controls where
// the resource puts them (the white list and field on the grey face).
TEST_F(DialogTest, ScreenshotShowsControlsWhereResourcePutsThem)
{
    DlgColours dlg(nullptr);
    dlg.Show();
    // SV_SCREENSHOT_DIR keeps the picture for a person to look at.
    const QByteArray dir = qgetenv("SV_SCREENSHOT_DIR");
    const QString path = (dir.isEmpty() ? QDir::tempPath() : QString(dir)) + "/dialog_colours.png";
    ASSERT_TRUE(TestSupport::GrabOutputToPng(dlg, path.toUtf8().constData()));
    QImage img(path);
    ASSERT_FALSE(img.isNull());
    const qreal dpr = img.devicePixelRatio();
    auto at = [&](int x, int y) { return img.pixelColor(int(x * dpr), int(y * dpr)); };
    const QColor face = at(5, 5);
    EXPECT_NE(at(200, 60), face) << "inside the list box (120..280, 10..110)";
    EXPECT_NE(at(250, 131), face) << "inside the edit field";
    EXPECT_EQ(at(290, 140), face) << "right of the edit field";
    EXPECT_EQ(at(100, 60), face) << "between the label and the list";
}

} // namespace
