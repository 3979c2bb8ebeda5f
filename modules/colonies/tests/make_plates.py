#!/usr/bin/python3
"""Synthetic colony plates with a known answer, for the colony module's tests.

    make_plates.py KIND SEED FOLDER

KIND is "dish" (a circular Petri dish divided into four sectors by two
diameters), "plate24" or "plate96" (micro titer plates; "plate24-1.45" and
"plate96-1.45" imaged at the aspect 1.45 instead of 3 : 2), or "sizes" (an
undivided dish of colonies from radius 4 to 21 and touching pairs, for the
comparison with an outside counter), or "rim" (an undivided dish whose rim
shows lines and writing on the wall, colonies within 0.94 of its radius).
The same seed gives the same plate.
The folder receives:

- plate.tif: the plate as a 16-bit grey TIFF (colonies bright on a
  background with a gradient and noise);
- plate.png and plate_rgb.tif: the same plate in 8-bit colour (cream
  colonies on red agar), as PNG and as RGB TIFF;
- labels.png: a 16-bit label mask (0 background, k the pixels of object k);
- truth.csv: one row per object: id, kind (disc, pair, blob), pair (the id
  of the other half of a touching pair, else 0), cx, cy, r, area (the
  pixels of its label), segment (the well's number for plates, 1 based in
  plate order; 0 for the dish), under_bkg (1 when it shares a pixel with a
  background rectangle);
- for "sizes" also plate_dark.png, the plate as 8-bit grey with dark
  colonies on a light background, and plate_8bit.tif, the same pixels
  inverted (255 - v: bright colonies);
- geometry.txt: key=value lines: width, height, and for the dish dish_cx,
  dish_cy, dish_r, dividers (degrees), for plates plate_scale,
  plate_scale_y, plate_x, plate_y (plate units of 1.32 x 0.88 to pixels in x
  and in y); bkg=l,t,r,b for every
  background rectangle (inclusive pixel corners).

Discs have a hard edge: a pixel belongs to a colony when its centre lies
within the radius, so that a threshold just above the background finds
exactly the labelled pixels. Inside, a low dome lets a raised threshold
part a touching pair into its two cores.
"""

import math
import sys

import numpy as np
from PIL import Image

PLATE_W, PLATE_H = 1.32, 0.88


def render(width, height, objects, rng, background=6000.0, gradient=3000.0, noise=120.0):
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float64)
    grey = background + gradient * xx / max(width - 1, 1)
    labels = np.zeros((height, width), np.uint16)
    colony = np.zeros((height, width), np.float64)
    for obj in objects:
        if obj["kind"] == "ring":
            # A line of the dish's rim: no colony, no label.
            d = np.hypot(xx - obj["cx"], yy - obj["cy"]) - obj["r"]
            grey = grey + obj["height"] * np.exp(-0.5 * (d / obj["width"]) ** 2)
            continue
        if obj["kind"] == "blob" or obj["kind"] == "mark":
            # An ellipse of semi-axes a (along the angle) and b.
            c, s = math.cos(obj["angle"]), math.sin(obj["angle"])
            u = (xx - obj["cx"]) * c + (yy - obj["cy"]) * s
            v = -(xx - obj["cx"]) * s + (yy - obj["cy"]) * c
            q = (u / obj["a"]) ** 2 + (v / obj["b"]) ** 2
        else:
            q = ((xx - obj["cx"]) ** 2 + (yy - obj["cy"]) ** 2) / obj["r"] ** 2
        inside = q <= 1.0
        if obj["kind"] == "mark":
            # Writing on the dish's wall: bright, but no colony.
            grey = grey + np.where(inside, obj["height"], 0.0)
            continue
        level = obj["height"] * (1.0 + 0.25 * (1.0 - q))
        colony = np.where(inside, np.maximum(colony, level), colony)
        labels[inside & (labels == 0)] = obj["id"]
    grey = grey + colony + rng.normal(0.0, noise, grey.shape)
    return np.clip(np.rint(grey), 0, 65535).astype(np.uint16), labels, colony > 0


