#!/usr/bin/python3
"""A synthetic slide of several channels with a known answer, for the
segmentation tests.

    make_slide.py SEED CHANNELS LAYOUT OUT

LAYOUT holds the image size on its first line ("width height") and then
one line per dot of the grid as laid: "x y matrix". Every spotting matrix
is shifted by one offset of up to 3 px in x and y, every spot then by up
to 1 px more; each spot is a flat disc of an odd diameter from 5 to 13
pixels (the pixels whose centre lies within (d - 1) / 2 of the spot's
centre, as the program's circles are made), raised above the background.
Channel c has the background 500 + 300 c, Gaussian noise of deviation
30 and spots 2500 + 500 c above the background. OUT receives channel<c>.raw
(16-bit little-endian levels, row by row) and truth.txt, one line per dot:
"x y d", the spot's centre (whole pixels) and diameter. The same seed
gives the same slide.
"""

import sys

import numpy as np


def main():
    seed, channels, layout, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rng = np.random.default_rng(seed)
    with open(layout) as f:
        width, height = (int(v) for v in f.readline().split())
        dots = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    shifts = {}
    truth = []
    for x, y, m in dots:
        if m not in shifts:
            shifts[m] = (int(rng.integers(-3, 4)), int(rng.integers(-3, 4)))
        sx, sy = shifts[m]
        tx = x + sx + int(rng.integers(-1, 2))
        ty = y + sy + int(rng.integers(-1, 2))
        truth.append((tx, ty, int(rng.choice([5, 7, 9, 11, 13]))))
    yy, xx = np.mgrid[0:height, 0:width]
    inside = np.zeros((height, width), bool)
    for tx, ty, d in truth:
        r = (d - 1) / 2.0
        inside |= (xx - tx) ** 2 + (yy - ty) ** 2 <= r * r + r
    for c in range(channels):
        level = 500.0 + 300.0 * c + rng.normal(0.0, 30.0, (height, width))
        level += np.where(inside, 2500.0 + 500.0 * c, 0.0)
        np.clip(np.rint(level), 0, 65535).astype("<u2").tofile("%s/channel%d.raw" % (out, c))
    with open(out + "/truth.txt", "w") as f:
        for t in truth:
            f.write("%d %d %d\n" % t)


if __name__ == "__main__":
    main()
