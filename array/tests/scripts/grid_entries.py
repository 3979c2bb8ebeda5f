#!/usr/bin/env python3
"""Lists an array grid file as the tagged-format lister does, and decodes the
payloads of the grid's matrices from the record layouts, independent of the
program's reader:
  - a field matrix payload (tag 10 inside a tag 11 list): "matrix ID", then
    the entries of each field's item list under ".../f<k>/";
  - a spotting matrix payload of version 17 (tag 17 inside a tag 12 list):
    "spotting ID", then one line per dot under ".../d<k>":
    "dot FLAGS X Y OVERRIDE MANUAL N NAME|IDENT|LINK3|LINK4", and per channel
    ".../d<k>/c<j> chan VFLAGS DIAM AREA INTEGRAL BKG MEDIAN DEV SAT FGDEV
    BGDEV NORM REF BKGNORM QUALITY" (doubles in repr form).
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "data1d", "tests", "data"))
import tagged_entries as te  # noqa: E402


def list_end(data, at, end, bo):
    """The offset after the item list at `at` (after its end entry)."""
    while at + 12 <= end:
        _tag, kind, size, _next = struct.unpack_from(bo + "HHII", data, at)
        if kind == te.END:
            return at + 12
        if size < 12:
            raise ValueError("bad entry")
        at += size
    raise ValueError("list without end")


def dot_records(data, at, stop, bo, prefix, out):
    k = 0
    while at < stop:
        (word,) = struct.unpack_from(bo + "i", data, at)
        at += 4
        texts = []
        for bit in range(4):
            if word & (1 << (16 + bit)):
                (n,) = struct.unpack_from(bo + "H", data, at)
                texts.append(data[at + 2 : at + 2 + n].decode("latin-1"))
                at += 2 + n
            else:
                texts.append("")
        x, y, override, manual, n = struct.unpack_from(bo + "iiHHH", data, at)
        at += 14
        out.append("%sd%d dot %d %d %d %d %d %d %s" % (prefix, k, word & 0xFFFF, x, y, override,
                                                     manual, n, "|".join(texts)))
        for c in range(n):
            vals = struct.unpack_from(bo + "HhiddddidddddH", data, at)
            at += 86
            out.append("%sd%d/c%d chan %s" % (prefix, k, c, " ".join(
                repr(v) if isinstance(v, float) else str(v) for v in vals)))
        k += 1


def walk(data, at, end, bo, prefix, out, parent=None):
    seen = {}
    for tag, kind, start, stop in te.entries(data, at, end, bo):
        k = seen.get(tag, 0)
        seen[tag] = k + 1
        path = "%s%d.%d" % (prefix, tag, k)
        if kind in (te.OBJECT, te.LIST):
            inner = list(te.entries(data, start, stop, bo))
            out.append("%s %d %d" % (path, kind, len(inner)))
            walk(data, start, stop, bo, path + "/", out, tag)
        elif kind == te.LOADER and parent == 11 and tag == 10:
            (ident,) = struct.unpack_from(bo + "i", data, start)
            out.append("%s %d matrix %d" % (path, kind, ident))
            pos, f = start + 4, 0
            while pos < stop:
                after = list_end(data, pos, stop, bo)
                walk(data, pos, after, bo, "%s/f%d/" % (path, f), out)
                pos, f = after, f + 1
        elif kind == te.LOADER and parent == 12 and tag == 17:
            (ident,) = struct.unpack_from(bo + "i", data, start)
            out.append("%s %d spotting %d" % (path, kind, ident))
            dot_records(data, start + 4, stop, bo, path + "/", out)
        else:
            out.append("%s %d %s" % (path, kind, te.value(data, tag, kind, start, stop, bo)))


def main():
    # Texts keep their stored bytes.
    sys.stdout.reconfigure(encoding="latin-1")
    data = open(sys.argv[1], "rb").read()
    mark = data[:2]
    if mark not in (b"II", b"MM"):
        sys.exit("not a tagged file")
    bo = "<" if mark == b"II" else ">"
    _version, first, _signature = struct.unpack_from(bo + "HII", data, 2)
    out = []
    walk(data, first, len(data), bo, "", out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
