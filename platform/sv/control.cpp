/*
 * Builds child controls, with or without a resource record, and registers them with the nearest
 * dialog above. For a resource id the record is looked up twice: first for the style that the
 * Window base needs, then in ImplInit, which applies it and may push it as the context for nested
 * controls. The destructor undoes the registration and the push. The text helpers at the end
 * translate "~" marks.
 */
#include "platform/sv/control.h"

#include "platform/sv/dialog.h"
#include "platform/sv/help.h"
#include "platform/sv/res_mgr.h"

#include <QWidget>

namespace SV {

namespace {

Dialog* FindDialog(Window* pWindow)
{
    for (Window* w = pWindow; w; w = w->GetParent())
        if (auto* d = dynamic_cast<Dialog*>(w)) return d;
    return nullptr;
}

// Runs in the constructors' initializer lists, before the Window base exists, so it works from the
// parent and the id alone. A missing record gives style 0.
uint32_t StyleOf(Window* pParent, const ResId& rResId, uint16_t nType)
{
    const ResEntry* e = Control::ImplFindRecord(pParent, rResId, nType);
    return e ? static_cast<uint32_t>(e->Attr("style")) : 0;
}

} // namespace

const ResEntry* Control::ImplFindRecord(Window* pParent, const ResId& rResId, uint16_t nType)
{
    rResId.SetRT(nType);
    ResMgr* pMgr = rResId.GetManager();
    if (!pMgr) return nullptr;
    // The nearest window with a matching child record wins, so several dialogs can use the same
    // id; an ancestor whose context lacks the id does not stop the search.
    for (Window* w = pParent; w; w = w->GetParent())
        if (const ResEntry* c = pMgr->GetContextOf(static_cast<const Window*>(w)))
            if (const ResEntry* e = c->FindChild(rResId.GetRT(), rResId.GetId())) return e;
    return pMgr->Find(rResId.GetRT(), rResId.GetId());
}

void Control::ImplApplyRecord(Window& rWindow, const ResEntry& rEntry)
{
    // Dialog sorts its children by this line to get the Tab order.
    rWindow.ImplSetResLine(rEntry.line);
    // Records of their own (a tool box resource) have no place in a window.
    if (rEntry.args.size() >= 5 && !rEntry.args[4].isText)
        rWindow.SetPosSizePixel(T_POINT<short>(static_cast<short>(rEntry.Number(1)),
                                               static_cast<short>(rEntry.Number(2))),
                                T_SIZE<short>(static_cast<short>(rEntry.Number(3)),
                                              static_cast<short>(rEntry.Number(4))));
    if (rEntry.Has("help")) {
        // Help texts show as tool tips (balloon help).
        rWindow.SetHelpText(String(std::string_view(rEntry.AttrText("help"))));
        if (QWidget* w = rWindow.ImplGetFrame()) {
            w->setToolTip(rWindow.GetHelpText().ToQString());
            Help::ImplMarkBalloon(w);
        }
    }
    if (rEntry.Has("helpid")) rWindow.SetHelpId(static_cast<uint32_t>(rEntry.Attr("helpid")));
    if (rEntry.Has("disable")) rWindow.Enable(false);
    rWindow.Show(!rEntry.Has("hide"));
}

Control::Control(Window* pParent, uint32_t nStyle) : Window(pParent, nStyle)
{
    ImplInit(pParent, nullptr, RSC_CONTROL);
}

Control::Control(Window* pParent, const ResId& rResId)
    : Window(pParent, StyleOf(pParent, rResId, RSC_CONTROL))
{
    ImplInit(pParent, &rResId, RSC_CONTROL);
}

Control::Control(Window* pParent, uint32_t nStyle, QWidget* pWidget, uint16_t nResType)
    : Window(pParent, nStyle, pWidget, WINDOW_CONTROL)
{
    ImplInit(pParent, nullptr, nResType);
}

Control::Control(Window* pParent, const ResId& rResId, QWidget* pWidget, uint16_t nResType)
    : Window(pParent, StyleOf(pParent, rResId, nResType), pWidget, WINDOW_CONTROL)
{
    ImplInit(pParent, &rResId, nResType);
}

Control::~Control()
{
    if (mpDialog) mpDialog->ImplRemoveControl(this);
    // The manager may be gone before this control, so the pointer is checked before it is used.
    if (ResMgr::IsAlive(mpPushedMgr)) mpPushedMgr->PopContext(static_cast<const Window*>(this));
}

void Control::ImplInit(Window* pParent, const ResId* pResId, uint16_t nResType)
{
    mnResType = nResType;
    if (pResId) {
        mpRecord = ImplFindRecord(pParent, *pResId, nResType);
        mnResType = pResId->GetRT();
        mnResId = pResId->GetId();
        if (mpRecord) {
            ImplApplyRecord(*this, *mpRecord);
            if (mpRecord->HasText()) Window::SetText(String(std::string_view(mpRecord->Text())));
            // A control record with children of its own (a panel of
            // controls) is their context while they are built.
            if (!mpRecord->children.empty() && mpRecord->children.front().type >= RSC_WINDOW) {
                mpPushedMgr = pResId->GetManager();
                mpPushedMgr->PushContext(mpRecord, static_cast<const Window*>(this));
            }
        } else {
            ResMgr::ReportMissing(std::string("no ") + ResTypeName(mnResType) + " " +
                                  std::to_string(mnResId) + " for this window");
        }
    }
    // The dialog files controls under type and id, so this has to follow the assignments above.
    mpDialog = FindDialog(pParent);
    if (mpDialog) mpDialog->ImplAddControl(this);
}

Dialog* Control::GetDialog() const
{
    return mpDialog;
}

// The id is part of the dialog's map key, so the control leaves under the old id and enters again
// under the new one. If that key is already taken, the dialog keeps the control it has.
void Control::ImplSetResId(uint16_t nId)
{
    if (mpDialog) mpDialog->ImplRemoveControl(this);
    mnResId = nId;
    if (mpDialog) mpDialog->ImplAddControl(this);
}

} // namespace SV

namespace SV {

// A pair is used up before a single mark is considered, as in[i++] adds one "~" and steps over the
// other: "~Cut & ~~" becomes "&Cut && ~".
String Control::ImplMnemonicText(const String& rText)
{
    const std::string in = rText.StdString();
    std::string s;
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '~' && i + 1 < in.size() && in[i + 1] == '~')
            s += in[i++];
        else if (c == '~')
            s += '&';
        else if (c == '&')
            s += "&&";
        else
            s += c;
    }
    return String(std::string_view(s));
}

// Single marks are dropped, even at the very end: "~Cut ~~" becomes "Cut ~".
String Control::ImplPlainText(const String& rText)
{
    const std::string in = rText.StdString();
    std::string s;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '~')
            s += in[i];
        else if (i + 1 < in.size() && in[i + 1] == '~')
            s += in[i++];
    }
    return String(std::string_view(s));
}

// "*.vd~" becomes "*.vd~~", which ImplPlainText turns back into "*.vd~".
String Control::LiteralText(const String& rText)
{
    std::string s;
    for (char c : rText.StdString()) {
        if (c == '~') s += '~';
        s += c;
    }
    return String(std::string_view(s));
}

} // namespace SV
