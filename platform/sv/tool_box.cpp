/*
 * Keeps a list of tool bar items with their ids, texts, pictures and states, and mirrors it onto a
 * QToolBar. The item list is the master: setters change an entry and then call Sync, which copies
 * it to the entry's QAction. Signals go the other way, from the actions and buttons through
 * ToolBoxData, which notes the current item id and then calls the box's handler methods, so that a
 * handler can ask which item is meant. ImplInit has to run before an item is inserted, because
 * Insert needs the bar and the back pointer that it sets.
 */
#include "platform/sv/tool_box.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/res_mgr.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace SV {

namespace {

// Calls a function when the pointer leaves the widget it watches.
class LeaveWatcher : public QObject
{
public:
    LeaveWatcher(QObject* pParent, std::function<void()> aLeft)
        : QObject(pParent), maLeft(std::move(aLeft))
    {
    }
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        // The callback runs before the button handles the event, and returning false lets the
        // event go on to the button.
        if (pEvent->type() == QEvent::Leave) maLeft();
        return false;
    }

private:
    std::function<void()> maLeft;
};

} // namespace

// One entry of the box, in the same order as the actions on the bar. Separators keep the id 0, so
// they can be reached by position but not by id.
struct ToolBoxItem
{
    uint16_t nId = 0;
    ToolBoxItemType eType = TOOLBOXITEM_BUTTON;
    uint16_t nBits = 0;
    String aText;
    String aHelpText;
    QImage aImage;
    QImage aDisabledImage;
    bool bEnabled = true;
    bool bChecked = false;
    QAction* pAction = nullptr; // owned by the tool bar
};

// The state behind a ToolBox. The signal lambdas hold a raw pointer to it, so it must stay at one
// address while the bar can still send signals.
struct ToolBoxData
{
    ToolBox* pSelf = nullptr;
    QToolBar* pBar = nullptr;
    std::vector<ToolBoxItem> aItems;
    uint16_t nCurId = 0;
    bool bSized = false;                      // the icon size follows the pictures once one came
    // Guarded pointers, because a watcher is a child of its button and goes with it when an item
    // is removed; the entry left here then reads as null.
    std::vector<QPointer<QObject>> aWatchers; // go before the box does
    Link aActivateHdl, aDeactivateHdl, aClickHdl, aSelectHdl, aHighlightHdl, aOptionsHdl;

