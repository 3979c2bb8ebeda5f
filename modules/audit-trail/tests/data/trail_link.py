#!/usr/bin/env python3
"""The entries of an evaluation file as the independent lister of the
binary tagged format prints them (data1d/tests/data/tagged_entries.py),
with the audit trail's link decoded: a loader payload (type 14) of tag 2
that is a 32-bit link stamp followed by one string item (a 16-bit length
and the characters) prints as "link STAMP DIGEST", one of a stamp alone as
"link STAMP"; one that holds after the digest a second string item (the
entries digest) and a 32-bit count prints as "link STAMP DIGEST ENTRIES
COUNT". Written from the format's description, independent of the
program."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "data1d",
                                "tests", "data"))
import tagged_entries  # noqa: E402

_plain = tagged_entries.value


def value(data, tag, kind, start, stop, bo):
    if kind == tagged_entries.LOADER and tag == 2:
        size = stop - start
        if size == 4:
            (stamp,) = struct.unpack_from(bo + "I", data, start)
            return "link %d" % stamp
        if size >= 6:
            stamp, n = struct.unpack_from(bo + "IH", data, start)
            digest = data[start + 6:start + 6 + n].decode("latin-1")
            if 6 + n == size:
                return "link %d %s" % (stamp, digest)
            at = start + 6 + n
            if at + 2 <= stop:
                (m,) = struct.unpack_from(bo + "H", data, at)
                if at + 2 + m + 4 == stop:
                    entries = data[at + 2:at + 2 + m].decode("latin-1")
                    (count,) = struct.unpack_from(bo + "i", data, at + 2 + m)
                    return "link %d %s %s %d" % (stamp, digest, entries, count)
    return _plain(data, tag, kind, start, stop, bo)


tagged_entries.value = value

if __name__ == "__main__":
    tagged_entries.main()
