/*
 * Draws the optional frame of a dialog panel and gives the transfer hooks empty bodies, so a
 * deriving panel overrides only the directions it supports.
 */
#include "framework/panels/dlg_panel_window.h"

#include "gui/draw_helpers.h"

DlgPanelWindow::DlgPanelWindow(SV::Window* parent, const SV::ResId& resId, bool framed)
    : SV::Window(parent, resId), m_framed(framed)
{
}

DlgPanelWindow::DlgPanelWindow(SV::Window* parent, bool framed)
    : SV::Window(parent), m_framed(framed)
{
}

DlgPanelWindow::~DlgPanelWindow() = default;

void DlgPanelWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    if (!m_framed) return;
    // The size is read anew at each paint and the passed rectangle is ignored, so the frame is
    // drawn whole around the current output area.
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    DrawOut3DRect(*this, SV::T_RECTANGLE<short>(SV::T_POINT<short>(0, 0), size));
}

void DlgPanelWindow::InitFromXData(const XData&) {}

void DlgPanelWindow::SaveToXData(XData&) {}

void DlgPanelWindow::InitFromDocData(const XApp*, const XData&) {}

void DlgPanelWindow::SaveToDocData(XApp*, XData&) const {}

void DlgPanelWindow::SetParameter(const ParameterSet&) {}

void DlgPanelWindow::GetParameter(ParameterSet&) {}

bool DlgPanelWindow::InsertToolBoxItem(SV::ToolBox*, uint16_t, uint16_t)
{
    return false;
}
