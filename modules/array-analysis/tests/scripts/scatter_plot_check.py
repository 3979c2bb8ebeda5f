# The scatter plots of a slide against numpy. A spots file lists the spots,
# one a line "index probe n0 n1 selected bad0 bad1 guide" (probe: the index
# of the spot's probe in the probe list, -1 for none; n0, n1 the normalized
# values of the two channels; bad quality per channel; guide spots are the
# ones the display excludes). A plot file is what the plot holds, one item
# a line: "map vl vt vr vb dl dt dr db flags" (the view and data rectangle
# of the plot area, the map flags: 0x1 log x, 0x10000 log y), "range l t r
# b" (its data range), "half h" (the marker half size), "cut c0 c1" (the
# cut-offs of the two channels), "plot spots|probes", "scale 0|1" (1:
# log2 of the values) and "point key x y state" for each plotted point
# (key: the spot, a probe's first spot). Commands (argv[1]), each followed
# by one or more jobs:
#   points <spots> <plot>: the points, their states and the data range as
#     numpy finds them; prints "points <n>" and a line per difference.
#   pixels <spots> <plot> <png> <T> <M> <lower> <upper>: the picture (read
#     by Pillow) shows each point's square in the colour of its state and
#     each guide line (the threshold cross at T or "-" for none, the lines
#     y = x*M and x/M, the ratio lines of the colouring at 1, upper and
#     lower) at the pixels numpy computes; prints "pixels <points> <line
#     pixels>" and a line per difference.
#   band <spots> <plot> <l> <t> <r> <b> <replicates> <toggle>: the spots a
#     rubber band of those view pixels leaves selected, in index order; a
#     toggling band gives a second line, the spots selected after it is
#     dragged again.
import sys

import numpy as np

MISSING = 1e100
COLOURS = {0: (0, 0, 255), 1: (255, 255, 0), 2: (255, 0, 0), 3: (255, 0, 255)}
NAMED = {7: (128, 128, 128), 10: (0, 255, 0), 12: (255, 0, 0), 14: (255, 255, 0)}


def read_spots(path):
    rows = [l.split() for l in open(path) if l.strip()]
    return [dict(index=int(r[0]), probe=int(r[1]), n=(float(r[2]), float(r[3])),
                 selected=r[4] == "1", bad=(r[5] == "1", r[6] == "1"), guide=r[7] == "1")
            for r in rows]


def read_plot(path):
    plot = {"points": []}
    for line in open(path):
        item = line.split()
        if not item:
            continue
        if item[0] == "point":
            plot["points"].append((int(item[1]), float(item[2]), float(item[3]), int(item[4])))
        elif item[0] in ("plot",):
            plot[item[0]] = item[1]
        else:
            plot[item[0]] = [float(v) for v in item[1:]]
    return plot


def value(n, scale):
    if scale == 1:
        return -MISSING if n < 1e-10 else float(np.log2(n))
    return n


def defined(v):
    return -MISSING < v < MISSING


