/*
 * Wraps a QLineEdit and a QPlainTextEdit as text fields, converting between String and QString at
 * the boundary. Key presses pass through an event filter to the virtual KeyInput, and mbKeyPassed
 * carries the answer back: the Qt widget sees the key only if the base KeyInput ran. Text changes
 * return through Qt signals to Modify, which calls the modify handler. The constructors finish
 * with ImplInit, which applies style bits and resource values before it connects those signals.
 */
#include "platform/sv/edit.h"

#include "platform/sv/res_mgr.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace SV {

// Hands the keys and focus changes of the toolkit field to the Edit.
class EditFilter : public QObject
{
public:
    // The line edit is the QObject parent and so deletes the filter, even when the filter is
    // installed on a surrounding spin box.
    explicit EditFilter(Edit& rEdit) : QObject(rEdit.ImplGetLineEdit()), mrEdit(rEdit) {}

    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::KeyPress: {
            // Cleared for each key, so that an earlier key that was passed on does not let this
            // one through.
            mrEdit.mbKeyPassed = false;
            mrEdit.KeyInput(ImplMakeKeyEvent(*static_cast<QKeyEvent*>(pEvent)));
            return !mrEdit.mbKeyPassed; // a key the Edit kept is not typed
        }
        case QEvent::FocusIn:
            mrEdit.GetFocus();
            break;
        case QEvent::FocusOut:
            mrEdit.LoseFocus();
            break;
        default:
            break;
        }
        // Focus changes are only reported; false lets the widget handle them as well.
        return false;
    }

private:
    Edit& mrEdit;
};

namespace {
// The default maximum length of a QLineEdit, used here to mean "no limit".
constexpr int kQtMaxLength = 32767;
}

// Control is constructed first and holds the new widget, so ImplGetWidget can already return it
// for mpEdit.
Edit::Edit(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QLineEdit, RSC_EDIT),
      mpEdit(static_cast<QLineEdit*>(ImplGetWidget()))
{
    ImplInit();
}

Edit::Edit(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QLineEdit, RSC_EDIT),
      mpEdit(static_cast<QLineEdit*>(ImplGetWidget()))
{
    ImplInit();
}

Edit::Edit(Window* pParent, uint32_t nStyle, QWidget* pWidget, QLineEdit* pEdit, uint16_t nResType)
    : Control(pParent, nStyle, pWidget, nResType), mpEdit(pEdit)
{
    ImplInit();
}

Edit::Edit(Window* pParent, const ResId& rResId, QWidget* pWidget, QLineEdit* pEdit,
           uint16_t nResType)
    : Control(pParent, rResId, pWidget, nResType), mpEdit(pEdit)
{
    ImplInit();
}

Edit::~Edit() = default;

void Edit::ImplInit()
{
    // Spin boxes take the keys and the focus themselves and hand them to
    // their line edit; everything else lets the line edit take them.
    QWidget* pKeys = qobject_cast<QAbstractSpinBox*>(ImplGetWidget()) ? ImplGetWidget() : mpEdit;
    pKeys->installEventFilter(new EditFilter(*this));
    if (GetStyle() & WB_READONLY) mpEdit->setReadOnly(true);
    if (GetStyle() & WB_CENTER) mpEdit->setAlignment(Qt::AlignHCenter);
    // Tested after WB_CENTER, so right alignment wins when both bits are set.
    if (GetStyle() & WB_RIGHT) mpEdit->setAlignment(Qt::AlignRight);
    if (const ResEntry* e = ImplGetRecord()) {
        if (e->Has("maxlen")) SetMaxTextLen(static_cast<uint16_t>(e->Attr("maxlen")));
        // The signals are not connected yet, so the resource text neither calls Modify nor sets
        // mbModified.
        if (e->HasText()) ImplSetText(String(std::string_view(e->Text())));
    }
    // setText emits textChanged but not textEdited, so text set by the program reaches Modify
    // without counting as the user's change.
    QObject::connect(mpEdit, &QLineEdit::textEdited, mpEdit, [this] { mbModified = true; });
    QObject::connect(mpEdit, &QLineEdit::textChanged, mpEdit, [this] { Modify(); });
}

// Only raises the flag; the widget types the key after the filter returns. An override that calls
// this and then reads GetText still sees the old text.
void Edit::KeyInput(const KeyEvent&)
{
    mbKeyPassed = true;
}
void Edit::LoseFocus() {}
void Edit::GetFocus() {}
void Edit::Modify()
{
    maModifyHdl.Call(this);
}
// Returns the previous handler, so a caller can put it back later.
Link Edit::ChangeModifyHdl(const Link& rLink)
{
    return std::exchange(maModifyHdl, rLink);
}

void Edit::SetText(const String& rText)
{
    ImplSetText(rText);
}

void Edit::ImplSetText(const String& rText)
{
    mpEdit->setText(rText.ToQString());
}

String Edit::GetText() const
{
    return String::FromQString(mpEdit->text());
}

// 0, EDIT_NOLIMIT and lengths above 32767 all become 32767: 40 stays 40, while 40000 is stored as
// 32767 and GetMaxTextLen then reports EDIT_NOLIMIT.
void Edit::SetMaxTextLen(uint16_t nLen)
{
    mpEdit->setMaxLength(nLen == EDIT_NOLIMIT || nLen == 0 || nLen > kQtMaxLength ? kQtMaxLength
                                                                                  : nLen);
}

