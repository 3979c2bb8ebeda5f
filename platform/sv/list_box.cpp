#include "platform/sv/list_box.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/res_mgr.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPixmap>

namespace SV {

namespace {

// A list whose typed search goes on after a pause while the typed letters
// still begin an entry: a long name typed slowly ("Whole Body
// Autoradiography Professional") is found. A letter that begins none
// together with those before it starts a new search after the current
// entry, so that one letter typed again goes through the entries it
// begins.
class ImplListWidget : public QListWidget
{
public:
    void keyboardSearch(const QString& rSearch) override
    {
        if (rSearch.isEmpty()) {
            maTyped.clear();
            return;
        }
        const int nCurrent = currentRow();
        int nFound = maTyped.isEmpty() ? -1 : Find(maTyped + rSearch, nCurrent);
        if (nFound >= 0) {
            maTyped += rSearch;
        } else {
            nFound = Find(rSearch, nCurrent + 1);
            maTyped = nFound >= 0 ? rSearch : QString();
        }
        if (nFound >= 0) setCurrentIndex(model()->index(nFound, 0));
    }

private:
    // The first entry from nStart on (round the end) that begins with the
    // text, without regard to case; -1 for none.
    int Find(const QString& rText, int nStart) const
    {
        const int nCount = count();
        for (int i = 0; i < nCount; ++i) {
            const int nRow = ((nStart < 0 ? 0 : nStart) + i) % nCount;
            const QListWidgetItem* pItem = item(nRow);
            if (pItem && !pItem->isHidden() && (pItem->flags() & Qt::ItemIsEnabled) &&
                pItem->text().startsWith(rText, Qt::CaseInsensitive))
                return nRow;
        }
        return -1;
    }

    QString maTyped;
};

} // namespace

ListBox::ListBox(Window* pParent, uint32_t nStyle) : ListBox(pParent, nStyle, RSC_LISTBOX) {}

ListBox::ListBox(Window* pParent, const ResId& rResId) : ListBox(pParent, rResId, RSC_LISTBOX) {}

ListBox::ListBox(Window* pParent, uint32_t nStyle, uint16_t nResType)
    : Control(pParent, nStyle, ImplMakeWidget(nStyle, nResType), nResType)
{
    ImplInit(nResType == RSC_MULTILISTBOX);
}

ListBox::ListBox(Window* pParent, const ResId& rResId, uint16_t nResType)
    : Control(pParent, rResId, ImplMakeWidget(pParent, rResId, nResType), nResType)
{
    ImplInit(nResType == RSC_MULTILISTBOX);
}

ListBox::~ListBox() = default;

QWidget* ListBox::ImplMakeWidget(uint32_t nStyle, uint16_t nResType)
{
    if (!(nStyle & WB_DROPDOWN) || nResType == RSC_MULTILISTBOX) return new ImplListWidget;
    // The drop-down box shows the entries of a list widget as its open list,
    // so that the entries are kept in one place for both kinds.
    auto* pBox = new QComboBox;
    auto* pList = new QListWidget;
    pBox->setModel(pList->model());
    pBox->setView(pList);
    return pBox;
}

QWidget* ListBox::ImplMakeWidget(Window* pParent, const ResId& rResId, uint16_t nResType)
{
    const ResEntry* e = Control::ImplFindRecord(pParent, rResId, nResType);
    uint32_t nStyle = e ? static_cast<uint32_t>(e->Attr("style")) : 0;
    // A list of one choice that its record makes too low for two entries
    // is a drop-down list: as a list it would show one entry at a time.
    if (e && nResType == RSC_LISTBOX && e->args.size() >= 5 && !e->args[4].isText) {
        const int nHeight = e->Number(4);
        if (nHeight > 0 && nHeight < ImplTwoEntriesHeight()) nStyle |= WB_DROPDOWN;
    }
    return ImplMakeWidget(nStyle, nResType);
}

int ListBox::ImplTwoEntriesHeight()
{
    // Two lines of the dialogs' font, the spacing of the list's rows and
    // its frame.
    const QFontMetrics aMetrics(QApplication::font());
    return 2 * (aMetrics.height() + 2) + 4;
}

void ListBox::ImplInit(bool bMulti)
{
    mpDropDown = qobject_cast<QComboBox*>(ImplGetWidget());
    mpList = mpDropDown ? static_cast<QListWidget*>(mpDropDown->view())
                        : static_cast<QListWidget*>(ImplGetWidget());
    QListWidget* l = mpList;
    l->setSelectionMode(!bMulti                        ? QAbstractItemView::SingleSelection
                        : (GetStyle() & WB_SIMPLEMODE) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::ExtendedSelection);
    if (const ResEntry* e = ImplGetRecord())
        for (const ResEntry& c : e->children)
            InsertEntry(String(std::string_view(c.Text())));
    if (mpDropDown) {
        QObject::connect(mpDropDown, &QComboBox::activated, mpDropDown, [this] {
            if (!mbProgramChange) Select();
        });
        return;
    }
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] {
        if (!mbProgramChange) Select();
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this] { DoubleClick(); });
}

