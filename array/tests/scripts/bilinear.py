# Seeded random convex quadrilaterals (corners top-left, bottom-left,
# bottom-right, top-right) and targets, and points mapped by the bilinear
# formula from (e, f) on the source to the same (e, f) on the target. Only
# points more than one pixel inside every side of the source are printed:
#   Q s0x s0y s1x s1y s2x s2y s3x s3y d0x ... d3y
#   P px py qx qy
import sys
import numpy as np

rng = np.random.default_rng(int(sys.argv[1]))
count = int(sys.argv[2])


def bilinear(c, e, f):
    c0, c1, c2, c3 = c
    return c0 + e * (1 - f) * (c1 - c0) + f * (c3 - c0) + e * f * (c2 - c3)


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def inside_by(c, p):
    # The least distance of p to the lines through the four sides, signed
    # positive inside (in this corner order the cross products of a convex
    # outline are negative).
    d = []
    for i in range(4):
        a, b = c[i], c[(i + 1) % 4]
        d.append(-cross(b - a, p - a) / np.hypot(*(b - a)))
    return min(d) if all(x > 0 for x in d) else -1


def convex(c):
    s = [cross(c[(i + 1) % 4] - c[i], c[(i + 2) % 4] - c[(i + 1) % 4]) for i in range(4)]
    return all(x < 0 for x in s)


def shape(kind):
    w, h = rng.uniform(40, 900, 2)
    x, y = rng.uniform(-200, 2000, 2)
    base = np.array([[x, y], [x, y + h], [x + w, y + h], [x + w, y]])
    if kind == 0:
        return base + rng.uniform(-0.25, 0.25, (4, 2)) * [[w, h]]
    if kind == 1:
        # strongly sheared parallelogram, slightly spoilt
        shear = rng.uniform(-2.5, 2.5) * h
        c = base + [[0, 0], [shear, 0], [shear, 0], [0, 0]]
        return c + rng.uniform(-1.5, 1.5, (4, 2))
    # a narrow trapezoid: one side much shorter than the other
    c = base.copy()
    c[2, 1] = c[3, 1] + h * rng.uniform(0.03, 0.2)
    return c + rng.uniform(-2, 2, (4, 2))


made = 0
while made < count:
    kind = made % 3
    s = shape(kind)
    d = shape(rng.integers(0, 3))
    if not convex(s) or not convex(d):
        continue
    print("Q", " ".join(repr(float(v)) for v in np.concatenate([s.ravel(), d.ravel()])))
    for _ in range(40):
        e, f = rng.uniform(0, 1, 2)
        p = bilinear(s, e, f)
        if inside_by(s, p) <= 1.0:
            continue
        q = bilinear(d, e, f)
        print("P", repr(float(p[0])), repr(float(p[1])), repr(float(q[0])), repr(float(q[1])))
    made += 1
