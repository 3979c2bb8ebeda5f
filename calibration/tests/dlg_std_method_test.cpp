// The standard method editor: browsing, adding, changing and deleting
// methods and standard lists, the values typed as lines, and the file it
// writes.
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"
#include "calibration/dlg_std_method.h"
#include "calibration/tests/cali_test_util.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace calitest;

namespace {

// The module's resources are current while the dialog is built.
struct Editor
{
    Editor()
    {
        SV::TestSupport::EnsureApplication();
        mgr.reset(SV::ResMgr::CreateResMgr(ResourceFile()));
        previous = SV::Resource::SetResManager(mgr.get());
        dialog = std::make_unique<DlgStdMethod>(nullptr);
        SV::Resource::SetResManager(previous);
        TestCaliCtl control;
        dialog->SetMethod(SV::String(), &control.GetMethodList(), 0);
    }
    template <class T> T* Get(uint16_t type, uint16_t id) const
    {
        return dialog->GetControl<T>(type, id);
    }
    SV::ListBox* Box(uint16_t id) const { return Get<SV::ListBox>(SV::RSC_LISTBOX, id); }
    SV::Edit* Edit(uint16_t id) const { return Get<SV::Edit>(SV::RSC_EDIT, id); }
    SV::PushButton* Button(uint16_t id) const
    {
        return Get<SV::PushButton>(SV::RSC_PUSHBUTTON, id);
    }
    const CaliStdMethod& Method() const { return *dialog->GetList()->GetCurrentStdMethod(); }

    std::unique_ptr<SV::ResMgr> mgr;
    SV::ResMgr* previous = nullptr;
    std::unique_ptr<DlgStdMethod> dialog;
};

std::vector<double> Values(const StdValueList& l)
{
    return l.GetValues();
}

} // namespace

TEST(DlgStdMethod, BrowsingShowsTheCurrentMethodAndList)
{
    // The title names the method; the lists of the method without "user
    // defined"; the current list's values, unit and digits.
    Editor e;
    EXPECT_EQ(e.dialog->GetText().StdString(), "Quantity Stds");
    EXPECT_TRUE(e.Edit(1) && !e.Edit(1)->IsVisible()) << "the method name is never shown";
    EXPECT_EQ(e.Box(14)->GetEntryCount(), 2) << "no user-defined entry";
    EXPECT_EQ(e.Box(14)->GetSelectEntry().StdString(), "Std A");
    EXPECT_EQ(e.Edit(16)->GetText().StdString(), "ng");
    EXPECT_EQ(e.Get<SV::NumericField>(SV::RSC_NUMERICFIELD, 18)->GetValue(), 2);
    EXPECT_EQ(e.Box(27)->GetEntryCount(), 4);
    EXPECT_EQ(e.Edit(30)->GetText().StdString(), "0.50");
    e.Box(14)->SelectEntryPos(1);
    e.dialog->SelectStd(e.Box(14));
    EXPECT_EQ(e.Edit(16)->GetText().StdString(), "pmol");
    EXPECT_EQ(e.Method().GetCurrentIndex(), 1);

    CaliStdMethodList none;
    e.dialog->SetMethod(SV::String(), &none, 0);
    EXPECT_EQ(e.dialog->GetText().StdString(), "Stds");
    EXPECT_FALSE(e.Button(8)->IsEnabled());
}

TEST(DlgStdMethod, AddedListTakesTheTypedLinesAndTheDefault)
{
    // Lines with text become 0, empty lines are skipped; the default picks
    // the current value by exact equality. OK and Cancel of the dialog are
    // off while the edit is open.
    Editor e;
    e.dialog->AddStd(nullptr);
    EXPECT_FALSE(e.Get<SV::OKButton>(SV::RSC_OKBUTTON, 1)->IsEnabled());
    EXPECT_EQ(e.Method().GetCurrentIndex(), -1);
    e.Edit(13)->SetText(SV::String("Std C"));
    e.Edit(16)->SetText(SV::String("mg"));
    e.Get<SV::NumericField>(SV::RSC_NUMERICFIELD, 18)->SetValue(1);
    e.Get<SV::MultiLineEdit>(SV::RSC_MULTILINEEDIT, 28)
        ->SetText(SV::String("1.5\r\n2\n\nabc\n7.25\n"));
    e.Edit(30)->SetText(SV::String("2"));
    e.dialog->OkStd(nullptr);
    EXPECT_TRUE(e.Get<SV::OKButton>(SV::RSC_OKBUTTON, 1)->IsEnabled());
    const CaliStdValueList* list = e.Method().GetStdValueListByName(SV::String("Std C"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Values(*list), (std::vector<double>{1.5, 2, 0, 7.25}));
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_EQ(list->GetUnit().StdString(), "mg");
    EXPECT_EQ(list->GetDigits(), 1);
    EXPECT_EQ(e.Box(14)->GetEntryCount(), 3);

    // Emptied, the list keeps no values after the error box.
    std::vector<std::string> errors;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        errors.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    e.dialog->ModifyStd(nullptr);
    e.Get<SV::MultiLineEdit>(SV::RSC_MULTILINEEDIT, 28)->SetText(SV::String("\n\n"));
    e.dialog->OkStd(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"No standard values definied."});
    EXPECT_TRUE(e.Method().GetStdValueListByName(SV::String("Std C"))->IsEmpty());
}

