/*
 * Builds the tool box panels of the publishing control: annotation tools, print commands and print
 * options. A panel's constructor adds its tool boxes between the opening of the resource record in
 * the base class and EndResource, then connects them to the control and the application. The
 * checked mouse tool is derived from the application's current mode, so the panels store no mode
 * of their own. PanelPrintOption also owns a panel for the selected option, which it exchanges on
 * selection and whose entries it moves to and from the evaluation.
 */
#include "modules/publishing/out_control_panels.h"

#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/panels/dlg_panel_window.h"
#include "modules/publishing/annotation_doc_data.h"
#include "modules/publishing/out_control.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

namespace {

// Extensions that offer print options set this flag (the print-preview
// document among the framework's own).
constexpr uint32_t kPrintOptionFlag = 0x80000;
constexpr short kPreviewXId = 50;
constexpr unsigned short kOptionPanelKind = 1000;

} // namespace

// ---- OutControlPanel ----

OutControlPanel::OutControlPanel(OutControl* control, const SV::ResId& resource)
    : CtlPanelWindow(control->GetWindow(), resource), m_control(control)
{
    // The record stays open when this constructor ends, so that the derived class can add its
    // controls; it has to close it with EndResource.
    Controls().OpenRecord(control->GetWindow(), resource);
}

OutControlPanel::~OutControlPanel() = default;

void OutControlPanel::EndResource()
{
    Controls().EndRecord();
}

XToolBox* OutControlPanel::MakeToolBox(unsigned short id)
{
    return Controls().Add<XToolBox>(id);
}

namespace {

void EnableBox(XToolBox* box, bool on)
{
    if (on)
        box->Enable();
    else
        box->Disable();
}

} // namespace

// Relies on item ids being mouse mode numbers: in mode 2012 the item with id 2012 is checked and
// the others are cleared. Items with id 0 are passed over.
void OutControlPanel::CheckMouseMode(SV::ToolBox* box)
{
    XApp* app = XApp::Get();
    if (!box || !app) return;
    const unsigned short mode = app->GetMouseMode();
    for (uint16_t i = 0; i < box->GetItemCount(); ++i) {
        const uint16_t id = box->GetItemId(i);
        if (id != 0) box->CheckItem(id, id == mode);
    }
}

// ---- PanelAnnotation ----

PanelAnnotation::PanelAnnotation(OutControl* control, const SV::ResId& resource)
    : OutControlPanel(control, resource)
{
    m_tools = MakeToolBox(1);
    EndResource();
    control->SetToolBoxHdl(m_tools);
    if (XApp* app = XApp::Get()) {
        m_tools->ChangeOptionHdl(LINK(app, XApp, MouseOptionHdl));
        app->SetBoxHdl(m_tools);
    }
    CheckMouseMode(m_tools);
}

PanelAnnotation::~PanelAnnotation() = default;

void PanelAnnotation::UpdatePanel()
{
    EnableBox(m_tools, GetData() != nullptr);
    // Without an evaluation the marks stay as they were; they are brought up to date when the
    // panel has data again.
    if (GetData()) CheckMouseMode(m_tools);
}

// ---- PanelPrintCommand ----

PanelPrintCommand::PanelPrintCommand(OutControl* control, const SV::ResId& resource)
    : OutControlPanel(control, resource)
{
    m_tools = MakeToolBox(1);
    EndResource();
    control->SetToolBoxHdl(m_tools);
    if (XApp* app = XApp::Get()) app->SetBoxHdl(m_tools);
}

PanelPrintCommand::~PanelPrintCommand() = default;

void PanelPrintCommand::UpdatePanel()
{
    EnableBox(m_tools, GetData() != nullptr);
}

// ---- PanelPrintOption ----

