/*
 * Keeps recently used file names, newest first, and carries them between a Config and a menu. The
 * entries hold shortened names; the shortener maps them back to full names for opening and saving.
 * Changes to the list set MRU_CHANGED, which SetToMenu consumes, and are written at once under
 * MRU_WRITE_ALWAYS if there is a valid config. Loading goes through FileWasUsed as well, so the
 * same rules apply to stored names.
 */
#include "gui/mru_list.h"

#include "gui/gdi_util.h"

#include "platform/sv/config.h"
#include "platform/sv/control.h"
#include "platform/sv/menu.h"

#include <algorithm>

namespace {

SV::String Key(const char* suffix)
{
    return SV::String("MRU.") + suffix;
}

SV::String Key(unsigned n)
{
    return SV::String("MRU.") + SV::String(n);
}

// Moves the item with that id to a position (MENU_APPEND: the end).
void MoveItem(SV::Menu& menu, uint16_t id, uint16_t newPos)
{
    const uint16_t pos = menu.GetItemPos(id);
    if (pos == SV::MENU_ITEM_NOTFOUND) return;
    const SV::String text = menu.GetItemText(id);
    const uint16_t bits = menu.GetItemBits(id);
    // Removed first, so newPos counts positions in the menu without the item.
    menu.RemoveItem(pos);
    menu.InsertItem(id, text, bits, newPos);
}

} // namespace

MostRecentUsedList::MostRecentUsedList(const char* group, SV::Config* config, uint16_t keepLastId)
    : m_group(group), m_config(config),
      m_shortener(new FileNameShortener(StringShortener::CASE_INSENSITIVE)),
      m_keepLastId(keepLastId)
{
}

MostRecentUsedList::~MostRecentUsedList()
{
    // The shortener is owned by the list; the config belongs to the caller and is not deleted.
    delete m_shortener;
}

void MostRecentUsedList::SetFlag(uint32_t mask, bool on)
{
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
}

SV::String MostRecentUsedList::GetEntry(uint16_t i) const
{
    return i < m_entries.size() ? m_entries[i] : SV::String();
}

void MostRecentUsedList::FileWasUsed(const SV::String& fullName)
{
    if (!m_entries.empty() && m_entries.front().Equals(fullName)) return;
    const SV::String shortened = m_shortener->AddUniqueAndShorten(fullName, m_chars);
    // A name already listed is taken out and put in front again, so no entry appears twice.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const SV::String& e) { return e.Equals(shortened); }),
                    m_entries.end());
    if (m_maxCount == 0) {
        m_entries.clear();
    } else {
        // Makes room for the new entry: a full list of 4 is cut to 3 and then grows back to 4.
        if (m_entries.size() >= m_maxCount) m_entries.resize(m_maxCount - 1u);
        m_entries.insert(m_entries.begin(), shortened);
    }
    m_flags |= MRU_CHANGED;
    if ((m_flags & MRU_WRITE_ALWAYS) && HasValidCfg()) WriteConfig(*m_config, m_group);
}

SV::String MostRecentUsedList::GetFullName(uint16_t itemId, uint16_t baseId) const
{
    if (itemId < baseId) return SV::String();
    const size_t i = static_cast<size_t>(itemId - baseId);
    if (i >= m_entries.size()) return SV::String();
    return m_shortener->FindFullForShortened(m_entries[i]);
}

void MostRecentUsedList::WriteConfig(SV::Config& config, const SV::String& group)
{
    config.SetGroup(group);
    config.WriteKey(Key("maxcount"), SV::String(static_cast<unsigned>(m_maxCount)));
    config.WriteKey(Key("nochars"), SV::String(static_cast<unsigned>(m_chars)));
    unsigned i = 0;
    for (; i < m_entries.size(); ++i)
        config.WriteKey(Key(i), m_shortener->FindFullForShortened(m_entries[i]));
    // Keys left from a longer list are blanked, or their names would come
    // back at the next start.
    for (; i < m_maxCount; ++i)
        if (!config.ReadKey(Key(i)).IsEmpty()) config.WriteKey(Key(i), SV::String());
}

