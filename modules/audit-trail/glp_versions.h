#pragma once
// What this installation last saved or opened of each GxP evaluation, so
// that putting an older pair back in place of the evaluation and its trail
// does not go unnoticed: the version book beside the studies' GxP settings
// file, "glp-versions.ini", group "Evaluations", one key per evaluation:
// its identity (made at its first save and kept in every later one), or
// for an evaluation saved before identities the first 16 hexadecimal
// digits of the SHA-256 of its absolute path. The value is the version,
// its fields joined by ';': link stamp, entries digest (or, for an
// evaluation without one, the trail digest), the number of entries the
// evaluation covers, the moment of the last of them (hundredths of a
// second since 1970 UTC), the number of entries the trail held, then the
// tail digest (the entries digest of all of them), the entries digest of
// the first entry, the unique id of the study, the signed entries (the
// last 32, blank separated, each "number,moment,mark,login in hex" with
// the first 32 hexadecimal digits of the SHA-256 of its chain signature as
// the mark), and last that entry's date as shown. A line of an earlier
// book has the first five and the date only: it is read, and written anew
// in full when the evaluation is next opened or saved.
//
// A version opened must extend the one known: hold at least its entries,
// and the first of them byte for byte (the tail digest; for a line of an
// earlier book the entries digest of the entries it covered). Its signed
// entries that a version does not hold with their signatures are the
// saves it lacks.
#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    // Empty (0) in a line of an earlier book.
    SV::String tail;
    SV::String first;
    uint16_t study = 0;
    struct Save
    {
        int32_t number = 0;
        int64_t moment = 0;
        SV::String mark;
        SV::String signer;
    };
    std::vector<Save> saves;

    // The signed entries a book line keeps.
    static constexpr size_t SAVES_KEPT = 32;
    // The mark of a signed entry: the first 32 hexadecimal digits of the
    // SHA-256 of its chain signature.
    static SV::String MarkOf(const SV::String& chainSignature);

    SV::String Format() const;
    // False for a value that is neither Format's nor an earlier book's.
    bool Parse(const SV::String& text);
    // Whether the line was written by this version (it has a tail digest).
    bool HasTail() const { return !tail.IsEmpty(); }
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
        BOOK_OLDER,       // written by an earlier version: neither sealed nor keyed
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
    // The version, and its key, of an evaluation the book knows with
    // signed saves whose first entry has that digest (the latest of them);
    // false unless the book is BOOK_OK and holds one.
    bool FindByFirst(const SV::String& first, GlpVersion& out, SV::String& key) const;
    // Whether the book may hold evaluations of the study: it is there and
    // cannot vouch for what it holds, or it holds a line of that study or
    // one of an earlier book (which does not say its study).
    bool MayKeep(uint16_t study) const;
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
//
// Settings and seal are written as one pair (WritePair): the new settings
// beside their place, their seal staged as "<settings file>.seal+", the
// settings renamed into place, then the staged seal over the seal. A kill
// leaves the old pair (a staged seal that fits nothing is dropped by the
// next check) or the new settings with their staged seal, which the next
// check puts in place.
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
    // The settings written by `write` into the file it is given (beside the
    // settings file), and sealed with them as one pair (above): write's
    // error, XERR_WRITE when the pair cannot be put in place (the old pair
    // stands then), XERR_NOTPROCESSED without a signer.
    XERROR WritePair(const MessageSigner* registrar, const SV::String& login,
                     const std::function<XERROR(const SV::String& file)>& write) const;
    // What the state is, for a message: "are not sealed by an
    // administrator", "have been changed outside the program".
    static SV::String StateText(State state);

private:
    // The seal lines of the settings as they are, or (staged) as the file
    // `bytes` holds them, signed; empty when it cannot be signed.
    std::string SealText(const MessageSigner& registrar, const SV::String& login,
                         const SV::String& bytes) const;
    // Whether the seal text fits the settings as they are.
    bool Fits(const std::string& text) const;

    SV::String m_settings;
    SV::String m_file;
    SV::String m_staged;
};