    // Returns the entry with this id, or null; 0 stands for no item. The pointer leads into the
    // vector, so an insertion or removal may leave it dangling.
    ToolBoxItem* Find(uint16_t nId)
    {
        if (nId == 0) return nullptr;
        for (ToolBoxItem& i : aItems)
            if (i.nId == nId) return &i;
        return nullptr;
    }
    // Copies the whole entry to its action, whichever field changed. It calls no handler of the
    // box, since setting an action's properties does not emit triggered.
    void Sync(ToolBoxItem& r)
    {
        QAction* a = r.pAction;
        if (r.eType == TOOLBOXITEM_SEPARATOR) return;
        a->setText(r.aText.ToQString());
        a->setToolTip((r.aHelpText.IsEmpty() ? r.aText : r.aHelpText).ToQString());
        a->setStatusTip(r.aHelpText.ToQString());
        QIcon aIcon;
        if (!r.aImage.isNull()) aIcon.addPixmap(QPixmap::fromImage(r.aImage));
        // Buttons as large as their pictures, not the style's larger icon
        // size that would leave a box room for fewer items.
        if (!r.aImage.isNull()) {
            // The first picture replaces the style's icon size, as the default QSize is smaller
            // than any picture; later ones can only enlarge it. With a style size of 24x24, a
            // first picture of 16x16 gives 16x16, and a second of 20x12 then gives 20x16.
            const QSize aSize = r.aImage.size().expandedTo(bSized ? pBar->iconSize() : QSize());
            bSized = true;
            if (aSize != pBar->iconSize()) pBar->setIconSize(aSize);
        }
        // Without a picture of its own for this state, the toolkit derives the disabled look from
        // the normal picture.
        if (!r.aDisabledImage.isNull())
            aIcon.addPixmap(QPixmap::fromImage(r.aDisabledImage), QIcon::Disabled);
        a->setIcon(aIcon);
        a->setEnabled(r.bEnabled);
        // This has to come before setChecked, which the toolkit ignores on an action that is not
        // checkable. An item without any check bit is thus checkable just while it is checked.
        a->setCheckable(r.bChecked || (r.nBits & (TIB_CHECKABLE | TIB_AUTOCHECK | TIB_RADIOCHECK)));
        a->setChecked(r.bChecked);
    }
    void Insert(ToolBoxItem aItem, uint16_t nPos)
    {
        // A position past the end appends: in a box of 3 items, 10 becomes 3, pBefore is null and
        // insertAction adds the action at the end. Using the same n for the vector keeps list and
        // bar in one order.
        const size_t n = std::min<size_t>(nPos, aItems.size());
        QAction* pBefore = n < aItems.size() ? aItems[n].pAction : nullptr;
        if (aItem.eType == TOOLBOXITEM_SEPARATOR) {
            aItem.pAction = new QAction(pBar);
            aItem.pAction->setSeparator(true);
        } else {
            aItem.pAction = new QAction(pBar);
            // The lambdas keep the id and not a pointer to the entry, because entries move when
            // the vector grows or shrinks.
            const uint16_t nId = aItem.nId;
            QObject::connect(aItem.pAction, &QAction::triggered, pBar,
                             [this, nId] { Chosen(nId); });
            QObject::connect(aItem.pAction, &QAction::hovered, pBar, [this, nId] {
                nCurId = nId;
                pSelf->Highlight();
            });
        }
        pBar->insertAction(pBefore, aItem.pAction);
        aItems.insert(aItems.begin() + static_cast<std::ptrdiff_t>(n), aItem);
        Sync(aItems[n]);
        // A separator's widget is no QToolButton, so the cast gives null and it gets neither press
        // signals nor a watcher.
        if (auto* b = qobject_cast<QToolButton*>(pBar->widgetForAction(aItems[n].pAction))) {
            const uint16_t nId = aItems[n].nId;
            QObject::connect(b, &QToolButton::pressed, pBar, [this, nId] {
                nCurId = nId;
                pSelf->Activate();
                pSelf->Click();
            });
            QObject::connect(b, &QToolButton::released, pBar, [this] { pSelf->Deactivate(); });
            // Off the button no item is highlighted any more (its help text
            // goes from the status bar).
            auto* pWatcher = new LeaveWatcher(b, [this, nId] {
                // Another item may have become current before this leave event arrives. If the
                // pointer goes from item 3 to item 4 and 4 is already noted, the leave of 3 must
                // not clear it.
                if (nCurId != nId) return;
                nCurId = 0;
                pSelf->Highlight();
            });
            b->installEventFilter(pWatcher);
            aWatchers.emplace_back(pWatcher);
        }
    }
    // Handles a triggered action: settles the check state, puts it on the action and calls Select
    // last, so that the handler already sees the new state.
    void Chosen(uint16_t nId)
    {
        ToolBoxItem* p = Find(nId);
        if (!p || !p->bEnabled) return;
        if (p->nBits & TIB_AUTOCHECK) {
            if (p->nBits & TIB_RADIOCHECK) {
                // All radio items of the box form one group, even across separators. With 1
                // checked, choosing 3 clears 1 and checks 3; choosing 3 again leaves it checked.
                // Every item is synced since several may have changed.
                for (ToolBoxItem& i : aItems)
                    if (i.nBits & TIB_RADIOCHECK) i.bChecked = false;
                p->bChecked = true;
                for (ToolBoxItem& i : aItems)
                    Sync(i);
            } else {
                p->bChecked = !p->bChecked;
            }
        }
        Sync(*p); // the toolkit toggled checkable actions; the item decides
        nCurId = nId;
        pSelf->Select();
    }
};

namespace {

// Builds the picture for a bitmap resource. A missing manager, the id 0, an unknown id or a failed
// conversion gives a null image, which Sync treats as no picture.
QImage ResPicture(ResMgr* pMgr, uint16_t nId)
{
    if (!pMgr || !nId) return QImage();
    const ResEntry* b = pMgr->Find(RSC_BITMAP, nId);
    ResImage aImg;
    if (!b || !ResFile::MakeImage(*b, aImg)) return QImage();
    // The QImage made here only refers to the pixels in the local aImg, so copy() is needed to
    // give the result its own memory before aImg goes. A row is width * 4 bytes, four for each
    // ARGB pixel.
    return QImage(reinterpret_cast<const uchar*>(aImg.argb.data()), aImg.width, aImg.height,
                  aImg.width * 4, QImage::Format_ARGB32)
        .copy();
}

} // namespace

ToolBox::ToolBox(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QToolBar, RSC_TOOLBOX), mpData(std::make_unique<ToolBoxData>())
{
    ImplInit();
}

ToolBox::ToolBox(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QToolBar, RSC_TOOLBOX), mpData(std::make_unique<ToolBoxData>())
{
    // The bar must be set up first, as ImplLoad inserts into it. Without a resource record the box
    // stays empty.
    ImplInit();
    if (const ResEntry* e = ImplGetRecord()) ImplLoad(*e, rResId.GetManager());
}