void MostRecentUsedList::ReadConfig(SV::Config& config, const SV::String& group)
{
    config.SetGroup(group);
    m_maxCount =
        config.ReadKey(Key("maxcount"), SV::String(static_cast<unsigned>(m_maxCount))).ToUShort();
    m_chars = config.ReadKey(Key("nochars"), SV::String(static_cast<unsigned>(m_chars))).ToUShort();
    m_entries.clear();
    const uint32_t saved = m_flags & MRU_WRITE_ALWAYS;
    // Saving has to be off while reading. Otherwise the first name read would be written back as a
    // list of one, blanking the keys not read yet.
    m_flags &= ~MRU_WRITE_ALWAYS;
    // Read from the oldest key to the newest, because each name goes to the front: C, B, A ends as
    // A, B, C.
    for (unsigned n = m_maxCount; n-- > 0;) {
        const SV::String name = config.ReadKey(Key(n), SV::String());
        if (!name.IsEmpty()) FileWasUsed(name);
    }
    m_flags |= saved;
}

void MostRecentUsedList::ReadConfig()
{
    if (HasValidCfg()) ReadConfig(*m_config, m_group);
}

void MostRecentUsedList::WriteConfig()
{
    if (HasValidCfg()) WriteConfig(*m_config, m_group);
}

void MostRecentUsedList::Clear()
{
    m_entries.clear();
    // Makes the next SetToMenu take the old entries out of the menu, even without force.
    m_flags |= MRU_CHANGED;
    if ((m_flags & MRU_WRITE_ALWAYS) && HasValidCfg()) WriteConfig(*m_config, m_group);
}

SV::String MostRecentUsedList::MenuText(uint16_t i, const SV::String& entry)
{
    const unsigned n = i + 1u;
    SV::String text;
    if (n < 10) {
        text = SV::String(" ~") + SV::String(n) + " ";
    } else {
        // The "~" stands before the last digit, so entry 12 reads "1~2" and has 2 as its mnemonic.
        text = SV::String(n / 10) + "~" + SV::String(n % 10) + " ";
    }
    // The name is shown as it is: a "~" in it marks no mnemonic.
    return text + SV::Control::LiteralText(entry);
}

void MostRecentUsedList::SetToMenu(SV::Menu& menu, uint16_t baseId, bool force)
{
    if (!force && !(m_flags & MRU_CHANGED)) return;
    m_flags &= ~MRU_CHANGED;
    const bool keepLast =
        m_keepLastId != NO_ITEM && menu.GetItemPos(m_keepLastId) != SV::MENU_ITEM_NOTFOUND;
    // Gets the closing item out of the way, so that the list's entries are at the end. Open,
    // separator, f1, f2, separator, Exit becomes Open, Exit, separator, f1, f2 after the clean-up.
    if (keepLast) MoveItem(menu, m_keepLastId, 1);
    GdiUtil::RemoveDoubleSeparators(menu);
    // The previous entries of the list go (also when the list is now empty,
    // so that a cleared list is not offered any longer).
    while (menu.GetItemCount() > 0) {
        const uint16_t last = static_cast<uint16_t>(menu.GetItemCount() - 1);
        // Entries are recognised by ids from baseId upwards, so items of the menu itself need
        // lower ids.
        if (menu.GetItemType(last) == SV::MENUITEM_SEPARATOR || menu.GetItemId(last) < baseId)
            break;
        menu.RemoveItem(last);
    }
    if (!m_entries.empty()) {
        const uint16_t n = menu.GetItemCount();
        if (n == 0 || menu.GetItemType(static_cast<uint16_t>(n - 1)) != SV::MENUITEM_SEPARATOR)
            menu.InsertSeparator();
        for (uint16_t i = 0; i < m_entries.size(); ++i)
            menu.InsertItem(static_cast<uint16_t>(baseId + i), MenuText(i, m_entries[i]));
        menu.InsertSeparator();
    }
    if (keepLast) MoveItem(menu, m_keepLastId, SV::MENU_APPEND);
    // Drops the closing separator when no item follows it.
    GdiUtil::RemoveDoubleSeparators(menu);
}
