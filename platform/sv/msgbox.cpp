/*
 * Runs a message box modally and returns the result code of the button that ended it. Execute
 * first offers the question to the test hook, then falls back to the close result when nobody can
 * answer, and otherwise builds a QMessageBox. ButtonsOf turns the style word into the button list,
 * and the default and close results are picked from that same list, so both name buttons the box
 * really has.
 */
#include "platform/sv/msgbox.h"

#include "platform/sv/application.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/modal_scope.h"
#include "platform/sv/window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace SV {

namespace {

// CR LF and lone CR become LF, the line end the toolkit shows.
String NormaliseLineEnds(const String& rText)
{
    std::string s;
    const std::string& in = rText.StdString();
    s.reserve(in.size());
    // CR LF must give one LF, not two: "a\r\n\rb" becomes "a\n\nb", the pair and the lone CR each
    // giving one line end.
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            s += '\n';
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
        } else {
            s += in[i];
        }
    }
    return String(std::string_view(s));
}

struct Button
{
    short nResult;
    QMessageBox::StandardButton eButton;
};

// The first matching bit decides, so a style with both WB_YES_NO_CANCEL and WB_YES_NO set gets
// three buttons. Without a known button bit the list is a lone OK; it is never empty, which
// GetDefaultResult relies on when it takes the front.
std::vector<Button> ButtonsOf(uint32_t nStyle)
{
    if (nStyle & WB_YES_NO_CANCEL)
        return {{RET_YES, QMessageBox::Yes},
                {RET_NO, QMessageBox::No},
                {RET_CANCEL, QMessageBox::Cancel}};
    if (nStyle & WB_YES_NO) return {{RET_YES, QMessageBox::Yes}, {RET_NO, QMessageBox::No}};
    if (nStyle & WB_RETRY_CANCEL)
        return {{RET_RETRY, QMessageBox::Retry}, {RET_CANCEL, QMessageBox::Cancel}};
    if (nStyle & WB_OK_CANCEL)
        return {{RET_OK, QMessageBox::Ok}, {RET_CANCEL, QMessageBox::Cancel}};
    return {{RET_OK, QMessageBox::Ok}};
}

// The Window argument is not used: the box goes on top of the active Qt window, or has no parent
// when none is active.
QWidget* ParentWidget(Window*)
{
    return QApplication::activeWindow();
}

String DefaultTitle()
{
    if (Application* pApp = GetpApp()) return pApp->GetAppName();
    return String();
}

} // namespace

MessBox::MessBox(Window* pParent, uint32_t nStyle, const String& rTitle, const String& rMessage)
    : mpParent(pParent), mnStyle(nStyle), maTitle(rTitle), maMessage(rMessage)
{
}

MessBox::MessBox(MessBoxKind eKind, Window* pParent, uint32_t nStyle, const String& rMessage)
    : meKind(eKind), mpParent(pParent), mnStyle(nStyle), maTitle(DefaultTitle()),
      maMessage(rMessage)
{
}

MessBox::~MessBox() = default;

short MessBox::GetCloseResult(uint32_t nStyle)
{
    bool bCancel = false, bNo = false;
    for (const Button& b : ButtonsOf(nStyle)) {
        bCancel |= b.nResult == RET_CANCEL;
        bNo |= b.nResult == RET_NO;
    }
    return bCancel ? RET_CANCEL : bNo ? RET_NO : RET_OK;
}

// A default bit counts only if its button is in the set. WB_YES_NO with WB_DEF_CANCEL finds no
// Cancel button and falls back to the first, Yes. With several usable bits the order of aDefs
// decides.
short MessBox::GetDefaultResult(uint32_t nStyle)
{
    const std::vector<Button> aButtons = ButtonsOf(nStyle);
    struct Def
    {
        uint32_t nBit;
        short nResult;
    };
    const Def aDefs[] = {{WB_DEF_OK, RET_OK},
                         {WB_DEF_CANCEL, RET_CANCEL},
                         {WB_DEF_RETRY, RET_RETRY},
                         {WB_DEF_YES, RET_YES},
                         {WB_DEF_NO, RET_NO}};
    for (const Def& d : aDefs)
        if (nStyle & d.nBit)
            for (const Button& b : aButtons)
                if (b.nResult == d.nResult) return d.nResult;
    return aButtons.front().nResult;
}