TEST(DlgStdMethod, CancelAfterAddReturnsToTheEntryBefore)
{
    // Cancel of an Add puts back the method and the list that were chosen.
    Editor e;
    e.Box(14)->SelectEntryPos(1);
    e.dialog->SelectStd(e.Box(14));
    e.dialog->AddStd(nullptr);
    e.dialog->CancelStd(nullptr);
    EXPECT_EQ(e.Box(14)->GetSelectEntry().StdString(), "Std B");
    EXPECT_EQ(e.Method().GetCurrentIndex(), 1);
    e.dialog->AddMethod(nullptr);
    EXPECT_EQ(e.dialog->GetList()->GetCurrentIndex(), -1);
    e.dialog->CancelMethod(nullptr);
    EXPECT_EQ(e.Box(2)->GetSelectEntry().StdString(), "Quantity");
    EXPECT_EQ(e.dialog->GetList()->GetCurrentIndex(), 0);
}

TEST(DlgStdMethod, MethodsAreAddedRenamedAndDeletedAfterAsking)
{
    // A new method has flags 5 and equation 1; deleting asks with the list's
    // name and " Method"; No keeps it, Yes removes it and leaves none
    // selected.
    Editor e;
    e.dialog->AddMethod(nullptr);
    e.Edit(1)->SetText(SV::String("Concentration"));
    e.dialog->OkMethod(nullptr);
    ASSERT_EQ(e.dialog->GetList()->GetCount(), 2);
    EXPECT_EQ(e.Method().GetName().StdString(), "Concentration");
    EXPECT_EQ(e.Method().GetFlags(), 5);
    EXPECT_TRUE(e.Method().HasEquation(1));
    EXPECT_EQ(e.Method().GetEquationId(), 1);

    std::vector<std::string> asked;
    short answer = SV::RET_NO;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        asked.push_back(m.aTitle.StdString() + "|" + m.aText.StdString());
        return answer;
    });
    e.dialog->DeleteMethod(nullptr);
    EXPECT_EQ(e.dialog->GetList()->GetCount(), 2) << "No keeps it";
    answer = SV::RET_YES;
    e.dialog->DeleteMethod(nullptr);
    EXPECT_EQ(e.dialog->GetList()->GetCount(), 1);
    EXPECT_EQ(asked.back(), " Method|Delete method 'Concentration'?");
    EXPECT_EQ(e.dialog->GetList()->GetCurrentStdMethod(), nullptr)
        << "the index beyond the end names no method";
    EXPECT_EQ(e.Edit(1)->GetText().StdString(), "");
}

TEST(DlgStdMethod, WrittenFileReadsBackIntoTheControl)
{
    // GetMethod writes the standard methods file; an editable method of
    // the control takes its lists, and InitMethods passes the selection.
    TempDir dir;
    Editor e;
    e.dialog->AddStd(nullptr);
    e.Edit(13)->SetText(SV::String("Std C"));
    e.Get<SV::MultiLineEdit>(SV::RSC_MULTILINEEDIT, 28)->SetText(SV::String("3\n6\n"));
    e.dialog->OkStd(nullptr);
    const std::string path = dir / "d1-quant.std";
    ASSERT_TRUE(e.dialog->GetMethod(SV::String(path.c_str())));
    TestCaliCtl control;
    CaliStdMethodList& list = control.GetMethodList();
    {
        TLoader reader(path.c_str(), TLOADER_READ);
        ASSERT_EQ(reader.Read(&list), XERR_NONE);
    }
    ASSERT_EQ(list[0].GetCount(), 3);
    EXPECT_EQ(Values(list[0][2]), (std::vector<double>{3, 6}));
    e.dialog->InitMethods(&list, 0);
    EXPECT_EQ(list.GetCurrentStdValueList()->GetName().StdString(), "Std C");
}
