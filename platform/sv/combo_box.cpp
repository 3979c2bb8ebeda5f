/*
 * Wraps an editable QComboBox as an Edit whose text field is the combo's own line edit. Both
 * public constructors create the widget first and delegate to a private one, which hands it to
 * Edit and then runs ImplInit to fill the list and connect the user's picks to Select. Changes to
 * the list leave the typed text as it was, because Qt may otherwise alter it.
 */
#include "platform/sv/combo_box.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/res_mgr.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>

namespace SV {

namespace {

QComboBox* MakeCombo()
{
    auto* c = new QComboBox;
    // Must come first: a QComboBox has a line edit only while editable, and the constructors pass
    // lineEdit() on to Edit.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert); // typed texts are not entries
    return c;
}

} // namespace

ComboBox::ComboBox(Window* pParent, uint32_t nStyle) : ComboBox(pParent, nStyle, MakeCombo()) {}

ComboBox::ComboBox(Window* pParent, const ResId& rResId) : ComboBox(pParent, rResId, MakeCombo()) {}

ComboBox::ComboBox(Window* pParent, uint32_t nStyle, QComboBox* pCombo)
    : Edit(pParent, nStyle, pCombo, pCombo->lineEdit(), RSC_COMBOBOX)
{
    ImplInit();
}

ComboBox::ComboBox(Window* pParent, const ResId& rResId, QComboBox* pCombo)
    : Edit(pParent, rResId, pCombo, pCombo->lineEdit(), RSC_COMBOBOX)
{
    ImplInit();
}

ComboBox::~ComboBox() = default;

void ComboBox::ImplInit()
{
    QComboBox* c = ImplGetComboBox();
    String aText = GetText();
    if (const ResEntry* e = ImplGetRecord())
        for (const ResEntry& i : e->children)
            InsertEntry(String(std::string_view(i.Text())));
    // Inserting into an empty box shows the first entry; the field keeps
    // its own text.
    ImplSetText(aText);
    // Qt emits activated only for a user's choice, so inserting entries here or later doesn't call
    // Select.
    QObject::connect(c, &QComboBox::activated, c, [this] { Select(); });
}

void ComboBox::Select()
{
    maSelectHdl.Call(this);
}
Link ComboBox::ChangeSelectHdl(const Link& rLink)
{
    return std::exchange(maSelectHdl, rLink);
}

uint16_t ComboBox::InsertEntry(const String& rText, uint16_t nPos)
{
    QComboBox* c = ImplGetComboBox();
    // Keeps the highest position at 0xFFFE, so a real position is never mistaken for
    // COMBOBOX_ENTRY_NOTFOUND.
    if (c->count() >= COMBOBOX_ENTRY_NOTFOUND) return COMBOBOX_ENTRY_NOTFOUND;
    // A position past the end appends: with 3 entries, both 7 and COMBOBOX_APPEND give 3.
    const int n = nPos >= c->count() ? c->count() : nPos;
    const QString aKeep = c->lineEdit()->text();
    c->insertItem(n, rText.ToQString());
    // Set only when it differs, since setText moves the cursor and drops the selection and undo
    // history.
    if (c->lineEdit()->text() != aKeep) c->lineEdit()->setText(aKeep);
    return static_cast<uint16_t>(n);
}

uint16_t ComboBox::InsertEntry(const String& rText, const Bitmap& rBitmap, uint16_t nPos)
{
    uint16_t n = InsertEntry(rText, nPos);
    if (n != COMBOBOX_ENTRY_NOTFOUND)
        ImplGetComboBox()->setItemIcon(n, QIcon(QPixmap::fromImage(rBitmap.GetImage())));
    return n;
}

void ComboBox::RemoveEntry(const String& rText)
{
    // Removes the first match only. An unknown text gives 0xFFFF, which the other overload ignores
    // as past the end.
    RemoveEntry(GetEntryPos(rText));
}

void ComboBox::RemoveEntry(uint16_t nPos)
{
    QComboBox* c = ImplGetComboBox();
    if (nPos >= c->count()) return;
    const QString aKeep = c->lineEdit()->text();
    c->removeItem(nPos);
    if (c->lineEdit()->text() != aKeep) c->lineEdit()->setText(aKeep);
}

void ComboBox::Clear()
{
    QComboBox* c = ImplGetComboBox();
    const QString aKeep = c->lineEdit()->text();
    c->clear();
    // Clearing an editable QComboBox empties its line edit too, so the text is put back.
    c->lineEdit()->setText(aKeep);
}

uint16_t ComboBox::GetEntryCount() const
{
    return static_cast<uint16_t>(ImplGetComboBox()->count());
}

uint16_t ComboBox::GetEntryPos(const String& rText) const
{
    const int n = ImplGetComboBox()->findText(rText.ToQString(), Qt::MatchExactly);
    return n < 0 ? COMBOBOX_ENTRY_NOTFOUND : static_cast<uint16_t>(n);
}

String ComboBox::GetEntry(uint16_t nPos) const
{
    QComboBox* c = ImplGetComboBox();
    return nPos < c->count() ? String::FromQString(c->itemText(nPos)) : String();
}

QComboBox* ComboBox::ImplGetComboBox() const
{
    // The cast relies on the constructors giving Edit a QComboBox as its widget.
    return static_cast<QComboBox*>(ImplGetWidget());
}

} // namespace SV
