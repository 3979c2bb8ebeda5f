#!/usr/bin/python3
"""Synthetic TLC plates with their truth, for the TLC modules' tests and trials.

make_tlc_plates.py FOLDER writes into FOLDER:

  plate1d.tif, plate1d.txt  a plate developed downwards: five vertical lanes
      with their spots at known Rf values between a straight origin line and
      a parabolic solvent front (the front lags at the plate's edges), a
      faint trail along every lane between origin and front;
  plate2d.tif, plate2d.txt  a plate developed downwards and then to the
      left: spots at known (Rf1, Rf2) inside the start/front rectangle.

16-bit grey images, bright spots on a dark plate. The truth files hold one
record a line, blank-separated:

  size W H
  plate AX AY BX BY DX DY          corner A, the ends of the sides A-B and A-D
  origin X0 Y0 X1 Y1               the origin line's end nodes (1D)
  front X0 Y0 XM YM X1 Y1          the front's end nodes and apex (1D)
  lane X                           a lane's centre (1D)
  spot X Y RF                      a spot's centre and Rf (1D)
  startfront LEFT TOP RIGHT BOTTOM the start/front rectangle (2D)
  spot2 X Y RF1 RF2                a spot's centre and Rf pair (2D)
"""
import os
import sys

import numpy as np
import tifffile

BACKGROUND = 1500


def gaussian(xx, yy, x, y, sx, sy, amplitude):
    return amplitude * np.exp(-0.5 * (((xx - x) / sx) ** 2 + ((yy - y) / sy) ** 2))


def plate_1d(folder):
    w, h = 480, 360
    origin_y = 50.0

    def front_y(x):
        return 300.0 - (x - 240.0) ** 2 / 1000.0

    lanes = {80: [0.20, 0.55], 160: [0.35, 0.70], 240: [0.25, 0.50, 0.80],
             320: [0.40, 0.65], 400: [0.30, 0.60, 0.90]}
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    image = np.full((h, w), float(BACKGROUND))
    lines = ["size %d %d" % (w, h), "plate 40 20 440 20 40 340", "origin 40 50 440 50",
             "front 40 %d 240 %d 440 %d" % (front_y(40), front_y(240), front_y(440))]
    spots = []
    for x, rfs in lanes.items():
        lines.append("lane %d" % x)
        top, bottom = origin_y, front_y(x)
        # The faint trail a sample leaves between origin and front, with
        # soft ends.
        along = 1 / (1 + np.exp(-(yy - top) / 6.0)) / (1 + np.exp(-(bottom - yy) / 6.0))
        image += 800.0 * np.exp(-0.5 * ((xx - x) / 5.0) ** 2) * along
        for rf in rfs:
            y = top + rf * (bottom - top)
            image += gaussian(xx, yy, x, y, 5.0, 3.5, 24000.0)
            spots.append("spot %d %.3f %.4f" % (x, y, rf))
    write(folder, "plate1d", image, lines + spots)


def plate_2d(folder):
    w, h = 400, 400
    left, top, right, bottom = 60, 50, 350, 340
    # First run down (Rf1 from the top side), second run to the left (Rf2
    # from the right side).
    pairs = [(0.20, 0.30), (0.45, 0.70), (0.70, 0.20), (0.85, 0.55), (0.30, 0.85), (0.60, 0.45)]
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    image = np.full((h, w), float(BACKGROUND))
    lines = ["size %d %d" % (w, h), "startfront %d %d %d %d" % (left, top, right, bottom)]
    for rf1, rf2 in pairs:
        x = right - rf2 * (right - left)
        y = top + rf1 * (bottom - top)
        image += gaussian(xx, yy, x, y, 5.0, 5.0, 24000.0)
        lines.append("spot2 %.3f %.3f %.4f %.4f" % (x, y, rf1, rf2))
    write(folder, "plate2d", image, lines)


def write(folder, name, image, lines):
    tifffile.imwrite(os.path.join(folder, name + ".tif"),
                     np.clip(np.rint(image), 0, 65535).astype(np.uint16))
    with open(os.path.join(folder, name + ".txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    plate_1d(sys.argv[1])
    plate_2d(sys.argv[1])
