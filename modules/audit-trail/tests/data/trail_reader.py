#!/usr/bin/env python3
"""An audit-trail file reader and writer written from the format's tables,
independent of the program's code (struct and hashlib only).

  trail_reader.py digest USER USERID ZONE FILE...
      one line per file: its trail digest (64 hexadecimal digits), or
      "damaged" when the walk from the first entry to the end entry fails
      the writer's guarantees. USER, USERID and ZONE are what an entry reads
      as when it has no user name, user id or time zone field (the current
      operator and the local zone marked as not known).
  trail_reader.py flips USER USERID ZONE FILE
      the digest (or "damaged") of every copy of the file with one byte
      changed: for each byte in turn, XOR-ed with 1, 2, 4, ..., 128 and
      255, one line each in that order.
  trail_reader.py dump USER USERID ZONE FILE
      the header and every entry, one line each (see dump()).
  trail_reader.py entries USER USERID ZONE COUNT FILE
      the entries digest of the first COUNT entries: SHA-256 of the file's
      bytes from the first entry's offset to the end of entry COUNT (its
      next-entry offset), every field included; "damaged" as above, or
      when COUNT is not 1 ... the number of entries.
  trail_reader.py signers USER USERID ZONE FILE
      per entry "NUMBER FLAGS SIGNER" (field 10, "-" without one), then
      "end SEALER SEAL" of the end entry (field 10 and 11, "-" without).
  trail_reader.py chain USER USERID ZONE KEYS FILE
      the signature chain: per signed entry (one with field 15) "NUMBER
      SIGNER verified|failed CERTIFIER IDENTITY UNVERIFIED ORIGIN CONTENT"
      ("-" for an empty field), its signature checked with openssl against
      the public keys (hex of X.509 DER) KEYS (a JSON object: login -> list
      of keys) gives the signer; the signed bytes are the file's from the
      first entry up to the tag of field 15.
  trail_reader.py bound USER USERID ZONE KEYS EVALUATION FILE
      the binding of an evaluation file and its trail FILE: "COUNT SIGNER
      verified|failed linked|unlinked match|differs|unbound" for the save
      the evaluation's trail link names (its entry COUNT): whether openssl
      verifies that entry's signature with the signer's keys, whether the
      link's entries digest is that of the trail's first COUNT entries, and
      whether the content digest the entry names (field 17) is the
      evaluation's (see content_digest()).
  trail_reader.py seal KEY SETTINGS SEAL
      "sealed" when the seal of a study's GxP settings holds their name and
      the SHA-256 of their bytes and its signature of its five lines
      verifies (openssl) with the registration key KEY (hex of X.509 DER),
      else "changed".
  trail_reader.py write VERSION ORDER FILE < entries.json
      writes a trail of the given version (10: 36-byte header without link
      stamp; 12: 40 bytes) from a JSON list of entries (user, id, date,
      time, zone, reason, changes, flags, extra: [[tag, "hex"]...]), the
      end entry repeating the first's fields; ORDER "standard" writes the
      fields in the writer's order, "reordered" the change fields (in their
      order) first after the next-entry offset, then the others backwards.

Format (little-endian): header "II", u16 version, 24 title bytes, then for
version 11 and up a u32 link stamp, then u32 first-entry and end-entry
offsets. An entry is fields of u16 tag, u16 length and data: tag 1 the
next-entry offset (first), tag 1 the number, 9 flags (u16), 2 user name,
8 user id, 3 date, 4 time, 7 zone (u32 each), 5 reason, 6 per change, 0
the end (length 0); other tags are skipped by their length (the digest
never covers them): the program writes 10 (the signer of a save's entry,
in the end entry the sealer) and 11 (the end entry's seal), and in a
signed entry 12 (the fingerprint of the registration key that certified
the signer), 13 (the evaluation's identity), 14 (the entries not vouched
for), 16 (the identity a copy was made of), 17 (the content digest of the
evaluation file the save wrote) and last 15 (the signer's RSASSA-PKCS1-v1_5/SHA-256 signature, hex,
of the SHA-256 of the bytes before that field, from the first entry on).
"""

import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile


class Damaged(Exception):
    pass


def header(data):
    if len(data) < 28:
        raise Damaged("header")
    (version,) = struct.unpack_from("<H", data, 2)
    at = 28
    stamp = 0
    if version > 10:
        if len(data) < at + 4:
            raise Damaged("header")
        (stamp,) = struct.unpack_from("<I", data, at)
        at += 4
    if len(data) < at + 8:
        raise Damaged("header")
    first, end = struct.unpack_from("<II", data, at)
    return version, stamp, first, end


