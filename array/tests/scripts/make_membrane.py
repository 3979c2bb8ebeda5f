#!/usr/bin/python3
"""A synthetic membrane with a known answer, for the alignment tests.

    make_membrane.py SEED LAYOUT OUT

LAYOUT holds the size of the image on its first line ("width height") and
then one line per dot of the grid as laid: "x y kind", kind 0 for a spot,
1 for an empty place (no spot) and 2 for a guide spot (brighter). The
spots lie where the grid would be after a turn of 1 degree about the image
centre and a move of (5, -5) pixels, each spot then jittered by up to
1.4 px in x and in y. OUT receives membrane.raw (16-bit little-endian
levels, row by row: a background of 1000 with Gaussian noise of deviation
40, Gaussian spots of deviation 3 px and peak 6000, guide spots 9000) and
truth.txt, one line per dot: "tx ty gx gy", the true centre (for an empty
place no jitter) and the turned and moved grid position without jitter. The same seed gives
the same membrane.
"""

import math
import sys

import numpy as np


def main():
    seed, layout, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    rng = np.random.default_rng(seed)
    with open(layout) as f:
        width, height = (int(v) for v in f.readline().split())
        dots = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    cx, cy = (width - 1) / 2.0, (height - 1) / 2.0
    a = math.radians(1.0)
    c, s = math.cos(a), math.sin(a)
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float64)
    image = 1000.0 + rng.normal(0.0, 40.0, (height, width))
    truth = []
    for x, y, kind in dots:
        gx = cx + c * (x - cx) - s * (y - cy) + 5.0
        gy = cy + s * (x - cx) + c * (y - cy) - 5.0
        tx, ty = gx, gy
        if kind != 1:
            tx += rng.uniform(-1.4, 1.4)
            ty += rng.uniform(-1.4, 1.4)
            peak = 9000.0 if kind == 2 else 6000.0
            image += peak * np.exp(-((xx - tx) ** 2 + (yy - ty) ** 2) / (2 * 3.0 ** 2))
        truth.append((tx, ty, gx, gy))
    levels = np.clip(np.rint(image), 0, 65535).astype("<u2")
    levels.tofile(out + "/membrane.raw")
    with open(out + "/truth.txt", "w") as f:
        for t in truth:
            f.write("%.6f %.6f %.6f %.6f\n" % t)


if __name__ == "__main__":
    main()
