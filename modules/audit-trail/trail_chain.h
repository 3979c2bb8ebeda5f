#pragma once
// The signature chain of an audit trail: every save (and the autosave
// copy, and the closing entry) appends a signed entry whose signature
// covers every byte of the trail before it, and so every signature before
// it. An entry counts as verified when a signed entry at or after it
// verifies with a key its signer held at that moment (a retired key only
// for entries dated before its retirement, and before every later-dated
// signed entry's), of a user the session's registry certifies with the
// registration key the entry names; the entries each signed entry lists as
// not vouched for stay unverified in every later one. A signed entry that
// no longer verifies, an entry not by the user who signed it (and not
// listed), or identities that differ make the trail refused. The identity
// changes only at the save of a copy (Save Evaluation As), whose signed
// entry names the identity it was copied from.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class AuditTrailEntry;
class AuditTrailFile;

struct TrailChainCheck
{
    // The trail holds signed entries (else nothing below is said).
    bool chained = false;
    // XERR_INTEGRITY, and the text of what failed, when it is refused.
    XERROR error = XERR_NONE;
    SV::String problem;
    // The entries no valid signature covers, in order.
    std::vector<int32_t> unverified;
    // A signed entry names a registration key the session does not know
    // (another user database, or one while none certifies).
    bool foreign = false;
    // The entry of the last save is a signed entry of a certified user.
    bool lastCertified = false;
    // The evaluation's identity the signed entries carry (the last one's:
    // a copy's), and the save that made it a copy with the identity it
    // copies (0 and empty for none).
    SV::String identity;
    // The last signed entry (0: none).
    int32_t lastSigned = 0;
    int32_t copiedAt = 0;
    SV::String copiedFrom;
};

// The check of the whole trail; `last` is the entry of the save the
// evaluation holds. The trail's current entry is its first afterwards.
TrailChainCheck CheckTrailChain(AuditTrailFile& trail, int32_t last);

// Who signed a signed entry, as the session can vouch for it: the full
// name the user registration gives the login, else (without one) the
// entry's own name when the entry is the signer's; "<full name> (<login>)",
// the login alone, or "the installation's key".
SV::String SignerNameOf(const AuditTrailEntry& entry);
// A save as messages name it: "The save of <date> (entry <n>) signed by
// <signer>", with " in the name of <name> (<login>)" when the entry names
// another user than its signer.
SV::String SaveText(const AuditTrailEntry& entry, int32_t number);

// Entry numbers as ranges ("1-3,7") and back; numbers outside 1 ... limit
// are left out.
SV::String EntryRangesText(const std::vector<int32_t>& numbers);
std::vector<int32_t> ParseEntryRanges(const SV::String& text, int32_t limit);
