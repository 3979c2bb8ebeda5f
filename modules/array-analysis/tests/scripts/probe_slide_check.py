# The slide probe table of two channels against numpy: argv[1] lists the
# spots, one a line "probe x qx y qy" (the normalised values of channel 1,
# the master, and 2 with their quality words); argv[2] is the table's text
# export, read by csv, with the sub-columns "<name> 1" and "<name> 2". Per
# channel: "Good" exactly, the mean and standard deviation (n - 1) of the
# normalised values and of their base-2 logarithms over the channel's good
# spots; channel 2 against the master: the ratio of the means, the
# difference of the log means, the expression, and the mean and deviation
# of log2(y) - log2(x) over the spots good in both (all values lie well
# above every cut-off). The master's own ratio cells are empty, its log
# ratios 0. Within 1e-9 relative; prints "checked <n> probes" and one line
# per difference.
import csv
import sys

import numpy as np

probes = {}
for line in open(sys.argv[1]):
    name, x, qx, y, qy = line.split()
    probes.setdefault(name, []).append((float(x), int(qx), float(y), int(qy)))


def ok(q):
    return (q & 0xFF) == 0 or (q & 8) != 0


def stats(v):
    if len(v) == 0:
        return None, None
    return float(np.mean(v)), (float(np.std(v, ddof=1)) if len(v) > 1 else 0.0)


def expected(spots):
    want = {}
    gx = np.array([s[0] for s in spots if ok(s[1])])
    gy = np.array([s[2] for s in spots if ok(s[3])])
    for k, g in ((1, gx), (2, gy)):
        want["Good %d" % k] = len(g)
        want["Normalized Mean %d" % k], want["Normalized SD %d" % k] = stats(g)
        want["Log Normalized Mean %d" % k], want["Log Normalized SD %d" % k] = stats(np.log2(g))
    m, c = want["Normalized Mean 1"], want["Normalized Mean 2"]
    both = [(s[0], s[2]) for s in spots if ok(s[1]) and ok(s[3])]
    lr = np.array([np.log2(y) - np.log2(x) for x, y in both])
    want["Ratio of Normalized Mean 1"] = ""
    want["Delta Log Normalized 1"] = ""
    want["Expression 1"] = ""
    own = [0.0] * len(gx)
    want["Log Ratio Mean 1"], want["Log Ratio SD 1"] = stats(np.array(own))
    if m is None or c is None:
        for key in ("Ratio of Normalized Mean 2", "Delta Log Normalized 2", "Expression 2"):
            want[key] = None
    else:
        r = c / m
        want["Ratio of Normalized Mean 2"] = r
        want["Delta Log Normalized 2"] = (want["Log Normalized Mean 2"]
                                          - want["Log Normalized Mean 1"])
        want["Expression 2"] = r if r >= 1 else -1 / r
    want["Log Ratio Mean 2"], want["Log Ratio SD 2"] = stats(lr)
    return want


failures = []


def compare(where, want, got):
    if want == "":
        if got != "":
            failures.append("%s: %r, expected an empty cell" % (where, got))
        return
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


rows = [r for r in csv.reader(open(sys.argv[2], encoding="cp1252"), delimiter="\t") if r]
head = next(k for k, r in enumerate(rows) if "Repeated" in r)
column = {h: k for k, h in enumerate(rows[head])}
names = set()
for r in rows[head + 1:]:
    name = r[column["Name"]]
    names.add(name)
    for key, want in expected(probes[name]).items():
        if key not in column:
            failures.append("no column %r in %s" % (key, rows[head]))
            continue
        compare("%s %s" % (name, key), want, r[column[key]])
if names != set(probes):
    failures.append("rows %s, probes %s" % (sorted(names), sorted(probes)))
print("checked %d probes" % len(names))
for f in failures[:20]:
    print(f)
