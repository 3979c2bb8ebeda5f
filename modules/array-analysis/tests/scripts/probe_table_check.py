# The filter probe table against numpy: argv[1] lists the spots, one a line
# "probe integral area background normalized quality"; argv[2] is the
# table's text export (read by csv), argv[3] (optional) its Excel export
# (read by xlrd). Each probe's mean and standard deviation (n - 1) over its
# good spots (quality low byte 0, or the manual OK mark 8) must equal the
# exported cells within 1e-9 relative, "Repeated" and "Good" exactly, the
# column "Normalized %" the mean times 100; a probe without good spots has
# "--" (or an empty cell) in its mean and deviation columns. Prints
# "checked <n> probes" and one line per difference.
import csv
import sys

import numpy as np

probes = {}
for line in open(sys.argv[1]):
    name, integral, area, bkg, norm, quality = line.split()
    probes.setdefault(name, []).append(
        (float(integral), float(area), float(bkg), float(norm), int(quality)))


def good(spots):
    return [s for s in spots if (s[4] & 0xFF) == 0 or (s[4] & 8)]


def values(spots, kind):
    i = np.array([s[0] for s in spots])
    a = np.array([s[1] for s in spots])
    b = np.array([s[2] for s in spots])
    n = np.array([s[3] for s in spots])
    return {"Integral": i, "Bkg": a * b, "Integral-Bkg": i - a * b,
            "Integral/Area": i / a, "Integral/Area-Bkg": (i - a * b) / a,
            "Normalized": n}[kind]


KINDS = ["Integral", "Bkg", "Integral-Bkg", "Integral/Area", "Integral/Area-Bkg", "Normalized"]


def expected(spots):
    g = good(spots)
    want = {"Repeated": len(spots), "Good": len(g)}
    for kind in KINDS:
        v = values(g, kind) if g else None
        want[kind + " Mean"] = float(np.mean(v)) if g else None
        want[kind + " SD"] = (float(np.std(v, ddof=1)) if len(g) > 1 else 0.0) if g else None
    want["Normalized %"] = want["Normalized Mean"] * 100 if g else None
    return want


failures = []


def compare(where, want, got):
    if want is None:
        if got not in ("--", ""):
            failures.append("%s: %r, expected no value" % (where, got))
        return
    try:
        value = float(got)
    except ValueError:
        failures.append("%s: %r, expected %r" % (where, got, want))
        return
    if isinstance(want, int):
        if value != want:
            failures.append("%s: %r, expected %d" % (where, got, want))
    elif abs(value - want) > 1e-9 * max(abs(want), 1e-300) and not (want == 0 and value == 0):
        failures.append("%s: %r, expected %.15g" % (where, got, want))


def check(table, source):
    head = next(k for k, r in enumerate(table) if "Repeated" in r)
    header = table[head]
    column = {h: k for k, h in enumerate(header)}
    names = set()
    for r in table[head + 1:]:
        name = r[column["Name"]]
        names.add(name)
        for key, want in expected(probes[name]).items():
            compare("%s %s %s" % (source, name, key), want, r[column[key]])
    if names != set(probes):
        failures.append("%s: rows %s, probes %s" % (source, sorted(names), sorted(probes)))
    return len(names)


rows = [r for r in csv.reader(open(sys.argv[2], encoding="cp1252"), delimiter="\t") if r]
n = check(rows, "text")
if len(sys.argv) > 3:
    import xlrd

    sheet = xlrd.open_workbook(sys.argv[3], encoding_override="cp1252").sheet_by_index(0)
    cells = [[("%d" % c.value if c.ctype == xlrd.XL_CELL_NUMBER and c.value == int(c.value)
               and abs(c.value) < 1e15 else repr(c.value) if c.ctype == xlrd.XL_CELL_NUMBER
               else str(c.value)) for c in sheet.row(k)] for k in range(sheet.nrows)]
    check([r for r in cells if any(r)], "excel")
print("checked %d probes" % n)
for f in failures:
    print(f)
