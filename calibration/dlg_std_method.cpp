// The standard method editor and the unit dialog.
#include "calibration/dlg_std_method.h"

#include "base/c_number.h"
#include "base/persist/text_loader.h"
#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"

#include <initializer_list>
#include <string>

namespace {

// The window style of the delete questions: Yes and No, Yes preselected.
constexpr uint32_t kQueryStyle = SV::WB_YES_NO | SV::WB_DEF_YES;

SV::ResId R(uint16_t id)
{
    return SV::ResId(id);
}

} // namespace

// Creates the controls from their resource ids, connects the handlers and leaves the dialog in its
// browsing state. There is no method list until SetMethod supplies one, which is why the handlers
// test m_list. The numbers must match the dialog resource; id 1 is used three times, by controls
// of different classes.
DlgStdMethod::DlgStdMethod(SV::Window* parent) : SV::ModalDialog(parent, R(RID))
{
    m_methodName = std::make_unique<SV::Edit>(this, R(1));
    m_methods = std::make_unique<SV::ListBox>(this, R(2));
    m_addMethod = std::make_unique<SV::PushButton>(this, R(7));
    m_modifyMethod = std::make_unique<SV::PushButton>(this, R(8));
    m_deleteMethod = std::make_unique<SV::PushButton>(this, R(9));
    m_okMethod = std::make_unique<SV::PushButton>(this, R(10));
    m_cancelMethod = std::make_unique<SV::PushButton>(this, R(11));
    m_group12 = std::make_unique<SV::GroupBox>(this, R(12));
    m_stdName = std::make_unique<SV::Edit>(this, R(13));
    m_stds = std::make_unique<SV::ListBox>(this, R(14));
    m_text15 = std::make_unique<SV::FixedText>(this, R(15));
    m_unit = std::make_unique<SV::Edit>(this, R(16));
    m_text17 = std::make_unique<SV::FixedText>(this, R(17));
    m_digits = std::make_unique<SV::NumericField>(this, R(18));
    m_addStd = std::make_unique<SV::PushButton>(this, R(21));
    m_modifyStd = std::make_unique<SV::PushButton>(this, R(22));
    m_deleteStd = std::make_unique<SV::PushButton>(this, R(23));
    m_okStd = std::make_unique<SV::PushButton>(this, R(24));
    m_cancelStd = std::make_unique<SV::PushButton>(this, R(25));
    m_values = std::make_unique<SV::ListBox>(this, R(27));
    m_valueEdit = std::make_unique<SV::MultiLineEdit>(this, R(28));
    m_text29 = std::make_unique<SV::FixedText>(this, R(29));
    m_default = std::make_unique<SV::Edit>(this, R(30));
    m_group31 = std::make_unique<SV::GroupBox>(this, R(31));
    m_group26 = std::make_unique<SV::GroupBox>(this, R(26));
    m_ok = std::make_unique<SV::OKButton>(this, R(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, R(1));

    m_methodName->Hide();
    m_methods->ChangeSelectHdl(LINK(this, DlgStdMethod, SelectMethod));
    m_stds->ChangeSelectHdl(LINK(this, DlgStdMethod, SelectStd));
    m_addMethod->ChangeClickHdl(LINK(this, DlgStdMethod, AddMethod));
    m_modifyMethod->ChangeClickHdl(LINK(this, DlgStdMethod, ModifyMethod));
    m_deleteMethod->ChangeClickHdl(LINK(this, DlgStdMethod, DeleteMethod));
    m_okMethod->ChangeClickHdl(LINK(this, DlgStdMethod, OkMethod));
    m_cancelMethod->ChangeClickHdl(LINK(this, DlgStdMethod, CancelMethod));
    m_addStd->ChangeClickHdl(LINK(this, DlgStdMethod, AddStd));
    m_modifyStd->ChangeClickHdl(LINK(this, DlgStdMethod, ModifyStd));
    m_deleteStd->ChangeClickHdl(LINK(this, DlgStdMethod, DeleteStd));
    m_okStd->ChangeClickHdl(LINK(this, DlgStdMethod, OkStd));
    m_cancelStd->ChangeClickHdl(LINK(this, DlgStdMethod, CancelStd));
    // Browsing: the edit buttons wait for Add or Modify.
    for (SV::PushButton* b :
         {m_okMethod.get(), m_cancelMethod.get(), m_okStd.get(), m_cancelStd.get()}) {
        b->Hide();
        b->Disable();
    }
    m_valueEdit->Hide();
    m_valueEdit->Disable();
    // The element type is spelled out because these pointers have different classes, from which a
    // plain braced list could not deduce a common type.
    for (SV::Window* w : std::initializer_list<SV::Window*>{
             m_stdName.get(), m_unit.get(), m_digits.get(), m_default.get(), m_group31.get()})
        w->Disable();
}

DlgStdMethod::~DlgStdMethod() = default;

void DlgStdMethod::SetMethod(const SV::String&, const CaliStdMethodList* list, unsigned short)
{
    // A null list leaves the dialog and any earlier copy as they were.
    if (!list) return;
    if (m_list) {
        *m_list = *list;
    } else {
        // The first call creates the copy and later calls assign into the same object, so a
        // pointer obtained from GetList stays valid.
        m_list = std::make_unique<CaliStdMethodList>(*list);
    }
    FillMethods();
    const CaliStdMethod* method = m_list->GetCurrentStdMethod();
    if (method) {
        m_methods->SelectEntry(method->GetName());
        SetText(method->GetName() + " Stds");
    } else {
        m_methods->SetNoSelection();
        SetText(SV::String("Stds"));
    }
    // Called directly to fill the standards, the values and the button states from the entry
    // selected above.
    SelectMethod(m_methods.get());
}

bool DlgStdMethod::GetMethod(const SV::String& path)
{
    // Without a list or a path nothing is written. Only the dialog's copy is saved; the caller's
    // own list is not touched here.
    if (!m_list || path.IsEmpty()) return false;
    // The renaming into place is part of the save: its failure is one too.
    return TLoader::WriteWhole(path.GetStr(), m_list.get()) == XERR_NONE;
}

void DlgStdMethod::InitMethods(CaliStdMethodList* list, unsigned short) const
{
    if (!list || !m_list) return;
    // Only the selection is carried over, not the edited content. The method is matched by index,
    // so list must already hold the same methods in the same order. The index is set first because
    // the next line fetches the method it makes current.
    list->SetCurrentIndex(m_list->GetCurrentIndex());
    CaliStdMethod* method = list->GetCurrentStdMethod();
    const CaliStdValueList* std = m_list->GetCurrentStdValueList();
    if (method && std) method->SetCurrentStdValueList(std->GetName());
}

void DlgStdMethod::FillMethods()
{
    // Emptying the box also drops its selection, so callers select an entry again afterwards.
    m_methods->Clear();
    if (!m_list) return;
    for (const CaliStdMethod& m : *m_list)
        m_methods->InsertEntry(m.GetName());
}

void DlgStdMethod::FillStds(const CaliStdMethod& method)
{
    m_stds->Clear();
    for (const CaliStdValueList& l : method)
        m_stds->InsertEntry(l.GetName());
}

void DlgStdMethod::EnableClose(bool on)
{
    // OK and Cancel are blocked while an edit is open, because the typed text is not in the copy
    // yet. ModifyMethod and ModifyStd switch them off; CancelMethod and CancelStd switch them on
    // again.
    m_ok->Enable(on);
    m_cancel->Enable(on);
}

// --- Browsing ---------------------------------------------------------------------

int32_t DlgStdMethod::SelectMethod(SV::ListBox*)
{
    if (!m_list) return 1;
    // The box is the source here: its selection is written into the list as the current method.
    // Code that wants another method current must therefore select it in the box before calling
    // this.
    const uint16_t pos = m_methods->GetSelectEntryPos();
    m_list->SetCurrentStdMethod(pos == SV::LISTBOX_ENTRY_NOTFOUND ? SV::String()
                                                                  : m_methods->GetSelectEntry());
    CaliStdMethod* method = m_list->GetCurrentStdMethod();
    // Without a method the dependent controls are emptied, and the buttons that need an existing
    // method or standard are disabled.
    if (!method) {
        m_methodName->SetText(SV::String());
        m_stds->Clear();
        m_values->Clear();
        m_stdName->SetText(SV::String());
        m_unit->SetText(SV::String());
        m_default->SetText(SV::String());
        m_digits->SetValue(0);
        for (SV::PushButton* b :
             {m_modifyMethod.get(), m_deleteMethod.get(), m_modifyStd.get(), m_deleteStd.get()})
            b->Disable();
        return 1;
    }
    m_modifyMethod->Enable();
    m_deleteMethod->Enable();
    m_methodName->SetText(method->GetName());
    // The box must be filled before SelectStd runs, since that takes the method's current standard
    // from the box's selection.
    method->FillStdBox(m_stds.get(), false);
    if (method->GetCurrentStdValueList()) {
        SelectStd(m_stds.get());
    } else {
        // The method has no current standard, so the fields of the previous one must not stay
        // visible.
        m_values->Clear();
        m_stdName->SetText(SV::String());
        m_unit->SetText(SV::String());
        m_default->SetText(SV::String());
        m_digits->SetValue(0);
        m_modifyStd->Disable();
        m_deleteStd->Disable();
    }
    return 1;
}

int32_t DlgStdMethod::SelectStd(SV::ListBox*)
{
    CaliStdMethod* method = m_list ? m_list->GetCurrentStdMethod() : nullptr;
    // Leaves the fields alone; SelectMethod has its own branch that clears them when there is no
    // method.
    if (!method) return 1;
    const uint16_t pos = m_stds->GetSelectEntryPos();
    method->SetCurrentStdValueList(pos == SV::LISTBOX_ENTRY_NOTFOUND ? SV::String()
                                                                     : m_stds->GetSelectEntry());
    // Read back from the method instead of relying on the selection, so that the fields show what
    // the method really holds as current.
    const CaliStdValueList* list = method->GetCurrentStdValueList();
    if (!list) {
        m_stdName->SetText(SV::String());
        m_unit->SetText(SV::String());
        m_default->SetText(SV::String());
        m_digits->SetValue(0);
        m_values->Clear();
        m_modifyStd->Disable();
        m_deleteStd->Disable();
        return 1;
    }
    m_modifyStd->Enable();
    m_deleteStd->Enable();
    m_stdName->SetText(list->GetName());
    m_unit->SetText(list->GetUnit());
    m_digits->SetValue(list->GetDigits());
    list->FillValueBox(m_values.get());
    m_default->SetText(list->GetCurrentValueText());
    return 1;
}

// --- Editing a method ----------------------------------------------------------------

int32_t DlgStdMethod::AddMethod(SV::PushButton*)
{
    if (!m_list) return 1;
    // Must come before SetNoSelection, which would lose the position. CancelMethod uses it to
    // return to the old entry when adding is given up.
    m_savedPos = m_methods->GetSelectEntryPos();
    m_methods->SetNoSelection();
    m_methodName->SetText(SV::String());
    // With no current method, OkMethod appends a new one; otherwise it would rename the method
    // that was selected before.
    m_list->SetCurrentIndex(-1);
    return ModifyMethod(nullptr);
}

int32_t DlgStdMethod::ModifyMethod(SV::PushButton*)
{
    // Only switches the controls to editing; the copy changes in OkMethod. The method box is
    // disabled so that the current method cannot change under the edit, and the standards' buttons
    // so that the two kinds of editing never overlap.
    EnableClose(false);
    m_methodName->Enable();
    m_methodName->GrabFocus();
    m_methods->Disable();
    for (SV::PushButton* b : {m_addMethod.get(), m_modifyMethod.get(), m_deleteMethod.get()})
        b->Hide();
    for (SV::PushButton* b : {m_okMethod.get(), m_cancelMethod.get()}) {
        b->Enable();
        b->Show();
    }
    for (SV::PushButton* b : {m_addStd.get(), m_modifyStd.get(), m_deleteStd.get()})
        b->Disable();
    return 1;
}

int32_t DlgStdMethod::OkMethod(SV::PushButton*)
{
    if (!m_list) return 1;
    const SV::String name = m_methodName->GetText();
    // The current method decides between the two cases: after Modify it is still set and gets the
    // new name, after Add there is none and an entry is created.
    if (CaliStdMethod* method = m_list->GetCurrentStdMethod()) {
        method->SetName(name);
    } else {
        m_list->AddEntry(CaliStdMethod(name, SV::String()));
        m_list->SetCurrentStdMethod(name);
    }
    // The box needs the new name before CancelMethod, which looks the method up by name to select
    // it.
    FillMethods();
    return CancelMethod(nullptr);
}

int32_t DlgStdMethod::CancelMethod(SV::PushButton*)
{
    // Cancel and OK both end here; only the controls are restored, and a change made by OkMethod
    // stays. These buttons are enabled before SelectMethod runs, because it disables Modify and
    // Delete again when there is nothing for them to act on.
    for (SV::PushButton* b : {m_addStd.get(), m_modifyStd.get(), m_deleteStd.get()})
        b->Enable();
    for (SV::PushButton* b : {m_okMethod.get(), m_cancelMethod.get()}) {
        b->Hide();
        b->Disable();
    }
    for (SV::PushButton* b : {m_addMethod.get(), m_modifyMethod.get(), m_deleteMethod.get()})
        b->Show();
    m_methods->Enable();
    m_methodName->Disable();
    const CaliStdMethod* method = m_list ? m_list->GetCurrentStdMethod() : nullptr;
    // After OK or a cancelled Modify the list still has a current method. After a cancelled Add it
    // has none, and the position saved by AddMethod brings the old entry back.
    if (method)
        m_methods->SelectEntry(method->GetName());
    else if (m_savedPos != SV::LISTBOX_ENTRY_NOTFOUND)
        m_methods->SelectEntryPos(m_savedPos);
    // Makes the selected entry current in the list again and overwrites the name field, which
    // discards text that was not accepted.
    SelectMethod(m_methods.get());
    EnableClose(true);
    return 1;
}

int32_t DlgStdMethod::DeleteMethod(SV::PushButton*)
{
    if (!m_list) return 1;
    if (CaliStdMethod* method = m_list->GetCurrentStdMethod()) {
        SV::QueryBox box(this, kQueryStyle, "Delete method '" + method->GetName() + "'?");
        box.SetText(m_list->GetName() + " Method");
        // Any answer but Yes leaves the copy unchanged. The method pointer must not be used after
        // the removal, so the code below asks the list again.
        if (box.Execute() == SV::RET_YES) m_list->RemoveAt(m_list->GetCurrentIndex());
    }
    // Refilled after either answer; the selection then follows whatever method the list reports as
    // current.
    FillMethods();
    if (const CaliStdMethod* method = m_list->GetCurrentStdMethod())
        m_methods->SelectEntry(method->GetName());
    else
        m_methods->SetNoSelection();
    SelectMethod(m_methods.get());
    return 1;
}

// --- Editing a standard list -----------------------------------------------------------

int32_t DlgStdMethod::AddStd(SV::PushButton*)
{
    CaliStdMethod* method = m_list ? m_list->GetCurrentStdMethod() : nullptr;
    // Saved before the selection is cleared below. AddMethod uses the same field, which works
    // because the buttons of one side are disabled while the other is edited.
    m_savedPos = m_stds->GetSelectEntryPos();
    m_stdName->SetText(SV::String());
    m_stds->SetNoSelection();
    m_unit->SetText(SV::String());
    m_digits->SetValue(0);
    m_default->SetText(SV::String());
    // Has to precede ModifyStd, which loads the values of the current standard into the editor.
    // With none current the editor starts empty, and OkStd adds a list instead of changing one.
    if (method) method->SetCurrentIndex(-1);
    return ModifyStd(nullptr);
}

int32_t DlgStdMethod::ModifyStd(SV::PushButton*)
{
    EnableClose(false);
    // The method side is locked so that OkStd writes into the method that was current when editing
    // began.
    m_methods->Disable();
    for (SV::PushButton* b : {m_addMethod.get(), m_modifyMethod.get(), m_deleteMethod.get()})
        b->Disable();
    m_stds->Disable();
    m_stdName->Enable();
    m_unit->Enable();
    m_digits->Enable();
    // Writes one value per line. Values shown as 1.5 and 10 become "1.5\n10\n"; OkStd skips the
    // empty piece after the last line break.
    std::string text;
    const CaliStdMethod* method = m_list ? m_list->GetCurrentStdMethod() : nullptr;
    if (const CaliStdValueList* list = method ? method->GetCurrentStdValueList() : nullptr)
        for (int i = 0; i < list->GetCount(); ++i)
            text += list->GetValueText(unsigned(i)).StdString() + "\n";
    m_valueEdit->SetText(SV::String(text.c_str()));
    // The list box only displays values, so it gives way to the multi-line edit until CancelStd
    // swaps them back.
    m_values->Hide();
    m_valueEdit->Show();
    m_valueEdit->Enable();
    m_default->Enable();
    m_group31->Enable();
    for (SV::PushButton* b : {m_addStd.get(), m_modifyStd.get(), m_deleteStd.get()})
        b->Hide();
    for (SV::PushButton* b : {m_okStd.get(), m_cancelStd.get()}) {
        b->Enable();
        b->Show();
    }
    m_stdName->GrabFocus();
    return 1;
}

int32_t DlgStdMethod::OkStd(SV::PushButton*)
{
    CaliStdMethod* method = m_list ? m_list->GetCurrentStdMethod() : nullptr;
    // Without a method there is nothing to hold the standard, so only the browsing state is
    // restored.
    if (!method) return CancelStd(nullptr);
    // The fields have to be read before CancelStd runs, since its call of SelectStd overwrites
    // them from the stored list.
    const SV::String name = m_stdName->GetText();
    const short digits = short(m_digits->GetValue());
    if (CaliStdValueList* list = method->GetCurrentStdValueList()) {
        list->SetName(name);
        list->SetUnit(m_unit->GetText());
        list->SetDigits(digits);
    } else {
        method->AddEntry(CaliStdValueList(name, m_unit->GetText(), digits));
        // Makes the new list current, so that the block below fills it in the same way as an
        // existing one.
        method->SetCurrentStdValueList(name);
    }
    // Puts the new or changed name into the box, where CancelStd looks for it.
    FillStds(*method);
    if (CaliStdValueList* list = method->GetCurrentStdValueList()) {
        // The text replaces all values; nothing is merged with the old ones.
        list->Clear();
        std::string text = m_valueEdit->GetText().StdString();
        std::string lines;
        // Brings the line ends to a single form: "1\r\n2\r3" becomes "1\n2\n3". The line feed
        // after a carriage return is skipped, so that the pair does not count as two breaks.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                lines += '\n';
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                lines += text[i];
            }
        }
        size_t start = 0;
        // Start may equal the length, for which substr returns an empty string. For "5\n" the
        // pieces are "5" and an empty one, and then start is 3 and the loop ends.
        while (start <= lines.size()) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            const std::string line = lines.substr(start, end - start);
            // Only completely empty lines are dropped; a line with just a space is still
            // converted.
            if (!line.empty()) list->Add(StdValue(CNumber::ToDouble(SV::String(line.c_str())), 0));
            start = end + 1;
        }
        // The message does not stop the operation: the list stays in the method without values,
        // and editing ends as usual.
        if (list->IsEmpty())
            SV::ErrorBox(this, SV::WB_OK, SV::String("No standard values definied.")).Execute();
        // The default is found by its value, not by its line, so this must wait until the new
        // values have been added.
        list->SetCurrentIndex(int(list->GetIndexByValue(CNumber::ToDouble(m_default->GetText()))));
    }
    return CancelStd(nullptr);
}