PanelPrintOption::PanelPrintOption(OutControl* control, const SV::ResId& resource)
    : OutControlPanel(control, resource)
{
    m_crop = MakeToolBox(1);
    m_options = MakeToolBox(2);
    EndResource();
    XApp* app = XApp::Get();
    if (app) app->SetBoxHdl(m_options);
    if (app && app->GetXDocList())
        for (XAppExtension* ext : *app->GetXDocList())
            if (ext && ext->HasAllFlags(kPrintOptionFlag)) {
                // The count before the insertion separates the new items from the old: with 3
                // before and 5 after, items 3 and 4 get the prefix. This needs insertion at the
                // end, otherwise older items would get it twice.
                const uint16_t before = m_options->GetItemCount();
                ext->InsertToolBoxItem(m_options, 0xFFFF);
                for (uint16_t i = before; i < m_options->GetItemCount(); ++i) {
                    const uint16_t id = m_options->GetItemId(i);
                    m_options->SetHelpText(id, SV::String("Print Options: ") +
                                                   m_options->GetHelpText(id));
                }
            }
    // The first option starts out checked, but its panel is not made yet; ActivateData or a
    // selection by the user does that.
    if (m_options->GetItemCount() > 0) m_selected = m_options->GetItemId(0);
    if (m_selected) m_options->CheckItem(m_selected, true);
    // Connected after SetBoxHdl, so that selecting an option ends up in this panel's own handler.
    m_options->ChangeSelectHdl(LINK(this, PanelPrintOption, OptionSelectHdl));
    control->SetToolBoxHdl(m_crop);
    if (app) m_crop->ChangeOptionHdl(LINK(app, XApp, MouseOptionHdl));
    CheckMouseMode(m_crop);
    // A study with more print options than fit beside the crop tool gives
    // them a row of their own below it; when the column is too narrow for
    // that row too, they stand one below the other.
    SV::T_SIZE<short> need = m_options->CalcWindowSizePixel();
    if (need.Width() > m_options->GetSizePixel().Width()) {
        const SV::T_POINT<short> crop = m_crop->GetPosPixel();
        const SV::T_SIZE<short> size = GetSizePixel();
        // Keeps the crop tool's left margin on both sides: a panel 200 wide with the tool at 5
        // leaves 190.
        const short room = static_cast<short>(size.Width() - 2 * crop.X());
        const short y = static_cast<short>(crop.Y() + m_crop->GetSizePixel().Height() + 4);
        short height = m_options->GetSizePixel().Height();
        if (need.Width() > room) {
            m_options->SetVertical(true);
            // The vertical arrangement has another size, so it must be measured again before
            // height and width are used.
            need = m_options->CalcWindowSizePixel();
            height = std::max(height, need.Height());
        }
        // The distance by which the lower edge of the box moves down. It has to be worked out
        // before the move, as it reads the old position: a box at 4 with height 26 ends at 30;
        // placed at 34 with the same height it ends at 60, which gives 30.
        const short lower = static_cast<short>(y + height - m_options->GetPosPixel().Y() -
                                               m_options->GetSizePixel().Height());
        m_options->SetPosSizePixel(SV::T_POINT<short>(crop.X(), y),
                                   SV::T_SIZE<short>(std::min(need.Width(), room), height));
        // The option panel below moves down as far: the panel grows with it.
        SetSizePixel(SV::T_SIZE<short>(size.Width(), static_cast<short>(size.Height() + lower)));
    }
    // The option panel goes below the tool boxes, where the column's whole
    // width holds it (beside them it would reach past the column's edge).
    const SV::T_POINT<short> at = m_options->GetPosPixel();
    // Uses the position after a possible move, plus a gap of 4: a box at 34 with height 26 puts
    // the option panel at 64.
    m_optionPos = SV::T_POINT<short>(0, short(at.Y() + m_options->GetSizePixel().Height() + 4));
}

PanelPrintOption::~PanelPrintOption() = default;

// Replaces the option panel by the one for m_selected. If the application offers none, the old
// panel still goes and no panel remains.
void PanelPrintOption::ChangeOptionPanel()
{
    XApp* app = XApp::Get();
    std::unique_ptr<DlgPanelWindow> panel(
        app && m_selected ? app->GetPanelWindow(m_selected, this, kPreviewXId, kOptionPanelKind)
                          : nullptr);
    // The entries must be saved before the assignment below, which destroys the old panel.
    if (m_optionPanel && GetData()) m_optionPanel->SaveToXData(*GetData());
    m_optionPanel = std::move(panel);
    if (m_optionPanel) {
        // Placed and filled before it is shown, so it does not appear with empty fields or in the
        // wrong place.
        m_optionPanel->SetPosPixel(m_optionPos);
        if (GetData()) m_optionPanel->InitFromXData(*GetData());
        m_optionPanel->Show();
    }
}

int32_t PanelPrintOption::OptionSelectHdl(SV::ToolBox* box)
{
    const uint16_t id = box ? box->GetCurItemId() : 0;
    // Choosing the current option again changes nothing, so its panel and the entries in it stay.
    if (id == 0 || id == m_selected) return 0;
    if (m_selected) m_options->CheckItem(m_selected, false);
    m_selected = id;
    m_options->CheckItem(id, true);
    ChangeOptionPanel();
    return 0;
}

void PanelPrintOption::ActivateData(XData* data)
{
    if (!data) {
        // Saving comes before the base class call, while GetData still returns the evaluation that
        // is being left.
        if (m_optionPanel && GetData()) m_optionPanel->SaveToXData(*GetData());
        CtlPanelWindow::ActivateData(nullptr);
        return;
    }
    // Here the base class goes first, because ChangeOptionPanel and UpdatePanel read the new
    // evaluation through GetData.
    CtlPanelWindow::ActivateData(data);
    if (!m_optionPanel)
        ChangeOptionPanel();
    else
        m_optionPanel->InitFromXData(*data);
    UpdatePanel();
}

void PanelPrintOption::UpdatePanel()
{
    XData* data = GetData();
    AnnotationDocData* annotations = OutControl::GetAnnotations(data);
    // The crop tool is available only while the evaluation has annotations without a print area,
    // so it goes off once an area exists. In mode 2 there are no annotations and it stays off.
    EnableBox(m_crop, data && annotations && !annotations->HasPrintArea());
    EnableBox(m_options, data != nullptr);
    CheckMouseMode(m_crop);
}

// Writes to the evaluation passed in, not to the one from GetData, and keeps the option panel
// open.
void PanelPrintOption::SaveData(XData* data)
{
    if (m_optionPanel && data) m_optionPanel->SaveToXData(*data);
}
