#pragma once
// The two dialogs around the reasons of trailed changes: the reason list
// of a study's GxP settings ("Audit Trail Reason List", kept by an
// administrator) and the confirmation of a change ("Audit Trail
// Confirmation"), which shows who changed what and when and asks for the
// reason, offering the prepared ones. Both are built from the module's
// resources (the caller makes them current) and centred on their parent.

#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class AuditTrailInfo;
class GlpInfo;

// The administrator's list of prepared reasons: Add appends the edit's text
// (equal texts may be added again, an empty one not), Modify replaces the
// selected entry in place, Delete removes it without asking.
class DlgReasonList : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RES_ID = 259
    };

    DlgReasonList(SV::Window* parent, const std::vector<SV::String>& reasons);
    ~DlgReasonList() override;

    // The entries of the list, in their order.
    std::vector<SV::String> GetReasons() const;

    SV::Edit& GetEdit() { return m_edit; }
    SV::ListBox& GetList() { return m_list; }
    SV::PushButton& GetAdd() { return m_add; }
    SV::PushButton& GetModify() { return m_modify; }
    SV::PushButton& GetDelete() { return m_delete; }

private:
    int32_t SelectHdl(SV::ListBox* list);
    int32_t EditHdl(SV::Edit* edit);
    int32_t AddHdl(SV::PushButton* button);
    int32_t ModifyHdl(SV::PushButton* button);
    int32_t DeleteHdl(SV::PushButton* button);
    void UpdateButtons();

    SV::Edit m_edit;
    SV::ListBox m_list;
    SV::PushButton m_add;
    SV::PushButton m_modify;
    SV::PushButton m_delete;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

// Runs the reason list dialog on the settings' reasons (the resources of
// the GxP control current): OK replaces them by the dialog's list and marks
// the settings modified, Cancel leaves them as they were. False only when
// the dialog cannot be made.
bool EditReasonList(SV::Window* parent, GlpInfo& settings);

// The confirmation of one change: the user and time, the change texts (one
// a line; what is typed there is not read), and the reason with the
// prepared ones in its list. OK refuses an empty reason; any other text is
// taken as it stands.
class DlgAuditTrail : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RES_ID = 258
    };

    DlgAuditTrail(SV::Window* parent, const AuditTrailInfo& info,
                  const std::vector<SV::String>& reasons);
    ~DlgAuditTrail() override;

    // The 3D frame around the change texts.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    SV::String GetReason() const { return m_reason.GetText(); }

    SV::FixedText& GetUser() { return m_user; }
    SV::MultiLineEdit& GetChanges() { return m_changes; }
    SV::ComboBox& GetReasonBox() { return m_reason; }

    static const char* const EMPTY_REASON_TEXT;

private:
    int32_t OkHdl(SV::OKButton* button);

    SV::FixedText m_user;
    SV::MultiLineEdit m_changes;
    SV::FixedText m_label;
    SV::ComboBox m_reason;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};
