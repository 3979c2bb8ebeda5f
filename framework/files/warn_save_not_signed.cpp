/*
 * Builds a modal dialog from the application's resources, puts the evaluation's full name into its
 * text and turns a click on either save button into the dialog's result.
 */
#include "framework/files/warn_save_not_signed.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

std::unique_ptr<WarnSaveNotSigned> WarnSaveNotSigned::Create(SV::Window* parent, const XData& data)
{
    XApp* app = XApp::Get();
    if (!app) return nullptr;
    // The availability test and the constructor both need the application's resources, so the
    // previous manager returns only after both, whether or not a dialog was made.
    SV::ResMgr* previous = app->SetResManager();
    std::unique_ptr<WarnSaveNotSigned> dialog;
    if (app->IsResAvailable(SV::RSC_MODALDIALOG, RES_ID))
        dialog = std::make_unique<WarnSaveNotSigned>(parent, data);
    SV::Resource::SetResManager(previous);
    return dialog;
}

WarnSaveNotSigned::WarnSaveNotSigned(SV::Window* parent, const XData& data)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_text(this, SV::ResId(1)),
      m_save(this, SV::ResId(1)), m_saveAs(this, SV::ResId(2)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    data.InitDialog(*this, 2);
    // The percent sign stands for the evaluation file.
    SV::String text = m_text.GetText();
    // Only the first percent sign is replaced: "Save %?" with the name "a.x" becomes "Save a.x?".
    // A text without one stays unchanged.
    uint16_t at = text.Search('%');
    if (at != SV::STRING_NOTFOUND)
        m_text.SetText(text.Copy(0, at) + data.GetFullName() + text.Copy(at + 1));
    m_save.ChangeClickHdl(LINK(this, WarnSaveNotSigned, SaveHdl));
    m_saveAs.ChangeClickHdl(LINK(this, WarnSaveNotSigned, SaveAsHdl));
    CenterOnParent();
}

WarnSaveNotSigned::~WarnSaveNotSigned() = default;

int32_t WarnSaveNotSigned::SaveHdl(SV::PushButton*)
{
    EndDialog(1);
    return 0;
}

int32_t WarnSaveNotSigned::SaveAsHdl(SV::PushButton*)
{
    EndDialog(2);
    return 0;
}