void ListBox::Select()
{
    maSelectHdl.Call(this);
}
void ListBox::DoubleClick()
{
    maDoubleClickHdl.Call(this);
}
Link ListBox::ChangeSelectHdl(const Link& rLink)
{
    return std::exchange(maSelectHdl, rLink);
}
Link ListBox::ChangeDoubleClickHdl(const Link& rLink)
{
    return std::exchange(maDoubleClickHdl, rLink);
}

uint16_t ListBox::InsertEntry(const String& rText, uint16_t nPos)
{
    QListWidget* l = ImplGetList();
    if (l->count() >= LISTBOX_ENTRY_NOTFOUND) return LISTBOX_ENTRY_NOTFOUND; // full
    int n = nPos >= l->count() ? l->count() : nPos;
    if (GetStyle() & WB_SORT) {
        // Sorted lists keep the order of the texts without regard to case;
        // a new entry goes behind its equals.
        n = 0;
        while (n < l->count() &&
               GetEntry(static_cast<uint16_t>(n)).ICompare(rText) != COMPARE_GREATER)
            ++n;
    }
    mbProgramChange = true;
    const bool bNoSelection = mpDropDown && mpDropDown->currentIndex() < 0;
    l->insertItem(n, rText.ToQString());
    // The box would select the first entry put into it.
    if (bNoSelection) mpDropDown->setCurrentIndex(-1);
    mbProgramChange = false;
    return static_cast<uint16_t>(n);
}

uint16_t ListBox::InsertEntry(const String& rText, const Bitmap& rBitmap, uint16_t nPos)
{
    uint16_t n = InsertEntry(rText, nPos);
    if (n != LISTBOX_ENTRY_NOTFOUND)
        ImplGetList()->item(n)->setIcon(QIcon(QPixmap::fromImage(rBitmap.GetImage())));
    return n;
}

bool ListBox::HasEntryBitmap(uint16_t nPos) const
{
    if (nPos >= GetEntryCount()) return false;
    return !ImplGetList()->item(nPos)->icon().isNull();
}

void ListBox::RemoveEntry(const String& rText)
{
    RemoveEntry(GetEntryPos(rText));
}

void ListBox::RemoveEntry(uint16_t nPos)
{
    if (nPos >= GetEntryCount()) return;
    mbProgramChange = true;
    const bool bWasSelected = mpDropDown && mpDropDown->currentIndex() == nPos;
    delete ImplGetList()->takeItem(nPos);
    // The box would select another entry in place of the removed one.
    if (bWasSelected) mpDropDown->setCurrentIndex(-1);
    mbProgramChange = false;
}

void ListBox::Clear()
{
    mbProgramChange = true;
    ImplGetList()->clear();
    mbProgramChange = false;
}

uint16_t ListBox::GetEntryCount() const
{
    return static_cast<uint16_t>(ImplGetList()->count());
}

