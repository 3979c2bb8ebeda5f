# Count, sum and sample standard deviation (ddof 1) of the activities of
# the pixels given as runs "y xs xe" (clipped to the image) of a 16-bit
# image: image file, width, height, activity table (float64), runs.
import sys
import numpy as np

w, h = int(sys.argv[2]), int(sys.argv[3])
img = np.fromfile(sys.argv[1], dtype="<u2").reshape(h, w)
act = np.fromfile(sys.argv[4], dtype="<f8")
mask = np.zeros((h, w), dtype=bool)
for line in open(sys.argv[5]):
    y, xs, xe = map(int, line.split())
    if y < 0 or y >= h:
        continue
    xs, xe = max(xs, 0), min(xe, w - 1)
    if xs <= xe:
        mask[y, xs:xe + 1] = True
a = act[img[mask]]
sd = float(np.std(a, ddof=1)) if a.size > 1 else 0.0
print(int(a.size), repr(float(a.sum())), repr(sd))
