#pragma once
// What this installation last saved or opened of each GxP evaluation, so
// that putting an older pair back in place of the evaluation and its trail
// does not go unnoticed: the version book beside the studies' GxP settings
// file, "glp-versions.ini", group "Evaluations", one key per evaluation:
// its identity (made at its first save and kept in every later one), or
// for an evaluation saved before identities the first 16 hexadecimal
// digits of the SHA-256 of its absolute path. The value is the version:
// link stamp, entries digest (or, for an evaluation without one, the trail
// digest), the number of entries the evaluation covers, the moment of the
// last of them (hundredths of a second since 1970 UTC), the number of
// entries the trail held and that entry's date as shown, joined by ';'.
//
// The book is sealed as the user database is: a last group "Seal" whose
// "MAC" is the HMAC-SHA256 of every byte before it, keyed by the key in
// "glp-versions.key" beside it, which also keeps the MAC of the book as
// last written (so that an older copy of the book put back is told) and,
// where a user registration certifies the users, the administrator's
// confirmation of the key: the registration key's signature of "VEXA
// version book", the key, the administrator's login and the moment, a
// line each. Both files are written through a temporary file and a rename
// (the key file first with the MAC to come, then the book, then the key
// file again), for the group of a folder that carries one.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <string>

class MessageSigner;

// Writes the whole file beside its place (as `type`), flushes it and
// renames it over the file, so that a failed write leaves the old one:
// XERR_OPEN when the file beside it cannot be made, XERR_WRITE when it
// cannot be written or renamed.
XERROR GlpReplaceFile(const SV::String& file, const std::string& text,
                      const SV::String& type = SV::String());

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
    enum State
    {
        BOOK_OK,          // sealed, the last one written, confirmed where it must be
        BOOK_NONE,        // neither the book nor its key: nothing was kept here yet
        BOOK_MISSING,     // the book is gone (its key is there)
        BOOK_CHANGED,     // it does not fit its seal or its key, or it has none
        BOOK_UNCONFIRMED, // no administrator confirmed its key
    };

    // The book beside the study's settings file; none for an empty path.
    explicit GlpVersionBook(const SV::String& settingsFile);
    bool IsValid() const { return !m_file.IsEmpty(); }
    const SV::String& GetFile() const { return m_file; }
    SV::String GetKeyFile() const;

    // Where the session has a registry (a user registration certifies the
    // users) the key must carry an administrator's confirmation.
    State Check() const;
    // What the state is, for a message: "is missing", ...
    static SV::String StateText(State state);

    // The version of an evaluation by its key; false unless the book is
    // BOOK_OK and holds it.
    bool Find(const SV::String& key, GlpVersion& out) const;
    // Writes the version of the evaluation; false when the book is not
    // BOOK_OK or cannot be written. Where no registry is, a book that is
    // not there yet (or not sound) is started anew.
    bool Record(const SV::String& key, const GlpVersion& version) const;
    // Starts the book anew with a new key, confirmed by the registration
    // key's signer of the administrator's session (none without a
    // registry), keeping the versions it holds now where it can be read.
    bool Start(const MessageSigner* registrar, const SV::String& login) const;

    // The key of an evaluation saved before identities.
    static SV::String KeyOf(const SV::String& evaluation);

private:
    SV::String m_file;
};

// The administrator's seal of a study's GxP settings file, so that GxP
// support cleared or a setting changed outside the program is told: the
// file "<settings file>.seal" beside it holds the line "VEXA GxP settings",
// the settings file's name, the SHA-256 of its bytes, the administrator's
// login and the moment (seconds since 1970), a line each, then the
// registration key's signature of those lines. Only where a user
// registration certifies the users is a seal written and checked.
class GlpSettingsSeal
{
public:
    enum State
    {
        SEAL_OK,      // the registration key sealed the settings as they are
        SEAL_NONE,    // no seal: the settings were never sealed
        SEAL_CHANGED, // the settings or the seal do not fit each other
    };

    explicit GlpSettingsSeal(const SV::String& settingsFile);
    const SV::String& GetFile() const { return m_file; }
    // The settings against the seal and the session's registry (SEAL_OK
    // without a registry: nothing is sealed then).
    State Check() const;
    // The settings file as it is now sealed by the registration key's
    // signer of the administrator's session; false without one or when the
    // seal cannot be written.
    bool Write(const MessageSigner* registrar, const SV::String& login) const;
    // What the state is, for a message: "are not sealed by an
    // administrator", "have been changed outside the program".
    static SV::String StateText(State state);

private:
    SV::String m_settings;
    SV::String m_file;
};