uint16_t ListBox::GetEntryPos(const String& rText) const
{
    const QString s = rText.ToQString();
    QListWidget* l = ImplGetList();
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == s) return static_cast<uint16_t>(i);
    return LISTBOX_ENTRY_NOTFOUND;
}

String ListBox::GetEntry(uint16_t nPos) const
{
    QListWidgetItem* p = ImplGetList()->item(nPos);
    return p ? String::FromQString(p->text()) : String();
}

void ListBox::SelectEntry(const String& rText, bool bSelect)
{
    SelectEntryPos(GetEntryPos(rText), bSelect);
}

void ListBox::SelectEntryPos(uint16_t nPos, bool bSelect)
{
    QListWidgetItem* p = ImplGetList()->item(nPos);
    if (!p) return;
    mbProgramChange = true;
    if (mpDropDown) {
        if (bSelect)
            mpDropDown->setCurrentIndex(nPos);
        else if (mpDropDown->currentIndex() == nPos)
            mpDropDown->setCurrentIndex(-1);
        mbProgramChange = false;
        return;
    }
    if (bSelect && ImplGetList()->selectionMode() == QAbstractItemView::SingleSelection)
        ImplGetList()->setCurrentItem(p);
    p->setSelected(bSelect);
    mbProgramChange = false;
}

void ListBox::SetNoSelection()
{
    mbProgramChange = true;
    if (mpDropDown)
        mpDropDown->setCurrentIndex(-1);
    else
        ImplGetList()->clearSelection();
    mbProgramChange = false;
}

uint16_t ListBox::GetSelectEntryCount() const
{
    if (mpDropDown) return mpDropDown->currentIndex() >= 0 ? 1 : 0;
    return static_cast<uint16_t>(ImplGetList()->selectedItems().size());
}

uint16_t ListBox::GetSelectEntryPos(uint16_t nSelIndex) const
{
    if (mpDropDown)
        return nSelIndex == 0 && mpDropDown->currentIndex() >= 0
                   ? static_cast<uint16_t>(mpDropDown->currentIndex())
                   : LISTBOX_ENTRY_NOTFOUND;
    QListWidget* l = ImplGetList();
    uint16_t nFound = 0;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected() && nFound++ == nSelIndex) return static_cast<uint16_t>(i);
    return LISTBOX_ENTRY_NOTFOUND;
}

String ListBox::GetSelectEntry(uint16_t nSelIndex) const
{
    return GetEntry(GetSelectEntryPos(nSelIndex));
}

bool ListBox::IsEntrySelected(const String& rText) const
{
    return IsEntryPosSelected(GetEntryPos(rText));
}

bool ListBox::IsEntryPosSelected(uint16_t nPos) const
{
    QListWidgetItem* p = ImplGetList()->item(nPos);
    if (mpDropDown) return p && mpDropDown->currentIndex() == nPos;
    return p && p->isSelected();
}

void ListBox::SetTopEntry(uint16_t nPos)
{
    if (mpDropDown) return; // the open list shows the selected entry
    if (QListWidgetItem* p = ImplGetList()->item(nPos))
        ImplGetList()->scrollToItem(p, QAbstractItemView::PositionAtTop);
}

uint16_t ListBox::GetTopEntry() const
{
    if (mpDropDown) return 0;
    QListWidgetItem* p = ImplGetList()->itemAt(1, 1);
    return p ? static_cast<uint16_t>(ImplGetList()->row(p)) : 0;
}

QListWidget* ListBox::ImplGetList() const
{
    return mpList;
}

QComboBox* ListBox::ImplGetDropDown() const
{
    return mpDropDown;
}

MultiListBox::MultiListBox(Window* pParent, uint32_t nStyle)
    : ListBox(pParent, nStyle, RSC_MULTILISTBOX)
{
}

MultiListBox::MultiListBox(Window* pParent, const ResId& rResId)
    : ListBox(pParent, rResId, RSC_MULTILISTBOX)
{
}

} // namespace SV
