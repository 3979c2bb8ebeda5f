#!/usr/bin/env python3
"""Master name-table text files read and written with Python's csv module,
independent of the program's reader and writer. Texts are 8-bit bytes
(latin-1), printed as hexadecimal so that any byte survives.

  name_tables.py read FILE
      the file as csv reads it (";" for a ".csv" file in any case, a tab for
      every other), header lines beginning with "#" left out: one line
      "entry ID NAME" per row of two fields, "row N" for a row of N fields.
  name_tables.py fixtures FOLDER
      writes the files the reader's checks are made with (see FIXTURES).
"""

import csv
import io
import os
import sys


def hexed(s):
    return s.encode("latin-1").hex()


def read(path):
    sep = ";" if path.lower().endswith(".csv") else "\t"
    with open(path, encoding="latin-1", newline="") as f:
        for row in csv.reader(f, delimiter=sep, quotechar='"'):
            if not row or row[0].startswith("#"):
                continue
            if len(row) == 2:
                print("entry %s %s" % (hexed(row[0]) or "-", hexed(row[1]) or "-"))
            else:
                print("row %d" % len(row))


def table(rows, delimiter, lineterminator="\r\n", header=None):
    out = io.StringIO(newline="")
    w = csv.writer(out, delimiter=delimiter, quotechar='"', lineterminator=lineterminator)
    for line in header or []:
        out.write(line + lineterminator)
    for row in rows:
        w.writerow(row)
    return out.getvalue()


# name: file contents, written by csv where the file is a table.
FIXTURES = {
    "comma.txt": table([["5", "Liver"], ["6", "Kidney"]], ","),
    "quoted.txt": table([["1", "Liver; left"], ["2", "Kidney\tright"], ["3", "plain"]], "\t",
                        header=["#TABLE_NAME: Organs\t", "#TABLE_ID: O1\t"]),
    "doubled.csv": table([["7", 'the "big" one'], ["8", "in;side"]], ";"),
    "header.txt": "#TABLE_NAME=Organs;\r\n#TABLE_ID:  R7\r\n#comment line\r\n1\tHeart\r\n",
    "cr.txt": "#TABLE_NAME: Mac\t\r1\tA\r2\tB\r",
    "empty_lines.txt": "\n\n#TABLE_NAME: E\t\n\n1\tx\n\n\n2\ty\n\n",
    "long.txt": table([["1", "n" * 300], ["2", "after"], ["i" * 300, "long id"]], "\t"),
    "two_semicolons.csv": "1;a;b\r\n2;c\r\n",
    "empty_id.txt": table([["1", "a"], ["", "b"], ["3", "c"]], "\t"),
    "same_name.txt": table([["1", "Lung"], ["2", "Lung"]], "\t"),
    "same_id.txt": table([["1", "Lung"], ["1", "Liver"]], "\t"),
    "twice.txt": table([["1", "Lung"], ["1", "Lung"], ["2", "Liver"]], "\t"),
    "no_entries.txt": "#TABLE_NAME: Nothing\t\r\n#TABLE_ID: N\t\r\n",
    "bytes.txt": table([["\xb5", "\xe4\xf6\xfc \x80\xff"]], "\t"),
}


def fixtures(folder):
    for name, text in FIXTURES.items():
        with open(os.path.join(folder, name), "w", encoding="latin-1", newline="") as f:
            f.write(text)


def main():
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        fixtures(sys.argv[2])


if __name__ == "__main__":
    main()