def read_entry(data, at, defaults):
    """The entry at `at` and the offset after its end field."""
    user, userid, zone = defaults

    def take(n):
        nonlocal at
        if at + n > len(data):
            raise Damaged("short")
        chunk = data[at : at + n]
        at += n
        return chunk

    tag, length = struct.unpack("<HH", take(4))
    if tag != 1 or length != 4:
        raise Damaged("first field")
    (next_entry,) = struct.unpack("<I", take(4))
    e = {"next": next_entry, "number": -1, "flags": 0, "user": user, "id": userid,
         "date": 0, "time": 0, "zone": zone, "reason": b"", "changes": []}
    tag, length = struct.unpack("<HH", take(4))
    while tag != 0:
        if tag in (1, 3, 4, 7):
            if length != 4:
                raise Damaged("length")
            (v,) = struct.unpack("<i" if tag == 1 else "<I", take(4))
            e[{1: "number", 3: "date", 4: "time", 7: "zone"}[tag]] = v
        elif tag == 9:
            if length != 2:
                raise Damaged("length")
            (e["flags"],) = struct.unpack("<H", take(2))
        elif tag in (2, 8, 5):
            e[{2: "user", 8: "id", 5: "reason"}[tag]] = take(length)
        elif tag == 6:
            e["changes"].append(take(length))
        elif tag in (10, 11, 12, 13, 14, 16, 17):
            e[{10: "signer", 11: "seal", 12: "certifier", 13: "identity",
               14: "unverified", 16: "origin", 17: "content"}[tag]] = take(length)
        elif tag == 15:
            e["chain_at"] = at - 4
            e["chain"] = take(length)
        else:
            take(length)
        tag, length = struct.unpack("<HH", take(4))
    if length != 0:
        raise Damaged("end field")
    return e, at


def walk(data, defaults):
    """The entries from the first to the end entry, checked as the writer
    guarantees them, and the end entry. An append cut between its entry and
    its header (the header still naming the old end entry's place, where an
    entry of the next number stands, followed by an end entry of the same
    number that ends the file) reads as finished."""
    try:
        return strict_walk(data, defaults, header(data)[3])
    except (Damaged, struct.error):
        _version, _stamp, _first, end = header(data)
        try:
            e, after = read_entry(data, end, defaults)
            last, past = read_entry(data, after, defaults)
        except (Damaged, struct.error):
            raise Damaged("end entry")
        if (e["next"] != after or last["next"] != past or past != len(data)
                or last["number"] != e["number"]):
            raise Damaged("end entry")
        entries, _end = strict_walk(data, defaults, after)
        if len(entries) < 2:
            raise Damaged("end entry")
        return entries, last


def strict_walk(data, defaults, end):
    _version, _stamp, first, _end = header(data)
    entries = []
    at, number = first, 1
    while at != end:
        if at > end:
            raise Damaged("past the end entry")
        e, after = read_entry(data, at, defaults)
        if e["next"] != after or e["number"] != number:
            raise Damaged("entry %d" % number)
        entries.append(e)
        at, number = after, number + 1
    if not entries:
        raise Damaged("no entry")
    last, after = read_entry(data, end, defaults)
    if last["next"] != after or last["number"] != number - 1:
        raise Damaged("end entry")
    return entries, last


def digest(data, defaults):
    entries, _end = walk(data, defaults)
    h = hashlib.sha256()
    for e in entries:
        if e["flags"] & 1:
            continue
        h.update(b"\xff\xff")
        h.update(e["user"])
        h.update(e["id"])
        h.update(struct.pack("<III", e["date"] & 0xFFFFFFFF, e["time"] & 0xFFFFFFFF,
                             e["zone"] & 0xFFFFFFFF))
        h.update(e["reason"])
        for c in e["changes"]:
            h.update(b"\xff\xff")
            h.update(c)
    return h.hexdigest()


def entries_digest(data, defaults, count):
    entries, _end = walk(data, defaults)
    if count < 1 or count > len(entries):
        raise Damaged("count")
    first = header(data)[2]
    return hashlib.sha256(data[first:entries[count - 1]["next"]]).hexdigest()


def signers(data, defaults):
    entries, last = walk(data, defaults)
    out = ["%d %d %s" % (e["number"], e["flags"], text(e.get("signer", b"-"))) for e in entries]
    out.append("end %s %s" % (text(last.get("signer", b"-")), text(last.get("seal", b"-"))))
    return "\n".join(out)


