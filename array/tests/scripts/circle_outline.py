#!/usr/bin/env python3
"""The device pixels of a pixel circle's outline drawn at an integer zoom.

Arguments: centre x, centre y, zoom, and the circle's runs as
"y:xs:xe," relative to the centre. The circle's 8-connected boundary
(pixels with a neighbour outside the circle, diagonals included) is found
with numpy; every step between two 4-adjacent boundary pixels becomes a
straight device line between their pixel centres (zoom * p + zoom // 2).
Prints one "x y" line per device pixel.
"""
import sys

import numpy as np

cx, cy, zoom = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
runs = [tuple(int(v) for v in r.split(":")) for r in sys.argv[4].split(",") if r]
ys = [y for y, _, _ in runs]
xs = [x for _, a, b in runs for x in (a, b)]
y0, x0 = min(ys) - 1, min(xs) - 1
h, w = max(ys) - y0 + 2, max(xs) - x0 + 2
inside = np.zeros((h, w), dtype=bool)
for y, a, b in runs:
    inside[y - y0, a - x0 : b - x0 + 1] = True

padded = np.pad(inside, 1)
all_in = np.ones_like(inside)
for dy in (-1, 0, 1):
    for dx in (-1, 0, 1):
        all_in &= padded[1 + dy : 1 + dy + h, 1 + dx : 1 + dx + w]
boundary = inside & ~all_in

pixels = set()
half = zoom // 2
for y, x in zip(*np.nonzero(boundary)):
    for ny, nx in ((y, x + 1), (y + 1, x)):
        if ny < h and nx < w and boundary[ny, nx]:
            ax, ay = (x + x0 + cx) * zoom + half, (y + y0 + cy) * zoom + half
            bx, by = (nx + x0 + cx) * zoom + half, (ny + y0 + cy) * zoom + half
            for t in range(zoom + 1):
                pixels.add((ax + (bx - ax) * t // zoom, ay + (by - ay) * t // zoom))
for x, y in sorted(pixels):
    print(x, y)
