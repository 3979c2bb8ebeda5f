#include "framework/panels/panel_dialog.h"

#include "framework/app/x_app.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/panels/dlg_panel_window.h"
#include "platform/sv/tool_box.h"

#include <algorithm>

namespace {
constexpr uint16_t kNoItem = 0xFFFF;
// A shown panel's top lies this far above the tool box's top; the dialog's
// height keeps the same allowance below it.
constexpr short kPanelRise = 20;
} // namespace

DlgPanelDialog::DlgPanelDialog(SV::Window* parent, const SV::ResId& resId)
    : SV::ModalDialog(parent, resId)
{
}

DlgPanelDialog::DlgPanelDialog(SV::Window* parent, uint16_t style) : SV::ModalDialog(parent, style)
{
}

// The tool box belongs to the deriving dialog and is gone by now.
DlgPanelDialog::~DlgPanelDialog()
{
    DestroyPanels();
}

void DlgPanelDialog::DestroyPanels()
{
    std::vector<DlgPanelWindow*> panels;
    panels.swap(panels_);
    panelItems_.clear();
    for (DlgPanelWindow* panel : panels)
        delete panel;
}

void DlgPanelDialog::ResetDialog(XApp* app, short ownerId, uint16_t panelId)
{
    app_ = app;
    ownerId_ = ownerId;
    panelId_ = panelId;
    currentItem_ = kNoItem;
    DestroyPanels();
}

void DlgPanelDialog::AddPanel(DlgPanelWindow* panel)
{
    if (panel) panels_.push_back(panel);
}

DlgPanelWindow* DlgPanelDialog::PanelOfItem(uint16_t itemId) const
{
    if (!extBox_ || itemId == kNoItem || itemId == 0) return nullptr;
    // A collected panel answers to the one item its extension inserted.
    for (size_t i = 0; i < panelItems_.size(); ++i)
        if (panelItems_[i] == itemId) return panels_[i];
    // A panel the deriving dialog added itself answers to its position.
    const uint16_t pos = extBox_->GetItemPos(itemId);
    return pos >= panelItems_.size() && pos < panels_.size() ? panels_[pos] : nullptr;
}

SV::T_POINT<short> DlgPanelDialog::PanelPos() const
{
    const SV::T_POINT<short> boxPos = extBox_->GetPosPixel();
    const short boxWidth = extBox_->GetSizePixel().Width();
    return SV::T_POINT<short>(static_cast<short>(boxPos.X() + boxWidth),
                              static_cast<short>(boxPos.Y() - kPanelRise));
}

void DlgPanelDialog::InitExtDialog(XApp* app, short ownerId, uint16_t panelId)
{
    ResetDialog(app, ownerId, panelId);
    if (!extBox_ || !app_) return;

    // Documents first, then controls, each in list order.
    const XAppExtList* lists[] = {app_->GetXDocList(), app_->GetXCtlList()};
    for (const XAppExtList* list : lists) {
        if (!list) continue;
        for (XAppExtension* ext : *list) {
            if (!ext) continue;
            DlgPanelWindow* panel = ext->GetPanelWindow(this, ownerId_, panelId_);
            if (!panel) continue;
            const uint16_t before = extBox_->GetItemCount();
            if (!panel->InsertToolBoxItem(extBox_, ext->GetFirstMenuId(), SV::TOOLBOX_APPEND))
                ext->InsertToolBoxItem(extBox_, SV::TOOLBOX_APPEND);
            const bool oneItem = extBox_->GetItemCount() == before + 1;
            panel->Hide();
            panel->SetAutoSave(false);
            panels_.push_back(panel);
            panelItems_.push_back(oneItem ? extBox_->GetItemId(before) : uint16_t(0));
        }
    }

    extBox_->ChangeSelectHdl(LINK(this, DlgPanelDialog, SelectHdl));

    // The dialog grows to hold the largest panel beside the tool box; it
    // never shrinks.
    const SV::T_POINT<short> boxPos = extBox_->GetPosPixel();
    const int boxRight = boxPos.X() + extBox_->GetSizePixel().Width();
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    int width = size.Width(), height = size.Height();
    for (const DlgPanelWindow* panel : panels_) {
        const SV::T_SIZE<short> panelSize = panel->GetSizePixel();
        width = std::max(width, boxRight + panelSize.Width());
        height = std::max(height, boxPos.Y() + kPanelRise + panelSize.Height());
    }
    if (width != size.Width() || height != size.Height())
        SetOutputSizePixel(
            SV::T_SIZE<short>(static_cast<short>(width), static_cast<short>(height)));

    if (extBox_->GetItemCount() > 0) {
        currentItem_ = extBox_->GetItemId(0);
        if (DlgPanelWindow* first = PanelOfItem(currentItem_)) {
            first->SetPosPixel(PanelPos());
            first->Show();
        }
        extBox_->CheckItem(currentItem_);
    }
}

int32_t DlgPanelDialog::SelectHdl(SV::ToolBox* box)
{
    if (!box) box = extBox_;
    if (!box) return 0;
    const uint16_t selected = box->GetCurItemId();
    if (selected == currentItem_) return 0;

    if (currentItem_ != kNoItem) {
        box->CheckItem(currentItem_, false);
        if (DlgPanelWindow* previous = PanelOfItem(currentItem_)) previous->Hide();
    }
    currentItem_ = selected;
    if (DlgPanelWindow* panel = PanelOfItem(currentItem_)) {
        panel->SetPosPixel(PanelPos());
        panel->Show();
    }
    box->CheckItem(currentItem_);
    return 1;
}

void DlgPanelDialog::InitFromXData(const XData& data)
{
    for (DlgPanelWindow* panel : panels_)
        panel->InitFromXData(data);
}

void DlgPanelDialog::SaveToXData(XData& data)
{
    for (DlgPanelWindow* panel : panels_)
        panel->SaveToXData(data);
}

void DlgPanelDialog::SetParameter(const ParameterSet& set)
{
    for (DlgPanelWindow* panel : panels_)
        panel->SetParameter(set);
}

void DlgPanelDialog::GetParameter(ParameterSet& set)
{
    for (DlgPanelWindow* panel : panels_)
        panel->GetParameter(set);
}
