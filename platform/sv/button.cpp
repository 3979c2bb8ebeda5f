/*
 * Wraps Qt's push buttons, radio buttons and check boxes as controls of this layer. A constructor
 * hands a new Qt widget to Control, then ImplInit keeps a pointer to it, takes label and state
 * from the resource record if there is one, and connects the clicked signal to the virtual Click.
 * By default Click calls the stored handler; OK, Cancel and Help act on their dialog when no
 * handler is set, and a menu button opens its popup afterwards. Radio buttons work out their
 * groups from the parent's child list on each use, so no group is stored anywhere.
 */
#include "platform/sv/button.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/dialog.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"

#include <QCheckBox>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

namespace SV {

namespace {

String RecordText(const ResEntry* pRecord)
{
    return pRecord ? String(std::string_view(pRecord->Text())) : String();
}

} // namespace

PushButton::PushButton(Window* pParent, uint32_t nStyle)
    : PushButton(pParent, nStyle, RSC_PUSHBUTTON)
{
}

PushButton::PushButton(Window* pParent, const ResId& rResId)
    : PushButton(pParent, rResId, RSC_PUSHBUTTON)
{
}

PushButton::PushButton(Window* pParent, uint32_t nStyle, uint16_t nResType)
    : Control(pParent, nStyle, new QPushButton, nResType)
{
    ImplInit();
}

PushButton::PushButton(Window* pParent, const ResId& rResId, uint16_t nResType)
    : Control(pParent, rResId, new QPushButton, nResType)
{
    ImplInit();
}

PushButton::~PushButton() = default;

// Runs inside the base constructor, before the body of a derived one. The OK, Cancel and Help
// constructors rely on that: they look at the label set here and put in their own word only if it
// is still empty.
void PushButton::ImplInit()
{
    auto* b = static_cast<QPushButton*>(ImplGetWidget());
    mpButton = b;
    // Qt makes push buttons in a QDialog auto-default, so that Return would press whichever has
    // the focus. With this off, the default button is the one chosen through SetDefault.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    if (const ResEntry* e = ImplGetRecord()) {
        b->setText(ImplMnemonicText(RecordText(e)).ToQString());
        if (e->Has("default")) SetDefault(true);
    }
    if (GetStyle() & WB_DEFBUTTON) SetDefault(true);
    // Click is virtual and called only when the signal arrives, so the override of a derived class
    // runs although the connection is made in the base constructor. The widget is the context
    // object, which ends the connection when the widget goes.
    QObject::connect(b, &QAbstractButton::clicked, b, [this] { Click(); });
}

void PushButton::Click()
{
    maClickHdl.Call(this);
}

Link PushButton::ChangeClickHdl(const Link& rLink)
{
    // The old handler goes back to the caller, who can restore it later or call it from the new
    // one.
    return std::exchange(maClickHdl, rLink);
}

void PushButton::SetDefault(bool bDefault)
{
    static_cast<QPushButton*>(mpButton)->setDefault(bDefault);
}

bool PushButton::IsDefault() const
{
    return static_cast<QPushButton*>(mpButton)->isDefault();
}

QAbstractButton* PushButton::ImplGetButton() const
{
    return mpButton;
}

OKButton::OKButton(Window* pParent, uint32_t nStyle) : PushButton(pParent, nStyle, RSC_OKBUTTON)
{
    if (!ImplGetButton()->text().size()) ImplGetButton()->setText("OK");
}

OKButton::OKButton(Window* pParent, const ResId& rResId) : PushButton(pParent, rResId, RSC_OKBUTTON)
{
    if (!ImplGetButton()->text().size()) ImplGetButton()->setText("OK");
}

// A click handler replaces the built-in action entirely, so it must close the dialog itself if
// that is wanted. Without a handler a modal dialog is ended, another system window is closed, and
// a button outside any dialog does nothing, as the casts then give null.
void OKButton::Click()
{
    if (GetClickHdl().IsSet()) {
        PushButton::Click();
        return;
    }
    if (auto* d = dynamic_cast<ModalDialog*>(GetDialog())) {
        // OK can refuse by returning false; the dialog then stays open.
        if (d->OK()) d->EndDialog(1);
    } else if (auto* w = dynamic_cast<SystemWindow*>(GetDialog())) {
        w->Close();
    }
}

CancelButton::CancelButton(Window* pParent, uint32_t nStyle)
    : PushButton(pParent, nStyle, RSC_CANCELBUTTON)
{
    if (!ImplGetButton()->text().size()) ImplGetButton()->setText("Cancel");
}

