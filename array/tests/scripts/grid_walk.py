# An independent walk over array grids exported by the grid tests (one node
# a line: A, F, M, S and D lines, see array/tests/grid_test_util.h), for the
# grid tests: the first argument is the kind of walk, the others the files,
# each answered after a line "N <index>". With "layout" it prints, for every
# dot in the order of the walk,
#   T <dot> <row> <column>
# its place in the joined matrix that numpy's np.block makes of all spotting
# matrices (or "T none" when the blocks do not join); then, for levels 0 to
# 3 and a few flag masks, the number of entries and of selected entries:
#   C <level> <flags> <count>
#   S <level> <count>
# With the argument "features" it groups the dots into features by the
# repeat-pattern numbers of the blocks and spots and prints them in the
# order of first appearance, probes before controls:
#   P <number> <dot> ...        a probe
#   K <number> <dot> ...        a control
#   E <dot> / G <dot>           an empty or guide dot, alone
#   W <blocks that did not fit their replicate group>
import sys
import numpy as np

SELECTED = 0x0001


def parse(lines):
    pos = [0]

    def take():
        words = lines[pos[0]].split()
        pos[0] += 1
        return words

    dot_id = [0]

    def node():
        w = take()
        if w[0] == "M":
            level, flags, rows, cols = (int(x) for x in w[1:5])
            pattern = [(int(w[5 + 2 * i]), int(w[6 + 2 * i])) for i in range(rows * cols)]
            fields = [field() for _ in range(rows * cols)]
            return {"kind": "M", "level": level, "flags": flags, "rows": rows,
                    "cols": cols, "pattern": pattern, "fields": fields}
        assert w[0] == "S", w
        flags, rows, cols = (int(x) for x in w[1:4])
        dots = []
        for _ in range(rows * cols):
            d = take()
            dots.append({"id": dot_id[0], "flags": int(d[1]), "number": int(d[2]),
                         "pflags": int(d[3])})
            dot_id[0] += 1
        return {"kind": "S", "flags": flags, "rows": rows, "cols": cols, "dots": dots}

    def field():
        w = take()
        assert w[0] == "F", w
        f = {"kind": "F", "level": int(w[1]), "flags": int(w[2]), "child": None}
        if int(w[3]):
            f["child"] = node()
        return f

    a = take()
    return {"empty": int(a[1]), "root": field()}


def has_all(flags, mask):
    return flags & mask == mask


def entry_count(n, level, flags):
    if n["kind"] == "F":
        if n["child"] and n["level"] < level:
            return entry_count(n["child"], level, flags)
        return 1 if level == n["level"] and has_all(n["flags"], flags) else 0
    if n["kind"] == "M":
        if level == n["level"]:
            return sum(1 for f in n["fields"] if has_all(f["flags"], flags))
        return sum(entry_count(f, level, flags) for f in n["fields"])
    if level == 3:
        return sum(1 for d in n["dots"] if has_all(d["flags"], flags))
    return 1 if has_all(n["flags"], flags) else 0


def sel_count(n, level):
    if n["kind"] == "F":
        if n["child"] and level > n["level"]:
            return sel_count(n["child"], level)
        return 1 if level == n["level"] and n["flags"] & SELECTED else 0
    if n["kind"] == "M":
        if level <= n["level"]:
            return 1 if n["flags"] & SELECTED else 0
        return sum(sel_count(f, level) for f in n["fields"])
    if level == 3:
        return sum(1 for d in n["dots"] if d["flags"] & SELECTED)
    return 1 if n["flags"] & SELECTED else 0


def joined(n):
    if n["kind"] == "F":
        return joined(n["child"]) if n["child"] else None
    if n["kind"] == "S":
        return np.array([d["id"] for d in n["dots"]]).reshape(n["rows"], n["cols"])
    parts = [joined(f) for f in n["fields"]]
    if any(p is None for p in parts):
        return None
    rows = [parts[r * n["cols"]:(r + 1) * n["cols"]] for r in range(n["rows"])]
    return np.block(rows)


def layout(tree):
    try:
        m = joined(tree["root"])
    except ValueError:
        m = None
    if m is None:
        print("T none")
        return
    places = {}
    for (r, c), v in np.ndenumerate(m):
        places[int(v)] = (r, c)
    for i in sorted(places):
        print("T", i, places[i][0], places[i][1])


def counts(tree):
    for level in range(4):
        for flags in (0, SELECTED, 0x1000, 0x0100):
            print("C", level, flags, entry_count(tree["root"], level, flags))
        print("S", level, 0 if tree["empty"] else sel_count(tree["root"], level))


def features(tree):
    probes, probe_of = [], {}
    controls, control_of = [], {}
    alone = []
    sizes = {}
    state = {"misfits": 0, "fresh": 0, "field": (), "spot": ()}

    def fit(path, cols, rows):
        if path not in sizes:
            sizes[path] = (cols, rows)
        elif sizes[path] != (cols, rows):
            state["misfits"] += 1
            state["fresh"] += 1
            path = ("fresh", state["fresh"])
            sizes[path] = (cols, rows)
        return path

    def walk(n):
        if n["kind"] == "F":
            if n["child"]:
                walk(n["child"])
            return
        if n["kind"] == "M":
            nested = n["level"] == 2
            group = fit(state["field"] if nested else (), n["cols"], n["rows"])
            for i, f in enumerate(n["fields"]):
                number = n["pattern"][i][0]
                key = number if number >= 1 else -(i + 1)
                child = group + (key,)
                if not nested:
                    state["field"] = child
                state["spot"] = child
                walk(f)
            return
        group = fit(state["spot"], n["cols"], n["rows"])
        for i, d in enumerate(n["dots"]):
            pf = d["pflags"]
            if pf & 0x0100:
                alone.append(("E", d["id"]))
            elif pf & 0x0200:
                alone.append(("G", d["id"]))
            elif pf & 0x0800:
                if d["number"] not in control_of:
                    control_of[d["number"]] = len(controls)
                    controls.append((d["number"], []))
                controls[control_of[d["number"]]][1].append(d["id"])
            else:
                key = d["number"] if d["number"] > 0 else -(i + 1)
                path = group + ("dot", key)
                if path not in probe_of:
                    probe_of[path] = len(probes)
                    probes.append((key, []))
                probes[probe_of[path]][1].append(d["id"])

    walk(tree["root"])
    for number, ids in probes:
        print("P", number, *ids)
    for number, ids in controls:
        print("K", number, *ids)
    for kind, i in alone:
        print(kind, i)
    print("W", state["misfits"])


# One or more exported trees; each one's lines follow a line "N <index>".
for index, path in enumerate(sys.argv[2:]):
    print("N", index)
    tree = parse(open(path).read().splitlines())
    if sys.argv[1] == "layout":
        layout(tree)
        counts(tree)
    else:
        features(tree)
