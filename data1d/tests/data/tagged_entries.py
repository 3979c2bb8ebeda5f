#!/usr/bin/env python3
"""Lists the entries of a file in the binary tagged format, written from the
format's description and independent of the program's reader.

One line per entry: its path (tag.occurrence for every level, the
occurrence counting the entries of that tag among its siblings), its type and
its value:
  - strings (3): the text;
  - bytes (2), shorts (4), longs (5), doubles (6): the values, blank
    separated (bytes unsigned);
  - time stamps (23): date, time and zone; unique stamps (24): date, time,
    zone and the random number (signed 32-bit values);
  - nested objects and lists (13, 15): the number of entries inside;
  - loader payloads (14): "samples N SUM" for a stored sample record (tag
    102: version, x max, x min, step, y max, y min, y gap, count, values),
    "text ..." for a payload that is exactly one string item, else the
    payload's size in bytes.
The file header is "II" or "MM", a 16-bit version and 32-bit offsets of the
first entry and of the signature block; an entry is tag and type (16 bits
each), its whole size and the offset after it (32 bits each), then its
payload; a list ends with an entry of type 1.
"""

import struct
import sys

END, BYTES, STRING, SHORT, LONG, DOUBLE, OBJECT, LOADER, LIST = 1, 2, 3, 4, 5, 6, 13, 14, 15
TIMESTAMP, UNIQUESTAMP = 23, 24


def entries(data, at, end, bo):
    """The (tag, type, payload start, payload end) of the list at `at`."""
    while at + 12 <= end:
        tag, kind, size, _next = struct.unpack_from(bo + "HHII", data, at)
        if kind == END or size < 12 or at + size > end:
            return
        yield tag, kind, at + 12, at + size
        at += size


def value(data, tag, kind, start, stop, bo):
    payload = data[start:stop]
    if kind == STRING:
        (n,) = struct.unpack_from(bo + "H", payload, 0)
        return payload[2 : 2 + n].decode("latin-1")
    if kind in (BYTES, SHORT, LONG, DOUBLE, TIMESTAMP, UNIQUESTAMP):
        code, width = {BYTES: ("B", 1), SHORT: ("h", 2), LONG: ("i", 4), DOUBLE: ("d", 8),
                       TIMESTAMP: ("i", 4), UNIQUESTAMP: ("i", 4)}[kind]
        count = len(payload) // width
        values = struct.unpack_from(bo + code * count, payload, 0)
        return " ".join(repr(v) if kind == DOUBLE else str(v) for v in values)
    if kind == LOADER:
        if tag == 102 and len(payload) >= 4 + 6 * 8 + 4:
            (n,) = struct.unpack_from(bo + "i", payload, 52)
            if 0 <= n and 56 + 8 * n <= len(payload):
                samples = struct.unpack_from(bo + "d" * n, payload, 56)
                return "samples %d %r" % (n, sum(samples))
        if len(payload) >= 2:
            (n,) = struct.unpack_from(bo + "H", payload, 0)
            if n + 2 == len(payload):
                return "text " + payload[2:].decode("latin-1")
        return "bytes %d" % len(payload)
    return ""


def walk(data, at, end, bo, prefix, out):
    seen = {}
    for tag, kind, start, stop in entries(data, at, end, bo):
        k = seen.get(tag, 0)
        seen[tag] = k + 1
        path = "%s%d.%d" % (prefix, tag, k)
        if kind in (OBJECT, LIST):
            inner = list(entries(data, start, stop, bo))
            out.append("%s %d %d" % (path, kind, len(inner)))
            walk(data, start, stop, bo, path + "/", out)
        else:
            out.append("%s %d %s" % (path, kind, value(data, tag, kind, start, stop, bo)))


def main():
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
