/*
 * Lays out a line of text followed by fixed-width items, each a QLabel in one horizontal layout.
 * The items are kept in aItems in the same order as in the layout, where the text label takes
 * index 0, so item n sits at layout index n + 1. Methods look items up by id, and an unknown id
 * changes nothing or gives an empty result. Inserting and removing must keep both orders alike.
 */
#include "platform/sv/status_bar.h"

#include "platform/sv/font.h"
#include "platform/sv/res_mgr.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <vector>

namespace SV {

struct StatusBarItem
{
    uint16_t nId;
    uint16_t nBits;
    QLabel* pLabel;  // owned by the bar's widget
    uint16_t nWidth; // as inserted; the item grows for a longer text
};

struct StatusBarData
{
    QWidget* pBar = nullptr;
    QHBoxLayout* pLayout = nullptr;
    QLabel* pText = nullptr;
    std::vector<StatusBarItem> aItems;
    bool bItemsVisible = true;

    // The pointer is good only until aItems next grows or shrinks.
    StatusBarItem* Find(uint16_t nId)
    {
        for (StatusBarItem& i : aItems)
            if (i.nId == nId) return &i;
        return nullptr;
    }
};

StatusBar::StatusBar(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QWidget, RSC_STATUSBAR),
      mpData(std::make_unique<StatusBarData>())
{
    StatusBarData& d = *mpData;
    d.pBar = ImplGetWidget();
    d.pLayout = new QHBoxLayout(d.pBar);
    d.pLayout->setContentsMargins(2, 1, 2, 1);
    d.pLayout->setSpacing(4);
    d.pText = new QLabel(d.pBar);
    d.pText->setTextFormat(Qt::PlainText);
    // The stretch of 1 gives the text all spare width and so pushes the items to the right end.
    d.pLayout->addWidget(d.pText, 1);
}

// The labels are children of the bar's widget and go with it, so nothing is deleted here.
StatusBar::~StatusBar() = default;

void StatusBar::InsertItem(uint16_t nId, uint16_t nWidth, uint16_t nBits, uint16_t nPos)
{
    StatusBarData& d = *mpData;
    // Id 0 is refused because GetItemId returns 0 for a position without an item; a duplicate id
    // leaves the existing item as it is.
    if (nId == 0 || d.Find(nId)) return;
    auto* l = new QLabel(d.pBar);
    l->setTextFormat(Qt::PlainText);
    l->setFixedWidth(nWidth);
    // SIB_LEFT wins over SIB_RIGHT, and with neither the text is centred.
    l->setAlignment(Qt::AlignVCenter | (nBits & SIB_LEFT    ? Qt::AlignLeft
                                        : nBits & SIB_RIGHT ? Qt::AlignRight
                                                            : Qt::AlignHCenter));
    if (nBits & SIB_IN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Set second, so SIB_OUT wins when both frame bits are given.
    if (nBits & SIB_OUT) l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A position past the end appends: with three items, 65535 becomes 3 and the label goes to
    // layout index 4.
    const size_t n = std::min<size_t>(nPos, d.aItems.size());
    d.pLayout->insertWidget(static_cast<int>(n) + 1, l);
    // An item inserted while the items are hidden stays hidden until ShowItems.
    l->setVisible(d.bItemsVisible);
    d.aItems.insert(d.aItems.begin() + static_cast<std::ptrdiff_t>(n), {nId, nBits, l, nWidth});
}

void StatusBar::RemoveItem(uint16_t nId)
{
    StatusBarData& d = *mpData;
    for (auto it = d.aItems.begin(); it != d.aItems.end(); ++it)
        if (it->nId == nId) {
            // Deleting a label also takes it out of the layout, so the remaining indexes close up
            // as they do in aItems.
            delete it->pLabel;
            d.aItems.erase(it);
            return;
        }
}

void StatusBar::Clear()
{
    for (StatusBarItem& i : mpData->aItems)
        delete i.pLabel;
    mpData->aItems.clear();
}

uint16_t StatusBar::GetItemCount() const
{
    return static_cast<uint16_t>(mpData->aItems.size());
}

uint16_t StatusBar::GetItemId(uint16_t nPos) const
{
    return nPos < mpData->aItems.size() ? mpData->aItems[nPos].nId : 0;
}

uint16_t StatusBar::GetItemPos(uint16_t nId) const
{
    for (size_t i = 0; i < mpData->aItems.size(); ++i)
        if (mpData->aItems[i].nId == nId) return static_cast<uint16_t>(i);
    return STATUSBAR_ITEM_NOTFOUND;
}

void StatusBar::SetItemText(uint16_t nId, const String& rText)
{
    StatusBarItem* p = mpData->Find(nId);
    if (!p) return;
    const QString aText = rText.ToQString();
    p->pLabel->setText(aText);
    // An item keeps its width unless its text needs more: then it grows
    // so that the text shows whole, and goes back for a shorter one.
    const int nFrame = 2 * p->pLabel->frameWidth() + 2 * p->pLabel->margin() + 4;
    const int nNeeds = p->pLabel->fontMetrics().horizontalAdvance(aText) + nFrame;
    p->pLabel->setFixedWidth(std::max<int>(p->nWidth, nNeeds));
}

String StatusBar::GetItemText(uint16_t nId) const
{
    StatusBarItem* p = mpData->Find(nId);
    return p ? String::FromQString(p->pLabel->text()) : String();
}

T_RECTANGLE<short> StatusBar::GetItemRect(uint16_t nId) const
{
    StatusBarItem* p = mpData->Find(nId);
    if (!p || !mpData->bItemsVisible) return T_RECTANGLE<short>();
    // The toolkit lays out lazily; without this the geometry could date from before the last
    // insertion or width change.
    mpData->pLayout->activate();
    const QRect r = p->pLabel->geometry();
    return T_RECTANGLE<short>(
        T_POINT<short>(static_cast<short>(r.left()), static_cast<short>(r.top())),
        T_SIZE<short>(static_cast<short>(r.width()), static_cast<short>(r.height())));
}

void StatusBar::ShowItems()
{
    mpData->bItemsVisible = true;
    for (StatusBarItem& i : mpData->aItems)
        i.pLabel->setVisible(true);
}

void StatusBar::HideItems()
{
    mpData->bItemsVisible = false;
    for (StatusBarItem& i : mpData->aItems)
        i.pLabel->setVisible(false);
}

bool StatusBar::AreItemsVisible() const
{
    return mpData->bItemsVisible;
}

void StatusBar::SetText(const String& rText)
{
    mpData->pText->setText(rText.ToQString());
}

String StatusBar::GetText() const
{
    return String::FromQString(mpData->pText->text());
}

void StatusBar::SetStatusFont(const Font& rFont)
{
    QFont f = mpData->pBar->font();
    // An empty name or a height of zero or less keeps that part of the current font. Labels
    // without a font of their own inherit the result from the bar.
    if (!rFont.GetName().IsEmpty()) f.setFamily(rFont.GetName().ToQString());
    if (rFont.GetSize().Height() > 0) f.setPixelSize(rFont.GetSize().Height());
    mpData->pBar->setFont(f);
}

T_SIZE<short> StatusBar::CalcWindowSizePixel() const
{
    const QSize s = mpData->pBar->sizeHint();
    return T_SIZE<short>(static_cast<short>(s.width()), static_cast<short>(s.height()));
}

} // namespace SV
