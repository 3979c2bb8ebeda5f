/*
 * Keeps panel pointers in the order added and passes evaluation changes, saving, refreshes and
 * visibility on to them. The single-position calls go through GetPanel, whose bounds check turns a
 * bad index into null, while the range calls share Range, which clips the limits before the panels
 * are indexed directly. The forwarding loops run on the live vector, so a panel must not add or
 * remove panels while it is being called.
 */
#include "framework/panels/ctl_panel_list.h"

#include "framework/panels/ctl_panel_window.h"

#include <algorithm>

CtlPanelList::CtlPanelList(bool owns) : m_owns(owns) {}

CtlPanelList::~CtlPanelList()
{
    RemoveAll();
}

void CtlPanelList::AddPanel(CtlPanelWindow* panel)
{
    if (panel) m_panels.push_back(panel);
}

void CtlPanelList::RemoveAll()
{
    // Emptied first so that a panel's destructor never meets itself in the list.
    std::vector<CtlPanelWindow*> panels;
    panels.swap(m_panels);
    // A list that does not own its panels only drops the pointers; the panels live on.
    if (m_owns)
        for (CtlPanelWindow* panel : panels)
            delete panel;
}

CtlPanelWindow* CtlPanelList::GetPanel(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_panels[static_cast<size_t>(index)];
}

void CtlPanelList::ActivateAll(XData* data)
{
    for (CtlPanelWindow* panel : m_panels)
        panel->ActivateData(data);
}

void CtlPanelList::ForgetAll(const XData* data)
{
    for (CtlPanelWindow* panel : m_panels)
        panel->ForgetData(data);
}

void CtlPanelList::SaveAll(XData* data)
{
    for (CtlPanelWindow* panel : m_panels)
        panel->SaveData(data);
}

void CtlPanelList::UpdateAll()
{
    for (CtlPanelWindow* panel : m_panels)
        if (panel->IsVisible()) panel->UpdatePanel();
}

void CtlPanelList::UpdatePanel(int index)
{
    if (CtlPanelWindow* panel = GetPanel(index)) panel->UpdatePanel();
}

void CtlPanelList::ShowPanel(int index)
{
    if (CtlPanelWindow* panel = GetPanel(index)) panel->Show();
}

void CtlPanelList::HidePanel(int index)
{
    if (CtlPanelWindow* panel = GetPanel(index)) panel->Hide();
}

void CtlPanelList::Range(int first, int last, int& begin, int& end) const
{
    begin = std::max(first, 0);
    // Turns the inclusive last into an exclusive end. With 5 panels, (1, 3) gives [1, 4), (3, -1)
    // gives [3, 5) and (2, 9) gives [2, 5).
    end = last < 0 ? GetCount() : std::min(last + 1, GetCount());
    // A first past the end, such as 7 with 5 panels, would leave end below begin; raising end to
    // begin makes the range empty.
    if (end < begin) end = begin;
}

void CtlPanelList::ShowAll(int first, int last)
{
    int begin, end;
    Range(first, last, begin, end);
    for (int i = begin; i < end; ++i)
        if (!m_panels[i]->IsVisible()) m_panels[i]->Show();
}

void CtlPanelList::HideAll(int first, int last)
{
    int begin, end;
    Range(first, last, begin, end);
    for (int i = begin; i < end; ++i)
        if (m_panels[i]->IsVisible()) m_panels[i]->Hide();
}

void CtlPanelList::DisableAll(int first, int last)
{
    int begin, end;
    Range(first, last, begin, end);
    for (int i = begin; i < end; ++i)
        if (m_panels[i]->IsVisible()) m_panels[i]->Disable();
}
