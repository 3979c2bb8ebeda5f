// What the audit-trail data writes into the trail: the first entry of a
// new evaluation, the signed entry of a save, the finishing entry, the
// changes of every command with their reasons, the conversion.
#include "modules/audit-trail/glp_doc_data.h"

#include "base/geometry/format_util.h"
#include "base/version.h"
#include "framework/app/x_app.h"
#include "framework/files/signing_keys.h"
#include "framework/files/x_file_commands.h"
#include "framework/x_ids.h"
#include "image/access/image_file_access.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_local.h"
#include "modules/audit-trail/glp_info.h"
#include "modules/audit-trail/glp_reasons.h"
#include "modules/audit-trail/glp_trail_filter.h"
#include "modules/audit-trail/trail_chain.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"

using namespace GlpDocLocal;

// Replaces the trail the object holds: the lock is given up first, then the old trail goes, and a
// fresh working file is created with the entry from StartInfo as its first.
void GlpDocData::StartTrail()
{
    Unlock();
    (void)m_trail.Delete();
    (void)m_trail.Create(NewWorkingName(), StartInfo(true));
}

// Only builds the entry and writes nothing. Without the image the entry ends after the start line
// and the master table line, and no statement on the measurement digest is made.
AuditTrailInfo GlpDocData::StartInfo(bool withImage) const
{
    AuditTrailInfo first = UserInfo();
    first.AddChange(GENERAL_ID, StudyName() + " evaluation started", true);
    if (m_settings && m_settings->HasFlag(GlpInfo::MASTER_NAME_TABLE))
        first.AddChange(GENERAL_ID, MasterTableText(), true);
    // An empty holder stands for "no image wanted", so that case and an image without file access
    // leave through the same return below.
    const SmartLoadableFromLibrary<ImageFileAccess> access =
        withImage ? ImageAccessOf(Data()) : SmartLoadableFromLibrary<ImageFileAccess>();
    if (!access) return first;
    const SV::String digest = FormatUtil::FormatDigest(Data()->GetRawDataDigest(), false);
    // "Verified" needs a digest the format declares and the file's own to
    // compare it with.
    if (access->HasFormatImageDigest() && access->HasImageFileDigest() &&
        access->HasVerifiedImageDigest())
        first.AddChange(GENERAL_ID,
                        "21 CFR Part 11 compliance: verified measurement digest " + digest, true);
    else if (access->HasImageFileDigest())
        first.AddChange(GENERAL_ID,
                        "21 CFR Part 11 compliance: generated measurement digest " + digest, true);
    else
        first.AddChange(GENERAL_ID,
                        SV::String("21 CFR Part 11 violation: measurement digest not available"),
                        true);
    const SV::String& comment = access->GetComment();
    // Only the text from the found phrase on is recorded: in "Gel 7, processed image: smoothed"
    // the phrase starts at 7, and "Gel 7, " is left out.
    const uint16_t at = comment.Search("processed image");
    if (at != SV::STRING_NOTFOUND)
        first.AddChange(GENERAL_ID, "21 CRF Part 11 remark:\n" + comment.Copy(at), true);
    return first;
}

// Words the entry of a save. The test of the signer is the same as in SessionSignature, so for the
// same signer the text names the key that the signature is made with.
AuditTrailInfo GlpDocData::SignatureInfo(const SV::String& signer, bool autosave,
                                         const SV::String& copyOf) const
{
    AuditTrailInfo info = UserInfo();
    const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner();
    const SV::String what(autosave ? "Autosave copy signed" : "Evaluation saved and signed");
    if (user && signer == user->login)
        info.AddChange(GENERAL_ID, what + " by " + user->fullName + " (" + user->login + ")", true);
    else
        info.AddChange(GENERAL_ID, what + " with the installation's key", true);
    // An empty name means that the save is not a copy, and the entry gets no second line.
    if (!copyOf.IsEmpty())
        info.AddChange(GENERAL_ID, "Saved as a copy of the evaluation " + copyOf, true);
    return info;
}

// The signature holds only a plain pointer to the key, which `holder` owns. The caller must keep
// `holder` alive until the entry is signed, else the pointer dangles.
TrailSignature GlpDocData::SessionSignature(const SV::String& signer, const SV::String& identity,
                                            std::shared_ptr<const MessageSigner>& holder) const
{
    const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner();
    const bool own = user && signer == user->login;
    SigningKeys::SaveKey key = SigningKeys::ForSave(own);
    // Only the signer is moved out of the result; its login is still read below.
    holder = std::move(key.signer);
    TrailSignature signature;
    signature.signer = key.login;
    signature.certifier = own ? user->fingerprint : SV::String();
    signature.identity = identity;
    // The entries collected in m_unverified go into the signature, so that the save itself states
    // which ones it does not vouch for.
    signature.unverified = EntryRangesText(m_unverified);
    signature.key = holder.get();
    return signature;
}

