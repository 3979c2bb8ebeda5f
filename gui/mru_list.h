#pragma once
// The most recently used file names: kept in an ini group ("MRU.0" the
// newest, "MRU.maxcount", "MRU.nochars"), shown shortened and numbered at
// the end of a menu, above an optional item that stays last.

#include "gui/string_shortener.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

namespace SV {
class Config;
class Menu;
} // namespace SV

class MostRecentUsedList
{
public:
    static constexpr uint32_t MRU_CHANGED = 1;      // changed since last shown
    static constexpr uint32_t MRU_WRITE_ALWAYS = 2; // write the settings at every change
    static constexpr uint16_t NO_ITEM = 0xFFFF;

    MostRecentUsedList(const char* group = nullptr, SV::Config* config = nullptr,
                       uint16_t keepLastId = NO_ITEM);
    ~MostRecentUsedList();
    MostRecentUsedList(const MostRecentUsedList&) = delete;
    MostRecentUsedList& operator=(const MostRecentUsedList&) = delete;

    void FileWasUsed(const SV::String& fullName);
    // Puts the list at the end of the menu as items baseId, baseId + 1, ...
    // (only when it changed since it was last shown, or when forced).
    void SetToMenu(SV::Menu& menu, uint16_t baseId, bool force);
    // The full name behind a menu item; empty when the item is no entry.
    SV::String GetFullName(uint16_t itemId, uint16_t baseId) const;

    void ReadConfig(SV::Config& config, const SV::String& group);
    void WriteConfig(SV::Config& config, const SV::String& group);
    void ReadConfig();
    void WriteConfig();
    bool HasValidCfg() const { return m_config != nullptr && !m_group.IsEmpty(); }

    // Removes every entry; with write-through the stored list is blanked too.
    void Clear();
    void SetConfig(SV::Config* config) { m_config = config; }
    void SetConfigGroup(const SV::String& group) { m_group = group; }
    void SetMaxCount(uint16_t count) { m_maxCount = count; }
    uint16_t GetMaxCount() const { return m_maxCount; }
    void SetChars(uint16_t chars) { m_chars = chars; }
    uint16_t GetChars() const { return m_chars; }
    void SetFlag(uint32_t mask, bool on);
    uint32_t GetFlags() const { return m_flags; }
    uint16_t GetCount() const { return static_cast<uint16_t>(m_entries.size()); }
    // The shortened text shown for entry i.
    SV::String GetEntry(uint16_t i) const;

    // The text of the menu item of entry i: " ~1 name" ... "1~0 name".
    static SV::String MenuText(uint16_t i, const SV::String& entry);

private:
    std::vector<SV::String> m_entries; // shortened, most recent first
    uint32_t m_flags = MRU_WRITE_ALWAYS;
    uint16_t m_maxCount = 10;
    uint16_t m_chars = 30;
    SV::String m_group;
    SV::Config* m_config = nullptr;
    FileNameShortener* m_shortener;
    uint16_t m_keepLastId = NO_ITEM;
};
