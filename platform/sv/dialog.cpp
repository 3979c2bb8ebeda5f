#include "platform/sv/dialog.h"

#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/control.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/modal_scope.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <vector>

namespace SV {

namespace {

int g_nModal = 0;

// The children of a window in the order of their resource records; one
// without a record keeps its place after the child built before it.
std::vector<Window*> ChildrenInResourceOrder(const Window& rWindow)
{
    std::vector<std::pair<int, Window*>> aKeyed;
    int nKey = -1;
    for (uint16_t i = 0; i < rWindow.GetChildCount(); ++i) {
        Window* pChild = rWindow.GetChild(i);
        if (pChild->ImplGetResLine() >= 0) nKey = pChild->ImplGetResLine();
        aKeyed.emplace_back(nKey, pChild);
    }
    std::stable_sort(aKeyed.begin(), aKeyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Window*> aOrdered;
    for (const auto& k : aKeyed)
        aOrdered.push_back(k.second);
    return aOrdered;
}

// Every control that takes the focus by Tab, in order. Windows the program
// paints hold controls of their own (panels) but are no stops themselves;
// other top-level windows (dialogs opened from this one) are left out.
void CollectStops(const Window& rWindow, std::vector<Window*>& rStops)
{
    for (Window* pChild : ChildrenInResourceOrder(rWindow)) {
        const uint16_t nType = pChild->GetType();
        if (nType != WINDOW_WINDOW && nType != WINDOW_CONTROL) continue;
        if (!pChild->IsVisible() || !pChild->IsEnabled()) continue;
        if (!pChild->ImplIsToolkitControl()) {
            CollectStops(*pChild, rStops);
            continue;
        }
        QWidget* w = pChild->ImplGetWidget();
        if (w && (w->focusPolicy() & Qt::TabFocus)) rStops.push_back(pChild);
    }
}

// Whether the widget is the window's or lies inside it.
bool Holds(const Window* pWindow, const QWidget* pWidget)
{
    QWidget* w = pWindow ? pWindow->ImplGetWidget() : nullptr;
    return w && pWidget && (w == pWidget || w->isAncestorOf(pWidget));
}

// The dialog record of an id: the id's own type, else any dialog kind.
const ResEntry* FindDialogRecord(const ResId& rResId, uint16_t nType, ResMgr*& rMgr)
{
    rMgr = rResId.GetManager();
    if (!rMgr) return nullptr;
    if (rResId.GetRT()) return rMgr->Find(rResId.GetRT(), rResId.GetId());
    for (uint16_t t : {nType, uint16_t(RSC_DIALOG), uint16_t(RSC_MODALDIALOG),
                       uint16_t(RSC_MODELESSDIALOG), uint16_t(RSC_PANEL)})
        if (const ResEntry* e = rMgr->Find(t, rResId.GetId())) return e;
    return nullptr;
}

uint32_t DialogStyle(const ResId& rResId, uint16_t nType)
{
    ResMgr* pMgr = nullptr;
    const ResEntry* e = FindDialogRecord(rResId, nType, pMgr);
    return e ? static_cast<uint32_t>(e->Attr("style", 0, WB_STDDIALOG)) : WB_STDDIALOG;
}

} // namespace

Dialog::Dialog(Window* pParent, uint32_t nStyle) : SystemWindow(pParent, nStyle)
{
    ChangeBackgroundBrush(Brush(Color(COL_3DFACE)));
}

Dialog::Dialog(Window* pParent, const ResId& rResId)
    : SystemWindow(pParent, DialogStyle(rResId, RSC_DIALOG))
{
    ChangeBackgroundBrush(Brush(Color(COL_3DFACE)));
    ImplLoad(rResId);
}

Dialog::~Dialog()
{
    FreeResource();
    for (auto& [key, pControl] : maControls)
        pControl->mpDialog = nullptr;
    maControls.clear();
}

void Dialog::ImplLoad(const ResId& rResId)
{
    mpRecord = FindDialogRecord(rResId, RSC_DIALOG, mpResMgr);
    if (!mpRecord) {
        ResMgr::ReportMissing("no dialog " + std::to_string(rResId.GetId()));
        mpResMgr = nullptr;
        return;
    }
    SetText(String(std::string_view(mpRecord->Text())));
    if (mpRecord->Has("size"))
        SetOutputSizePixel(T_SIZE<short>(static_cast<short>(mpRecord->Attr("size", 0)),
                                         static_cast<short>(mpRecord->Attr("size", 1))));
    if (mpRecord->Has("pos"))
        SetPosPixel(T_POINT<short>(static_cast<short>(mpRecord->Attr("pos", 0)),
                                   static_cast<short>(mpRecord->Attr("pos", 1))));
    else
        CenterOnParent();
    if (mpRecord->Has("help")) SetHelpText(String(std::string_view(mpRecord->AttrText("help"))));
    mpResMgr->PushContext(mpRecord, static_cast<const Window*>(this));
}

void Dialog::FreeResource()
{
    if (ResMgr::IsAlive(mpResMgr)) mpResMgr->PopContext(static_cast<const Window*>(this));
    mpResMgr = nullptr;
}

namespace {

// The controls of a window that Tab stops at, in order: a group of radio
// buttons is one stop, the member that has the focus, else the checked one,
// else the first.
std::vector<Window*> TabStopsOf(const Window& rWindow, const QWidget* pFocus)
{
    std::vector<Window*> aAll;
    CollectStops(rWindow, aAll);
    std::map<const RadioButton*, Window*> aChosen; // by the group's first member
    for (Window* w : aAll) {
        auto* r = dynamic_cast<RadioButton*>(w);
        if (!r) continue;
        const RadioButton* pGroup = r->ImplGetGroup().front();
        auto it = aChosen.find(pGroup);
        if (it == aChosen.end()) {
            aChosen.emplace(pGroup, w);
            continue;
        }
        const auto* pChosen = static_cast<const RadioButton*>(it->second);
        if (Holds(pChosen, pFocus)) continue;
        if (Holds(r, pFocus) || (r->IsChecked() && !pChosen->IsChecked())) it->second = w;
    }
    std::vector<Window*> aStops;
    for (Window* w : aAll) {
        auto* r = dynamic_cast<RadioButton*>(w);
        if (!r || aChosen[r->ImplGetGroup().front()] == w) aStops.push_back(w);
    }
    return aStops;
}

// Moves the focus from the stop that holds the focus widget of pTop (the
// top-level widget) to the next or previous one, round the end.
bool MoveFocusAmong(const std::vector<Window*>& rStops, QWidget* pTop, bool bNext)
{
    if (!pTop || rStops.empty()) return false;
    const QWidget* pFocus = pTop->focusWidget();
    const int n = static_cast<int>(rStops.size());
    int nAt = -1;
    for (int i = 0; i < n && nAt < 0; ++i)
        if (Holds(rStops[i], pFocus)) nAt = i;
    const int nNext = nAt < 0 ? (bNext ? 0 : n - 1) : (nAt + (bNext ? 1 : n - 1)) % n;
    // Moved by keyboard: the focus mark shows.
    pTop->setAttribute(Qt::WA_KeyboardFocusChange);
    rStops[nNext]->ImplGetWidget()->setFocus(bNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace

std::vector<Window*> Dialog::ImplGetTabStops() const
{
    return TabStopsOf(*this, ImplGetFrame() ? ImplGetFrame()->focusWidget() : nullptr);
}

bool Dialog::ImplMoveFocus(bool bNext)
{
    return MoveFocusAmong(ImplGetTabStops(), ImplGetFrame(), bNext);
}

bool Window::ImplMoveFocusInside(bool bNext)
{
    // The nearest window with the style, up to the top-level one.
    for (Window* w = this; w; w = w->GetParent()) {
        QWidget* pWidget = w->ImplGetWidget();
        if (!pWidget) return false;
        if (w->GetStyle() & WB_DIALOGCONTROL) {
            QWidget* pTop = pWidget->window();
            return MoveFocusAmong(TabStopsOf(*w, pTop->focusWidget()), pTop, bNext);
        }
        if (pWidget->isWindow()) return false;
    }
    return false;
}

void Dialog::ImplOpening()
{
    QWidget* pFrame = ImplGetFrame();
    QWidget* pOutput = ImplGetWidget();
    if (!pFrame || !pOutput) return;
    if (!pFrame->testAttribute(Qt::WA_Moved)) CenterOnParent();
    // The focus mark shows from the start, as after a move by keyboard.
    pFrame->setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* pFocus = pFrame->focusWidget();
    if (pFocus && pFocus != pOutput && pOutput->isAncestorOf(pFocus) && pFocus->isEnabled() &&
        pFocus->isVisibleTo(pFrame))
        return; // the program chose the control
    const std::vector<Window*> aStops = ImplGetTabStops();
    if (aStops.empty()) return;
    QWidget* pFirst = aStops.front()->ImplGetWidget();
    pFirst->setFocus(Qt::TabFocusReason);
    // The window system selects the text of the field it gives the first
    // focus, so that typing replaces the value shown; the focus arrives
    // only once the dialog is shown, for another reason.
    if (auto* pLine = qobject_cast<QLineEdit*>(pFirst)) pLine->selectAll();
}

bool Dialog::ImplDialogKey(const KeyEvent& rKEvt)
{
    const KeyCode& rKey = rKEvt.GetKeyCode();
    const uint16_t nMod = rKey.GetModifier();
    switch (rKey.GetCode()) {
    case KEY_TAB:
        return (nMod & ~KEY_SHIFT) == 0 && ImplMoveFocus(!(nMod & KEY_SHIFT));
    case KEY_RETURN: {
        if (nMod) return false;
        // A push button with the focus is the one Return presses.
        PushButton* pButton = nullptr;
        const QWidget* pFocus = ImplGetFrame() ? ImplGetFrame()->focusWidget() : nullptr;
        for (const auto& [key, pControl] : maControls)
            if (auto* b = dynamic_cast<PushButton*>(pControl); b && Holds(b, pFocus)) pButton = b;
        if (!pButton) pButton = ImplGetDefaultButton();
        if (!pButton || !pButton->IsEnabled()) return false;
        pButton->ImplGetButton()->click();
        return true;
    }
    case KEY_ESCAPE:
        if (nMod) return false;
        for (const auto& [key, pControl] : maControls)
            if (auto* b = dynamic_cast<CancelButton*>(pControl))
                if (b->IsEnabled()) {
                    b->ImplGetButton()->click();
                    return true;
                }
        return false;
    default:
        return false;
    }
}

void Dialog::KeyInput(const KeyEvent& rKEvt)
{
    if (!ImplDialogKey(rKEvt)) SystemWindow::KeyInput(rKEvt);
}

Control* Dialog::GetControl(uint16_t nType, uint16_t nId) const
{
    auto it = maControls.find(std::make_pair(nType, nId));
    return it == maControls.end() ? nullptr : it->second;
}

bool Dialog::PressButton(uint16_t nType, uint16_t nId)
{
    Control* pControl = GetControl(nType, nId);
    if (!pControl || !pControl->IsEnabled()) return false;
    if (auto* b = dynamic_cast<PushButton*>(pControl)) {
        b->ImplGetButton()->click();
        return true;
    }
    if (auto* b = dynamic_cast<CheckBox*>(pControl)) {
        b->ImplGetButton()->click();
        return true;
    }
    if (auto* b = dynamic_cast<RadioButton*>(pControl)) {
        b->ImplGetButton()->click();
        return true;
    }
    return false;
}

void Dialog::CenterOnParent()
{
    const T_SIZE<short> aSize = GetSizePixel();
    QRect aArea;
    if (Window* pParent = GetParent()) {
        const T_POINT<short> aOrigin = pParent->OutputToScreenPixel(T_POINT<short>(0, 0));
        const T_SIZE<short> aOut = pParent->GetOutputSizePixel();
        aArea = QRect(aOrigin.X(), aOrigin.Y(), aOut.Width(), aOut.Height());
    } else if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        aArea = pScreen->availableGeometry();
    } else {
        return;
    }
    SetPosPixel(T_POINT<short>(static_cast<short>(aArea.center().x() - aSize.Width() / 2),
                               static_cast<short>(aArea.center().y() - aSize.Height() / 2)));
}

void Dialog::ImplAddControl(Control* pControl)
{
    maControls.emplace(std::make_pair(pControl->GetResType(), pControl->GetResId()), pControl);
}

void Dialog::ImplRemoveControl(Control* pControl)
{
    for (auto it = maControls.begin(); it != maControls.end(); ++it)
        if (it->second == pControl) {
            maControls.erase(it);
            return;
        }
}

PushButton* Dialog::ImplGetDefaultButton() const
{
    PushButton* pOK = nullptr;
    for (const auto& [key, pControl] : maControls)
        if (auto* b = dynamic_cast<PushButton*>(pControl)) {
            if (b->IsDefault()) return b;
            if (!pOK && dynamic_cast<OKButton*>(b)) pOK = b;
        }
    return pOK;
}

ModalDialog::ModalDialog(Window* pParent, uint32_t nStyle) : Dialog(pParent, nStyle) {}

ModalDialog::ModalDialog(Window* pParent, const ResId& rResId) : Dialog(pParent, rResId) {}

ModalDialog::~ModalDialog()
{
    // A dialog destroyed while it runs (its owner went away) ends first.
    if (mbInExecute) EndDialog(0);
}

bool ModalDialog::IsAnyInExecute()
{
    return g_nModal > 0;
}

short ModalDialog::Execute()
{
    if (mbInExecute) return 0;
    mbInExecute = true;
    mbEnded = false;
    mnResult = 0;
    ++g_nModal;

    // The parent and every other window take no input while the dialog
    // runs; those that were enabled are enabled again afterwards. The
    // toolkit would disable a dialog together with the window it belongs
    // to, so for that time the dialog is a window of its own that merely
    // stays above its parent.
    QWidget* pFrame = ImplGetFrame();
    if (!pFrame->testAttribute(Qt::WA_Moved)) CenterOnParent();
    QPointer<QWidget> pOwner = pFrame->parentWidget();
    const Qt::WindowFlags eFlags = pFrame->windowFlags();
    const QPoint aPos = pFrame->pos();
    if (pOwner) {
        pFrame->setParent(nullptr, eFlags);
        pFrame->move(aPos);
        pFrame->winId();
        if (pFrame->windowHandle() && pOwner->window()->windowHandle())
            pFrame->windowHandle()->setTransientParent(pOwner->window()->windowHandle());
    }
    ImplModalScope aScope(pFrame, true);

    // Showing gives the first focus (ImplOpening); the dialog becomes the
    // active window.
    Show();
    ToTop();
    const std::string aWhat = "modal dialog '" + GetText().StdString() + "'";
    int nRunMs = 0;
    if (DialogTestHook::AnswerDialog(*this)) {
        if (!mbEnded && DialogTestHook::TakeLetRun(nRunMs)) {
            // The test drives the dialog through its event loop.
            QEventLoop aLoop;
            mpLoop = &aLoop;
            bool bTimeout = false;
            QTimer::singleShot(nRunMs, &aLoop, [&] {
                bTimeout = true;
                aLoop.quit();
            });
            aLoop.exec(QEventLoop::DialogExec);
            mpLoop = nullptr;
            if (bTimeout && !mbEnded) {
                DialogTestHook::ReportUnanswered(aWhat + " did not end in time");
                mnResult = 0;
            }
        } else if (!mbEnded) {
            DialogTestHook::ReportUnanswered(aWhat + " was left open");
            mnResult = 0;
        }
    } else if (DialogTestHook::NoUserToAnswer()) {
        DialogTestHook::ReportUnanswered(aWhat + " was not answered");
        mnResult = 0;
    } else if (!mbEnded) {
        QEventLoop aLoop;
        mpLoop = &aLoop;
        aLoop.exec(QEventLoop::DialogExec);
        mpLoop = nullptr;
    }
    Hide();
    aScope.End();
    if (pOwner) {
        pFrame->setParent(pOwner, eFlags);
        pFrame->move(aPos);
    }
    --g_nModal;
    mbInExecute = false;
    return mnResult;
}

void ModalDialog::EndDialog(short nResult)
{
    if (!mbInExecute) return;
    mnResult = nResult;
    mbEnded = true;
    if (mpLoop) static_cast<QEventLoop*>(mpLoop)->quit();
}

long ModalDialog::OK()
{
    return maOKHdl.IsSet() ? maOKHdl.Call(this) : 1;
}

Link ModalDialog::ChangeOKHdl(const Link& rLink)
{
    return std::exchange(maOKHdl, rLink);
}

bool ModalDialog::Close()
{
    if (mbInExecute) {
        EndDialog(0);
        return true;
    }
    return Dialog::Close();
}

void ModalDialog::KeyInput(const KeyEvent& rKEvt)
{
    if (ImplDialogKey(rKEvt)) return;
    const KeyCode& rKey = rKEvt.GetKeyCode();
    if (rKey.GetModifier() == 0 && rKey.GetCode() == KEY_ESCAPE) {
        EndDialog(0);
        return;
    }
    SystemWindow::KeyInput(rKEvt);
}

ModelessDialog::ModelessDialog(Window* pParent, uint32_t nStyle) : Dialog(pParent, nStyle) {}

ModelessDialog::ModelessDialog(Window* pParent, const ResId& rResId) : Dialog(pParent, rResId) {}

ModelessDialog::~ModelessDialog() = default;

} // namespace SV
