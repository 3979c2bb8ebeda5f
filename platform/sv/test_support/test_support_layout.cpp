// Looking at a window as a reader does: which texts, lists and fields show
// whole, and which are cut by their control or by the window holding them.
// Resource dialogs and panels are built here generically, control by
// control, so that a test can look at every one the program has.

#include "platform/sv/test_support.h"

#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/control.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/progress_bar.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <sstream>

namespace SV::TestSupport {

namespace {

// The text as the control shows it: mnemonic marks gone, "&&" one "&".
QString Shown(QString aText)
{
    // A private-use character holds the place of "&&" while single marks are removed: "Save &&
    // E&xit" becomes "Save & Exit". Without it the doubled mark would vanish too.
    aText.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    aText.remove(QLatin1Char('&'));
    aText.replace(QChar(0xE000), QLatin1Char('&'));
    // Blanks alone (a place kept free for a value to come) show nothing.
    if (aText.trimmed().isEmpty()) return QString();
    return aText;
}

// The widest line of a text.
int TextWidth(const QFontMetrics& rMetrics, const QString& rText)
{
    int nWidth = 0;
    for (const QString& aLine : rText.split(QLatin1Char('\n')))
        nWidth = std::max(nWidth, rMetrics.horizontalAdvance(aLine));
    return nWidth;
}

// A text without a line break counts as one line, an empty one as well.
int LineCount(const QString& rText)
{
    return static_cast<int>(rText.count(QLatin1Char('\n'))) + 1;
}

// How a finding names the control: its kind and its text.
std::string Name(const QWidget* w, const QString& rText)
{
    // The toolkit's class name without its leading Q, so a QLabel is reported as "Label".
    std::string aKind = w->metaObject()->className();
    if (aKind.size() > 1 && aKind[0] == 'Q') aKind.erase(0, 1);
    return aKind + " '" + Shown(rText).toStdString() + "'";
}

// Walks the widgets below one window and collects a line for each finding. Look() goes through the
// children and LookAt() measures those it knows as controls; the walk goes down into the rest.
// Sizes come from the fonts and the style in use, so the findings hold for the platform the test
// runs on.
class Finder
{
public:
    explicit Finder(QWidget* pTop) : mpTop(pTop) {}

    void Look(QWidget* w)
    {
        for (QObject* o : w->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            // Layouts and other non-widgets, separate windows and hidden controls are passed over.
            // Visibility is asked relative to mpTop, so a control counts even while the window
            // itself is not on screen.
            if (!c || c->isWindow() || !c->isVisibleTo(mpTop)) continue;
            if (LookAt(c)) continue; // a control: what it holds is its own
            Look(c);
        }
    }

    std::vector<std::string> maFound;

private:
    void Say(const std::string& rWhat, const std::string& rHow)
    {
        maFound.push_back(rWhat + ": " + rHow);
    }

    // Despite its name it also reports heights, when pWhich is "high": "needs 32 px, is 28 px
    // high".
    void Wider(const std::string& rWhat, int nNeeds, int nHas, const char* pWhich = "wide")
    {
        std::ostringstream s;
        s << "needs " << nNeeds << " px, is " << nHas << " px " << pWhich;
        Say(rWhat, s.str());
    }

    // A control that reaches past a window holding it is cut there.
    void Inside(QWidget* w, const std::string& rWhat)
    {
        // All rectangles are brought to the coordinates of mpTop, as the control and its holders
        // each have their own origin.
        QRect aRect(w->mapTo(mpTop, QPoint(0, 0)), w->size());
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect aHolder(p->mapTo(mpTop, QPoint(0, 0)), p->size());
            if (!aHolder.contains(aRect)) {
                // A holder 200 wide at 0 ends at pixel 199; a control 60 wide at 150 ends at 209
                // and reaches 10 px past it.
                std::ostringstream s;
                s << "cut by the window holding it: reaches "
                  << std::max(aRect.right() - aHolder.right(), aRect.bottom() - aHolder.bottom())
                  << " px past its edge";
                Say(rWhat, s.str());
                // The innermost holder that cuts the control is enough; the ones further out are
                // not reported again.
                return;
            }
            // Reached after mpTop itself has been compared, so the window's own edge counts as
            // well.
            if (p == mpTop) return;
        }
    }

