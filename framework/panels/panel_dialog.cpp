/*
 * Gathers panels from an application's document and control extensions into one dialog and
 * switches between them through the items of a tool box. InitExtDialog fills two lists that run
 * side by side, the panels and the item each one inserted; PanelOfItem turns an item back into its
 * panel, and SelectHdl uses that to hide one panel and show the next. The tool box must be set
 * before InitExtDialog runs, while panels added by hand must follow it, because it first deletes
 * those already held.
 */
#include "framework/panels/panel_dialog.h"

#include "framework/app/x_app.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/panels/dlg_panel_window.h"
#include "platform/sv/tool_box.h"

#include <algorithm>

namespace {
// Marks that nothing is selected yet; 0 is a separate mark, used in m_panelItems for a panel
// without a single item of its own.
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
    // Both lists are emptied before the first delete, so a panel's destructor that calls back into
    // this dialog finds no deleted panel.
    panels.swap(m_panels);
    m_panelItems.clear();
    for (DlgPanelWindow* panel : panels)
        delete panel;
}

void DlgPanelDialog::ResetDialog(XApp* app, short ownerId, uint16_t panelId)
{
    app_ = app;
    m_ownerId = ownerId;
    m_panelId = panelId;
    // With no current item the next SelectHdl skips the unchecking and hiding, which would concern
    // a panel deleted here.
    m_currentItem = kNoItem;
    DestroyPanels();
}

void DlgPanelDialog::AddPanel(DlgPanelWindow* panel)
{
    if (panel) m_panels.push_back(panel);
}

DlgPanelWindow* DlgPanelDialog::PanelOfItem(uint16_t itemId) const
{
    // 0 must be refused, since m_panelItems holds 0 for panels without a single item and the
    // search below would return the first of them.
    if (!m_extBox || itemId == kNoItem || itemId == 0) return nullptr;
    // A collected panel answers to the one item its extension inserted.
    for (size_t i = 0; i < m_panelItems.size(); ++i)
        if (m_panelItems[i] == itemId) return m_panels[i];
    // A panel the deriving dialog added itself answers to its position.
    const uint16_t pos = m_extBox->GetItemPos(itemId);
    // With three collected panels and one added later, position 3 gives m_panels[3]; an unmatched
    // item at positions 0 to 2 gives null.
    return pos >= m_panelItems.size() && pos < m_panels.size() ? m_panels[pos] : nullptr;
}

// Needs the tool box; the callers get here only after PanelOfItem has returned a panel, which it
// never does without a box.
SV::T_POINT<short> DlgPanelDialog::PanelPos() const
{
    const SV::T_POINT<short> boxPos = m_extBox->GetPosPixel();
    const short boxWidth = m_extBox->GetSizePixel().Width();
    return SV::T_POINT<short>(static_cast<short>(boxPos.X() + boxWidth),
                              static_cast<short>(boxPos.Y() - kPanelRise));
}

void DlgPanelDialog::InitExtDialog(XApp* app, short ownerId, uint16_t panelId)
{
    ResetDialog(app, ownerId, panelId);
    if (!m_extBox || !app_) return;

    // Documents first, then controls, each in list order.
    const XAppExtList* lists[] = {app_->GetXDocList(), app_->GetXCtlList()};
    for (const XAppExtList* list : lists) {
        if (!list) continue;
        for (XAppExtension* ext : *list) {
            if (!ext) continue;
            DlgPanelWindow* panel = ext->GetPanelWindow(this, m_ownerId, m_panelId);
            if (!panel) continue;
            const uint16_t before = m_extBox->GetItemCount();
            if (!panel->InsertToolBoxItem(m_extBox, ext->GetFirstMenuId(), SV::TOOLBOX_APPEND))
                ext->InsertToolBoxItem(m_extBox, SV::TOOLBOX_APPEND);
            // New items are appended, so with 3 items before and 4 after, the one at position 3
            // belongs to this panel. After none or two new items the panel stays in the list, but
            // no item shows it.
            const bool oneItem = m_extBox->GetItemCount() == before + 1;
            panel->Hide();
            panel->SetAutoSave(false);
            m_panels.push_back(panel);
            m_panelItems.push_back(oneItem ? m_extBox->GetItemId(before) : uint16_t(0));
        }
    }

    m_extBox->ChangeSelectHdl(LINK(this, DlgPanelDialog, SelectHdl));

    // The dialog grows to hold the largest panel beside the tool box; it
    // never shrinks.
    const SV::T_POINT<short> boxPos = m_extBox->GetPosPixel();
    const int boxRight = boxPos.X() + m_extBox->GetSizePixel().Width();
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    int width = size.Width(), height = size.Height();
    for (const DlgPanelWindow* panel : m_panels) {
        const SV::T_SIZE<short> panelSize = panel->GetSizePixel();
        width = std::max(width, boxRight + panelSize.Width());
        // With the box at y 30 and a panel 200 high, the panel spans 10 to 210 and the height
        // becomes at least 250.
        height = std::max(height, boxPos.Y() + kPanelRise + panelSize.Height());
    }
    if (width != size.Width() || height != size.Height())
        SetOutputSizePixel(
            SV::T_SIZE<short>(static_cast<short>(width), static_cast<short>(height)));

    if (m_extBox->GetItemCount() > 0) {
        m_currentItem = m_extBox->GetItemId(0);
        if (DlgPanelWindow* first = PanelOfItem(m_currentItem)) {
            first->SetPosPixel(PanelPos());
            first->Show();
        }
        m_extBox->CheckItem(m_currentItem);
    }
}

int32_t DlgPanelDialog::SelectHdl(SV::ToolBox* box)
{
    if (!box) box = m_extBox;
    if (!box) return 0;
    const uint16_t selected = box->GetCurItemId();
    if (selected == m_currentItem) return 0;

    if (m_currentItem != kNoItem) {
        box->CheckItem(m_currentItem, false);
        if (DlgPanelWindow* previous = PanelOfItem(m_currentItem)) previous->Hide();
    }
    // An item without a panel still becomes current and checked; the place beside the box then
    // stays empty.
    m_currentItem = selected;
    if (DlgPanelWindow* panel = PanelOfItem(m_currentItem)) {
        panel->SetPosPixel(PanelPos());
        panel->Show();
    }
    box->CheckItem(m_currentItem);
    return 1;
}

void DlgPanelDialog::InitFromXData(const XData& data)
{
    // Hidden panels are served too, so a panel need not have been opened to take part.
    for (DlgPanelWindow* panel : m_panels)
        panel->InitFromXData(data);
}

void DlgPanelDialog::SaveToXData(XData& data)
{
    for (DlgPanelWindow* panel : m_panels)
        panel->SaveToXData(data);
}

void DlgPanelDialog::SetParameter(const ParameterSet& set)
{
    for (DlgPanelWindow* panel : m_panels)
        panel->SetParameter(set);
}

void DlgPanelDialog::GetParameter(ParameterSet& set)
{
    for (DlgPanelWindow* panel : m_panels)
        panel->GetParameter(set);
}
