# Per group of pixel runs, the statistics of a spot's integration over a
# 16-bit image: count, sum, sample standard deviation (ddof 1), median and
# the count of activities at or above the saturation level. Arguments:
# image file (little-endian u2), width, height, activity table (float64),
# runs "group y xs xe" (clipped to the image), saturation level. Prints one
# line per group in order of first appearance (groups without pixels too).
import sys
import numpy as np

w, h = int(sys.argv[2]), int(sys.argv[3])
img = np.fromfile(sys.argv[1], dtype="<u2").reshape(h, w)
act = np.fromfile(sys.argv[4], dtype="<f8")
level = float(sys.argv[6])
groups = {}
order = []
for line in open(sys.argv[5]):
    g, y, xs, xe = line.split()
    y, xs, xe = int(y), int(xs), int(xe)
    if g not in groups:
        groups[g] = np.zeros((h, w), dtype=bool)
        order.append(g)
    if y < 0 or y >= h:
        continue
    xs, xe = max(xs, 0), min(xe, w - 1)
    if xs <= xe:
        groups[g][y, xs:xe + 1] = True
for g in order:
    a = act[img[groups[g]]]
    sd = float(np.std(a, ddof=1)) if a.size > 1 else 0.0
    med = float(np.median(a)) if a.size else 0.0
    print(g, int(a.size), repr(float(a.sum())), repr(sd), repr(med), int((a >= level).sum()))