    // A fixed text is hidden where a control stacked above it covers it
    // (group boxes and lines hold or part controls and cover nothing).
    void Uncovered(QWidget* w, const std::string& rWhat, int nTextWidth)
    {
        QWidget* pParent = w->parentWidget();
        if (!pParent) return;
        // Only the part with text counts, from the left edge on. A text needing 60 px in a label
        // 200 wide at 10 takes 10 to 69, so a field at 100 covers nothing. Both rectangles are in
        // the parent's coordinates.
        const QRect aText(w->geometry().topLeft(),
                          QSize(std::min(nTextWidth, w->width()), w->height()));
        bool bAbove = false;
        for (QObject* o : pParent->children()) {
            auto* s = qobject_cast<QWidget*>(o);
            // The toolkit keeps siblings in stacking order, the lowest first, so those listed
            // after w lie above it.
            if (s == w) {
                bAbove = true;
                continue;
            }
            if (!bAbove || !s || s->isWindow() || !s->isVisibleTo(mpTop)) continue;
            if (qobject_cast<QGroupBox*>(s) || qobject_cast<QLabel*>(s) ||
                !s->geometry().intersects(aText))
                continue;
            // Compared for the exact class: lists and other controls derived from QFrame still
            // count as covering.
            if (s->metaObject() == &QFrame::staticMetaObject) continue; // a line
            Say(rWhat, std::string("covered by a ") + s->metaObject()->className() + " above it");
            return;
        }
    }

