#include "framework/files/dlg_select_evaluation.h"

#include "framework/app/x_app.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

// The text before the mark, the inserted text, the text after the mark.
SV::String FillMark(const SV::String& text, char mark, const SV::String& insert)
{
    uint16_t at = text.Search(mark);
    if (at == SV::STRING_NOTFOUND) return text;
    return text.Copy(0, at) + insert + text.Copy(at + 1);
}

} // namespace

std::unique_ptr<DlgSelectEvaluation>
DlgSelectEvaluation::Create(SV::Window* parent, const SV::String& image,
                            const std::vector<SV::String>& names)
{
    XApp* app = XApp::Get();
    if (!app) return nullptr;
    SV::ResMgr* previous = app->SetResManager();
    std::unique_ptr<DlgSelectEvaluation> dialog;
    if (app->IsResAvailable(SV::RSC_MODALDIALOG, RES_ID))
        dialog = std::make_unique<DlgSelectEvaluation>(parent, image, names);
    SV::Resource::SetResManager(previous);
    return dialog;
}

DlgSelectEvaluation::DlgSelectEvaluation(SV::Window* parent, const SV::String& image,
                                         const std::vector<SV::String>& names)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), image_(this, SV::ResId(1)),
      list_(this, SV::ResId(1)), question_(this, SV::ResId(2)), further_(this, SV::ResId(1)),
      open_(this, SV::ResId(2)), cancel_(this, SV::ResId(1))
{
    FreeResource();
    image_.SetText(FillMark(image_.GetText(), '|', image));
    for (const SV::String& name : names)
        list_.InsertEntry(name);
    if (!names.empty()) list_.SelectEntryPos(0);
    further_.ChangeClickHdl(LINK(this, DlgSelectEvaluation, FurtherHdl));
    open_.ChangeClickHdl(LINK(this, DlgSelectEvaluation, OpenHdl));
    list_.ChangeDoubleClickHdl(LINK(this, DlgSelectEvaluation, DoubleClickHdl));
    CenterOnParent();
}

DlgSelectEvaluation::~DlgSelectEvaluation() = default;

int32_t DlgSelectEvaluation::FurtherHdl(SV::PushButton*)
{
    EndDialog(1);
    return 0;
}

int32_t DlgSelectEvaluation::OpenHdl(SV::PushButton*)
{
    EndDialog(2);
    return 0;
}

int32_t DlgSelectEvaluation::DoubleClickHdl(SV::ListBox*)
{
    EndDialog(2);
    return 0;
}