short MessBox::Execute()
{
    const String aText = NormaliseLineEnds(maMessage);
    short nResult = RET_CANCEL;
    if (DialogTestHook::AnswerMessage({meKind, mnStyle, maTitle, aText}, nResult)) return nResult;
    if (DialogTestHook::NoUserToAnswer() || !qApp) {
        // Without a user or a Qt application exec could not be answered, so the text is reported
        // and the box counts as closed through its frame.
        DialogTestHook::ReportUnanswered("message box '" + aText.StdString() +
                                         "' was not answered");
        return GetCloseResult(mnStyle);
    }

    QMessageBox::Icon eIcon = QMessageBox::NoIcon;
    switch (meKind) {
    case MessBoxKind::Info:
        eIcon = QMessageBox::Information;
        break;
    case MessBoxKind::Warning:
        eIcon = QMessageBox::Warning;
        break;
    case MessBoxKind::Error:
        eIcon = QMessageBox::Critical;
        break;
    case MessBoxKind::Query:
        eIcon = QMessageBox::Question;
        break;
    case MessBoxKind::Message:
        break;
    }
    QMessageBox aBox(eIcon, maTitle.ToQString(), aText.ToQString(), QMessageBox::NoButton,
                     ParentWidget(mpParent));
    // A title and a close button only; the box keeps its size.
    aBox.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const std::vector<Button> aButtons = ButtonsOf(mnStyle);
    const short nDefault = GetDefaultResult(mnStyle);
    const short nClose = GetCloseResult(mnStyle);
    for (const Button& b : aButtons) {
        QPushButton* pButton = aBox.addButton(b.eButton);
        if (b.nResult == nDefault) aBox.setDefaultButton(pButton);
        // The escape button is what Qt takes for the Escape key and the frame's close button,
        // which ties both to GetCloseResult.
        if (b.nResult == nClose) aBox.setEscapeButton(pButton);
    }
    {
        // The toolkit blocks the other windows itself; afterwards the window
        // that was active (a dialog the box was opened from) takes the keys
        // again.
        ImplModalScope aScope(&aBox, false);
        aBox.exec();
        // Hidden while aScope still lives, because its destructor calls End, which expects the
        // modal window to be gone.
        aBox.hide();
    }
    QAbstractButton* pClicked = aBox.clickedButton();
    // Maps the clicked button back to its result code. With no clicked button the loop matches
    // nothing and the close result is returned.
    for (const Button& b : aButtons)
        if (pClicked && pClicked == aBox.button(b.eButton)) return b.nResult;
    return nClose;
}

InfoBox::InfoBox(Window* pParent, const String& rMessage)
    : MessBox(MessBoxKind::Info, pParent, WB_OK, rMessage)
{
}

InfoBox::InfoBox(Window* pParent, uint32_t nStyle, const String& rMessage)
    : MessBox(MessBoxKind::Info, pParent, nStyle, rMessage)
{
}

WarningBox::WarningBox(Window* pParent, uint32_t nStyle, const String& rMessage)
    : MessBox(MessBoxKind::Warning, pParent, nStyle, rMessage)
{
}

ErrorBox::ErrorBox(Window* pParent, uint32_t nStyle, const String& rMessage)
    : MessBox(MessBoxKind::Error, pParent, nStyle, rMessage)
{
}

QueryBox::QueryBox(Window* pParent, uint32_t nStyle, const String& rMessage)
    : MessBox(MessBoxKind::Query, pParent, nStyle, rMessage)
{
}

} // namespace SV