int32_t DlgStdMethod::CancelStd(SV::PushButton*)
{
    // Shared end of OK and Cancel, like CancelMethod: it restores the controls and leaves alone
    // what OkStd has stored.
    for (SV::PushButton* b : {m_okStd.get(), m_cancelStd.get()}) {
        b->Hide();
        b->Disable();
    }
    // Showing is enough, because ModifyStd hid these buttons without disabling them; SelectStd
    // below then sets Modify and Delete to suit the selection.
    for (SV::PushButton* b : {m_addStd.get(), m_modifyStd.get(), m_deleteStd.get()})
        b->Show();
    m_valueEdit->Disable();
    m_valueEdit->Hide();
    m_values->Show();
    for (SV::Window* w : std::initializer_list<SV::Window*>{m_default.get(), m_group31.get(),
                                                            m_digits.get(), m_unit.get()})
        w->Disable();
    m_stds->Enable();
    m_stdName->Disable();
    for (SV::PushButton* b : {m_addMethod.get(), m_modifyMethod.get(), m_deleteMethod.get()})
        b->Enable();
    m_methods->Enable();
    const CaliStdMethod* method = m_list ? m_list->GetCurrentStdMethod() : nullptr;
    const CaliStdValueList* list = method ? method->GetCurrentStdValueList() : nullptr;
    // A cancelled Add leaves no current list, so the entry saved by AddStd is selected instead.
    if (list)
        m_stds->SelectEntry(list->GetName());
    else if (m_savedPos != SV::LISTBOX_ENTRY_NOTFOUND)
        m_stds->SelectEntryPos(m_savedPos);
    // Takes the selected entry as the current list again, which undoes the -1 set by AddStd, and
    // reloads the fields from stored data.
    SelectStd(m_stds.get());
    EnableClose(true);
    return 1;
}

