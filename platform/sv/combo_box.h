#pragma once
// Combo boxes: an edit field with a list of entries to pick from.

#include "platform/sv/edit.h"
#include "platform/sv/list_box.h"

class QComboBox;

namespace SV {

constexpr uint16_t COMBOBOX_APPEND = 0xFFFF;
constexpr uint16_t COMBOBOX_ENTRY_NOTFOUND = 0xFFFF;

class ComboBox : public Edit
{
public:
    ComboBox(Window* pParent, uint32_t nStyle = WB_BORDER | WB_DROPDOWN);
    // Entries of the record ("Item" lines) are inserted; the record's text
    // is the field's text.
    ComboBox(Window* pParent, const ResId& rResId);
    ~ComboBox() override;

    // The user picked an entry; the default calls the select handler. The
    // field's text is the entry's text by then.
    virtual void Select();
    Link ChangeSelectHdl(const Link& rLink);

    uint16_t InsertEntry(const String& rText, uint16_t nPos = COMBOBOX_APPEND);
    uint16_t InsertEntry(const String& rText, const Bitmap& rBitmap,
                         uint16_t nPos = COMBOBOX_APPEND);
    void RemoveEntry(const String& rText);
    void RemoveEntry(uint16_t nPos);
    void Clear();
    uint16_t GetEntryCount() const;
    uint16_t GetEntryPos(const String& rText) const;
    String GetEntry(uint16_t nPos) const;

    QComboBox* ImplGetComboBox() const;

private:
    ComboBox(Window* pParent, uint32_t nStyle, QComboBox* pCombo);
    ComboBox(Window* pParent, const ResId& rResId, QComboBox* pCombo);
    void ImplInit();
    Link maSelectHdl;
};

} // namespace SV
