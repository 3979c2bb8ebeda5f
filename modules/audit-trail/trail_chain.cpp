/*
 * Checks a trail's signed entries in one forward pass and words the outcome for messages.
 * CheckTrailChain chooses the keys for each signer, verifies, and carries forward what is covered,
 * listed and latest dated. ParseEntryRanges reads the exceptions an entry states, while SaveText,
 * by way of SignerNameOf, names the save in a refusal. The pass moves the trail's current entry as
 * it reads, so callers can't rely on their own position surviving it.
 */
#include "modules/audit-trail/trail_chain.h"

#include "base/persist/vexa_crypto.h"
#include "base/time_util.h"
#include "framework/files/signing_keys.h"
#include "modules/audit-trail/audit_trail_file.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>

SV::String SignerNameOf(const AuditTrailEntry& entry)
{
    const SV::String& login = entry.GetSigner();
    if (login == SV::String(SigningKeys::INSTALLATION)) return SV::String("the installation's key");
    // A registry has the last word: a login it does not certify, or certifies without a name,
    // comes back bare even when the entry carries a user name.
    if (const SigningKeys::Registry* registry = SigningKeys::GetRegistry()) {
        const SigningKeys::CertifiedUser user = registry->Lookup(login);
        if (user.certified && !user.fullName.IsEmpty()) return user.fullName + " (" + login + ")";
        return login;
    }
    // Without a registration only the entry says whose name the login has,
    // and only its own.
    if (entry.GetUserId() == login && !entry.GetUserName().IsEmpty())
        return entry.GetUserName() + " (" + login + ")";
    return login;
}

SV::String SaveText(const AuditTrailEntry& e, int32_t number)
{
    const SV::String& login = e.GetSigner();
    const bool installation = login == SV::String(SigningKeys::INSTALLATION);
    SV::String text = "The save of " +
                      TimeUtil::ConvertToLongDateISO8601TimeString(e.GetTimeStamp()) + " (entry " +
                      SV::String(int(number)) + ")" +
                      (installation ? " signed with " : " signed by ") + SignerNameOf(e);
    // The installation's key belongs to no user, so a differing user ID says something only for a
    // personal signature.
    if (!installation && !(e.GetUserId() == login))
        text += " in the name of " + NameUtil::FormatNameStamp(e.GetUserName(), e.GetUserId());
    return text;
}

// Sorts a copy and drops duplicates, then joins each run of consecutive numbers: {7, 2, 1, 3, 3}
// becomes "1-3,7". An empty list gives an empty text.
SV::String EntryRangesText(const std::vector<int32_t>& numbers)
{
    std::vector<int32_t> sorted(numbers);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string text;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(sorted[i]);
        if (j > i) text += "-" + std::to_string(sorted[j]);
        i = j + 1;
    }
    return SV::String(text);
}

// Keeps the order and duplicates of the text. A part without digits reads as 0 and, like a
// reversed range such as "5-2", adds nothing.
std::vector<int32_t> ParseEntryRanges(const SV::String& text, int32_t limit)
{
    std::vector<int32_t> numbers;
    const std::string s = text.StdString();
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(',', at);
        if (end == std::string::npos) end = s.size();
        const std::string part = s.substr(at, end - at);
        const size_t dash = part.find('-');
        const long from = std::strtol(part.c_str(), nullptr, 10);
        const long to =
            dash == std::string::npos ? from : std::strtol(part.c_str() + dash + 1, nullptr, 10);
        // Clamping both ends first bounds the loop by the limit however large the written numbers
        // are: "3-900" with limit 5 gives 3, 4, 5.
        for (long n = std::max(from, 1L); n <= std::min(to, long(limit)); ++n)
            numbers.push_back(int32_t(n));
        at = end + 1;
    }
    return numbers;
}

