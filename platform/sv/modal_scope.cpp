#include "platform/sv/modal_scope.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace SV {

namespace {

// Whether a saved focus can go back to its widget.
bool CanTakeFocus(const QWidget* pWidget, const QWidget* pWindow)
{
    return pWidget && pWindow && pWidget->window() == pWindow && pWidget->isEnabled() &&
           pWidget->isVisibleTo(const_cast<QWidget*>(pWindow));
}

} // namespace

struct ModalScopeData
{
    struct Window
    {
        QPointer<QWidget> pWindow;
        QPointer<QWidget> pFocus;
    };
    Window aActive; // the window active before, and its focus
    std::vector<Window> aDisabled;
    bool bEnded = false;
};

ImplModalScope::ImplModalScope(QWidget* pModal, bool bDisable)
    : mpData(std::make_unique<ModalScopeData>())
{
    ModalScopeData& d = *mpData;
    if (QWidget* pActive = QApplication::activeWindow(); pActive && pActive != pModal)
        d.aActive = {pActive, pActive->focusWidget()};
    if (!bDisable) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != pModal && w->isWindow() && w->isEnabled() && !w->isHidden()) {
            d.aDisabled.push_back({w, w->focusWidget()});
            w->setEnabled(false);
        }
}

ImplModalScope::~ImplModalScope()
{
    End();
}

void ImplModalScope::End()
{
    ModalScopeData& d = *mpData;
    if (d.bEnded) return;
    d.bEnded = true;
    for (ModalScopeData::Window& w : d.aDisabled) {
        if (!w.pWindow) continue;
        w.pWindow->setEnabled(true);
        // In a window that is not active this only marks the widget that
        // gets the focus when the window is activated.
        if (CanTakeFocus(w.pFocus, w.pWindow)) w.pFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
    QWidget* pWindow = d.aActive.pWindow;
    if (!pWindow || !pWindow->isVisible() || !pWindow->isEnabled()) return;
    pWindow->activateWindow();
    if (CanTakeFocus(d.aActive.pFocus, pWindow))
        d.aActive.pFocus->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace SV
