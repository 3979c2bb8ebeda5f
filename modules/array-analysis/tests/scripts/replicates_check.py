# The replicate plot's numbers, computed from their description with numpy:
# argv[1] the spots in the order of the walk, "<probe> <value>" (1e100: no
# value), or "<probe> <master> <client>" for the ratio of two channels (a
# spot's value client / master, a probe's the ratio of the channels' probe
# means or medians), argv[2] the probe value (0 the mean over at least two spots, 1 the
# median), argv[3] 1 for the relative deviation (a - b) / b, 0 for a - b,
# argv[4] what the program computed:
#   point <x> <y> | point -      one line per spot, in the same order
#   probe <count> <min> <max> <mean>
#   deviation <count> <min> <max> <mean> <sd>
#   pairs <count> <slope> <intercept> <orthogonal sd>
# The pairs' slope is that of the leading eigenvector of their covariance.
# Prints "OK", or one line per difference.
import sys
from collections import OrderedDict

import numpy as np

BIG = 1e100
spots, channels = [], {}
for line in open(sys.argv[1]):
    p, *v = line.split()
    if len(v) == 2:
        a, b = float(v[0]), float(v[1])
        channels[len(spots)] = (a, b)
        v = [b / a if a < BIG and b < BIG and abs(a) > 1e-10 else BIG]
    spots.append((int(p), float(v[0])))
median = sys.argv[2] == "1"
relative = sys.argv[3] == "1"
ours = [line.split() for line in open(sys.argv[4])]

probes = OrderedDict()
for i, (p, v) in enumerate(spots):
    probes.setdefault(p, []).append(i)


def probe_value(members):
    values = [spots[i][1] for i in members]
    if any(v >= BIG for v in values):
        return None
    if channels and (median or len(values) >= 2):
        agg = np.median if median else np.mean
        a = float(agg([channels[i][0] for i in members]))
        return float(agg([channels[i][1] for i in members])) / a if abs(a) > 1e-10 else None
    if median:
        return float(np.median(values))
    return float(np.mean(values)) if len(values) >= 2 else None


b_of = {p: probe_value(m) for p, m in probes.items()}
points, bs, ys = [], [], []
for p, a in spots:
    b = b_of[p]
    if a >= BIG or b is None:
        points.append(None)
        continue
    bs.append(b)
    if relative:
        if abs(b) <= 1e-10:
            points.append(None)
            continue
        y = (a - b) / b
    else:
        y = a - b
    ys.append(y)
    points.append((b, y))

pairs = [(spots[m[0]][1], spots[m[1]][1]) for m in probes.values()
         if len(m) == 2 and spots[m[0]][1] < BIG and spots[m[1]][1] < BIG]

errors = []


def close(name, mine, ref, tol=1e-9):
    if abs(mine - ref) > tol * max(1.0, abs(ref)):
        errors.append("%s: %.17g, numpy %.17g" % (name, mine, ref))


n = 0
for line in ours:
    if line[0] == "point":
        ref = points[n] if n < len(points) else "missing"
        if line[1] == "-":
            if ref is not None:
                errors.append("spot %d: no point, numpy %r" % (n, ref))
        elif ref is None or ref == "missing":
            errors.append("spot %d: a point, numpy none" % n)
        else:
            close("spot %d x" % n, float(line[1]), ref[0])
            close("spot %d y" % n, float(line[2]), ref[1])
        n += 1
    elif line[0] == "probe":
        if int(line[1]) != len(bs):
            errors.append("probe count %s, numpy %d" % (line[1], len(bs)))
        elif bs:
            close("probe min", float(line[2]), min(bs))
            close("probe max", float(line[3]), max(bs))
            close("probe mean", float(line[4]), float(np.mean(bs)))
    elif line[0] == "deviation":
        if int(line[1]) != len(ys):
            errors.append("deviation count %s, numpy %d" % (line[1], len(ys)))
        elif ys:
            close("deviation min", float(line[2]), min(ys))
            close("deviation max", float(line[3]), max(ys))
            close("deviation mean", float(line[4]), float(np.mean(ys)))
            if len(ys) > 1:
                close("deviation sd", float(line[5]), float(np.std(ys, ddof=1)))
    elif line[0] == "pairs":
        if int(line[1]) != len(pairs):
            errors.append("pair count %s, numpy %d" % (line[1], len(pairs)))
        elif len(pairs) >= 2:
            xy = np.array(pairs)
            w, v = np.linalg.eigh(np.cov(xy[:, 0], xy[:, 1]))
            lead = v[:, int(np.argmax(w))]
            k = lead[1] / lead[0]
            mx, my = xy.mean(axis=0)
            close("slope", float(line[2]), k)
            close("intercept", float(line[3]), my - k * mx)
            d = ((xy[:, 1] - my) - k * (xy[:, 0] - mx)) / np.sqrt(1 + k * k)
            close("orthogonal sd", float(line[4]), float(np.sqrt((d * d).sum() / (len(d) - 1))))
if n != len(points):
    errors.append("%d points, numpy %d spots" % (n, len(points)))
print("\n".join(errors) if errors else "OK")