class Model:
    def __init__(self, spots, plot):
        self.spots = spots
        self.plot = plot
        self.scale = int(plot["scale"][0])
        self.cut = plot["cut"]
        self.probes = {}
        for s in spots:
            if s["probe"] >= 0:
                self.probes.setdefault(s["probe"], []).append(s)
        vl, vt, vr, vb, dl, dt, dr, db, flags = plot["map"]
        self.view = (int(vl), int(vt), int(vr), int(vb))
        self.data = (dl, dt, dr, db)
        self.logx = int(flags) & 0x1 != 0
        self.logy = int(flags) & 0x10000 != 0

    # The mean of the good spots of a probe in a channel; the first value
    # that is not defined ends it; no good spot: missing.
    def probe_mean(self, probe, channel, values):
        good = [s for s in self.probes[probe] if not s["bad"][channel]]
        if not good:
            return MISSING
        vs = [values(s["n"][channel]) for s in good]
        for v in vs:
            if not defined(v):
                return v
        return float(np.mean(vs))

    def xy(self, s):
        if self.plot["plot"] == "probes":
            return tuple(self.probe_mean(s["probe"], c, lambda n: value(n, self.scale))
                         for c in (0, 1))
        return value(s["n"][0], self.scale), value(s["n"][1], self.scale)

    def inside(self, x, y):
        dl, dt, dr, db = self.data
        return dl <= x <= dr and db <= y <= dt

    def firsts(self):
        return [members[0] for _, members in sorted(self.probes.items())]

    def expected_points(self):
        out = []
        if self.plot["plot"] == "probes":
            for s in self.firsts():
                x, y = self.xy(s)
                if not self.inside(x, y):
                    continue
                members = self.probes[s["probe"]]
                if any(m["selected"] for m in members):
                    state = 3
                elif all(self.probe_mean(s["probe"], c, lambda n: n) > self.cut[c] for c in (0, 1)):
                    state = 1
                else:
                    state = 0
                out.append((s["index"], x, y, state))
            return out
        for s in self.spots:
            if s["guide"]:
                continue
            x, y = self.xy(s)
            if not self.inside(x, y):
                continue
            if s["selected"]:
                state = 3
            elif s["n"][0] > self.cut[0] and s["n"][1] > self.cut[1]:
                state = 1
            elif s["bad"][0] or s["bad"][1]:
                state = 2
            else:
                state = 0
            out.append((s["index"], x, y, state))
        return out

    def expected_range(self):
        pairs = []
        for s in self.spots:
            if self.plot["plot"] == "probes" and (s["guide"] or s["probe"] < 0):
                continue
            x, y = self.xy(s)
            if defined(x) and defined(y):
                pairs.append((x, y))
        xs = np.array([p[0] for p in pairs])
        ys = np.array([p[1] for p in pairs])
        left, right, top, bottom = xs.min(), xs.max(), ys.max(), ys.min()
        if self.logx:
            left = xs[xs > 0].min() if (xs > 0).any() else 1e-10
        if self.logy:
            bottom = ys[ys > 0].min() if (ys > 0).any() else 1e-10
        if right == left:
            right = right + 1
        if top == bottom:
            top = bottom + 1
        return left, top, right, bottom

    # XMap's conversions: the value plus 0.5 truncated toward zero.
    def view_x(self, x):
        vl, vt, vr, vb = self.view
        dl, dt, dr, db = self.data
        if self.logx:
            f = (np.log10(x) - np.log10(dl)) * (vr - vl) / (np.log10(dr) - np.log10(dl)) + vl
        else:
            f = (vr - vl) * (x - dl) / (dr - dl) + vl
        return int(f + 0.5)

    def view_y(self, y):
        vl, vt, vr, vb = self.view
        dl, dt, dr, db = self.data
        if self.logy:
            f = (np.log10(y) - np.log10(dt)) * (vb - vt) / (np.log10(db) - np.log10(dt)) + vt
        else:
            f = (vb - vt) * (y - dt) / (db - dt) + vt
        return int(f + 0.5)

    def data_x(self, p):
        vl, vt, vr, vb = self.view
        dl, dt, dr, db = self.data
        if self.logx:
            return 10 ** ((p - vl) * (np.log10(dr) - np.log10(dl)) / (vr - vl) + np.log10(dl))
        return (p - vl) * (dr - dl) / (vr - vl) + dl

    def data_y(self, p):
        vl, vt, vr, vb = self.view
        dl, dt, dr, db = self.data
        if self.logy:
            return 10 ** ((p - vt) * (np.log10(db) - np.log10(dt)) / (vb - vt) + np.log10(dt))
        return (p - vt) * (db - dt) / (vb - vt) + dt


def close(a, b):
    return a == b or abs(a - b) <= 1e-12 * max(abs(a), abs(b))


def check_points(model, failures):
    want = model.expected_points()
    got = model.plot["points"]
    if [p[0] for p in got] != [p[0] for p in want]:
        failures.append("points %s, expected %s" % ([p[0] for p in got], [p[0] for p in want]))
    else:
        for g, w in zip(got, want):
            if not (close(g[1], w[1]) and close(g[2], w[2]) and g[3] == w[3]):
                failures.append("point %d: %r, expected %r" % (g[0], g[1:], w[1:]))
    rng = model.expected_range()
    if not all(close(a, b) for a, b in zip(model.plot["range"], rng)):
        failures.append("range %r, expected %r" % (model.plot["range"], rng))
    print("points %d" % len(want))


