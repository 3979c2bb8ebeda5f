#pragma once
// What this installation last saved or opened of each GxP evaluation, so
// that putting an older pair back in place of the evaluation and its trail
// does not go unnoticed: one ini file beside the study's GxP settings file,
// "glp-versions.ini", group "Evaluations", one key per evaluation (the first
// 16 hexadecimal digits of the SHA-256 of its absolute path) whose value is
// the version: link stamp, entries digest (or, for an evaluation without
// one, the trail digest), the number of entries the evaluation covers, the
// moment of the last of them (hundredths of a second since 1970 UTC), the
// number of entries the trail held and that entry's date as shown, joined
// by ';'.

#include "platform/sv/sv_string.h"

#include <cstdint>

struct GlpVersion
{
    uint32_t stamp = 0;
    SV::String digest;
    int32_t count = 0;
    int64_t moment = 0;
    int32_t entries = 0;
    SV::String date;

    SV::String Format() const;
    // False for a value that is not one of Format's.
    bool Parse(const SV::String& text);
    // Whether this version (one just opened) is older than the known one:
    // its last covered entry is earlier, or at the same moment it differs
    // or its trail holds fewer entries.
    bool IsOlderThan(const GlpVersion& known) const;
    // Whether it is newer or holds more, so that it replaces the known one.
    bool Supersedes(const GlpVersion& known) const;
};

class GlpVersionBook
{
public:
    // The book beside the study's settings file; none for an empty path.
    explicit GlpVersionBook(const SV::String& settingsFile);
    bool IsValid() const { return !m_file.IsEmpty(); }
    const SV::String& GetFile() const { return m_file; }

    bool Find(const SV::String& evaluation, GlpVersion& out) const;
    // Writes the version of the evaluation; false when it cannot be written.
    bool Record(const SV::String& evaluation, const GlpVersion& version) const;

    static SV::String KeyOf(const SV::String& evaluation);

private:
    SV::String m_file;
};
