#!/usr/bin/env python3
"""Edits a user database as someone holding its key file would (struct,
hmac and hashlib only), then seals it again with that key.

  user_db_forge.py FILE KEYFILE level LOGIN N      the user's level byte
  user_db_forge.py FILE KEYFILE name LOGIN TEXT    the user's full name
  user_db_forge.py FILE KEYFILE add-key LOGIN HEX  a retired signing key of the user
  user_db_forge.py FILE KEYFILE copy-key FROM TO   FROM's current public key into TO's key record
  user_db_forge.py FILE KEYFILE strip              the seal taken off, the key file removed
  user_db_forge.py FILE KEYFILE strip-all          the same, and every record but the users'
  user_db_forge.py FILE KEYFILE reroot PEM [LOGIN...]
      the registration made anew: a new key pair made with openssl (its
      private key written to PEM), its public half put in the registration
      key record, every certificate signed anew with it by openssl, and the
      new public key added as a retired key to the certificate of each LOGIN

Format (little-endian): a 32-byte header (first record offset at 28),
records of u16 tag, u16 flags, u32 size (header included), u32 next, data;
tag 100 a user (512 bytes: login at 0, full name at 32, level u16 at 384),
102 a signing key (login, 32 bytes; u16 state, 1 current; u16 length and
the public key's hex; ...), 103 a certificate (u32 length and its text,
u16 length and the signature's hex: RSASSA-PKCS1-v1_5 with SHA-256 over
the 32 bytes of the text's SHA-256 hex), 104 the registration key (u16
length, the public key's hex, u32 when it was made), 101 the seal (u32
flags, 32 bytes HMAC-SHA256 over every byte before the MAC), the list
ending in 12 zero bytes.
"""

import hashlib
import hmac
import os
import struct
import subprocess
import sys
import tempfile


def records(data):
    (first,) = struct.unpack_from("<I", data, 28)
    out, at = [], first
    while at + 12 <= len(data):
        tag, flags, size, _next = struct.unpack_from("<HHII", data, at)
        if tag == 0:
            break
        out.append([tag, flags, bytearray(data[at + 12:at + size])])
        at += size
    return data[:first], out


def build(head, recs, key):
    out = bytearray(head)
    for tag, flags, body in recs:
        if tag == 101:
            continue
        out += struct.pack("<HHII", tag, flags, 12 + len(body), len(out) + 12 + len(body)) + body
    if key is not None:
        seal = len(out)
        out += struct.pack("<HHII", 101, 0, 48, seal + 48) + struct.pack("<I", 0)
        out += hmac.new(key, bytes(out), hashlib.sha256).digest()
    return bytes(out + b"\0" * 12)


def login_of(body):
    return body[:32].split(b"\0")[0].decode("latin-1")


def openssl(*args, data=None):
    return subprocess.run(["openssl", *args], input=data, capture_output=True, check=True).stdout


def reroot(recs, pem, logins):
    openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-out", pem)
    public = openssl("pkey", "-in", pem, "-pubout", "-outform", "DER").hex().upper()
    for r in recs:
        if r[0] == 104:
            (_n,) = struct.unpack_from("<H", r[2], 0)
            made = r[2][2 + _n:]
            r[2] = bytearray(struct.pack("<H", len(public)) + public.encode("ascii") + made)
        elif r[0] == 103:
            (n,) = struct.unpack_from("<I", r[2], 0)
            body = bytes(r[2][4:4 + n]).decode("latin-1")
            lines = body.split("\n")
            login = lines[1][len("login="):]
            if login in logins:
                at = [i for i, line in enumerate(lines) if line.startswith("certified=")][0]
                moment = lines[at][len("certified="):].split(" ")[0]
                lines.insert(at, "key=%s %s %s" % (public, moment, moment))
            body = "\n".join(lines).encode("latin-1")
            digest = bytes.fromhex(hashlib.sha256(body).hexdigest())
            with tempfile.NamedTemporaryFile() as message:
                message.write(digest)
                message.flush()
                signature = openssl("dgst", "-sha256", "-sign", pem, message.name).hex()
            r[2] = bytearray(struct.pack("<I", len(body)) + body +
                             struct.pack("<H", len(signature)) + signature.encode("ascii"))


def main():
    path, keyfile, command = sys.argv[1:4]
    args = sys.argv[4:]
    data = open(path, "rb").read()
    head, recs = records(data)
    key = bytes.fromhex(open(keyfile).readline().strip())
    if command == "level":
        for r in recs:
            if r[0] == 100 and login_of(r[2]) == args[0]:
                struct.pack_into("<H", r[2], 384, int(args[1]))
    elif command == "name":
        for r in recs:
            if r[0] == 100 and login_of(r[2]) == args[0]:
                r[2][32:96] = args[1].encode("latin-1").ljust(64, b"\0")
    elif command == "add-key":
        body = args[0].encode("latin-1").ljust(32, b"\0") + struct.pack("<HH", 0, len(args[1]))
        recs.append([102, 0, bytearray(body + args[1].encode("ascii"))])
    elif command == "copy-key":
        source = None
        for r in recs:
            if r[0] == 102 and login_of(r[2]) == args[0] and struct.unpack_from("<H", r[2], 32)[0]:
                (n,) = struct.unpack_from("<H", r[2], 34)
                source = bytes(r[2][36:36 + n])
        for r in recs:
            if r[0] == 102 and login_of(r[2]) == args[1]:
                (n,) = struct.unpack_from("<H", r[2], 34)
                r[2][34:36 + n] = struct.pack("<H", len(source)) + source
    elif command == "reroot":
        reroot(recs, args[0], args[1:])
    elif command in ("strip", "strip-all"):
        if command == "strip-all":
            recs = [r for r in recs if r[0] == 100]
        open(path, "wb").write(build(head, recs, None))
        os.remove(keyfile)
        return
    else:
        sys.exit("unknown command " + command)
    open(path, "wb").write(build(head, recs, key))


if __name__ == "__main__":
    main()
