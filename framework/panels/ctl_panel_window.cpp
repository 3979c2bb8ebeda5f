/*
 * Holds the evaluation a panel shows and gives the other hooks empty bodies, so a deriving panel
 * overrides only what it needs.
 */
#include "framework/panels/ctl_panel_window.h"

CtlPanelWindow::CtlPanelWindow(SV::Window* parent, const SV::ResId& resId)
    : SV::Window(parent, resId)
{
}

CtlPanelWindow::CtlPanelWindow(SV::Window* parent) : SV::Window(parent) {}

CtlPanelWindow::~CtlPanelWindow() = default;

void CtlPanelWindow::ActivateData(XData* data)
{
    // Stored before the refresh, because a deriving UpdatePanel reads it through GetData().
    m_data = data;
    Enable(data != nullptr);
    UpdatePanel();
}

void CtlPanelWindow::UpdatePanel() {}

void CtlPanelWindow::SaveData(XData*) {}

void CtlPanelWindow::AddItems(CtlMenuWindow*) {}

void CtlPanelWindow::RemoveItems(CtlMenuWindow*) {}