// Writes the finishing entry once, signed if a signature is given. XERR_NONE also comes back when
// there was nothing to do: no settings, already finished, or this way of finishing not switched
// on.
XERROR GlpDocData::FinishEvaluation(uint16_t reason, const TrailSignature* signature)
{
    if (!m_settings || m_settings->HasFlag(GlpInfo::FINISHED)) return XERR_NONE;
    // `reason` carries two groups of bits: 0x0070 picks the setting that must be on, 0x0700 names
    // the occasion. With 0x0210 the setting 0x0010 is asked for, the text says "closing the
    // image", and 0x0200 is stored beside FINISHED.
    if (!m_settings->HasFlag(uint16_t(reason & 0x0070))) return XERR_NONE;
    AuditTrailInfo info = UserInfo();
    SV::String text = StudyName() + " evaluation finished by ";
    if (reason & 0x0200)
        text += "closing the image";
    else if (reason & 0x0100)
        text += "saving the evaluation";
    else if (reason & 0x0400)
        text += "explicit stop";
    info.AddChange(GENERAL_ID, text, true);
    // Closing the image can add this entry behind the last save. Adopt accepts entries behind the
    // saved count only with this flag; without it the next opening would refuse the trail.
    const uint16_t flags = (reason & 0x0200) ? AuditTrailEntry::FLAG_NO_DIGEST : 0;
    const XERROR e =
        signature ? m_trail.AppendSigned(info, flags, *signature) : m_trail.Append(info, flags);
    // The flags change only once the entry is written; after a failure the evaluation still counts
    // as unfinished and the call can be repeated.
    if (e != XERR_NONE) return e;
    m_settings->SetFlag(GlpInfo::IN_PROCESS, false);
    m_settings->SetFlag(uint16_t(GlpInfo::FINISHED | (reason & 0x0700)), true);
    RefreshWindow();
    if (XApp* app = XApp::Get()) app->MsgToAll(XID, MSG_TRAIL_CHANGED, 0, Data());
    SetDirty();
    return XERR_NONE;
}

// --- recording ----------------------------------------------------------------

bool GlpDocData::TrailChanges(AuditTrailInfo& info, SV::Window* parent)
{
    // The recovery gets an entry of its own, ahead of the opening. The text is cleared before the
    // append, so it is tried once only, even if writing fails.
    if (info.GetTag() == XAppTrailInfo::TRAIL_EVALUATION_OPENED && !m_recoveredText.IsEmpty()) {
        AuditTrailInfo recovered = UserInfo();
        recovered.AddChange(GENERAL_ID, m_recoveredText, true);
        m_recoveredText = SV::String();
        if (AppendChanges(recovered)) RefreshWindow();
    }
    // From here on true holds the command back and false lets it go on. The first check that
    // returns true ends the method, before the command's own changes are recorded.
    if (CheckConversion(info, parent)) return true;
    if (CheckReadOnly(info, parent)) return true;
    if (CheckBook(info, parent)) return true;
    if (CheckOlderVersion(info, parent)) return true;
    // A command that changed nothing (a dialog confirmed as it was) leaves
    // no entry of who and when without a what.
    if (info.GetChangeList().empty()) return false;
    if (m_settings && m_settings->CheckTrail(info)) {
        // Done before the dialog, so that the list the user gives a reason for is the one
        // recorded.
        info.RemoveDuplicateChanges();
        if (!AskReason(info, parent)) return true;
    } else {
        // Changes the settings do not record can still carry a warning; any answer but Yes holds
        // the command back.
        if (info.HasWarning() &&
            SV::QueryBox(ParentOf(parent), SV::WB_YES_NO, info.GetWarning()).Execute() !=
                SV::RET_YES)
            return true;
        // A region that took its name from the master name table is
        // recorded whatever the settings say, without a reason.
        if (!info.QueryTrail(GLPDATA_MASTER_NAME, true)) return false;
    }
    // A change that cannot be written to the trail is not let through.
    if (!AppendChanges(info)) return true;
    RefreshWindow();
    return false;
}

// Shows the error itself, so callers need only the result. The document becomes dirty even when
// the append fails.
bool GlpDocData::AppendChanges(const AuditTrailInfo& info)
{
    const XERROR e = m_trail.Append(info, 0);
    if (e != XERR_NONE) ShowXErrorMessage(e, TRAIL_FILE_TEXT);
    SetDirty();
    return e == XERR_NONE;
}

// False means the user cancelled. Changes that need no confirmation pass without a dialog and
// without a reason.
bool GlpDocData::AskReason(AuditTrailInfo& info, SV::Window* parent)
{
    if (!info.HasChangesToConfirm()) return true;
    XAppExtension* extension = GetExtension();
    // The dialog runs with the extension's resources. The inner block destroys it before the
    // previous manager is put back.
    SV::ResMgr* previous = extension ? extension->SetResManager() : nullptr;
    bool confirmed = false;
    {
        DlgAuditTrail dialog(ParentOf(parent), info,
                             m_settings ? m_settings->GetReasonTexts() : std::vector<SV::String>());
        if (dialog.Execute() == SV::RET_OK) {
            info.SetReason(dialog.GetReason());
            confirmed = true;
        }
    }
    if (extension) SV::Resource::SetResManager(previous);
    return confirmed;
}

