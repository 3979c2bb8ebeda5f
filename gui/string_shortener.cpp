/*
 * Keeps pairs of full and shortened texts and looks them up in either direction by a linear
 * search. New texts go through AddAndShorten, which appends an entry and lets the derived class's
 * shorten() fill in its short form. FileNameShortener leaves the cutting to SV::DirEntry; its
 * static function works without stored entries and measures text widths instead.
 */
#include "gui/string_shortener.h"

#include "platform/sv/application.h"
#include "platform/sv/control.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/window.h"

#include <memory>

bool StringShortener::Same(const SV::String& a, const SV::String& b) const
{
    return (m_flags & CASE_INSENSITIVE) ? a.IEquals(b) : a.Equals(b);
}

SV::String StringShortener::AddAndShorten(const SV::String& full, int length)
{
    AddEntry(full);
    return shorten(GetEntryCount() - 1, length);
}

SV::String StringShortener::AddUniqueAndShorten(const SV::String& full, int length)
{
    // A hit returns the stored text and ignores length, so a path first cut to 20 characters comes
    // back that way even when 40 are asked for.
    const int i = FindIndexForFull(full);
    return i >= 0 ? m_entries[static_cast<size_t>(i)].second : AddAndShorten(full, length);
}

int StringShortener::FindIndexForFull(const SV::String& full) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (Same(m_entries[i].first, full)) return static_cast<int>(i);
    return -1;
}

int StringShortener::FindIndexForShortened(const SV::String& shortened) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (Same(m_entries[i].second, shortened)) return static_cast<int>(i);
    return -1;
}

SV::String StringShortener::FindFullForShortened(const SV::String& shortened) const
{
    // A failed search gives -1, which GetFull() turns into an empty text. When two entries share a
    // short form, the first one wins.
    return GetFull(FindIndexForShortened(shortened));
}

SV::String StringShortener::FindShortenedForFull(const SV::String& full) const
{
    return GetShortened(FindIndexForFull(full));
}

SV::String StringShortener::GetFull(int index) const
{
    return IsIndex(index) ? m_entries[static_cast<size_t>(index)].first : SV::String();
}

SV::String StringShortener::GetShortened(int index) const
{
    return IsIndex(index) ? m_entries[static_cast<size_t>(index)].second : SV::String();
}

void StringShortener::SetFull(int index, const SV::String& full)
{
    if (IsIndex(index)) m_entries[static_cast<size_t>(index)].first = full;
}

void StringShortener::SetShortened(int index, const SV::String& shortened)
{
    if (IsIndex(index)) m_entries[static_cast<size_t>(index)].second = shortened;
}

SV::String FileNameShortener::shorten(int index, int length)
{
    if (!IsIndex(index)) return SV::String();
    // Clamped before the narrowing to 16 bits, which would otherwise wrap: 70000 becomes 65534
    // here, not 4464.
    const uint16_t maxLen =
        static_cast<uint16_t>(length < 0 ? 0 : (length > 0xFFFE ? 0xFFFE : length));
    // Cut from the full text each time, so a later call with a larger length can lengthen the
    // short form again.
    SV::String s = SV::DirEntry(GetFull(index)).GetFull(SV::FSYS_STYLE_HOST, false, maxLen);
    SetShortened(index, s);
    return s;
}

SV::String FileNameShortener::FileNameGUIForControlGet(const SV::DirEntry& entry,
                                                       const SV::Control* control, short width)
{
    const SV::String full = entry.GetFull();
    int32_t available = 0;
    // Declared outside the branch because measure points to this window until the loop ends.
    std::unique_ptr<SV::FixedText> temp;
    const SV::Window* measure = control;
    if (!control) {
        if (width == 0) return full;
        temp = std::make_unique<SV::FixedText>(SV::Application::GetAppWindow());
        temp->SetSizePixel(SV::T_SIZE<short>(static_cast<short>(width * 10), 20));
        available = static_cast<int32_t>(width) * 10;
        measure = temp.get();
    } else {
        available = control->GetSizePixel().Width() - width;
    }
    SV::String text = full;
    // Tries one character less per round until the text is narrower than the space. The cut to 11
    // is returned even if it is still too wide, and a path of 10 characters or fewer is not
    // measured at all.
    for (int n = full.Len(); n > 10; --n) {
        text = entry.GetFull(SV::FSYS_STYLE_HOST, false, static_cast<uint16_t>(n));
        if (measure->GetTextWidth(text) < available) break;
    }
    return text;
}
