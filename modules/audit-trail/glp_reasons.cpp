/*
 * Runs two modal dialogs: one edits the list of prepared reasons in the GxP settings, the other
 * shows an audit-trail entry and asks for the reason for its changes. EditReasonList hands the
 * texts to DlgReasonList, whose handlers work on the list box alone, and stores the result only on
 * OK. DlgAuditTrail offers such a list in m_reason and closes by OK only when a reason is given.
 */
#include "modules/audit-trail/glp_reasons.h"

#include "base/audit_trail_info.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/time_util.h"
#include "gui/draw_helpers.h"
#include "gui/gdi_util.h"
#include "modules/audit-trail/glp_info.h"
#include "platform/sv/font.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"

#include <memory>
#include <new>

// ------------------------------------------------------------ DlgReasonList

DlgReasonList::DlgReasonList(SV::Window* parent, const std::vector<SV::String>& reasons)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_edit(this, SV::ResId(1)),
      m_list(this, SV::ResId(1)), m_add(this, SV::ResId(1)), m_modify(this, SV::ResId(2)),
      m_delete(this, SV::ResId(3)), m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    // The controls above are loaded from the dialog's resource, so it is released only after they
    // are built.
    FreeResource();
    m_list.ChangeSelectHdl(LINK(this, DlgReasonList, SelectHdl));
    m_edit.ChangeModifyHdl(LINK(this, DlgReasonList, EditHdl));
    m_add.ChangeClickHdl(LINK(this, DlgReasonList, AddHdl));
    m_modify.ChangeClickHdl(LINK(this, DlgReasonList, ModifyHdl));
    m_delete.ChangeClickHdl(LINK(this, DlgReasonList, DeleteHdl));
    m_list.Clear();
    for (const SV::String& reason : reasons)
        m_list.InsertEntry(reason);
    m_edit.SetText(SV::String());
    UpdateButtons();
    if (parent) GdiUtil::CenterOnParent(*this);
}

DlgReasonList::~DlgReasonList() = default;

std::vector<SV::String> DlgReasonList::GetReasons() const
{
    std::vector<SV::String> reasons;
    for (uint16_t i = 0; i < m_list.GetEntryCount(); ++i)
        reasons.push_back(m_list.GetEntry(i));
    return reasons;
}

// Add needs a text, Delete a selection, Modify both. The handlers call this after their own
// changes to the edit or the list, so that the buttons match the new state.
void DlgReasonList::UpdateButtons()
{
    const bool text = !m_edit.GetText().IsEmpty();
    const bool selected = m_list.GetSelectEntryCount() > 0;
    m_add.Enable(text);
    m_modify.Enable(text && selected);
    m_delete.Enable(selected);
}

int32_t DlgReasonList::SelectHdl(SV::ListBox*)
{
    if (m_list.GetSelectEntryCount() > 0) m_edit.SetText(m_list.GetSelectEntry());
    UpdateButtons();
    // Marks the whole text, so that typing replaces it.
    m_edit.SetSelection(SV::Selection(0, 0x7FFF));
    m_edit.GrabFocus();
    return 0;
}

int32_t DlgReasonList::EditHdl(SV::Edit*)
{
    UpdateButtons();
    return 0;
}

int32_t DlgReasonList::AddHdl(SV::PushButton*)
{
    const SV::String text = m_edit.GetText();
    if (text.IsEmpty()) return 0;
    m_list.InsertEntry(text);
    m_edit.SetText(SV::String());
    UpdateButtons();
    m_edit.GrabFocus();
    return 0;
}

int32_t DlgReasonList::ModifyHdl(SV::PushButton*)
{
    const SV::String text = m_edit.GetText();
    const uint16_t at = m_list.GetSelectEntryPos();
    if (text.IsEmpty() || at == SV::LISTBOX_ENTRY_NOTFOUND) return 0;
    // An entry is replaced by removing it and inserting the new text at the position read
    // beforehand.
    m_list.RemoveEntry(at);
    m_list.InsertEntry(text, at);
    m_edit.SetText(SV::String());
    // With the edit empty and nothing selected, UpdateButtons turns off all three buttons.
    m_list.SetNoSelection();
    UpdateButtons();
    return 0;
}