// Sorts by version: a newer evaluation is refused, even on opening; one of the current version
// passes if signed or new, else it is read only; an older one is offered for conversion.
bool GlpDocData::CheckConversion(AuditTrailInfo& info, SV::Window* parent)
{
    XData* data = Data();
    XApp* app = XApp::Get();
    if (!data) return false;
    const int32_t stored = data->GetStudyVersion();
    // Without an application object the versions count as equal, and no conversion is offered.
    const int32_t current = app ? app->GetStudyVersion() : stored;
    if (stored == current && (data->IsSigned() || data->IsNewData())) return false;
    SV::Window* window = ParentOf(parent);
    const SV::String recorded = data->GetSoftwareTitleWithVersion();
    if (stored > current) {
        SV::ErrorBox(window, SV::WB_OK,
                     StudyName() + " evaluation generated by\n" + recorded +
                         "\ncannot be opened with this version.")
            .Execute();
        return true;
    }
    // An opening is only warned, so the evaluation can still be read; a later command gets the
    // error and is held back.
    const bool opening = info.GetTag() == XAppTrailInfo::TRAIL_EVALUATION_OPENED;
    if (stored == current) {
        // Unsigned at the current version: its signature was stripped or it
        // was never signed. Signing it anew would make a record nobody can
        // tell from a good one: it is read only.
        if (opening) {
            SV::WarningBox(window, SV::WB_OK,
                           "The evaluation\n" + data->GetFullName() +
                               "\nis not signed: changes made to it outside the program cannot "
                               "be detected.\n\nIt is open for reading only: it can be neither "
                               "changed nor saved.")
                .Execute();
            return false;
        }
        SV::ErrorBox(window, SV::WB_OK,
                     "The evaluation\n" + data->GetFullName() +
                         "\nis not signed and open for reading only.\n\nIt can be neither "
                         "changed nor saved.")
            .Execute();
        return true;
    }
    const SV::String question = "The evaluation \n" + data->GetFullName() + "\n is generated by " +
                                recorded +
                                ".\n\nTo apply and save any changes the data have to be converted "
                                "to the current version." +
                                "\nConvert the data now?";
    // No on opening lets the evaluation open unconverted; No to a later command holds that command
    // back.
    if (SV::QueryBox(window, SV::WB_YES_NO, question).Execute() != SV::RET_YES) return !opening;

    const GlpInfo* document = nullptr;
    if (auto* doc = dynamic_cast<GlpDoc*>(GetExtension())) document = doc->GetSettings();
    const bool documentTable = document && document->HasFlag(GlpInfo::MASTER_NAME_TABLE);
    // The upper 16 bits hold the main version: 0x00020005 gives 2 and counts as before version 3,
    // 0x00030000 does not.
    const bool beforeVersion3 = (uint32_t(stored) >> 16) < 3;
    // The copy keeps the rest of the command's entry data but not its changes. `info` stays as it
    // was, so TrailChanges can record the command after the conversion.
    AuditTrailInfo copy = info;
    copy.GetChangeList().clear();
    copy.AddChange(CONVERSION_ID,
                   StudyName() + " evaluation is converted from " + recorded + " to " +
                       XVersion::SoftwareTitleWithVersion(),
                   true);
    if (beforeVersion3 && documentTable) copy.AddChange(CONVERSION_ID, MasterTableText(), true);
    const XERROR e = m_trail.Append(copy, 0);
    if (e != XERR_NONE) ShowXErrorMessage(e, TRAIL_FILE_TEXT);
    SetDirty();
    // Stops before the settings, the study entry and the signed mark are touched: without its
    // entry in the trail no conversion takes place.
    if (e != XERR_NONE) return true;

    RefreshWindow();
    // Evaluations from before version 3 take the master table flag and the GLP_C2 item from the
    // document's settings.
    if (beforeVersion3 && m_settings && document) {
        m_settings->SetFlag(GlpInfo::MASTER_NAME_TABLE, documentTable);
        m_settings->SetItem(GLP_C2, document->GetItem(GLP_C2));
    }
    if (StudyInfo* entry = data->GetStudyInfo().GetActiveStudy()) {
        if (beforeVersion3 && documentTable) entry->AddFlags(GlpInfo::MASTER_NAME_TABLE);
        // The time stamp is that of the data's last change, not the moment of the conversion.
        entry->SetTimeStamp(data->GetLastChanged());
        entry->SetVersionLong(current);
        data->GetStudyInfo().SetCurrentStudy(entry);
    }
    if (m_settings) m_settings->SetStudyVersion(current);
    // At the current version, data not marked as signed would be taken for an unsigned evaluation
    // by the check above and held read only; the mark lets the converted data be changed and
    // saved.
    data->SetIsSigned(true);
    data->SetDirty();
    if (app) app->MsgToAll(XID, MSG_REDRAW, 0, data);
    return false;
}