    // Whether w is a control (and was looked at).
    bool LookAt(QWidget* w)
    {
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QString aText = Shown(l->text());
            // Labels that show a picture or nothing have no text to cut; they are not checked
            // against their holders either.
            if (aText.isEmpty()) return true;
            const std::string aWhat = Name(w, aText);
            const QRect r = l->contentsRect();
            // An indent below 0 means that none was set and adds nothing: margin 2 and indent 5
            // give 14, margin 2 and indent -1 give 4.
            const int nMargin = 2 * l->margin() + 2 * l->indent() * (l->indent() > 0);
            if (l->wordWrap()) {
                // A wrapped text fits its width by breaking lines, so what can run short is the
                // height.
                const int nNeeds = l->heightForWidth(l->width());
                if (nNeeds > l->height()) Wider(aWhat, nNeeds, l->height(), "high");
            } else {
                const int nNeeds = TextWidth(fm, aText) + nMargin;
                if (nNeeds > r.width()) Wider(aWhat, nNeeds, r.width());
                // Two lines of 16 px need 32 px, whatever the width.
                if (fm.height() * LineCount(aText) > r.height())
                    Wider(aWhat, fm.height() * LineCount(aText), r.height(), "high");
                // The covered part is reckoned from the left edge, which holds only for texts
                // aligned there.
                if (!(l->alignment() & (Qt::AlignRight | Qt::AlignHCenter)))
                    Uncovered(w, aWhat, nNeeds);
            }
            Inside(w, aWhat);
            return true;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Passed over here; the buttons of a tool box are measured with their QToolBar below.
            if (qobject_cast<QToolButton*>(w)) return true; // parts of tool boxes and fields
            const QString aText = Shown(b->text());
            if (aText.isEmpty()) return true;
            const std::string aWhat = Name(w, aText);
            int nNeeds = 0;
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                // The size hint includes the box or circle and its gap to the text.
                nNeeds = b->sizeHint().width();
            } else {
                // The text and the frame's margins (the style's minimum width
                // of a button is no part of its text).
                QStyleOptionButton aOption;
                aOption.initFrom(b);
                const int nMargin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &aOption, b);
                nNeeds = TextWidth(fm, aText) + 2 * nMargin;
            }
            if (nNeeds > b->width()) Wider(aWhat, nNeeds, b->width());
            if (fm.height() > b->height()) Wider(aWhat, fm.height(), b->height(), "high");
            Inside(w, aWhat);
            return true;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QString aText = Shown(g->title());
            const std::string aWhat = Name(w, aText);
            if (!aText.isEmpty()) {
                // One average character is allowed on each side of the title for the frame.
                const int nNeeds = TextWidth(fm, aText) + 2 * fm.averageCharWidth();
                if (nNeeds > g->width()) Wider(aWhat, nNeeds, g->width());
            }
            Inside(w, aWhat);
            // A group box may hold controls, so it goes on with the walk itself; returning true
            // then keeps Look() from visiting them a second time.
            Look(w);
            return true;
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            QString aWidest;
            for (int i = 0; i < c->count(); ++i)
                if (fm.horizontalAdvance(c->itemText(i)) > fm.horizontalAdvance(aWidest))
                    aWidest = c->itemText(i);
            const std::string aWhat = Name(w, aWidest);
            // The widest entry and the arrow, as the style draws them.
            const QComboBox::SizeAdjustPolicy ePolicy = c->sizeAdjustPolicy();
            // With this policy the size hint covers all entries, not just those seen at first
            // show. The old policy is put back at once, so that looking at the box does not change
            // its later layout.
            c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            const QSize aHint = c->sizeHint();
            c->setSizeAdjustPolicy(ePolicy);
            // Without entries there is no width to ask for.
            if (c->count() > 0 && aHint.width() > c->width())
                Wider(aWhat, aHint.width(), c->width());
            if (fm.height() + 4 > c->height()) Wider(aWhat, fm.height() + 4, c->height(), "high");
            // Closed, a drop-down box is one field high; a taller one shows
            // an empty box below its text.
            if (c->height() >= 2 * aHint.height()) {
                std::ostringstream s;
                s << "is " << c->height() << " px high, closed it is " << aHint.height()
                  << " px (the height of its open list?)";
                Say(aWhat, s.str());
            }
            Inside(w, aWhat);
            return true;
        }
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            QString aWidest;
            for (int i = 0; i < l->count(); ++i)
                if (fm.horizontalAdvance(l->item(i)->text()) > fm.horizontalAdvance(aWidest))
                    aWidest = l->item(i)->text();
            const std::string aWhat = Name(w, aWidest);
            const int nFrame = 2 * l->frameWidth();
            // An empty list has no row to measure, so a row is estimated from the font.
            const int nRow =
                l->count() > 0 ? std::max(l->sizeHintForRow(0), fm.height()) : fm.height() + 2;
            // Rows of 16 px and a frame of 1 px on each side need 34 px; a list 33 px high is
            // reported.
            if (l->height() - nFrame < 2 * nRow)
                Wider(aWhat + " (two entries)", 2 * nRow + nFrame, l->height(), "high");
            // An entry wider than the list, the list's scroll bar aside.
            const int nScroll = l->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, l);
            // An entry of 100 px with a frame of 2 px in all needs 110. With a scroll bar of 16 px
            // the list must be 126 wide, whether or not the bar shows at the moment.
            const int nNeeds = fm.horizontalAdvance(aWidest) + 8 + nFrame;
            if (l->count() > 0 && nNeeds > l->width() - nScroll)
                Wider(aWhat, nNeeds + nScroll, l->width());
            Inside(w, aWhat);
            return true;
        }
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            // A spin box is tested before the line edit, and its inner edit is never visited on
            // its own, since the walk stops here.
            const std::string aWhat = Name(w, s->text());
            // The value as shown, in the part the spin buttons leave.
            if (auto* e = s->findChild<QLineEdit*>()) {
                // The inner edit is narrower than the whole field because the spin buttons take
                // their share, so its width is the one compared.
                const int nNeeds = fm.horizontalAdvance(e->text()) + 4;
                if (!e->text().isEmpty() && nNeeds > e->width())
                    Wider(aWhat + " (its value)", nNeeds, e->width());
            }
            if (fm.height() + 4 > s->height()) Wider(aWhat, fm.height() + 4, s->height(), "high");
            Inside(w, aWhat);
            return true;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Only the height and the place are checked: a line edit scrolls, so a text longer
            // than the field can still be read.
            const std::string aWhat = Name(w, e->text());
            if (fm.height() + 4 > e->height()) Wider(aWhat, fm.height() + 4, e->height(), "high");
            Inside(w, aWhat);
            return true;
        }
        if (auto* t = qobject_cast<QToolBar*>(w)) {
            QString aItems;
            // Separators have no text and are left out of the name, which lists the items as
            // "Open, Save".
            for (QAction* a : t->actions())
                if (!a->isSeparator()) aItems += (aItems.isEmpty() ? "" : ", ") + a->text();
            const std::string aWhat = Name(w, aItems);
            // Items that do not fit go behind the extension button.
            for (QToolButton* b : t->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                if (b->objectName() == QLatin1String("qt_toolbar_ext_button") &&
                    b->isVisibleTo(mpTop)) {
                    Say(aWhat, "items hidden behind the extension button");
                    // One finding stands for all the items hidden there.
                    break;
                }
            // An item shown by its text alone needs the text's width.
            for (QAction* a : t->actions()) {
                // An action shown by another widget, such as a field placed in the tool box, has
                // no tool button and is passed over.
                auto* b = qobject_cast<QToolButton*>(t->widgetForAction(a));
                if (!b || a->isSeparator() || !b->isVisibleTo(mpTop)) continue;
                const QString aText = Shown(b->text());
                // An icon alone, or one with its text below, is not measured; a button without an
                // icon shows its text whatever its style.
                const bool bTextShown = b->icon().isNull() ||
                                        b->toolButtonStyle() == Qt::ToolButtonTextOnly ||
                                        b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
                if (aText.isEmpty() || !bTextShown) continue;
                // A text of 40 px needs 46 px alone, and 66 px beside an icon 16 px wide.
                int nNeeds = TextWidth(fm, aText) + 6;
                if (!b->icon().isNull() && b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                    nNeeds += b->iconSize().width() + 4;
                if (nNeeds > b->width()) Wider(Name(b, aText), nNeeds, b->width());
            }
            Inside(w, aWhat);
            return true;
        }
        // Not a control known here, such as a plain panel: Look() goes on into its children.
        return false;
    }

    // The window looked at, not owned. It is the origin of the coordinates, the reference for
    // visibility and the last holder checked.
    QWidget* mpTop;
};

