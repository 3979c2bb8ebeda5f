#!/usr/bin/env python3
"""A two-channel slide whose spots lie where a GenePix array list puts them.

    gal_slide.py <list.gal> <pixel size in micrometres> <out folder>

Every spot of every "BlockN=x, y, diameter, columns, xspacing, rows,
yspacing" record is a flat disc of the list's diameter centred on the
list's position, in pixels of the given size: pixel (i, j) covers
[i, i + 1) x [j, j + 1), so it belongs to the disc when its centre lies
within half the diameter of the spot's centre. The image is as large as
the last spot's block plus one spacing. Channel 0 has the background 500
and spots 3000 above it, channel 1 the background 800 and spots 1500
above it, both with Gaussian noise of deviation 20 (seed 7). OUT receives
channel0.raw and channel1.raw (16-bit little-endian levels, row by row),
size.txt ("width height") and truth.txt, one line per spot: its centre in
pixels (x y, the pixel whose top-left corner is nearest the centre) and
the number of pixels of its disc.
"""
import re
import sys

import numpy as np


def blocks(path):
    out = []
    for line in open(path, encoding="latin-1"):
        m = re.match(r'"?Block\d+\s*=\s*([^"]*)"?', line.strip())
        if m:
            out.append([float(v) for v in m.group(1).split(",")])
    return out


def main():
    gal, pixel, folder = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    spots = []
    right = bottom = 0.0
    for x, y, d, cols, xs, rows, ys in blocks(gal):
        for r in range(int(rows)):
            for c in range(int(cols)):
                spots.append((x + c * xs, y + r * ys, d))
        right = max(right, x + cols * xs)
        bottom = max(bottom, y + rows * ys)
    width, height = int(np.ceil(right / pixel)), int(np.ceil(bottom / pixel))
    yy, xx = np.mgrid[0:height, 0:width]
    inside = np.zeros((height, width), bool)
    truth = []
    for cx, cy, d in spots:
        px, py, r = cx / pixel, cy / pixel, d / pixel / 2
        disc = (xx + 0.5 - px) ** 2 + (yy + 0.5 - py) ** 2 <= r * r
        inside |= disc
        truth.append((int(round(px)), int(round(py)), int(disc.sum())))
    rng = np.random.default_rng(7)
    for c, (level, spot) in enumerate(((500.0, 3000.0), (800.0, 1500.0))):
        v = level + rng.normal(0.0, 20.0, (height, width)) + np.where(inside, spot, 0.0)
        np.clip(np.rint(v), 0, 65535).astype("<u2").tofile("%s/channel%d.raw" % (folder, c))
    with open(folder + "/size.txt", "w") as f:
        f.write("%d %d\n" % (width, height))
    with open(folder + "/truth.txt", "w") as f:
        for t in truth:
            f.write("%d %d %d\n" % t)


if __name__ == "__main__":
    main()
