# A pixel set built with numpy masks against the runs of ours. Lines of the
# instruction file: "+ rect x0 y0 x1 y1" (both corners inside), "+ run y xs
# xe" and "- run y xs xe" (all additions are applied before any removal),
# and "= run y xs xe", the runs to compare. Prints the number of pixels of
# ours, of numpy's set, and of those in only one of them.
import sys
import numpy as np

lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
xs = [int(v) for l in lines for v in (l[3:5] if l[1] == "run" else (l[2], l[4]))]
ys = [int(v) for l in lines for v in ((l[2],) if l[1] == "run" else (l[3], l[5]))]
ox, oy = min(xs) - 1, min(ys) - 1
w, h = max(xs) - ox + 2, max(ys) - oy + 2
want = np.zeros((h, w), dtype=bool)
cut = np.zeros((h, w), dtype=bool)
ours = np.zeros((h, w), dtype=np.int32)
for l in lines:
    if l[1] == "rect":
        x0, y0, x1, y1 = (int(v) for v in l[2:6])
        want[y0 - oy:y1 - oy + 1, x0 - ox:x1 - ox + 1] = True
        continue
    y, a, b = int(l[2]) - oy, int(l[3]) - ox, int(l[4]) - ox
    if l[0] == "+":
        want[y, a:b + 1] = True
    elif l[0] == "-":
        cut[y, a:b + 1] = True
    else:
        ours[y, a:b + 1] += 1
want &= ~cut
mine = ours > 0
print(int(ours.sum()), int(want.sum()), int((mine ^ want).sum() + (ours > 1).sum()))