uint16_t Edit::GetMaxTextLen() const
{
    return mpEdit->maxLength() >= kQtMaxLength ? EDIT_NOLIMIT
                                               : static_cast<uint16_t>(mpEdit->maxLength());
}

// Any character other than 0 switches to Qt's password display; the character itself is only kept
// for GetEchoChar.
void Edit::SetEchoChar(char c)
{
    mcEcho = c;
    mpEdit->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void Edit::SetReadOnly(bool bReadOnly)
{
    mpEdit->setReadOnly(bReadOnly);
}
bool Edit::IsReadOnly() const
{
    return mpEdit->isReadOnly();
}

void Edit::SetSelection(const Selection& rSelection)
{
    Selection s = rSelection;
    s.Justify();
    const int nLen = static_cast<int>(mpEdit->text().size());
    // Both ends are clamped to the text: with 5 characters, 0..32767 becomes 0..5 and selects all
    // five. Equal ends only place the cursor.
    const int nMin = std::clamp<int>(s.Min(), 0, nLen);
    const int nMax = std::clamp<int>(s.Max(), 0, nLen);
    if (nMin == nMax)
        mpEdit->setCursorPosition(nMin);
    else
        mpEdit->setSelection(nMin, nMax - nMin);
}

// Without a selection both ends are the cursor position. With "bcd" selected in "abcde" the result
// is 1..4, the end not included.
Selection Edit::GetSelection() const
{
    if (!mpEdit->hasSelectedText()) {
        const short n = static_cast<short>(mpEdit->cursorPosition());
        return Selection(n, n);
    }
    const int nStart = mpEdit->selectionStart();
    return Selection(static_cast<short>(nStart),
                     static_cast<short>(nStart + mpEdit->selectedText().size()));
}

String Edit::GetSelected() const
{
    return String::FromQString(mpEdit->selectedText());
}

// QLineEdit::insert deletes the selection first; without one, the text goes in at the cursor.
void Edit::ReplaceSelected(const String& rText)
{
    mpEdit->insert(rText.ToQString());
}

MultiLineEdit::MultiLineEdit(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QPlainTextEdit, RSC_MULTILINEEDIT)
{
    ImplInit();
}

MultiLineEdit::MultiLineEdit(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QPlainTextEdit, RSC_MULTILINEEDIT)
{
    ImplInit();
}

MultiLineEdit::~MultiLineEdit() = default;

void MultiLineEdit::ImplInit()
{
    QPlainTextEdit* p = ImplGetTextEdit();
    // Tab moves on to the next control of the dialog, as in a single-line
    // field; the text takes no tab characters from the keyboard.
    p->setTabChangesFocus(true);
    if (GetStyle() & WB_READONLY) p->setReadOnly(true);
    if (const ResEntry* e = ImplGetRecord()) {
        if (e->Has("maxlen")) SetMaxTextLen(static_cast<uint16_t>(e->Attr("maxlen")));
        if (e->HasText()) SetText(String(std::string_view(e->Text())));
    }
    QObject::connect(p, &QPlainTextEdit::textChanged, p, [this] {
        // The length limit holds for typed text too.
        QPlainTextEdit* t = ImplGetTextEdit();
        // An input that brings the text to 12 characters under a limit of 10 leaves the first 10.
        // The blocker keeps setPlainText from entering this handler again, and the cursor is moved
        // because setPlainText puts it at the start. Modify then runs once, with the shortened
        // text.
        if (mnMaxLen != EDIT_NOLIMIT && t->toPlainText().size() > mnMaxLen) {
            QString s = t->toPlainText().left(mnMaxLen);
            QSignalBlocker block(t);
            t->setPlainText(s);
            t->moveCursor(QTextCursor::End);
        }
        Modify();
    });
}

void MultiLineEdit::Modify()
{
    maModifyHdl.Call(this);
}
Link MultiLineEdit::ChangeModifyHdl(const Link& rLink)
{
    return std::exchange(maModifyHdl, rLink);
}

// After ImplInit this also runs the textChanged handler, so the length limit and Modify apply to
// it.
void MultiLineEdit::SetText(const String& rText)
{
    String s = rText;
    s.ConvertLineEnd(LINEEND_LF);
    ImplGetTextEdit()->setPlainText(s.ToQString());
}

String MultiLineEdit::GetText() const
{
    return String::FromQString(ImplGetTextEdit()->toPlainText());
}

void MultiLineEdit::SelectAll()
{
    ImplGetTextEdit()->selectAll();
}

String MultiLineEdit::GetSelected() const
{
    // Qt gives the paragraph separator U+2029 for line ends in a selection.
    return String::FromQString(
        ImplGetTextEdit()->textCursor().selectedText().replace(QChar(0x2029), QChar('\n')));
}

void MultiLineEdit::SetReadOnly(bool bReadOnly)
{
    ImplGetTextEdit()->setReadOnly(bReadOnly);
}
bool MultiLineEdit::IsReadOnly() const
{
    return ImplGetTextEdit()->isReadOnly();
}
// Only stores the limit; the textChanged handler applies it at the next change of the text.
void MultiLineEdit::SetMaxTextLen(uint16_t nLen)
{
    mnMaxLen = nLen == 0 ? EDIT_NOLIMIT : nLen;
}

// The cast holds because both constructors give Control a QPlainTextEdit.
QPlainTextEdit* MultiLineEdit::ImplGetTextEdit() const
{
    return static_cast<QPlainTextEdit*>(ImplGetWidget());
}

} // namespace SV