// Builds the controls of a record into a window; a child window with
// controls of its own is their context while they are built.
void BuildChildren(Window& rParent, ResMgr& rMgr, const ResEntry& rRecord,
                   std::vector<std::unique_ptr<Window>>& rOwned)
{
    for (const ResEntry& c : rRecord.children) {
        // Window types start at RSC_WINDOW; the tool box has to be let through by name.
        if (c.type < RSC_WINDOW && c.type != RSC_TOOLBOX) continue; // items, rows
        const ResId aId(c.Id(), c.type, &rMgr);
        Window* p = &rParent;
        std::unique_ptr<Window> pChild;
        switch (c.type) {
        case RSC_WINDOW:
            pChild = std::make_unique<Window>(p, aId);
            break;
        case RSC_CONTROL:
            pChild = std::make_unique<Control>(p, aId);
            break;
        case RSC_PUSHBUTTON:
            pChild = std::make_unique<PushButton>(p, aId);
            break;
        case RSC_OKBUTTON:
            pChild = std::make_unique<OKButton>(p, aId);
            break;
        case RSC_CANCELBUTTON:
            pChild = std::make_unique<CancelButton>(p, aId);
            break;
        case RSC_HELPBUTTON:
            pChild = std::make_unique<HelpButton>(p, aId);
            break;
        case RSC_RADIOBUTTON:
            pChild = std::make_unique<RadioButton>(p, aId);
            break;
        case RSC_CHECKBOX:
            pChild = std::make_unique<CheckBox>(p, aId);
            break;
        case RSC_TRISTATEBOX:
            pChild = std::make_unique<TriStateBox>(p, aId);
            break;
        case RSC_EDIT:
            pChild = std::make_unique<Edit>(p, aId);
            break;
        case RSC_MULTILINEEDIT:
            pChild = std::make_unique<MultiLineEdit>(p, aId);
            break;
        case RSC_LISTBOX:
            pChild = std::make_unique<ListBox>(p, aId);
            break;
        case RSC_MULTILISTBOX:
            pChild = std::make_unique<MultiListBox>(p, aId);
            break;
        case RSC_COMBOBOX:
            pChild = std::make_unique<ComboBox>(p, aId);
            break;
        case RSC_FIXEDTEXT:
            pChild = std::make_unique<FixedText>(p, aId);
            break;
        case RSC_FIXEDBITMAP:
            pChild = std::make_unique<FixedBitmap>(p, aId);
            break;
        case RSC_FIXEDLINE:
            pChild = std::make_unique<FixedLine>(p, aId);
            break;
        case RSC_GROUPBOX:
            pChild = std::make_unique<GroupBox>(p, aId);
            break;
        case RSC_NUMERICFIELD:
            pChild = std::make_unique<NumericField>(p, aId);
            break;
        case RSC_METRICFIELD:
            pChild = std::make_unique<MetricField>(p, aId);
            break;
        case RSC_SPINBUTTON:
            pChild = std::make_unique<SpinButton>(p, aId);
            break;
        case RSC_PROGRESSBAR:
            pChild = std::make_unique<ProgressBar>(p, aId);
            break;
        case RSC_TOOLBOX:
            pChild = std::make_unique<ToolBox>(p, aId);
            break;
        default:
            // Types without a case build nothing, and neither do the records below them.
            continue;
        }
        // The children of lists, combo boxes and tool boxes are their entries, not controls. For
        // the rest the first child decides: a group box whose first child is a push button is
        // nested, one without children is not.
        const bool bNested = c.type != RSC_TOOLBOX && c.type != RSC_LISTBOX &&
                             c.type != RSC_MULTILISTBOX && c.type != RSC_COMBOBOX &&
                             !c.children.empty() && c.children.front().type >= RSC_WINDOW;
        // Owned before its controls, so that they go first.
        Window* pBuilt = pChild.get();
        // After the move pChild is empty, so pBuilt is needed from here on. It stays valid while
        // the recursion adds to rOwned, since a growing vector moves the pointers, not the
        // windows.
        rOwned.push_back(std::move(pChild));
        if (bNested) {
            // A Control pushed its record itself; a plain window did not.
            const bool bPush = c.type == RSC_WINDOW;
            if (bPush) rMgr.PushContext(&c, static_cast<const Window*>(pBuilt));
            BuildChildren(*pBuilt, rMgr, c, rOwned);
            // Push and pop enclose the recursion and name the same window, so that the next
            // sibling is built with the parent's record as context again.
            if (bPush) rMgr.PopContext(static_cast<const Window*>(pBuilt));
        }
    }
}

