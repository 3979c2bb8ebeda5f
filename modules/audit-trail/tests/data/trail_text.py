#!/usr/bin/env python3
"""Checks the text form of an audit trail ("Audit Trail ASCII File", or
the clipboard's) against the trail file, both read independently of the
program: the text through the layout it is written in, the trail through
trail_reader.py.

  trail_text.py TEXT TRAIL HEADING USER USERID ZONE
      "match N" when the text holds the trail's N entries (number, user as
      "name (login)", change texts, reason) under the title line "VEXA
      Audit Trail: HEADING", every line ending CR LF and none at the end;
      "mismatch ..." saying what differs otherwise.

Text layout: the title line, then per entry an empty line, "N<TAB>user
<TAB>time", "<TAB>Change: " and the changes joined by a line end and two
tabs, "<TAB>Reason: " and the reason. A line end inside a change or the
reason continues it on a line of its own.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import trail_reader  # noqa: E402


def parse(text):
    if "\n" in text.replace("\r\n", "") or "\r" in text.replace("\r\n", ""):
        raise ValueError("a line end that is not CR LF")
    if text.endswith("\r\n"):
        raise ValueError("a line end at the end")
    lines = text.split("\r\n")
    title, sep, heading = lines[0].partition(": ")
    if not sep:
        raise ValueError("no title line")
    entries = []
    i = 1
    while i < len(lines):
        if lines[i] != "" or i + 2 >= len(lines):
            raise ValueError("no entry at line %d" % (i + 1))
        number, user, when = lines[i + 1].split("\t")
        if not when:
            raise ValueError("no time in entry %s" % number)
        j = i + 2
        if not lines[j].startswith("\tChange: "):
            raise ValueError("no changes in entry %s" % number)
        changes = [lines[j][len("\tChange: "):]]
        j += 1
        field = changes
        reason = None
        while j < len(lines) and lines[j] != "":
            line = lines[j]
            if line.startswith("\t\t") and reason is None:
                changes.append(line[2:])
            elif line.startswith("\tReason: ") and reason is None:
                reason = [line[len("\tReason: "):]]
                field = reason
            else:
                field[-1] += "\n" + line
            j += 1
        if reason is None:
            raise ValueError("no reason in entry %s" % number)
        entries.append((int(number), user, changes, reason[0]))
        i = j
    return title, heading, entries


def user_text(name, login):
    if not name:
        return login
    if login and login != name:
        return "%s (%s)" % (name, login)
    return name


def main():
    text_file, trail_file, heading = sys.argv[1:4]
    defaults = (sys.argv[4].encode("latin-1"), sys.argv[5].encode("latin-1"), int(sys.argv[6]))
    text = open(text_file, "rb").read().decode("latin-1")
    try:
        title, found_heading, entries = parse(text)
    except ValueError as e:
        print("mismatch: %s" % e)
        return
    trail, _end = trail_reader.walk(open(trail_file, "rb").read(), defaults)
    if title != "VEXA Audit Trail" or found_heading != heading:
        print("mismatch: title line %r" % text.split("\r\n")[0])
        return
    if len(entries) != len(trail):
        print("mismatch: %d entries in the text, %d in the trail" % (len(entries), len(trail)))
        return
    for (number, user, changes, reason), e in zip(entries, trail):
        want_changes = [c.decode("latin-1") for c in e["changes"]] or [""]
        want = (e["number"], user_text(e["user"].decode("latin-1"), e["id"].decode("latin-1")),
                want_changes, e["reason"].decode("latin-1"))
        if (number, user, changes, reason) != want:
            print("mismatch: entry %d %r against %r" % (number, (number, user, changes, reason),
                                                         want))
            return
    print("match %d" % len(entries))


if __name__ == "__main__":
    main()