def colour(grey_colony_mask, rng):
    h, w = grey_colony_mask.shape
    agar = np.array([150.0, 35.0, 40.0])
    cream = np.array([235.0, 215.0, 150.0])
    img = np.where(grey_colony_mask[..., None], cream, agar)
    img = img + rng.normal(0.0, 4.0, img.shape)
    return np.clip(np.rint(img), 0, 255).astype(np.uint8)


def fits(x, y, r, placed, gap):
    for (px, py, pr) in placed:
        if math.hypot(x - px, y - py) < r + pr + gap:
            return False
    return True


def place(rng, cx, cy, R, placed, extent, inside, gap, tries=4000):
    # A random centre in the square around the dish where an object of the
    # extent lies inside and clear of those placed; None when none is found.
    for _ in range(tries):
        x, y = rng.uniform(cx - R, cx + R), rng.uniform(cy - R, cy + R)
        if inside(x, y, extent) and fits(x, y, extent, placed, gap):
            return x, y
    return None


def pair_centres(at, d, ang):
    # The centres of a touching pair d apart about at, along the angle.
    return [(at[0] + sign * d / 2 * math.cos(ang), at[1] + sign * d / 2 * math.sin(ang))
            for sign in (1, -1)]


def dish(seed):
    rng = np.random.default_rng(seed)
    width = height = 480
    cx, cy, R = 240.0, 240.0, 220.0
    objects, placed = [], []
    nid = [0]

    def new_id():
        nid[0] += 1
        return nid[0]

    def inside(x, y, extent):
        # Inside the dish and clear of the two dividers (the axes through the centre).
        d = math.hypot(x - cx, y - cy)
        return (d + extent + 4 < R and abs(x - cx) > extent + 4 and abs(y - cy) > extent + 4)

    def at(extent):
        return place(rng, cx, cy, R, placed, extent, inside, 6)

    # Touching pairs first (they need the room), then blobs, then discs.
    for _ in range(8):
        r = float(rng.uniform(6, 10))
        d = float(rng.uniform(1.5, 2.0)) * r
        extent = d / 2 + r
        centre = at(extent)
        if not centre:
            continue
        ang = float(rng.uniform(0, math.pi))
        (ax, ay), (bx, by) = pair_centres(centre, d, ang)
        h = float(rng.uniform(6000, 11000))
        ia, ib = new_id(), new_id()
        objects.append(dict(id=ia, kind="pair", pair=ib, cx=ax, cy=ay, r=r, height=h))
        objects.append(dict(id=ib, kind="pair", pair=ia, cx=bx, cy=by, r=r, height=h))
        placed.append((centre[0], centre[1], extent))
    for _ in range(4):
        b = float(rng.uniform(3.5, 5))
        a = b * float(rng.uniform(4.5, 6))
        centre = at(a)
        if not centre:
            continue
        objects.append(dict(id=new_id(), kind="blob", pair=0, cx=centre[0], cy=centre[1], r=a,
                            a=a, b=b, angle=float(rng.uniform(0, math.pi)),
                            height=float(rng.uniform(6000, 11000))))
        placed.append((centre[0], centre[1], a))
    for _ in range(60):
        r = float(rng.uniform(4, 15))
        centre = at(r)
        if not centre:
            continue
        objects.append(dict(id=new_id(), kind="disc", pair=0, cx=centre[0], cy=centre[1], r=r,
                            height=float(rng.uniform(5000, 12000))))
        placed.append((centre[0], centre[1], r))
    # Two backgrounds, each over one disc.
    discs = [o for o in objects if o["kind"] == "disc"]
    bkgs = []
    for o in discs[:2]:
        l, t = int(o["cx"] - o["r"] - 3), int(o["cy"] - o["r"] - 3)
        bkgs.append((l, t, l + int(2 * o["r"]) + 6, t + int(2 * o["r"]) + 6))
    geometry = dict(width=width, height=height, dish_cx=cx, dish_cy=cy, dish_r=R,
                    dividers="0,90")
    return width, height, objects, bkgs, geometry, rng


