/*
 * Builds the dialog that lists the studies of one evaluation and reports the choice as the
 * dialog's result. Create checks the resource first; the constructor then fills the list, and both
 * handlers end with 1, after which the caller reads the selected name.
 */
#include "framework/files/dlg_select_data_study.h"

#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

std::unique_ptr<DlgSelectDataStudy> DlgSelectDataStudy::Create(SV::Window* parent,
                                                               const XData& data)
{
    XApp* app = XApp::Get();
    if (!app) return nullptr;
    SV::ResMgr* previous = app->SetResManager();
    std::unique_ptr<DlgSelectDataStudy> dialog;
    if (app->IsResAvailable(SV::RSC_MODALDIALOG, RES_ID))
        dialog = std::make_unique<DlgSelectDataStudy>(parent, data);
    // Put back on both paths, whether the dialog was made or not.
    SV::Resource::SetResManager(previous);
    return dialog;
}

DlgSelectDataStudy::DlgSelectDataStudy(SV::Window* parent, const XData& data)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_label(this, SV::ResId(1)),
      m_list(this, SV::ResId(1)), m_select(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    // The controls above are loaded from the dialog's resource, so it is released after them.
    FreeResource();
    data.InitDialog(*this, 2);
    const StudyInfoList& info = data.GetStudyInfo();
    const StudyInfo* current =
        info.SearchByStudyId(info.GetCurrentUniqueId(), info.GetCurrentFamilyId());
    for (const StudyInfo* entry : info) {
        uint16_t pos = m_list.InsertEntry(entry->GetName());
        if (entry == current) m_list.SelectEntryPos(pos);
    }
    // When no entry matches the current study, the first one is selected, so that Select has a
    // name to return.
    if (m_list.GetSelectEntryCount() == 0 && m_list.GetEntryCount() > 0) m_list.SelectEntryPos(0);
    m_select.ChangeClickHdl(LINK(this, DlgSelectDataStudy, SelectHdl));
    m_list.ChangeDoubleClickHdl(LINK(this, DlgSelectDataStudy, DoubleClickHdl));
    CenterOnParent();
}

DlgSelectDataStudy::~DlgSelectDataStudy() = default;

int32_t DlgSelectDataStudy::SelectHdl(SV::PushButton*)
{
    EndDialog(1);
    return 0;
}

int32_t DlgSelectDataStudy::DoubleClickHdl(SV::ListBox*)
{
    EndDialog(1);
    return 0;
}
