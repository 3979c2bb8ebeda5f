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
// listed), or identities that differ make the trail refused.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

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
    // The evaluation's identity the signed entries carry.
    SV::String identity;
};

// The check of the whole trail; `last` is the entry of the save the
// evaluation holds. The trail's current entry is its first afterwards.
TrailChainCheck CheckTrailChain(AuditTrailFile& trail, int32_t last);

// Entry numbers as ranges ("1-3,7") and back; numbers outside 1 ... limit
// are left out.
SV::String EntryRangesText(const std::vector<int32_t>& numbers);
std::vector<int32_t> ParseEntryRanges(const SV::String& text, int32_t limit);