// A built record: the window and the controls in it, which go before it.
class BuiltWindow : public Window
{
public:
    BuiltWindow(Window* pParent, const ResId& rId) : Window(pParent, rId) {}
    ~BuiltWindow() override
    {
        // Emptied from the back because a vector promises no order when it destroys its elements.
        // Nested controls stand behind the window that holds them and so go before it, all while
        // this window still exists.
        while (!maOwned.empty())
            maOwned.pop_back();
    }
    std::vector<std::unique_ptr<Window>> maOwned;
};

// The same ownership as BuiltWindow, for records that describe a dialog; the dialog has no parent
// window.
class BuiltDialog : public ModelessDialog
{
public:
    BuiltDialog(const ResId& rId) : ModelessDialog(nullptr, rId) {}
    ~BuiltDialog() override
    {
        while (!maOwned.empty())
            maOwned.pop_back();
    }
    std::vector<std::unique_ptr<Window>> maOwned;
};

} // namespace

std::vector<std::string> FindUnreadable(Window& rWindow)
{
    QWidget* pTop = rWindow.ImplGetWidget();
    // An empty result thus means either that nothing was found or that the window has no widget to
    // look at.
    if (!pTop) return {};
    Finder aFinder(pTop);
    aFinder.Look(pTop);
    return aFinder.maFound;
}

std::unique_ptr<Window> BuildResource(ResMgr& rMgr, uint16_t nType, uint16_t nId)
{
    // Made here so that a test can start with this call; no widget can exist without the toolkit
    // application.
    EnsureApplication();
    const ResEntry* pRecord = rMgr.Find(nType, nId);
    if (!pRecord) return nullptr;
    switch (nType) {
    case RSC_DIALOG:
    case RSC_MODALDIALOG:
    case RSC_MODELESSDIALOG: {
        // Built as a dialog that does not run: the same record, the same
        // controls, no nested event loop.
        auto pDialog = std::make_unique<BuiltDialog>(ResId(nId, nType, &rMgr));
        BuildChildren(*pDialog, rMgr, *pRecord, pDialog->maOwned);
        // Comes after BuildChildren(), as the controls are built from the dialog's record.
        pDialog->FreeResource();
        pDialog->Show();
        // Lets pending layout and show events run, so that FindUnreadable() measures final sizes.
        ProcessEvents();
        return pDialog;
    }
    case RSC_WINDOW:
    case RSC_CONTROL: {
        auto pWindow = std::make_unique<BuiltWindow>(nullptr, ResId(nId, nType, &rMgr));
        // Here the record has to be pushed by hand around the controls, unlike in the dialog case
        // above. A control record is built as a plain window too, since only its contents matter
        // for the measuring.
        rMgr.PushContext(pRecord, static_cast<const Window*>(pWindow.get()));
        BuildChildren(*pWindow, rMgr, *pRecord, pWindow->maOwned);
        rMgr.PopContext(static_cast<const Window*>(pWindow.get()));
        pWindow->Show();
        ProcessEvents();
        // The caller owns the window and, through it, all the controls built for it.
        return pWindow;
    }
    // The record exists but is of no type built on its own, such as a single push button.
    default:
        return nullptr;
    }
}

} // namespace SV::TestSupport
