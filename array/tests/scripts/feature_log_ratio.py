# Feature log ratios for the elemental-value tests. Reads a file of lines
#   F                     a new feature
#   a b mcut ccut mbad cbad   one replicate pair: master and client value,
#                         whether each side is cut off and of bad quality
# and the limit M, the band L U and the base (10 or 2) from the arguments
# after the path. Prints per feature "mean good median" as numpy gives the
# mean and median of the replicate log ratios by the cut-off rule; "U" for a
# value that is not defined.
import sys
import numpy as np

path, limit, lower, upper, base = sys.argv[1], *map(float, sys.argv[2:6])
log = np.log10 if base == 10 else np.log2
m = log(limit)


def pair(a, b, mc, cc):
    if mc and cc:
        return 0.0
    if not mc and not cc:
        return float(log(b) - log(a))
    if lower * a < b < upper * a:
        return float(log(b / a))
    if a > 1e-10 and b > 1e-10 and abs(log(b) - log(a)) < m:
        return float(log(b) - log(a))
    return m if mc else -m


features = []
for line in open(path):
    w = line.split()
    if not w:
        continue
    if w[0] == "F":
        features.append([])
    else:
        a, b = float(w[0]), float(w[1])
        features[-1].append((a, b, *(int(x) for x in w[2:6])))

for pairs in features:
    every = [pair(a, b, mc, cc) for a, b, mc, cc, mb, cb in pairs]
    good = [pair(a, b, mc, cc) for a, b, mc, cc, mb, cb in pairs if not mb and not cb]
    counted = [pair(a, b, mc, cc) for a, b, mc, cc, mb, cb in pairs if not (mc and cc)]
    out = []
    for values, f in ((every, np.mean), (good, np.mean), (counted, np.median)):
        out.append("U" if not values else "%.15g" % f(np.array(values)))
    print(*out)