TrailChainCheck CheckTrailChain(AuditTrailFile& trail, int32_t last)
{
    TrailChainCheck result;
    const SigningKeys::Registry* registry = SigningKeys::GetRegistry();
    const SV::String fingerprint = registry ? registry->GetFingerprint() : SV::String();
    const SV::String installation(SigningKeys::INSTALLATION);
    const int32_t total = trail.GetEntryCount();
    std::map<std::string, SigningKeys::CertifiedUser> users;
    std::set<int32_t> listed;
    // `covered` is the last entry whose signature counted and verified; `previous` is the last
    // signed entry, counted or not. They part when a signature can't be judged in this session.
    int32_t covered = 0, previous = 0;
    int64_t latest = std::numeric_limits<int64_t>::min();
    // The installation's keys and each user's looked-up ones, read once for
    // the whole trail.
    std::unique_ptr<MessageVerifier> installationKeys;
    std::map<std::string, std::unique_ptr<MessageVerifier>> userKeys;
    // Returns the result as filled so far, so the identity and lastSigned found before the failure
    // remain, while `unverified` stays empty.
    const auto fail = [&](const SV::String& problem) {
        result.error = XERR_INTEGRITY;
        result.problem = problem;
        (void)trail.GoToEntry(1);
        return result;
    };
    for (int32_t n = 1; n <= total; ++n) {
        const XERROR moved = trail.GoToEntry(n);
        // An entry that can't be reached refuses the trail with an empty problem text, so callers
        // must test `error`, not `problem`.
        if (moved != XERR_NONE && moved != XERR_NOTPROCESSED) return fail(SV::String());
        const AuditTrailEntry e = trail.GetCurrentEntry();
        if (!e.IsSigned()) continue;
        result.chained = true;
        result.lastSigned = n;
        // One evaluation throughout, from the first signed entry that
        // names it; a copy's save names the identity it copies.
        if (!e.GetIdentity().IsEmpty() && result.identity.IsEmpty()) {
            result.identity = e.GetIdentity();
        } else if (!(e.GetIdentity() == result.identity)) {
            // With identity A so far, an entry naming B passes only if its origin is A; then B is
            // expected from there on. An entry without an identity is accepted only before the
            // first one that has it.
            if (e.GetIdentity().IsEmpty() || !(e.GetOrigin() == result.identity))
                return fail(SaveText(e, n) + " names another evaluation.");
            result.copiedAt = n;
            result.copiedFrom = result.identity;
            result.identity = e.GetIdentity();
        }
        const SV::String& login = e.GetSigner();
        const int64_t moment = e.GetUtcMoment();
        // `valid` takes the keys usable at this moment, `any` also the retired ones. Failing with
        // the first but passing with the second tells a retired key from changed content.
        VexaCrypto::AnyVerifier valid, any;
        const MessageVerifier* verifier = &valid;
        // While this is false the signature is not judged: it neither refuses the trail nor covers
        // entries, though its identity and listed exceptions still apply.
        bool counts = false;
        if (login == installation) {
            // The account's key vouches for nobody while users sign with
            // keys of their own.
            counts = !registry && !SigningKeys::GetUserSigner();
            if (counts && !installationKeys)
                installationKeys =
                    std::make_unique<VexaCrypto::AnyVerifier>(SigningKeys().CreateVerifiers());
            verifier = installationKeys.get();
        } else if (registry) {
            auto it = users.find(login.StdString());
            if (it == users.end())
                it = users.emplace(login.StdString(), registry->Lookup(login)).first;
            const SigningKeys::CertifiedUser& user = it->second;
            const bool ours = e.GetCertifier() == fingerprint;
            if (!e.GetCertifier().IsEmpty() && !ours) result.foreign = true;
            if (user.certified && ours)
                for (const SigningKeys::CertifiedKey& k : user.keys) {
                    // Retirement times are scaled by 100 to compare with moments: a key retired at
                    // 5000 needs a moment below 500000. If an earlier signed entry is dated
                    // 600000, an entry dated 400000 can't use it either.
                    any.Add(VexaCrypto::CreateVerifier(k.publicHex.GetStr()));
                    // A retired key signs only what is dated before its
                    // retirement, in a chain dated before it so far.
                    if (k.retired == 0 || (moment < k.retired * 100 && latest < k.retired * 100))
                        valid.Add(VexaCrypto::CreateVerifier(k.publicHex.GetStr()));
                }
            counts = user.certified && ours;
        } else {
            auto it = userKeys.find(login.StdString());
            if (it == userKeys.end())
                it = userKeys.emplace(login.StdString(), SigningKeys().CreateVerifierOf(login))
                         .first;
            verifier = it->second.get();
            // Saves that name a registration key need the user database
            // that has it.
            if (!e.GetCertifier().IsEmpty()) result.foreign = true;
            counts = e.GetCertifier().IsEmpty();
        }
        // A signature that counts but has no verifier fails like one that does not match.
        if (counts && !(verifier && trail.ChainVerifies(n, *verifier))) {
            if (!any.IsEmpty() && trail.ChainVerifies(n, any))
                return fail(SaveText(e, n) + " is signed with a key retired before it.");
            // What it signs that no signature before it vouches for.
            const SV::String changed = covered + 1 < n ? "Entries " + SV::String(int(covered + 1)) +
                                                             " to " + SV::String(int(n))
                                                       : "Entry " + SV::String(int(n));
            // With `covered` 4 and n 9 the text says "Entries 5 to 9 have"; with `covered` 8 it
            // says "Entry 9 has".
            return fail(SaveText(e, n) + " no longer verifies. " + changed +
                        (covered + 1 < n ? " have" : " has") +
                        " been changed since it was signed.");
        }
        // Must come before the ownership loop, so that the entry's own exceptions apply to it. The
        // limit n keeps an entry from listing later ones.
        const std::vector<int32_t> mine = ParseEntryRanges(e.GetUnverifiedText(), n);
        listed.insert(mine.begin(), mine.end());
        // What a user's signature covers since the signed entry before it
        // is that user's own, but for what it says it does not vouch for.
        if (counts && !(login == installation))
            for (int32_t m = previous + 1; m <= n; ++m) {
                if (listed.count(m)) continue;
                // Moving the trail here does not disturb the outer loop, which goes to its next
                // entry by number.
                const XERROR at = trail.GoToEntry(m);
                if ((at != XERR_NONE && at != XERR_NOTPROCESSED) ||
                    !(trail.GetCurrentEntry().GetUserId() == login))
                    return fail("Entry " + SV::String(int(m)) + " is not by " + login +
                                ", whose signature covers it: " + SaveText(e, n) + ".");
            }
        if (counts) covered = n;
        // Stays false when `last` is not a signed entry, as unsigned ones never get here.
        if (n == last) result.lastCertified = counts && !(login == installation);
        // Updated only after the key check, which compares with earlier signed entries; those that
        // don't count raise it too.
        latest = std::max(latest, moment);
        previous = n;
    }
    (void)trail.GoToEntry(1);
    // Here `unverified` is empty although nothing was verified, so `chained` has to be read first.
    if (!result.chained) return result;
    // With 8 entries, `covered` 6 and entry 2 listed, this yields 2, 7, 8.
    for (int32_t n = 1; n <= total; ++n)
        if (n > covered || listed.count(n)) result.unverified.push_back(n);
    return result;
}
