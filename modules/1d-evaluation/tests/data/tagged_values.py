#!/usr/bin/env python3
"""The entries of a file in the binary tagged format as the 1D data's
independent lister prints them (data1d/tests/data/tagged_entries.py), with
rectangles of 32-bit values (type 11: left, top, right, bottom) decoded
too. Written from the format's description, independent of the program."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "data1d",
                                "tests", "data"))
import tagged_entries  # noqa: E402

LRECTANGLE = 11
_plain = tagged_entries.value


def value(data, tag, kind, start, stop, bo):
    if kind == LRECTANGLE:
        count = (stop - start) // 4
        return " ".join(str(v) for v in struct.unpack_from(bo + "i" * count, data, start))
    return _plain(data, tag, kind, start, stop, bo)


tagged_entries.value = value

if __name__ == "__main__":
    tagged_entries.main()