CancelButton::CancelButton(Window* pParent, const ResId& rResId)
    : PushButton(pParent, rResId, RSC_CANCELBUTTON)
{
    if (!ImplGetButton()->text().size()) ImplGetButton()->setText("Cancel");
}

// Follows the order of OKButton::Click, but the dialog is not asked first: a modal one ends with 0
// at once.
void CancelButton::Click()
{
    if (GetClickHdl().IsSet()) {
        PushButton::Click();
        return;
    }
    if (auto* d = dynamic_cast<ModalDialog*>(GetDialog()))
        d->EndDialog(0);
    else if (auto* w = dynamic_cast<SystemWindow*>(GetDialog()))
        w->Close();
}

HelpButton::HelpButton(Window* pParent, uint32_t nStyle)
    : PushButton(pParent, nStyle, RSC_HELPBUTTON)
{
    if (!ImplGetButton()->text().size()) ImplGetButton()->setText("Help");
}

HelpButton::HelpButton(Window* pParent, const ResId& rResId)
    : PushButton(pParent, rResId, RSC_HELPBUTTON)
{
    if (!ImplGetButton()->text().size()) ImplGetButton()->setText("Help");
}

// With no handler, no dialog or an empty help text nothing is shown. The tip is placed at the
// button's top left corner in screen coordinates.
void HelpButton::Click()
{
    if (GetClickHdl().IsSet()) {
        PushButton::Click();
        return;
    }
    // No help viewer: the dialog's help text shows as a tip at the button.
    if (Dialog* d = GetDialog())
        if (!d->GetHelpText().IsEmpty())
            QToolTip::showText(ImplGetButton()->mapToGlobal(QPoint(0, 0)),
                               d->GetHelpText().ToQString(), ImplGetButton());
}

MenuButton::MenuButton(Window* pParent, uint32_t nStyle)
    : PushButton(pParent, nStyle, RSC_MENUBUTTON)
{
}

MenuButton::MenuButton(Window* pParent, const ResId& rResId)
    : PushButton(pParent, rResId, RSC_MENUBUTTON)
{
}

MenuButton::~MenuButton() = default;

void MenuButton::Click()
{
    // The click handler runs before the menu is looked at, so it can still set or fill the popup
    // for this very click.
    PushButton::Click();
    if (!mpMenu) return;
    // The position (0, button height) is relative to the button, which puts the menu at its lower
    // left corner.
    const uint16_t nId = mpMenu->Execute(this, T_POINT<short>(0, GetSizePixel().Height()));
    // An id of 0 means no item: the previous current item stays and Select is not called.
    // Otherwise the id is stored first, so that the select handler can read it with GetCurItemId.
    if (nId) {
        mnCurItemId = nId;
        Select();
    }
}

void MenuButton::Select()
{
    maSelectHdl.Call(this);
}
Link MenuButton::ChangeSelectHdl(const Link& rLink)
{
    return std::exchange(maSelectHdl, rLink);
}

RadioButton::RadioButton(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QRadioButton, RSC_RADIOBUTTON)
{
    ImplInit();
}

RadioButton::RadioButton(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QRadioButton, RSC_RADIOBUTTON)
{
    ImplInit();
}

RadioButton::~RadioButton() = default;

namespace {

// The arrow keys of a radio button, before the toolkit's (which would move
// the focus out of the group without checking anything).
class RadioKeyFilter : public QObject
{
public:
    // The filter is a child of the button widget and is deleted with it, so nobody else has to
    // free it.
    RadioKeyFilter(RadioButton& rButton, QObject* pParent) : QObject(pParent), mrButton(rButton) {}
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress) return false;
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Arrow keys may carry the keypad modifier and still count. With Shift, Ctrl or Alt held
        // the key goes on to Qt unchanged.
        if (pKey->modifiers() & ~Qt::KeypadModifier) return false;
        switch (pKey->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            mrButton.ImplStep(false);
            // Returning true swallows the key, even when ImplStep found no button to move to;
            // otherwise Qt would move the focus as well.
            return true;
        case Qt::Key_Down:
        case Qt::Key_Right:
            mrButton.ImplStep(true);
            return true;
        default:
            return false;
        }
    }

private:
    RadioButton& mrButton;
};

} // namespace

