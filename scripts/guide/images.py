#!/usr/bin/python3
"""images.py FOLDER: the images the guide's pictures are made on (by
scripts/guide-shots), always the same:

  gel.tif      a gel of eight vertical lanes run downwards, bright bands on
               a dark gel (16-bit grey): lane 1 a 1 kb ladder (10000 to
               500 bp, the 3000 bp band brighter), lanes 2 to 6 a dilution
               series of one 2500 bp band (12.5 to 200 ng), lanes 7 and 8
               samples of three bands; the lanes at the edges run a little
               less far (a smile).
  blot.tif     a blot of dark round spots on a light membrane (16-bit
               grey, white is high): the top row a dilution series of five
               spots (1, 2, 4, 8 and 16 units), the bottom row three
               samples (3, 6 and 12 units).
  membrane.tif a macroarray membrane (16-bit grey, bright spots on a dark
               membrane): one field of 6 rows and 8 columns of spots 40
               pixels apart, turned by 1 degree, of levels that differ
               from spot to spot; the spots at the four corners bright
               (guide spots).
"""
import math
import os
import sys

import numpy as np
import tifffile


def gel(out, rng):
    w, h = 560, 420
    yy, xx = np.mgrid[0:h, 0:w]
    img = np.full((h, w), 900.0)
    img += 300.0 * np.exp(-((yy - h / 2) / (0.8 * h))**2)
    lanes, width, x0 = 8, 44, 50
    pitch = (w - 2 * x0) / (lanes - 1)
    top, bottom = 40, 390

    def y_of(bp):  # the migration is linear in the logarithm of the size
        span = math.log10(10000) - math.log10(500)
        return top + 20 + (math.log10(10000) - math.log10(bp)) / span * (bottom - top - 40)

    def band(cx, y, amount, thick=5.0):
        smile = -14.0 * ((cx - w / 2) / (w / 2))**2
        across = 1 / (1 + np.exp((np.abs(xx - cx) - width / 2) / 1.5))
        return amount * np.exp(-0.5 * ((yy - y - smile) / thick)**2) * across

    for i in range(lanes):
        cx = x0 + i * pitch
        if i == 0:
            for bp in (10000, 8000, 6000, 5000, 4000, 3000, 2000, 1500, 1000, 500):
                img += band(cx, y_of(bp), 16000 if bp == 3000 else 9000)
        elif i <= 5:
            img += band(cx, y_of(2500), 150.0 * 12.5 * 2**(i - 1))
        else:
            for bp, a in ((7000, 6000), (2500, 14000 if i == 6 else 5000), (1200, 9000)):
                img += band(cx, y_of(bp), a)
    img += rng.normal(0, 60, img.shape)
    tifffile.imwrite(os.path.join(out, 'gel.tif'), np.clip(img, 0, 65535).astype(np.uint16), metadata=None)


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


def membrane(out, rng):
    w, h = 440, 340
    yy, xx = np.mgrid[0:h, 0:w]
    img = 1500.0 + 300.0 * (yy / h) + rng.normal(0, 80, (h, w))
    turn = math.radians(1.0)
    for r in range(6):
        for c in range(8):
            x, y = 40 * c - 140, 40 * r - 100
            cx = 220 + x * math.cos(turn) - y * math.sin(turn)
            cy = 170 + x * math.sin(turn) + y * math.cos(turn)
            corner = r in (0, 5) and c in (0, 7)
            level = 30000.0 if corner else rng.uniform(2000, 20000)
            img += level * np.exp(-((xx - cx)**2 + (yy - cy)**2) / (2 * 5.0**2))
    tifffile.imwrite(os.path.join(out, 'membrane.tif'), np.clip(img, 0, 65535).astype(np.uint16),
                     metadata=None)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(7)
    gel(out, rng)
    blot(out, rng)
    membrane(out, rng)


if __name__ == '__main__':
    main()
