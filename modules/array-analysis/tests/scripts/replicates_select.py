# The spots a series of rubber bands selects in a replicate plot, computed
# from their description with numpy: argv[1] the spots in the order of the
# walk, "<probe> <value>" (1e100: no value), argv[2] the probe value (0 the
# mean over at least two spots, 1 the median), argv[3] 1 for the relative
# deviation, argv[4] the view ("repetition" or "pairs"), argv[5] the spots
# selected before, "-" for none or "i,j,...", then one band each:
# "plain:x0,y0,x1,y1" or "ctrl:x0,y0,x1,y1" in data units, edges inside.
#
# Repetition view, one point per spot (probe value b, deviation): a plain
# band selects the points inside and unselects the others; Ctrl toggles
# the points inside. Pair view, one point per probe of two spots (first
# value, second value): a plain band selects both spots of a pair inside,
# unselects both of the others and every spot outside a pair; Ctrl sets
# both spots of a pair inside to the opposite of the first spot's state;
# every band unselects the spots outside pairs. A spot without a point (or
# of a pair without both values) keeps its state. Prints the selected spots
# "i j ...", "-" for none.
import sys
from collections import OrderedDict

import numpy as np

BIG = 1e100
spots = []
for line in open(sys.argv[1]):
    p, v = line.split()
    spots.append((int(p), float(v)))
median = sys.argv[2] == "1"
relative = sys.argv[3] == "1"
view = sys.argv[4]
selected = set() if sys.argv[5] == "-" else {int(i) for i in sys.argv[5].split(",")}

probes = OrderedDict()
for i, (p, v) in enumerate(spots):
    probes.setdefault(p, []).append(i)


def probe_value(members):
    values = [spots[i][1] for i in members]
    if any(v >= BIG for v in values):
        return None
    if median:
        return float(np.median(values))
    return float(np.mean(values)) if len(values) >= 2 else None


b_of = {p: probe_value(m) for p, m in probes.items()}


def repetition_point(i):
    p, a = spots[i]
    b = b_of[p]
    if a >= BIG or b is None:
        return None
    if relative:
        return None if abs(b) <= 1e-10 else (b, (a - b) / b)
    return (b, a - b)


def inside(band, point):
    x0, y0, x1, y1 = band
    return min(x0, x1) <= point[0] <= max(x0, x1) and min(y0, y1) <= point[1] <= max(y0, y1)


for arg in sys.argv[6:]:
    kind, numbers = arg.split(":")
    band = [float(t) for t in numbers.split(",")]
    ctrl = kind == "ctrl"
    if view == "repetition":
        for i in range(len(spots)):
            point = repetition_point(i)
            if point is None:
                continue
            if inside(band, point):
                if ctrl:
                    selected ^= {i}
                else:
                    selected.add(i)
            elif not ctrl:
                selected.discard(i)
        continue
    for i, (p, a) in enumerate(spots):
        members = probes[p]
        if len(members) != 2:
            selected.discard(i)
            continue
        if i != members[0]:
            continue
        j = members[1]
        b = spots[j][1]
        if a >= BIG or b >= BIG:
            continue
        if inside(band, (a, b)):
            on = (i not in selected) if ctrl else True
        elif ctrl:
            continue
        else:
            on = False
        for k in (i, j):
            if on:
                selected.add(k)
            else:
                selected.discard(k)
print(" ".join(str(i) for i in sorted(selected)) if selected else "-")
