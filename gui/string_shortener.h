#pragma once
// Pairs of full and shortened texts, for lists that show long texts (file
// paths) in a short form and must find the full text again from the short
// one. FileNameShortener cuts paths so that the file name stays readable.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace SV {
class Control;
class DirEntry;
} // namespace SV

class StringShortener
{
public:
    // Flag bit 1 (value 2): texts are compared without regard to case.
    static constexpr int32_t CASE_INSENSITIVE = 2;

    explicit StringShortener(int32_t flags = 1) : m_flags(flags) {}
    StringShortener(const StringShortener&) = default;
    StringShortener& operator=(const StringShortener&) = default;

    // Makes the shortened text of entry index from its full text, stores it
    // and returns it.
    virtual SV::String shorten(int index, int length) = 0;
    virtual ~StringShortener() = default;

    void AddEntry(const SV::String& full) { m_entries.emplace_back(full, full); }
    void AddEntry(const SV::String& full, const SV::String& shortened)
    {
        m_entries.emplace_back(full, shortened);
    }
    SV::String AddAndShorten(const SV::String& full, int length);
    // The stored shortened text when full is there already.
    SV::String AddUniqueAndShorten(const SV::String& full, int length);

    // Index of the first matching entry, -1 when none matches.
    int FindIndexForFull(const SV::String& full) const;
    int FindIndexForShortened(const SV::String& shortened) const;
    // The other text of the first matching entry, empty when none matches.
    SV::String FindFullForShortened(const SV::String& shortened) const;
    SV::String FindShortenedForFull(const SV::String& full) const;

    // Out-of-range indexes read as empty texts and write nothing.
    SV::String GetFull(int index) const;
    SV::String GetShortened(int index) const;
    void SetFull(int index, const SV::String& full);
    void SetShortened(int index, const SV::String& shortened);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    void Clear() { m_entries.clear(); }

protected:
    bool Same(const SV::String& a, const SV::String& b) const;
    bool IsIndex(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_entries.size();
    }

    std::vector<std::pair<SV::String, SV::String>> m_entries; // (full, shortened)
    int32_t m_flags;
};

class FileNameShortener : public StringShortener
{
public:
    explicit FileNameShortener(int32_t flags = 1) : StringShortener(flags) {}

    // The entry's full text as a path cut to at most length characters.
    SV::String shorten(int index, int length) override;

    // The entry's path cut so that it fits the control less width pixels;
    // without a control, a text of width x 10 pixels (width 0: the whole
    // path). Never cut below 11 characters.
    static SV::String FileNameGUIForControlGet(const SV::DirEntry& entry,
                                               const SV::Control* control, short width);
};
