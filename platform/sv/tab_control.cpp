/*
 * Keeps a row of tabs in a QTabBar, with the page id of a tab stored as its tab data, so that
 * callers name pages by id while the bar works with positions. The bar is the only store: lookups
 * read it afresh. A change of the current tab ends in ActivatePage() unless mbSetting marks it as
 * made by the program.
 */
#include "platform/sv/tab_control.h"

#include "platform/sv/res_mgr.h"

#include <QTabBar>
#include <QVariant>

#include <utility>

namespace SV {

TabControl::TabControl(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QTabBar, RSC_CONTROL)
{
    QTabBar* bar = ImplGetTabBar();
    bar->setExpanding(false);
    bar->setDrawBase(true);
    QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int) {
        if (!mbSetting) ActivatePage();
    });
}

TabControl::~TabControl() = default;

QTabBar* TabControl::ImplGetTabBar() const
{
    return static_cast<QTabBar*>(ImplGetWidget());
}

void TabControl::ActivatePage()
{
    maActivatePageHdl.Call(this);
}

Link TabControl::ChangeActivatePageHdl(const Link& rLink)
{
    return std::exchange(maActivatePageHdl, rLink);
}

void TabControl::InsertItem(uint16_t nPageId, const String& rText, uint16_t nPos)
{
    QTabBar* bar = ImplGetTabBar();
    // Inserting into an empty bar selects the new tab and signals before its id is stored, so the
    // handler is held off until then.
    mbSetting = true;
    // With 3 tabs, nPos 1 inserts before the second tab; 7 and TAB_APPEND both append at 3.
    const int pos = nPos == TAB_APPEND || nPos > bar->count() ? bar->count() : int(nPos);
    const int at = bar->insertTab(pos, rText.ToQString());
    bar->setTabData(at, QVariant(int(nPageId)));
    mbSetting = false;
}

void TabControl::Clear()
{
    QTabBar* bar = ImplGetTabBar();
    // Removing the current tab selects another one and signals; no handler runs for that.
    mbSetting = true;
    while (bar->count() > 0)
        bar->removeTab(0);
    mbSetting = false;
}

uint16_t TabControl::GetPageCount() const
{
    return uint16_t(ImplGetTabBar()->count());
}

uint16_t TabControl::GetPageId(uint16_t nPos) const
{
    QTabBar* bar = ImplGetTabBar();
    // 0 means no page, here and in GetCurPageId(), so a page with id 0 cannot be told from none.
    if (nPos >= bar->count()) return 0;
    return uint16_t(bar->tabData(nPos).toInt());
}

uint16_t TabControl::GetPagePos(uint16_t nPageId) const
{
    QTabBar* bar = ImplGetTabBar();
    // If an id was inserted twice, the first tab from the left is found.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabData(i).toInt() == int(nPageId)) return uint16_t(i);
    return TAB_PAGE_NOTFOUND;
}

String TabControl::GetPageText(uint16_t nPageId) const
{
    const uint16_t pos = GetPagePos(nPageId);
    if (pos == TAB_PAGE_NOTFOUND) return String();
    return String::FromQString(ImplGetTabBar()->tabText(pos));
}

void TabControl::SetCurPageId(uint16_t nPageId)
{
    const uint16_t pos = GetPagePos(nPageId);
    if (pos == TAB_PAGE_NOTFOUND) return;
    mbSetting = true;
    ImplGetTabBar()->setCurrentIndex(pos);
    mbSetting = false;
}

uint16_t TabControl::GetCurPageId() const
{
    QTabBar* bar = ImplGetTabBar();
    const int i = bar->currentIndex();
    return i < 0 ? 0 : uint16_t(bar->tabData(i).toInt());
}

short TabControl::GetTabBarHeight() const
{
    return short(ImplGetTabBar()->sizeHint().height());
}

} // namespace SV
