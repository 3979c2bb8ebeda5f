#!/usr/bin/python3
"""images.py FOLDER: the images the guide's pictures are made on (by
scripts/guide-shots) where the examples hold none of their kind, always
the same:

  blot.tif     a blot of dark round spots on a light membrane (16-bit
               grey, white is high): the top row a dilution series of five
               spots (1, 2, 4, 8 and 16 units), the bottom row three
               samples (3, 6 and 12 units).
"""
import os
import sys

import numpy as np
import tifffile


def blot(out, rng):
    w, h = 520, 340
    yy, xx = np.mgrid[0:h, 0:w]
    img = 52000.0 - 4000.0 * (xx / w) + rng.normal(0, 300, (h, w))
    spots = [(70 + 95 * i, 100, 2**i) for i in range(5)]
    spots += [(165, 240, 3), (260, 240, 6), (355, 240, 12)]
    for cx, cy, units in spots:
        r2 = (xx - cx)**2 + (yy - cy)**2
        img -= 2000.0 * units / (1 + np.exp((np.sqrt(r2) - 16) / 2.5))
    tifffile.imwrite(os.path.join(out, 'blot.tif'), np.clip(img, 0, 65535).astype(np.uint16), metadata=None)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(7)
    blot(out, rng)


if __name__ == '__main__':
    main()