def sizes(seed):
    rng = np.random.default_rng(seed)
    width = height = 560
    cx, cy, R = 280.0, 280.0, 260.0
    objects, placed = [], []

    def at(extent):
        return place(rng, cx, cy, R, placed, extent,
                     lambda x, y, e: math.hypot(x - cx, y - cy) + e + 6 < R, 8)

    for _ in range(8):
        r = float(rng.uniform(6, 9))
        d = float(rng.uniform(1.2, 1.8)) * r
        extent = d / 2 + r
        centre = at(extent)
        if not centre:
            continue
        ang = float(rng.uniform(0, math.pi))
        h = float(rng.uniform(8000, 12000))
        ia = len(objects) + 1
        for k, (x, y) in enumerate(pair_centres(centre, d, ang)):
            objects.append(dict(id=ia + k, kind="pair", pair=ia + 1 - k, cx=x, cy=y, r=r,
                                height=h))
        placed.append((centre[0], centre[1], extent))
    # Large colonies first (they need the room), then those of the usual sizes.
    for lo, hi, n in ((10, 21, 24), (4, 9.5, 40)):
        for _ in range(n):
            r = float(rng.uniform(lo, hi))
            centre = at(r)
            if not centre:
                continue
            objects.append(dict(id=len(objects) + 1, kind="disc", pair=0, cx=centre[0],
                                cy=centre[1], r=r, height=float(rng.uniform(8000, 12000))))
            placed.append((centre[0], centre[1], r))
    geometry = dict(width=width, height=height, dish_cx=cx, dish_cy=cy, dish_r=R, dividers="")
    return width, height, objects, [], geometry, rng


def rim(seed):
    # An undivided dish whose agar meets the wall at R: a bright rim there,
    # a thinner line just inside it and writing on the wall seen through
    # it (short strokes at 0.985 to 0.995 of R), as real plates show them.
    # Colonies lie within 0.94 R.
    rng = np.random.default_rng(seed)
    width = height = 480
    cx, cy, R = 240.0, 240.0, 220.0
    objects, placed = [], []
    objects.append(dict(id=0, kind="ring", pair=0, cx=cx, cy=cy, r=R, width=2.0, height=9000.0))
    objects.append(dict(id=0, kind="ring", pair=0, cx=cx, cy=cy, r=R - 5, width=0.8,
                        height=7000.0))
    for k in range(6):
        ang = 0.4 + k * 0.9
        d = R * float(rng.uniform(0.985, 0.995))
        objects.append(dict(id=0, kind="mark", pair=0, cx=cx + d * math.cos(ang),
                            cy=cy + d * math.sin(ang), r=7.0, a=7.0, b=2.5,
                            angle=ang + math.pi / 2, height=8000.0))
    n = 0
    for _ in range(40):
        r = float(rng.uniform(4, 9))
        centre = place(rng, cx, cy, R, placed, r,
                       lambda x, y, e: math.hypot(x - cx, y - cy) + e < 0.94 * R, 6)
        if not centre:
            continue
        n += 1
        objects.append(dict(id=n, kind="disc", pair=0, cx=centre[0], cy=centre[1], r=r,
                            height=float(rng.uniform(5000, 12000))))
        placed.append((centre[0], centre[1], r))
    geometry = dict(width=width, height=height, dish_cx=cx, dish_cy=cy, dish_r=R, dividers="")
    return width, height, objects, [], geometry, rng