def openssl_verifies(public_hex, message, signature_hex):
    """Whether openssl verifies the signature (hex) of the message's
    SHA-256 with the public key (hex of X.509 DER)."""
    with tempfile.TemporaryDirectory() as folder:
        files = {"pub.der": bytes.fromhex(public_hex), "msg": message,
                 "sig": bytes.fromhex(signature_hex)}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        r = subprocess.run(["openssl", "dgst", "-sha256", "-keyform", "DER", "-verify",
                            os.path.join(folder, "pub.der"), "-signature",
                            os.path.join(folder, "sig"), os.path.join(folder, "msg")],
                           capture_output=True, text=True)
        return "Verified OK" in r.stdout


def settings_sealed(public_hex, settings, seal):
    """Whether the seal file fits the settings file and its signature (of
    the hexadecimal SHA-256 of the five lines, as 32 bytes) verifies."""
    lines = open(seal, "rb").read().decode("latin-1").split("\n")
    if len(lines) < 6:
        return False
    body = "\n".join(lines[:5]).encode("latin-1")
    fits = (lines[0] == "VEXA GxP settings" and lines[1] == os.path.basename(settings)
            and lines[2] == hashlib.sha256(open(settings, "rb").read()).hexdigest())
    message = bytes.fromhex(hashlib.sha256(body).hexdigest())
    return fits and openssl_verifies(public_hex, message, lines[5])


def chain(data, defaults, keys):
    entries, _end = walk(data, defaults)
    first = header(data)[2]
    out = []
    for e in entries:
        if "chain" not in e:
            continue
        signer = e.get("signer", b"").decode("latin-1")
        # The message the signature is of: the binary SHA-256 of the bytes
        # before field 15 (the scheme hashes it once more).
        message = hashlib.sha256(data[first:e["chain_at"]]).digest()
        ok = any(openssl_verifies(k, message, e["chain"].decode("ascii"))
                 for k in keys.get(signer, []))
        out.append("%d %s %s %s %s %s %s %s" % (
            e["number"], signer or "-", "verified" if ok else "failed",
            text(e.get("certifier", b"")) or "-", text(e.get("identity", b"")) or "-",
            text(e.get("unverified", b"")) or "-", text(e.get("origin", b"")) or "-",
            text(e.get("content", b"")) or "-"))
    return "\n".join(out)


def tagged_entries(data, at, end):
    """(tag, type, payload start, payload end) of the binary tagged list at
    `at`: 12-byte entry headers of u16 tag, u16 type, u32 size (header
    included) and u32 next offset; type 1 ends the list."""
    while at + 12 <= end:
        tag, kind, size, _next = struct.unpack_from("<HHII", data, at)
        if kind == 1 or size < 12 or at + size > end:
            return
        yield tag, kind, at + 12, at + size
        at += size


def trail_link(evaluation):
    """The payload (start, end) of the evaluation's trail link: the first
    entry of tag 2 inside an entry of tag 51, searched from the entries of
    the top-level list after the information block (tag 1) on; lists are
    the types 13 and 15."""
    (first,) = struct.unpack_from("<I", evaluation, 4)

    def find(at, end, within, top):
        for tag, kind, start, stop in tagged_entries(evaluation, at, end):
            if within and tag == 2 and kind == 14:
                return start, stop
            if kind in (13, 15) and not (top and tag == 1):
                found = find(start, stop, tag == 51, False)
                if found:
                    return found
        return None

    return find(first, len(evaluation), False, True)


def content_digest(evaluation, link):
    """SHA-256 of the evaluation file's bytes from its first entry up to its
    newest signature block (the header's last u32), the trail link's
    payload left out."""
    first, signature = struct.unpack_from("<II", evaluation, 4)
    start, stop = link
    return hashlib.sha256(evaluation[first:start] + evaluation[stop:signature]).hexdigest()


def bound(trail, defaults, keys, evaluation):
    link = trail_link(evaluation)
    if not link:
        return "no link"
    start, stop = link
    (n,) = struct.unpack_from("<H", evaluation, start + 4)
    at = start + 6 + n
    (m,) = struct.unpack_from("<H", evaluation, at)
    entries = evaluation[at + 2:at + 2 + m].decode("latin-1")
    (count,) = struct.unpack_from("<i", evaluation, at + 2 + m)
    all_entries, _end = walk(trail, defaults)
    if count < 1 or count > len(all_entries):
        return "%d - failed unlinked differs" % count
    e = all_entries[count - 1]
    signer = e.get("signer", b"").decode("latin-1")
    first = header(trail)[2]
    ok = "chain" in e and any(
        openssl_verifies(k, hashlib.sha256(trail[first:e["chain_at"]]).digest(),
                         e["chain"].decode("ascii")) for k in keys.get(signer, []))
    linked = entries_digest(trail, defaults, count) == entries
    named = e.get("content", b"").decode("latin-1")
    content = ("unbound" if not named else
               "match" if named == content_digest(evaluation, link) else "differs")
    return "%d %s %s %s %s" % (count, signer or "-", "verified" if ok else "failed",
                               "linked" if linked else "unlinked", content)


