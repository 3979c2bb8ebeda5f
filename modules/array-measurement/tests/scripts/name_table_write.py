#!/usr/bin/env python3
"""Writes a name table for the spots of a grid with Python's csv module and
the names and identifiers every spot must have after its import.

Usage: name_table_write.py <spots.tsv> <out> <tab|space|comma|semicolon> <mode 0-3> <expected.tsv>

spots.tsv, one spot a line (tab-separated, positions 1-based):
    index global field block spot grow gcol frow fcol brow bcol srow scol
Modes: 0 by the global label, 1 by the global position, 2 by field, block
and spot label, 3 by field, block and spot position. Every spot but each
eleventh gets a line, in shuffled order; the names hold double quotes (so
that csv quotes them), the identifier of each seventh spot is an empty
field, one line carries a 2,000-character note before its name, and a
header line and an empty line stand in between. expected.tsv gets
"index<TAB>name<TAB>id" for every named spot (quotes removed, as the
import removes them).
"""
import csv
import random
import sys

DELIMITERS = {"tab": "\t", "space": " ", "comma": ",", "semicolon": ";"}


def main():
    spots_path, out, kind, mode, expected_path = sys.argv[1:6]
    delimiter = DELIMITERS[kind]
    mode = int(mode)
    spots = []
    with open(spots_path, encoding="cp1252", newline="") as f:
        for row in csv.reader(f, delimiter="\t"):
            if row:
                spots.append(row)
    rows, expected = [], []
    header = {
        0: ["Label", "Note", "Name", "ID"],
        1: ["Column", "Row", "Note", "Name", "ID"],
        2: ["Field", "Block", "Spot", "Note", "Name", "ID"],
        3: ["FC", "FR", "BC", "BR", "SC", "SR", "Note", "Name", "ID"],
    }[mode]
    for k, s in enumerate(spots):
        index, glabel, field, block, spot = s[0], s[1], s[2], s[3], s[4]
        grow, gcol, frow, fcol, brow, bcol, srow, scol = s[5:13]
        if k % 11 == 5:
            continue
        sep = "_" if delimiter == " " else " "
        name = 'Gene%s"%s"%sk%d%s\u00b5' % (sep, glabel, sep, k, sep)
        ident = "" if k % 7 == 3 else "ID%04d" % k
        note = "x" * 2000 if k == 2 else ""
        keys = {
            0: [glabel],
            1: [gcol, grow],
            2: [field, block, spot],
            3: [fcol, frow, bcol, brow, scol, srow],
        }[mode]
        rows.append(keys + [note, name, ident])
        expected.append("%s\t%s\t%s" % (index, name.replace('"', ""), ident))
    random.Random(17).shuffle(rows)
    rows.insert(len(rows) // 2, header)
    terminator = "\r\n" if delimiter in ",;" else "\n"
    with open(out, "w", encoding="cp1252", newline="") as f:
        writer = csv.writer(f, delimiter=delimiter, quoting=csv.QUOTE_MINIMAL,
                            lineterminator=terminator)
        for i, r in enumerate(rows):
            writer.writerow(r)
            if i == len(rows) // 3:
                f.write(terminator)
    with open(expected_path, "w", encoding="cp1252", newline="") as f:
        f.write("\n".join(expected) + "\n")


main()
