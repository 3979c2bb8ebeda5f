# The analysis table's rows against a model of its filter: argv[1] lists
# the spots, one a line "name flags bad inserted removed" (flags the spot's
# attribute word, bad 1 for bad quality in a channel, inserted and removed
# its manual marks); argv[2] is the text export of the whole table (no
# filter), read by csv, whose cells the clauses test; argv[3] the filter,
# one item a line, tab separated: "exclude <types> <quality>", "or" to open
# an alternative, "clause <header> <op> <threshold>" for a clause of it;
# argv[4] the text export of the filtered table. A spot is a row when it is
# not removed, not of an excluded type, not bad while bad quality is
# excluded, and inserted or passing some alternative (every clause of it;
# no alternatives: every spot). "--" is 1e100, "not def." -1e100. Prints
# "checked <n> spots, <m> rows" and one line per difference.
import csv
import sys


def table(path):
    rows = [r for r in csv.reader(open(path, encoding="cp1252"), delimiter="\t") if r]
    head = next(k for k, r in enumerate(rows) if "Name" in r)
    header = rows[head]
    return header, [dict(zip(header, r)) for r in rows[head + 1:]]


def number(text):
    if text == "--" or text == "-":
        return 1e100
    if text == "not def.":
        return -1e100
    return float(text) if text else 0.0


spots = {}
for line in open(sys.argv[1]):
    name, flags, bad, inserted, removed = line.split()
    spots[name] = (int(flags), bad == "1", inserted == "1", removed == "1")

_, full = table(sys.argv[2])
cells = {r["Name"]: r for r in full}

types, quality, alternatives = 0, 0, []
for line in open(sys.argv[3], encoding="cp1252"):
    item = line.rstrip("\n").split("\t")
    if item[0] == "exclude":
        types, quality = int(item[1]), int(item[2])
    elif item[0] == "or":
        alternatives.append([])
    elif item[0] == "clause":
        alternatives[-1].append((item[1], item[2], float(item[3])))


def passes(clause, row):
    header, op, threshold = clause
    v = number(row[header])
    return v <= threshold if op == "<=" else v >= threshold


def listed(name):
    flags, bad, inserted, removed = spots[name]
    if removed or flags & types or (quality & 0xFF and bad):
        return False
    if inserted or not alternatives:
        return True
    return any(all(passes(c, cells[name]) for c in alt) for alt in alternatives)


failures = []
if set(cells) != set(spots):
    failures.append("whole table %d rows, %d spots" % (len(cells), len(spots)))
want = sorted(n for n in spots if listed(n))
_, filtered = table(sys.argv[4])
got = sorted(r["Name"] for r in filtered)
if got != want:
    failures.append("rows %s, expected %s" % (sorted(set(got) - set(want)),
                                               sorted(set(want) - set(got))))
print("checked %d spots, %d rows" % (len(spots), len(want)))
for f in failures:
    print(f)