int32_t DlgStdMethod::DeleteStd(SV::PushButton*)
{
    CaliStdMethod* method = m_list ? m_list->GetCurrentStdMethod() : nullptr;
    const CaliStdValueList* list = method ? method->GetCurrentStdValueList() : nullptr;
    if (method && list) {
        SV::QueryBox box(this, kQueryStyle, "Delete standard '" + list->GetName() + "'?");
        box.SetText(method->GetName());
        // Neither the list pointer nor its name may be used once the entry is removed.
        if (box.Execute() == SV::RET_YES) method->RemoveAt(method->GetCurrentIndex());
    }
    // Refills the standards through the method. The selection in the method box has not changed,
    // so the same method stays current.
    SelectMethod(m_methods.get());
    return 1;
}

// --- DlgStdUnit -------------------------------------------------------------------------

DlgStdUnit::DlgStdUnit(SV::Window* parent, const SV::String& title)
    : SV::ModalDialog(parent, SV::ResId(RID))
{
    // The unit lives only in the combo box: SetUnit writes its text and GetUnit reads it back.
    m_name = std::make_unique<SV::FixedText>(this, SV::ResId(32));
    m_unit = std::make_unique<SV::ComboBox>(this, SV::ResId(33));
    SetText(title);
}

DlgStdUnit::~DlgStdUnit() = default;

void DlgStdUnit::SetName(const SV::String& name)
{
    // A name "Zinc" is shown as "Zinc Unit".
    m_name->SetText(name + " Unit");
}

void DlgStdUnit::SetUnit(const SV::String& unit)
{
    m_unit->SetText(unit);
}

SV::String DlgStdUnit::GetUnit() const
{
    // Returns the box's present text whether or not the dialog was confirmed, so the caller has to
    // look at the dialog's result before using it.
    return m_unit->GetText();
}
