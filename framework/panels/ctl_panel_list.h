#pragma once
// The control panels of one control, in the order they were added; indexes
// are positions in that order. A list that owns its panels destroys them
// when it is cleared or destroyed.

#include <vector>

class CtlPanelWindow;
class XData;

class CtlPanelList
{
public:
    explicit CtlPanelList(bool owns = true);
    CtlPanelList(const CtlPanelList&) = delete;
    CtlPanelList& operator=(const CtlPanelList&) = delete;
    virtual ~CtlPanelList();

    // Appends a panel; null is ignored.
    void AddPanel(CtlPanelWindow* panel);
    // Destroys the panels when the list owns them, then empties the list.
    void RemoveAll();
    // The panel at that position, null for an invalid one.
    CtlPanelWindow* GetPanel(int index) const;
    int GetCount() const { return static_cast<int>(m_panels.size()); }
    bool OwnsPanels() const { return m_owns; }

    void ActivateAll(XData* data);
    // The evaluation is being deleted: no panel keeps it.
    void ForgetAll(const XData* data);
    void SaveAll(XData* data);
    // Refreshes the visible panels; hidden ones are skipped.
    void UpdateAll();

    // Single positions; an index outside the list does nothing.
    void UpdatePanel(int index);
    void ShowPanel(int index);
    void HidePanel(int index);

    // Ranges from first through last, or to the end when last is negative;
    // a last beyond the end is cut to it, a range ending before first is
    // empty. ShowAll shows the hidden panels, HideAll hides the visible
    // ones, DisableAll disables the visible ones.
    void ShowAll(int first, int last = -1);
    void HideAll(int first, int last = -1);
    void DisableAll(int first, int last = -1);

private:
    // The positions [begin, end) a range covers.
    void Range(int first, int last, int& begin, int& end) const;

    std::vector<CtlPanelWindow*> m_panels;
    bool m_owns;
};