def plate(seed, rows, columns, aspect=PLATE_W / PLATE_H):
    rng = np.random.default_rng(seed)
    scale = 600.0 if rows == 8 else 400.0
    # Imaged at another aspect than 3 : 2 (a tilted camera, pixels that are
    # not square), the plate is stretched in y.
    scale_y = scale * (PLATE_W / PLATE_H) / aspect
    ox, oy = 20.0, 20.0
    width, height = int(PLATE_W * scale + 2 * ox), int(PLATE_H * scale_y + 2 * oy)
    diameter = (0.08 if rows == 8 else 0.16) * scale
    objects = []
    nid = 0
    for i in range(rows):
        for j in range(columns):
            wx = ox + scale * (j * PLATE_W / columns + PLATE_W / columns / 2)
            wy = oy + scale_y * (i * PLATE_H / rows + PLATE_H / rows / 2)
            placed = []
            for _ in range(int(rng.integers(0, 4))):
                r = float(rng.uniform(4, min(9, diameter / 5)))
                for _ in range(200):
                    rho = float(rng.uniform(0, diameter / 2 - r - 3))
                    phi = float(rng.uniform(0, 2 * math.pi))
                    x, y = wx + rho * math.cos(phi), wy + rho * math.sin(phi)
                    if fits(x, y, r, placed, 4):
                        nid += 1
                        objects.append(dict(id=nid, kind="disc", pair=0, cx=x, cy=y, r=r,
                                            height=float(rng.uniform(5000, 12000)),
                                            segment=i * columns + j + 1))
                        placed.append((x, y, r))
                        break
    geometry = dict(width=width, height=height, plate_scale=scale, plate_scale_y=scale_y,
                    plate_x=ox, plate_y=oy)
    return width, height, objects, [], geometry, rng


def main():
    kind, seed, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "dish":
        width, height, objects, bkgs, geometry, rng = dish(seed)
    elif kind == "plate24":
        width, height, objects, bkgs, geometry, rng = plate(seed, 4, 6)
    elif kind == "plate96":
        width, height, objects, bkgs, geometry, rng = plate(seed, 8, 12)
    elif kind == "plate24-1.45":
        width, height, objects, bkgs, geometry, rng = plate(seed, 4, 6, 1.45)
    elif kind == "plate96-1.45":
        width, height, objects, bkgs, geometry, rng = plate(seed, 8, 12, 1.45)
    elif kind == "sizes":
        width, height, objects, bkgs, geometry, rng = sizes(seed)
    elif kind == "rim":
        width, height, objects, bkgs, geometry, rng = rim(seed)
    else:
        sys.exit("unknown kind " + kind)
    grey, labels, mask = render(width, height, objects, rng)
    Image.fromarray(grey).save(folder + "/plate.tif")
    rgb = colour(mask, rng)
    Image.fromarray(rgb, "RGB").save(folder + "/plate.png")
    Image.fromarray(rgb, "RGB").save(folder + "/plate_rgb.tif")
    Image.fromarray(labels).save(folder + "/labels.png")
    if kind == "sizes":
        bright = np.clip(np.rint(grey / 128.0), 0, 255).astype(np.uint8)
        Image.fromarray(255 - bright).save(folder + "/plate_dark.png")
        Image.fromarray(bright).save(folder + "/plate_8bit.tif")
    with open(folder + "/truth.csv", "w") as out:
        out.write("id,kind,pair,cx,cy,r,area,segment,under_bkg\n")
        for o in objects:
            if o["kind"] in ("ring", "mark"):
                continue
            area = int((labels == o["id"]).sum())
            under = 0
            for (l, t, r, b) in bkgs:
                if (labels[t:b + 1, l:r + 1] == o["id"]).any():
                    under = 1
            out.write("%d,%s,%d,%.3f,%.3f,%.3f,%d,%d,%d\n" % (
                o["id"], o["kind"], o["pair"], o["cx"], o["cy"], o["r"], area,
                o.get("segment", 0), under))
    with open(folder + "/geometry.txt", "w") as out:
        for k, v in geometry.items():
            out.write("%s=%s\n" % (k, v))
        for (l, t, r, b) in bkgs:
            out.write("bkg=%d,%d,%d,%d\n" % (l, t, r, b))
    print("ok %d objects" % len(objects))


if __name__ == "__main__":
    main()