def check_pixels(model, png, lines, failures):
    from PIL import Image

    picture = np.asarray(Image.open(png).convert("RGB")).astype(int)
    h = int(model.plot["half"][0])
    vl, vt, vr, vb = model.view
    covered = np.zeros(picture.shape[:2], dtype=bool)
    owner = {}
    for key, x, y, state in model.expected_points():
        px, py = model.view_x(x), model.view_y(y)
        covered[max(py - 1, 0):py + 2 * h + 2, max(px - 1, 0):px + 2 * h + 2] = True
        for yy in range(py, py + 2 * h + 1):
            for xx in range(px, px + 2 * h + 1):
                owner[(xx, yy)] = state
    squares = 0
    for key, x, y, state in model.expected_points():
        px, py = model.view_x(x) + h, model.view_y(y) + h
        if not (vl <= px <= vr and vt <= py <= vb):
            continue
        want = COLOURS[owner[(px, py)]]
        if tuple(picture[py, px]) != want:
            failures.append("spot %d at (%d, %d): %r, expected %r"
                            % (key, px, py, tuple(picture[py, px]), want))
        squares += 1

    threshold, factor, lower, upper = lines
    log = model.scale == 1
    columns = np.arange(vl, vr + 1)
    xs = np.array([model.data_x(p) for p in columns])
    specs = [(factor, 14), (1 / factor, 14), (1.0, 7), (upper, 12), (lower, 10)]
    paths = []
    for f, colour in specs:
        ys = xs + np.log2(f) if log else xs * f
        paths.append(([model.view_y(y) if model.inside(model.data[0], y) else None for y in ys],
                      colour))
    # Rows each line covers per column (the segment to the next column).
    cover = []
    for ys, _ in paths:
        spans = {}
        for i, y in enumerate(ys):
            if y is None:
                continue
            lo = hi = y
            for j in (i - 1, i + 1):
                if 0 <= j < len(ys) and ys[j] is not None:
                    lo, hi = min(lo, ys[j]), max(hi, ys[j])
            spans[i] = (lo, hi)
        cover.append(spans)
    cross = None
    if threshold != "-":
        t = float(threshold)
        t = (np.log2(t) if t >= 1e-10 else -MISSING) if log else t
        cross = (model.view_x(t), model.view_y(t))
    checked = 0
    for k, (ys, colour) in enumerate(paths):
        n = 0
        for i, y in enumerate(ys):
            col = vl + i
            if y is None or i in (0, len(ys) - 1) or not (vt < y < vb):
                continue
            if covered[y, col]:
                continue
            if cross and (abs(col - cross[0]) <= 1 or abs(y - cross[1]) <= 1):
                continue
            near = False
            for m, spans in enumerate(cover):
                if m == k:
                    continue
                for j in (i - 1, i, i + 1):
                    if j in spans and spans[j][0] - 2 <= y <= spans[j][1] + 2:
                        near = True
            if near:
                continue
            if tuple(picture[y, col]) != NAMED[colour]:
                failures.append("line %d at (%d, %d): %r, expected %r"
                                % (k, col, y, tuple(picture[y, col]), NAMED[colour]))
            n += 1
        if n < 10:
            failures.append("line %d: only %d pixels to check" % (k, n))
        checked += n
    if cross:
        cx, cy = cross
        for yy in range(cy + 3, vb - 1, 7):
            if not covered[yy, cx] and tuple(picture[yy, cx]) != NAMED[14]:
                failures.append("cross at (%d, %d): %r" % (cx, yy, tuple(picture[yy, cx])))
    print("pixels %d %d" % (squares, checked))


def band(model, rect, replicates, toggle):
    l, t, r, b = rect
    xs = sorted((model.data_x(l), model.data_x(r)))
    ys = sorted((model.data_y(t), model.data_y(b)))

    def contains(x, y):
        return xs[0] <= x <= xs[1] and ys[0] <= y <= ys[1]

    selected = {s["index"]: s["selected"] for s in model.spots}
    if model.plot["plot"] == "probes":
        for first in model.firsts():
            members = model.probes[first["probe"]]
            inside = contains(*model.xy(first))
            if toggle and not inside:
                continue
            on = not any(selected[m["index"]] for m in members) if toggle else inside
            for m in members:
                selected[m["index"]] = on
    else:
        for s in model.spots:
            if s["guide"]:
                selected[s["index"]] = False
                continue
            inside = contains(*model.xy(s))
            members = model.probes.get(s["probe"], [])
            if not inside and replicates and len(members) > 1:
                for o in members:
                    if o is s:
                        continue
                    x, y = model.xy(o)
                    if defined(x) and defined(y) and contains(x, y):
                        inside = True
                        break
            if toggle:
                if inside:
                    selected[s["index"]] = not selected[s["index"]]
            else:
                selected[s["index"]] = inside
    for s in model.spots:
        s["selected"] = selected[s["index"]]
    print(" ".join(str(i) for i in sorted(k for k, v in selected.items() if v)))


command, args = sys.argv[1], sys.argv[2:]
size = {"points": 2, "pixels": 7, "band": 8}[command]
for k in range(0, len(args), size):
    job = args[k:k + size]
    model = Model(read_spots(job[0]), read_plot(job[1]))
    failures = []
    if command == "points":
        check_points(model, failures)
    elif command == "pixels":
        check_pixels(model, job[2], [job[3]] + [float(v) for v in job[4:7]], failures)
    else:
        rect, replicates, toggle = [int(v) for v in job[2:6]], job[6] == "1", job[7] == "1"
        band(model, rect, replicates, toggle)
        if toggle:
            band(model, rect, replicates, toggle)
    for f in failures:
        print(f)