ToolBox::~ToolBox()
{
    // The buttons go with the bar after this; the pointer leaving them then
    // is no highlight any more.
    for (QPointer<QObject>& p : mpData->aWatchers)
        delete p.data();
}

void ToolBox::ImplInit()
{
    mpData->pSelf = this;
    mpData->pBar = static_cast<QToolBar*>(ImplGetWidget());
    mpData->pBar->setMovable(false);
    mpData->pBar->setFloatable(false);
    mpData->pBar->setOrientation(GetStyle() & WB_VERT ? Qt::Vertical : Qt::Horizontal);
    mpData->pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A context-menu request over an enabled button asks for its options;
    // the buttons leave the request to the bar.
    mpData->pBar->setContextMenuPolicy(Qt::CustomContextMenu);
    ToolBoxData* d = mpData.get();
    QObject::connect(d->pBar, &QWidget::customContextMenuRequested, d->pBar,
                     [d](const QPoint& rPos) {
                         // Off the items actionAt gives null, and the loop then finds no match. A
                         // separator is passed over by its type, and a disabled button ends the
                         // search without a call.
                         QAction* a = d->pBar->actionAt(rPos);
                         for (const ToolBoxItem& i : d->aItems) {
                             if (i.pAction != a || !a || i.eType != TOOLBOXITEM_BUTTON) continue;
                             if (!i.bEnabled) return;
                             d->nCurId = i.nId;
                             d->pSelf->ItemOptions();
                             return;
                         }
                     });
}