void RadioButton::ImplInit()
{
    mpButton = static_cast<QAbstractButton*>(ImplGetWidget());
    // Groups follow the order of the buttons, not the toolkit's rule of
    // one group per parent.
    static_cast<QRadioButton*>(mpButton)->setAutoExclusive(false);
    // The filter has to sit on the Qt widget, since that is where the key events arrive.
    mpButton->installEventFilter(new RadioKeyFilter(*this, mpButton));
    if (const ResEntry* e = ImplGetRecord()) {
        mpButton->setText(ImplMnemonicText(RecordText(e)).ToQString());
        if (e->Has("check")) Check(true);
    }
    // Qt has already toggled the button when this signal comes, and without auto-exclusion a click
    // on a checked one turns it off. setChecked does not emit clicked, so correcting the state
    // here cannot call this code again.
    QObject::connect(mpButton, &QAbstractButton::clicked, mpButton, [this](bool bChecked) {
        if (mbSwitch) {
            // A switch follows the click: on, or off again.
            mpButton->setChecked(bChecked);
            // Both branches settle the check marks before calling Click, so a handler sees the
            // final state of the group.
            Click();
            return;
        }
        mpButton->setChecked(true); // clicking a checked radio button keeps it checked
        ImplUncheckGroup();
        Click();
    });
}

// Walks back from this button to the start of its group, then forward collecting it. A group
// starts at a button with WB_GROUP, at the first child, or after a child that is no radio button.
// With children 0 to 3 all radio buttons and WB_GROUP on 0 and 3, button 2 walks back to 0 and
// collects 0, 1 and 2, as 3 opens the next group. The result always contains the button itself.
std::vector<RadioButton*> RadioButton::ImplGetGroup() const
{
    auto* pSelf = const_cast<RadioButton*>(this);
    Window* pParent = GetParent();
    if (!pParent) return {pSelf};
    const uint16_t n = pParent->GetChildCount();
    // The child count serves as the mark for "not found", since no child has that index. A button
    // missing from its parent's list forms a group of its own.
    uint16_t nSelf = n;
    for (uint16_t i = 0; i < n; ++i)
        if (pParent->GetChild(i) == this) nSelf = i;
    if (nSelf == n) return {pSelf};
    auto radio = [&](uint16_t i) { return dynamic_cast<RadioButton*>(pParent->GetChild(i)); };
    uint16_t b = nSelf;
    while (!(radio(b)->GetStyle() & WB_GROUP) && b > 0 && radio(b - 1))
        --b;
    std::vector<RadioButton*> aGroup;
    for (uint16_t i = b; i < n && radio(i); ++i) {
        // The first button of the group may carry WB_GROUP itself; only a later one ends the
        // group.
        if (i > b && (radio(i)->GetStyle() & WB_GROUP)) break;
        aGroup.push_back(radio(i));
    }
    return aGroup;
}

// Buttons in switch mode keep their check. The others are changed on the Qt widget directly, so
// their click handlers are not called.
void RadioButton::ImplUncheckGroup()
{
    for (RadioButton* r : ImplGetGroup())
        if (r != this && !r->mbSwitch) r->mpButton->setChecked(false);
}

