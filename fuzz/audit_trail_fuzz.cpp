// Arbitrary bytes as an audit-trail file: opened with its index and digest,
// walked by number to the last entry and past it, read entry by entry
// from the start, appended to (which converts a trail of version 10) and
// restamped. A damaged trail must be refused with an error code, never
// crash or walk without end, and appending an entry left out of the digest
// or restamping must leave the digest as it was.
#include "base/persist/file_io.h"
#include "fuzz/fuzz_input.h"
#include "modules/audit-trail/audit_trail_file.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("audit_trail_fuzz", ".vl~");
    const SV::String file{std::string_view(path)};
    // One trail object for every input: its file replaced by the input and
    // opened again.
    static AuditTrailFile trail;
    if (trail.GetFileName().IsEmpty() && trail.Create(file, AuditTrailInfo()) != XERR_NONE)
        return 0;
    (void)trail.Close();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        // The raw entry reader from the start of the file, over every byte.
        const int h = openFile(file, XFILE_READ);
        if (h >= 0) {
            AuditTrailEntry e;
            int32_t at = 0;
            while (e.Read(h) == XERR_NONE) {
                const int32_t next = tellFile(h);
                if (next <= at) break;
                at = next;
            }
            (void)closeFile(h);
        }
    }
    if (trail.Open() == XERR_NONE) {
        const SV::String digest = trail.GetDigest();
        if (trail.ComputeDigest() != digest) __builtin_trap();
        const long count = trail.GetEntryCount();
        (void)trail.GoToEntry(count);
        (void)trail.GoToEntry(count + 1);
        (void)trail.GoToEntry(count + 2);
        for (long n = 1; n <= count && n <= 64; ++n)
            (void)trail.GoToEntry(n);
        static const AuditTrailInfo closing = [] {
            AuditTrailInfo info;
            info.AddChange(AuditTrailInfo::ntag, SV::String("closed"), true);
            return info;
        }();
        if (trail.Append(closing, AuditTrailEntry::FLAG_NO_DIGEST) == XERR_NONE &&
            trail.Restamp() == XERR_NONE && trail.ComputeDigest() != digest)
            __builtin_trap();
    }
    (void)trail.Close();
    return 0;
}