// Fills the box from the child records, in their order.
void ToolBox::ImplLoad(const ResEntry& rEntry, ResMgr* pMgr)
{
    for (const ResEntry& c : rEntry.children) {
        if (c.keyword == "Separator") {
            InsertSeparator();
            continue;
        }
        ToolBoxItem aItem;
        aItem.nId = c.Id();
        aItem.aText = String(std::string_view(c.Text()));
        aItem.aHelpText = String(std::string_view(c.AttrText("help")));
        aItem.nBits = static_cast<uint16_t>(c.Attr("bits"));
        if (c.Has("checkable")) aItem.nBits |= TIB_CHECKABLE;
        // A radio item gets the auto-check bit as well, because Chosen changes check states only
        // for items that have it.
        if (c.Has("radio")) aItem.nBits |= TIB_RADIOCHECK | TIB_AUTOCHECK;
        aItem.aImage = ResPicture(pMgr, static_cast<uint16_t>(c.Attr("bitmap")));
        // The attribute "disabled" names a picture, while "disable" below sets the state; likewise
        // "checkable" allows a check mark and "check" sets it.
        aItem.aDisabledImage = ResPicture(pMgr, static_cast<uint16_t>(c.Attr("disabled")));
        aItem.bEnabled = !c.Has("disable");
        aItem.bChecked = c.Has("check");
        // When an id occurs twice, the first record wins.
        if (mpData->Find(aItem.nId)) continue;
        mpData->Insert(aItem, TOOLBOX_APPEND);
    }
    // Items with a picture show it; items with a text only show the text.
    for (ToolBoxItem& i : mpData->aItems)
        if (i.eType == TOOLBOXITEM_BUTTON && i.aImage.isNull())
            if (auto* b = qobject_cast<QToolButton*>(mpData->pBar->widgetForAction(i.pAction)))
                b->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void ToolBox::Activate()
{
    mpData->aActivateHdl.Call(this);
}
void ToolBox::Deactivate()
{
    mpData->aDeactivateHdl.Call(this);
}
void ToolBox::Click()
{
    mpData->aClickHdl.Call(this);
}
void ToolBox::Select()
{
    mpData->aSelectHdl.Call(this);
}
void ToolBox::Highlight()
{
    mpData->aHighlightHdl.Call(this);
}
// Installs the new handler and returns the previous one, so that the caller can put it back later.
// The other Change methods work the same way.
Link ToolBox::ChangeActivateHdl(const Link& r)
{
    return std::exchange(mpData->aActivateHdl, r);
}
Link ToolBox::ChangeDeactivateHdl(const Link& r)
{
    return std::exchange(mpData->aDeactivateHdl, r);
}
Link ToolBox::ChangeClickHdl(const Link& r)
{
    return std::exchange(mpData->aClickHdl, r);
}
Link ToolBox::ChangeSelectHdl(const Link& r)
{
    return std::exchange(mpData->aSelectHdl, r);
}
Link ToolBox::ChangeHighlightHdl(const Link& r)
{
    return std::exchange(mpData->aHighlightHdl, r);
}
Link ToolBox::ChangeItemOptionsHdl(const Link& r)
{
    return std::exchange(mpData->aOptionsHdl, r);
}
void ToolBox::ItemOptions()
{
    mpData->aOptionsHdl.Call(this);
}

void ToolBox::InsertItem(uint16_t nId, const Bitmap& rBitmap, uint16_t nBits, uint16_t nPos)
{
    InsertItem(nId, rBitmap, String(), nBits, nPos);
}

void ToolBox::InsertItem(uint16_t nId, const Bitmap& rBitmap, const String& rText, uint16_t nBits,
                         uint16_t nPos)
{
    // The id 0 and an id already in the box are ignored without notice, so that Find stays
    // unambiguous.
    if (nId == 0 || mpData->Find(nId)) return;
    ToolBoxItem aItem;
    aItem.nId = nId;
    aItem.aText = rText;
    aItem.nBits = nBits;
    aItem.aImage = rBitmap.GetImage();
    mpData->Insert(aItem, nPos);
}

void ToolBox::InsertItem(uint16_t nId, const String& rText, uint16_t nBits, uint16_t nPos)
{
    if (nId == 0 || mpData->Find(nId)) return;
    ToolBoxItem aItem;
    aItem.nId = nId;
    aItem.aText = rText;
    aItem.nBits = nBits;
    mpData->Insert(aItem, nPos);
    // The bar shows icons only, so a button without a picture has to be switched to its text.
    if (auto* b = qobject_cast<QToolButton*>(mpData->pBar->widgetForAction(ImplGetAction(nId))))
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void ToolBox::InsertSeparator(uint16_t nPos)
{
    ToolBoxItem aItem;
    aItem.eType = TOOLBOXITEM_SEPARATOR;
    mpData->Insert(aItem, nPos);
}

// Removes by position, separators counted; later items move down by one. Deleting the action also
// takes its button off the bar, and it has to happen while the entry still holds the pointer.
void ToolBox::RemoveItem(uint16_t nPos)
{
    if (nPos >= mpData->aItems.size()) return;
    delete mpData->aItems[nPos].pAction;
    mpData->aItems.erase(mpData->aItems.begin() + nPos);
}

// Copies an item with its texts, pictures and states, but does nothing if the source lacks the id
// or this box already has it.
void ToolBox::CopyItem(const ToolBox& rToolBox, uint16_t nItemId, uint16_t nPos)
{
    const uint16_t n = rToolBox.GetItemPos(nItemId);
    if (n == TOOLBOX_ITEM_NOTFOUND || mpData->Find(nItemId)) return;
    ToolBoxItem aItem = rToolBox.mpData->aItems[n];
    // The copied pointer belongs to the other box's bar; Insert makes a new action for this one.
    aItem.pAction = nullptr;
    mpData->Insert(aItem, nPos);
}

void ToolBox::Clear()
{
    // Goes from the back so that no remaining entry has to move: 3 items are removed at positions
    // 2, 1 and 0. The icon size reached so far is kept.
    while (!mpData->aItems.empty())
        RemoveItem(static_cast<uint16_t>(mpData->aItems.size() - 1));
}

uint16_t ToolBox::GetItemCount() const
{
    return static_cast<uint16_t>(mpData->aItems.size());
}

// Returns 0 both for a position past the end and for a separator; GetItemType tells the two apart.
uint16_t ToolBox::GetItemId(uint16_t nPos) const
{
    return nPos < mpData->aItems.size() ? mpData->aItems[nPos].nId : 0;
}

uint16_t ToolBox::GetItemPos(uint16_t nId) const
{
    // Separators carry the id 0, so without this check a search for 0 would find the first of
    // them.
    if (nId == 0) return TOOLBOX_ITEM_NOTFOUND;
    for (size_t i = 0; i < mpData->aItems.size(); ++i)
        if (mpData->aItems[i].nId == nId) return static_cast<uint16_t>(i);
    return TOOLBOX_ITEM_NOTFOUND;
}

ToolBoxItemType ToolBox::GetItemType(uint16_t nPos) const
{
    return nPos < mpData->aItems.size() ? mpData->aItems[nPos].eType : TOOLBOXITEM_DONTKNOW;
}

// The item last hovered, pressed, chosen or asked for its options, or 0 once the pointer has left
// it.
uint16_t ToolBox::GetCurItemId() const
{
    return mpData->nCurId;
}

void ToolBox::EnableItem(uint16_t nId, bool bEnable)
{
    if (ToolBoxItem* p = mpData->Find(nId)) {
        p->bEnabled = bEnable;
        mpData->Sync(*p);
    }
}

// Tells the item's own state only; ClickItem also asks whether the box itself is enabled.
bool ToolBox::IsItemEnabled(uint16_t nId) const
{
    ToolBoxItem* p = mpData->Find(nId);
    return p && p->bEnabled;
}

// Sets just this item and calls no handler. Other radio items keep their marks, as the group is
// only handled in Chosen.
void ToolBox::CheckItem(uint16_t nId, bool bCheck)
{
    if (ToolBoxItem* p = mpData->Find(nId)) {
        p->bChecked = bCheck;
        mpData->Sync(*p);
    }
}

bool ToolBox::IsItemChecked(uint16_t nId) const
{
    ToolBoxItem* p = mpData->Find(nId);
    return p && p->bChecked;
}

// The text also serves as the tool tip while the item has no help text.
void ToolBox::SetItemText(uint16_t nId, const String& rText)
{
    if (ToolBoxItem* p = mpData->Find(nId)) {
        p->aText = rText;
        mpData->Sync(*p);
    }
}

String ToolBox::GetItemText(uint16_t nId) const
{
    ToolBoxItem* p = mpData->Find(nId);
    return p ? p->aText : String();
}

void ToolBox::SetItemBitmap(uint16_t nId, const Bitmap& rBitmap)
{
    if (ToolBoxItem* p = mpData->Find(nId)) {
        p->aImage = rBitmap.GetImage();
        mpData->Sync(*p);
    }
}

void ToolBox::SetItemDisabledBitmap(uint16_t nId, const Bitmap& rBitmap)
{
    if (ToolBoxItem* p = mpData->Find(nId)) {
        p->aDisabledImage = rBitmap.GetImage();
        mpData->Sync(*p);
    }
}

// An empty text clears the status tip and brings the item text back as the tool tip.
void ToolBox::SetHelpText(uint16_t nId, const String& rText)
{
    if (ToolBoxItem* p = mpData->Find(nId)) {
        p->aHelpText = rText;
        mpData->Sync(*p);
    }
}

String ToolBox::GetHelpText(uint16_t nId) const
{
    ToolBoxItem* p = mpData->Find(nId);
    return p ? p->aHelpText : String();
}

void ToolBox::SetVertical(bool bVertical)
{
    mpData->pBar->setOrientation(bVertical ? Qt::Vertical : Qt::Horizontal);
}

bool ToolBox::IsVertical() const
{
    return mpData->pBar->orientation() == Qt::Vertical;
}

// The size the bar's layout would like for its present items, not the size it has now.
T_SIZE<short> ToolBox::CalcWindowSizePixel() const
{
    const QSize s = mpData->pBar->sizeHint();
    return T_SIZE<short>(static_cast<short>(s.width()), static_cast<short>(s.height()));
}

// The button's place in the coordinates of the bar; an unknown id or an item without a widget
// gives an empty rectangle.
T_RECTANGLE<short> ToolBox::GetItemRect(uint16_t nId) const
{
    ToolBoxItem* p = mpData->Find(nId);
    QWidget* w = p ? mpData->pBar->widgetForAction(p->pAction) : nullptr;
    if (!w) return T_RECTANGLE<short>();
    const QRect r = w->geometry();
    return T_RECTANGLE<short>(
        T_POINT<short>(static_cast<short>(r.left()), static_cast<short>(r.top())),
        T_SIZE<short>(static_cast<short>(r.width()), static_cast<short>(r.height())));
}

// Works an item from code as if the user had clicked it, and returns false if the id is unknown or
// the item or the box is disabled.
bool ToolBox::ClickItem(uint16_t nId)
{
    ToolBoxItem* p = mpData->Find(nId);
    if (!p || !p->bEnabled || !IsEnabled()) return false;
    if (auto* b = qobject_cast<QToolButton*>(mpData->pBar->widgetForAction(p->pAction))) {
        b->click(); // pressed, released, triggered: as a mouse click
        return true;
    }
    // Without a tool button there are no press and release signals, so the handlers are called by
    // hand; trigger() then leads through Chosen to Select.
    mpData->nCurId = nId;
    Activate();
    Click();
    Deactivate();
    p->pAction->trigger();
    return true;
}

QToolBar* ToolBox::ImplGetToolBar() const
{
    return mpData->pBar;
}

QAction* ToolBox::ImplGetAction(uint16_t nId) const
{
    ToolBoxItem* p = mpData->Find(nId);
    return p ? p->pAction : nullptr;
}

} // namespace SV