// The edit keeps its text, so an entry just selected and deleted can be put back with Add.
int32_t DlgReasonList::DeleteHdl(SV::PushButton*)
{
    const uint16_t at = m_list.GetSelectEntryPos();
    if (at == SV::LISTBOX_ENTRY_NOTFOUND) return 0;
    m_list.RemoveEntry(at);
    UpdateButtons();
    return 0;
}

// Returns false only when there is no memory for the dialog object. Cancel gives true as well and
// leaves the settings as they were, so the result does not tell whether anything changed.
bool EditReasonList(SV::Window* parent, GlpInfo& settings)
{
    std::unique_ptr<DlgReasonList> dialog(new (std::nothrow)
                                              DlgReasonList(parent, settings.GetReasonTexts()));
    if (!dialog) return false;
    if (dialog->Execute() == SV::RET_OK) {
        settings.SetReasonTexts(dialog->GetReasons());
        // Set on every OK, even if the list is the same as before.
        settings.SetModified(true);
    }
    return true;
}

// ------------------------------------------------------------ DlgAuditTrail

const char* const DlgAuditTrail::EMPTY_REASON_TEXT = "Please give a reason for the changes.";

DlgAuditTrail::DlgAuditTrail(SV::Window* parent, const AuditTrailInfo& info,
                             const std::vector<SV::String>& reasons)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_user(this, SV::ResId(1)),
      m_changes(this, SV::ResId(1)), m_label(this, SV::ResId(2)), m_reason(this, SV::ResId(1)),
      m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    SV::Font font = m_changes.GetFont();
    font.ChangeTransparent(true);
    m_changes.ChangeFont(font);
    m_ok.ChangeClickHdl(LINK(this, DlgAuditTrail, OkHdl));

    m_user.SetText(NameUtil::FormatNameStamp(info.GetUserName(), info.GetUserId()) + ", " +
                   TimeUtil::ConvertToLongDateISO8601TimeString(info.GetTimeStamp()));
    // The edit takes line feeds; what the user types there is never read.
    SV::String changes = info.GetChanges();
    changes.ConvertLineEnd(SV::LINEEND_LF);
    m_changes.SetText(changes);
    for (const SV::String& reason : reasons)
        m_reason.InsertEntry(reason);
    // A reason already in the entry is preset, whether or not it is among the offered ones.
    m_reason.SetText(info.GetReason());
    if (parent) GdiUtil::CenterOnParent(*this);
    m_reason.GrabFocus();
}

DlgAuditTrail::~DlgAuditTrail() = default;

void DlgAuditTrail::Paint(const SV::T_RECTANGLE<short>& rect)
{
    SV::ModalDialog::Paint(rect);
    const SV::T_POINT<short> at = m_changes.GetPosPixel();
    const SV::T_SIZE<short> size = m_changes.GetSizePixel();
    SV::T_RECTANGLE<short> frame(at, size);
    // Drawn after the base class has painted, and one pixel larger on each side, so that the frame
    // lies around the control and not under it.
    DrawIn3DRect(*this, InflateRectangle(frame, short(1), short(1)));
}

// Without a reason the dialog stays open and the focus returns to the field; otherwise EndDialog
// makes Execute return RET_OK.
int32_t DlgAuditTrail::OkHdl(SV::OKButton*)
{
    if (m_reason.GetText().IsEmpty()) {
        SV::ErrorBox(this, SV::WB_OK, SV::String(EMPTY_REASON_TEXT)).Execute();
        m_reason.GrabFocus();
        return 0;
    }
    EndDialog(SV::RET_OK);
    return 1;
}
