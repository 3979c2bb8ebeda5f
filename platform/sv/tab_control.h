#pragma once
// A row of tabs above a page area. The pages themselves are windows of the
// dialog that the owner shows and hides when the selected tab changes
// (the page-activate handler); the control only keeps the tabs.

#include "platform/sv/control.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class QTabBar;

namespace SV {

constexpr uint16_t TAB_APPEND = 0xFFFF;
constexpr uint16_t TAB_PAGE_NOTFOUND = 0xFFFF;

class TabControl : public Control
{
public:
    explicit TabControl(Window* pParent, uint32_t nStyle = 0);
    ~TabControl() override;

    // Called after the user selected another tab; the default calls the
    // page-activate handler with this control.
    virtual void ActivatePage();
    Link ChangeActivatePageHdl(const Link& rLink);

    void InsertItem(uint16_t nPageId, const String& rText, uint16_t nPos = TAB_APPEND);
    void Clear();
    uint16_t GetPageCount() const;
    uint16_t GetPageId(uint16_t nPos) const;
    uint16_t GetPagePos(uint16_t nPageId) const;
    String GetPageText(uint16_t nPageId) const;
    // Selecting by program calls no handler.
    void SetCurPageId(uint16_t nPageId);
    uint16_t GetCurPageId() const;

    // The height of the row of tabs; the page area lies below it.
    short GetTabBarHeight() const;

    QTabBar* ImplGetTabBar() const;

private:
    Link maActivatePageHdl;
    bool mbSetting = false;
};

} // namespace SV
