/*
 * Builds the dialog that offers the stored evaluations of an image. Create checks the resource
 * first; the constructor then puts the image name into the prepared text and fills the list, and
 * the handlers end the dialog with 1 for a further evaluation or 2 for the selected one.
 */
#include "framework/files/dlg_select_evaluation.h"

#include "framework/app/x_app.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

// The text before the mark, the inserted text, the text after the mark.
SV::String FillMark(const SV::String& text, char mark, const SV::String& insert)
{
    uint16_t at = text.Search(mark);
    // A text without the mark is shown as it stands. Otherwise just the mark's one character is
    // replaced: "A|B" with "x" gives "AxB".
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
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_image(this, SV::ResId(1)),
      m_list(this, SV::ResId(1)), m_question(this, SV::ResId(2)), m_further(this, SV::ResId(1)),
      m_open(this, SV::ResId(2)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    // The text comes from the resource, so it can be read and filled after the control has been
    // loaded.
    m_image.SetText(FillMark(m_image.GetText(), '|', image));
    for (const SV::String& name : names)
        m_list.InsertEntry(name);
    // A selection from the start gives Open a name to return even if the user never touches the
    // list.
    if (!names.empty()) m_list.SelectEntryPos(0);
    m_further.ChangeClickHdl(LINK(this, DlgSelectEvaluation, FurtherHdl));
    m_open.ChangeClickHdl(LINK(this, DlgSelectEvaluation, OpenHdl));
    m_list.ChangeDoubleClickHdl(LINK(this, DlgSelectEvaluation, DoubleClickHdl));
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
