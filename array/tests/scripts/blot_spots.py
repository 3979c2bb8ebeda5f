#!/usr/bin/python3
"""The spots of a real dot blot, for the alignment check on it.

    blot_spots.py TIFF OUT

Reads the 8-bit blot (dark spots on a light membrane), writes OUT/blot.raw,
its levels inverted (255 - v, so that a spot is high activity) row by row,
and prints one line per spot: "cx cy area", the centre of mass of the
spot's inverted activity above the membrane's background
(scipy.ndimage.center_of_mass) and the pixels of its label. The background
is the median of the inverted levels; a spot is a connected region at
least 25 levels above it with 30 pixels or more, grown by two pixels.
"""

import sys

import numpy as np
import tifffile
from scipy import ndimage


def main():
    levels = tifffile.imread(sys.argv[1]).astype(np.int32)
    inverted = 255 - levels
    inverted.astype(np.uint8).tofile(sys.argv[2] + "/blot.raw")
    print(inverted.shape[1], inverted.shape[0])
    background = float(np.median(inverted))
    labels, n = ndimage.label(inverted > background + 25)
    above = np.clip(inverted - background, 0, None)
    for k in range(1, n + 1):
        region = labels == k
        area = int(region.sum())
        if area < 30:
            continue
        grown = ndimage.binary_dilation(region, iterations=2)
        cy, cx = ndimage.center_of_mass(above * grown)
        print("%.4f %.4f %d" % (cx, cy, area))


if __name__ == "__main__":
    main()