// Tries the other buttons in turn, round the end, and stops at the first that is visible and
// enabled. Going back is done by adding n - k, which keeps the unsigned index from dropping below
// zero. In a group of 4, button 1 tries 2, 3, 0 going forward and 0, 3, 2 going back. A group of
// one does nothing.
void RadioButton::ImplStep(bool bNext)
{
    const std::vector<RadioButton*> aGroup = ImplGetGroup();
    const size_t n = aGroup.size();
    size_t nSelf = 0;
    while (nSelf < n && aGroup[nSelf] != this)
        ++nSelf;
    for (size_t k = 1; k < n; ++k) {
        RadioButton* r = aGroup[(nSelf + (bNext ? k : n - k)) % n];
        if (!r->IsVisible() || !r->IsEnabled()) continue;
        r->mpButton->setFocus(bNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // A simulated click takes the same path as the mouse: it unchecks the rest of the group
        // and calls the click handler. A button that is checked already only gets the focus.
        if (!r->IsChecked()) r->mpButton->click();
        return;
    }
}

// Sets the state from code without calling the click handler. Passing false does not pick another
// button, so a group can end up with none checked.
void RadioButton::Check(bool bCheck)
{
    mpButton->setChecked(bCheck);
    if (bCheck && !mbSwitch) ImplUncheckGroup();
}

bool RadioButton::IsChecked() const
{
    return mpButton->isChecked();
}
void RadioButton::Click()
{
    maClickHdl.Call(this);
}
Link RadioButton::ChangeClickHdl(const Link& rLink)
{
    return std::exchange(maClickHdl, rLink);
}
QAbstractButton* RadioButton::ImplGetButton() const
{
    return mpButton;
}

CheckBox::CheckBox(Window* pParent, uint32_t nStyle) : CheckBox(pParent, nStyle, RSC_CHECKBOX) {}

CheckBox::CheckBox(Window* pParent, const ResId& rResId) : CheckBox(pParent, rResId, RSC_CHECKBOX)
{
}

CheckBox::CheckBox(Window* pParent, uint32_t nStyle, uint16_t nResType)
    : Control(pParent, nStyle, new QCheckBox, nResType)
{
    ImplInit();
}

CheckBox::CheckBox(Window* pParent, const ResId& rResId, uint16_t nResType)
    : Control(pParent, rResId, new QCheckBox, nResType)
{
    ImplInit();
}

CheckBox::~CheckBox() = default;

// Simpler than the radio button: Qt's own toggling is right for a check box, so a click only has
// to be passed on.
void CheckBox::ImplInit()
{
    mpButton = static_cast<QAbstractButton*>(ImplGetWidget());
    if (const ResEntry* e = ImplGetRecord()) {
        mpButton->setText(ImplMnemonicText(RecordText(e)).ToQString());
        if (e->Has("check")) Check(true);
    }
    QObject::connect(mpButton, &QAbstractButton::clicked, mpButton, [this] { Click(); });
}

void CheckBox::SetText(const String& rText)
{
    // The window receives the text as given, while the Qt button shows the form ImplMnemonicText
    // makes of it.
    Window::SetText(rText);
    mpButton->setText(ImplMnemonicText(rText).ToQString());
}

void CheckBox::Check(bool bCheck)
{
    mpButton->setChecked(bCheck);
}
// In a three-state box this is also true for the third state, as Qt counts a partial check as
// checked; TriStateBox::GetState tells the two apart.
bool CheckBox::IsChecked() const
{
    return mpButton->isChecked();
}
void CheckBox::Click()
{
    maClickHdl.Call(this);
}
Link CheckBox::ChangeClickHdl(const Link& rLink)
{
    return std::exchange(maClickHdl, rLink);
}
QAbstractButton* CheckBox::ImplGetButton() const
{
    return mpButton;
}

TriStateBox::TriStateBox(Window* pParent, uint32_t nStyle)
    : CheckBox(pParent, nStyle, RSC_TRISTATEBOX)
{
    // The cast holds because the CheckBox constructor created a QCheckBox.
    static_cast<QCheckBox*>(ImplGetButton())->setTristate(true);
}

TriStateBox::TriStateBox(Window* pParent, const ResId& rResId)
    : CheckBox(pParent, rResId, RSC_TRISTATEBOX)
{
    static_cast<QCheckBox*>(ImplGetButton())->setTristate(true);
}

void TriStateBox::EnableTriState(bool bEnable)
{
    static_cast<QCheckBox*>(ImplGetButton())->setTristate(bEnable);
}

bool TriStateBox::IsTriStateEnabled() const
{
    return static_cast<QCheckBox*>(ImplGetButton())->isTristate();
}

// The third state switches three-state mode on and leaves it on; the other two states do not touch
// the mode. A value that is neither STATE_CHECK nor STATE_DONTKNOW unchecks the box.
void TriStateBox::SetState(TriState eState)
{
    if (eState == STATE_DONTKNOW) EnableTriState(true);
    static_cast<QCheckBox*>(ImplGetButton())
        ->setCheckState(eState == STATE_CHECK      ? Qt::Checked
                        : eState == STATE_DONTKNOW ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
}

TriState TriStateBox::GetState() const
{
    switch (static_cast<QCheckBox*>(ImplGetButton())->checkState()) {
    case Qt::Checked:
        return STATE_CHECK;
    case Qt::PartiallyChecked:
        return STATE_DONTKNOW;
    default:
        return STATE_NOCHECK;
    }
}

void PushButton::SetText(const String& rText)
{
    Window::SetText(rText);
    ImplGetButton()->setText(ImplMnemonicText(rText).ToQString());
}

void PushButton::SetBitmap(const Bitmap& rBitmap)
{
    ImplGetButton()->setIcon(rBitmap.IsEmpty() ? QIcon()
                                               : QIcon(QPixmap::fromImage(rBitmap.GetImage())));
    // Without this Qt would draw the picture at the style's icon size and shrink larger ones.
    // HasBitmap does not look at the size but at the icon, which is null after an empty bitmap.
    if (!rBitmap.IsEmpty()) ImplGetButton()->setIconSize(rBitmap.GetImage().size());
}

bool PushButton::HasBitmap() const
{
    return !ImplGetButton()->icon().isNull();
}

void RadioButton::SetText(const String& rText)
{
    Window::SetText(rText);
    ImplGetButton()->setText(ImplMnemonicText(rText).ToQString());
}

} // namespace SV