def text(b):
    return b.decode("latin-1").encode("unicode_escape").decode("ascii")


def dump(data, defaults):
    version, stamp, first, end = header(data)
    out = ["header %d %d %d %d %s" % (version, stamp, first, end,
                                      data[4:28].rstrip(b"\0").decode("latin-1"))]
    entries, last = walk(data, defaults)
    for e in entries + [last]:
        out.append("entry %d %d %d %s|%s|%d %d %d|%s|%s" % (
            e["number"], e["next"], e["flags"], text(e["user"]), text(e["id"]), e["date"],
            e["time"], e["zone"] & 0xFFFFFFFF, text(e["reason"]),
            "|".join(text(c) for c in e["changes"])))
    return "\n".join(out)


def field(tag, payload):
    return struct.pack("<HH", tag, len(payload)) + payload


def entry_bytes(e, number, start, order):
    b = lambda s: s.encode("latin-1")
    fields = [field(1, struct.pack("<i", number)), field(9, struct.pack("<H", e.get("flags", 0))),
              field(2, b(e["user"])), field(8, b(e["id"])),
              field(3, struct.pack("<I", e["date"])), field(4, struct.pack("<I", e["time"])),
              field(7, struct.pack("<I", e["zone"] & 0xFFFFFFFF)), field(5, b(e["reason"]))]
    changes = [field(6, b(c)) for c in e["changes"]]
    extra = [field(tag, bytes.fromhex(hexdata)) for tag, hexdata in e.get("extra", [])]
    if order == "reordered":
        # The changes first (in their order), then the rest backwards.
        fields = changes + extra + fields[::-1]
    else:
        fields += changes + extra
    body = b"".join(fields) + field(0, b"")
    size = 8 + len(body)
    return field(1, struct.pack("<I", start + size)) + body


def write(version, order, entries, path):
    title = b"VEXA Audit Trail\0".ljust(24, b"\0")
    size = 40 if version > 10 else 36
    out = bytearray(size)
    for number, e in enumerate(entries, 1):
        out += entry_bytes(e, number, len(out), order)
    end = len(out)
    out += entry_bytes(dict(entries[0], reason="", changes=[], extra=[], flags=0),
                       len(entries), end, order)
    head = b"II" + struct.pack("<H", version) + title
    if version > 10:
        head += struct.pack("<I", 20240102 | 10203040)
    head += struct.pack("<II", size, end)
    out[0:size] = head
    with open(path, "wb") as f:
        f.write(out)


def main():
    command = sys.argv[1]
    if command == "write":
        write(int(sys.argv[2]), sys.argv[3], json.load(sys.stdin), sys.argv[4])
        return
    if command == "seal":
        print("sealed" if settings_sealed(sys.argv[2], sys.argv[3], sys.argv[4]) else "changed")
        return
    defaults = (sys.argv[2].encode("latin-1"), sys.argv[3].encode("latin-1"), int(sys.argv[4]))
    files = sys.argv[5:]
    if command == "bound":
        keys = json.load(open(sys.argv[5]))
        evaluation = open(sys.argv[6], "rb").read()
        data = open(sys.argv[7], "rb").read()
        try:
            print(bound(data, defaults, keys, evaluation))
        except (Damaged, struct.error):
            print("damaged")
        return
    if command == "chain":
        keys = json.load(open(sys.argv[5]))
        data = open(sys.argv[6], "rb").read()
        try:
            print(chain(data, defaults, keys))
        except (Damaged, struct.error):
            print("damaged")
        return
    if command == "entries":
        data = open(sys.argv[6], "rb").read()
        try:
            print(entries_digest(data, defaults, int(sys.argv[5])))
        except (Damaged, struct.error):
            print("damaged")
        return
    if command == "flips":
        data = open(files[0], "rb").read()
        for i in range(len(data)):
            for mask in (1, 2, 4, 8, 16, 32, 64, 128, 255):
                flipped = bytearray(data)
                flipped[i] ^= mask
                try:
                    print(digest(bytes(flipped), defaults))
                except (Damaged, struct.error):
                    print("damaged")
        return
    for path in files:
        data = open(path, "rb").read()
        try:
            if command == "digest":
                print("%s %s" % (path, digest(data, defaults)))
            elif command == "signers":
                print(signers(data, defaults))
            else:
                print(dump(data, defaults))
        except (Damaged, struct.error):
            print("%s damaged" % path)


if __name__ == "__main__":
    main()
