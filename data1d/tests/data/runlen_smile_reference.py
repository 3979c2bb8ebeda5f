#!/usr/bin/env python3
"""Run lengths of the bands of a gel with vertical lanes, by the model of the
run-length calibration, for the geometry tests: marker lanes with the sizes
of their bands, other lanes with band positions, the equation
"Hyperbolic Regression" (position = c0 + c1 / size, least squares).

Input (JSON, first argument): {"height": H, "markers": [{"x": X, "bands":
[[position, size], ...]}, ...], "lanes": [{"x": X, "bands": [position, ...]},
...]}, marker lanes in the order of x.

Model:
- each marker lane's own fit, and the fit of the combined table (every size
  at the mean of its positions over the marker lanes);
- the grid: step = H // d + 1 with d = H // 10 or at least 100, points
  k * step - H // 4 for k < (H // step) * 3 // 2 + 1, each given the size the
  combined fit puts there (none where that size is not positive);
- a grid size's position on a marker lane by that lane's fit; on another
  lane the positions of the marker lanes carried across: one marker lane
  straight across, two along the straight line through both (a lane beyond
  them from the nearer one), three along the circle through the three
  points, on the arc that passes through them;
- a band gets its size through the lane's grid: its position is carried by
  linear interpolation between the neighbouring grid points onto the
  nearest marker lane (of equal distances the first), whose own fit gives
  the size; a band outside the increasing run of its lane's grid positions
  around the markers gets none.

Prints one line per lane: the sizes of its bands, "nan" for none.
"""

import json
import sys

import numpy as np


def fit(sizes, positions):
    c1, c0 = np.polyfit(1.0 / np.asarray(sizes, float), np.asarray(positions, float), 1)
    return c0, c1


def carried(markers, grids, x):
    xs = [m["x"] for m in markers]
    if len(markers) == 1:
        return grids[0].copy()
    if len(markers) == 2:
        if x <= xs[0]:
            return grids[0].copy()
        if x >= xs[1]:
            return grids[1].copy()
        t = (x - xs[0]) / (xs[1] - xs[0])
        return grids[0] + t * (grids[1] - grids[0])
    out = np.full(len(grids[0]), np.nan)
    for k in range(len(out)):
        (x1, x2, x3), (y1, y2, y3) = xs, (g[k] for g in grids)
        a = np.array([[x2 - x1, y2 - y1], [x3 - x1, y3 - y1]], float)
        b = 0.5 * np.array(
            [x2 * x2 - x1 * x1 + y2 * y2 - y1 * y1, x3 * x3 - x1 * x1 + y3 * y3 - y1 * y1]
        )
        if not np.all(np.isfinite(a)):
            continue
        cx, cy = np.linalg.solve(a, b)
        r2 = (x1 - cx) ** 2 + (y1 - cy) ** 2
        h = np.sqrt(r2 - (x - cx) ** 2)
        out[k] = cy + h if y2 > cy else cy - h
    return out


def main():
    gel = json.loads(sys.argv[1])
    height = gel["height"]
    markers = gel["markers"]
    own = [fit([s for _, s in m["bands"]], [p for p, _ in m["bands"]]) for m in markers]
    table = {}
    for m in markers:
        for p, s in m["bands"]:
            table.setdefault(s, []).append(p)
    sizes = sorted(table)
    c0, c1 = fit(sizes, [np.mean(table[s]) for s in sizes])

    d = height // 10 if height // 10 >= 100 else 100
    step = height // d + 1
    count = (height // step) * 3 // 2 + 1
    x = np.arange(count) * step - height // 4
    v = (x - c0) / c1
    grid = np.where(v > 0, 1.0 / np.where(v > 0, v, 1.0), np.nan)
    grids = [a0 + a1 / grid for a0, a1 in own]
    mid = int(np.nanargmin(np.abs(grids[0] - np.mean([p for p, _ in markers[0]["bands"]]))))

    for lane in gel["lanes"]:
        g = carried(markers, grids, lane["x"])
        lo = mid
        while lo > 0 and np.isfinite(g[lo - 1]) and g[lo - 1] < g[lo]:
            lo -= 1
        hi = mid
        while hi + 1 < count and np.isfinite(g[hi + 1]) and g[hi + 1] > g[hi]:
            hi += 1
        near = min(range(len(markers)), key=lambda i: abs(markers[i]["x"] - lane["x"]))
        target = grids[near]
        out = []
        for p in lane["bands"]:
            if not (g[lo] <= p <= g[hi]):
                out.append("nan")
                continue
            k = lo + int(np.searchsorted(g[lo : hi + 1], p, side="right")) - 1
            k = min(k, hi - 1)
            q = target[k] + (p - g[k]) * (target[k + 1] - target[k]) / (g[k + 1] - g[k])
            a0, a1 = own[near]
            out.append(repr(float(a1 / (q - a0))) if q > a0 else "nan")
        print(" ".join(out))


main()
