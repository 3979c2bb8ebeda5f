#pragma once
// List boxes: entries of text, optionally with a small picture; one
// selected entry, or several in a MultiListBox.
//
// A list box with WB_DROPDOWN is a drop-down list: closed it shows the
// selected entry at the size the program or the resource gives, opened the
// list of entries below it. Its entries and selection are the same as a
// plain list box's; choosing an entry by mouse or keyboard is a Select. A
// one-choice list box whose resource record is too low to show two entries
// is made a drop-down list too.

#include "platform/sv/control.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class QComboBox;
class QListWidget;
class QWidget;

namespace SV {

class Bitmap;

constexpr uint16_t LISTBOX_APPEND = 0xFFFF;
constexpr uint16_t LISTBOX_ENTRY_NOTFOUND = 0xFFFF;

class ListBox : public Control
{
public:
    ListBox(Window* pParent, uint32_t nStyle = WB_BORDER);
    // Entries of the record ("Item" lines) are inserted.
    ListBox(Window* pParent, const ResId& rResId);
    ~ListBox() override;

    // The user changed the selection (not the program); the default calls
    // the select handler. DoubleClick likewise for a double click on an
    // entry.
    virtual void Select();
    virtual void DoubleClick();
    Link ChangeSelectHdl(const Link& rLink);
    Link ChangeDoubleClickHdl(const Link& rLink);

    // Returns the position of the new entry (with WB_SORT in sort order).
    uint16_t InsertEntry(const String& rText, uint16_t nPos = LISTBOX_APPEND);
    uint16_t InsertEntry(const String& rText, const Bitmap& rBitmap,
                         uint16_t nPos = LISTBOX_APPEND);
    void RemoveEntry(const String& rText);
    void RemoveEntry(uint16_t nPos);
    void Clear();

    uint16_t GetEntryCount() const;
    // The first entry with that text, or LISTBOX_ENTRY_NOTFOUND.
    uint16_t GetEntryPos(const String& rText) const;
    // The text at a position, empty when there is none.
    String GetEntry(uint16_t nPos) const;
    // Whether the entry carries a picture.
    bool HasEntryBitmap(uint16_t nPos) const;

    void SelectEntry(const String& rText, bool bSelect = true);
    void SelectEntryPos(uint16_t nPos, bool bSelect = true);
    void SetNoSelection();
    uint16_t GetSelectEntryCount() const;
    // The nSelIndex-th selected entry (in list order); empty text and
    // LISTBOX_ENTRY_NOTFOUND when there is none.
    String GetSelectEntry(uint16_t nSelIndex = 0) const;
    uint16_t GetSelectEntryPos(uint16_t nSelIndex = 0) const;
    bool IsEntrySelected(const String& rText) const;
    bool IsEntryPosSelected(uint16_t nPos) const;
    // The first entry shown.
    void SetTopEntry(uint16_t nPos);
    uint16_t GetTopEntry() const;

    // The entries (the open list of a drop-down list); the drop-down box,
    // null without WB_DROPDOWN.
    QListWidget* ImplGetList() const;
    QComboBox* ImplGetDropDown() const;

protected:
    ListBox(Window* pParent, uint32_t nStyle, uint16_t nResType);
    ListBox(Window* pParent, const ResId& rResId, uint16_t nResType);

private:
    static QWidget* ImplMakeWidget(uint32_t nStyle, uint16_t nResType);
    static QWidget* ImplMakeWidget(Window* pParent, const ResId& rResId, uint16_t nResType);
    // The least height of a list that shows two entries.
    static int ImplTwoEntriesHeight();
    void ImplInit(bool bMulti);
    QListWidget* mpList = nullptr;
    QComboBox* mpDropDown = nullptr;
    Link maSelectHdl;
    Link maDoubleClickHdl;
    bool mbProgramChange = false;
};

class MultiListBox : public ListBox
{
public:
    MultiListBox(Window* pParent, uint32_t nStyle = WB_BORDER);
    MultiListBox(Window* pParent, const ResId& rResId);
};

} // namespace SV
