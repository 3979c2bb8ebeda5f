#!/usr/bin/env python3
"""The differences an administrator confirms before an imported master
name table replaces the current one, as an independent model of the four
passes, with the two tables written as name-table text files by Python's
csv module.

  table_changes.py FOLDER
      for every case of CASES writes FOLDER/CASE-current.txt and
      FOLDER/CASE-new.txt (tab separated, a header, CR LF) and prints
      "case CASE" followed by one line per expected difference.
"""

import csv
import os
import sys

CASES = {
    "liver": ([("5", "Liver"), ("6", "Kidney")], [("7", "Liver"), ("6", "Kidney")]),
    "added-deleted": ([("1", "Heart"), ("2", "Lung")], [("2", "Lung"), ("3", "Brain")]),
    "identical": ([("1", "Heart"), ("2", "Lung")], [("1", "Heart"), ("2", "Lung")]),
    "renamed": ([("1", "Heart"), ("2", "Lung")], [("1", "Herz"), ("2", "Heart")]),
    "swapped": ([("1", "A"), ("2", "B")], [("2", "A"), ("1", "B")]),
    "order": ([("1", "A"), ("2", "B"), ("3", "C")], [("4", "D"), ("3", "C"), ("9", "A")]),
}


def first(table, key, value):
    for entry in table:
        if entry[key] == value:
            return entry
    return ("", "")


def differences(current, new):
    lines = []
    new_ids = {e[0] for e in new}
    new_names = {e[1] for e in new}
    cur_ids = {e[0] for e in current}
    cur_names = {e[1] for e in current}
    for i, n in current:
        if n not in new_names and i not in new_ids:
            lines.append("deleted: %s, %s" % (i, n))
    for i, n in current:
        ni, nn = first(new, 1, n)
        if nn == n and ni != i:
            lines.append("changed: %s, %s becomes %s, %s" % (i, n, ni, nn))
    for i, n in current:
        ni, nn = first(new, 0, i)
        if ni == i and nn != n and nn not in cur_names:
            lines.append("changed: %s, %s becomes %s, %s" % (i, n, ni, nn))
    for i, n in new:
        if n not in cur_names and i not in cur_ids:
            lines.append("added: %s, %s" % (i, n))
    return lines


def write(path, name, rows):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write("#TABLE_NAME: %s\t\r\n#TABLE_ID: %s\t\r\n" % (name, name.lower()))
        w = csv.writer(f, delimiter="\t", quotechar='"', lineterminator="\r\n")
        for row in rows:
            w.writerow(row)


def main():
    folder = sys.argv[1]
    for case, (current, new) in CASES.items():
        write(os.path.join(folder, case + "-current.txt"), "Organs", current)
        write(os.path.join(folder, case + "-new.txt"), "Other " + case, new)
        print("case " + case)
        for line in differences(current, new):
            print(line)


if __name__ == "__main__":
    main()
