# Seeded random convex quadrilaterals (corners top-left, bottom-left,
# bottom-right, top-right), a row or column line at a fraction t0 and a
# point on it; numpy's roots of the line condition K t^2 + L t + M = 0 give
# the fraction again:
#   c0x c0y c1x c1y c2x c2y c3x c3y px py row t
# (row 1 for a row line, 0 for a column line; t the root in (0, 1)).
import sys
import numpy as np

rng = np.random.default_rng(int(sys.argv[1]))
count = int(sys.argv[2])


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def convex(c):
    signs = [cross(c[(i + 1) % 4] - c[i], c[(i + 2) % 4] - c[(i + 1) % 4]) for i in range(4)]
    return all(s < -1e3 for s in signs) or all(s > 1e3 for s in signs)


printed = 0
while printed < count:
    base = np.array([[0, 0], [0, 1], [1, 1], [1, 0]], float) * rng.uniform(50, 2000, 2)
    c = base + rng.uniform(-40, 40, (4, 2)) + rng.uniform(-500, 500, 2)
    if not convex(c):
        continue
    row = printed % 2 == 0
    t0 = rng.uniform(0.05, 0.95)
    s = rng.uniform(0.0, 1.0)
    if row:
        start, end = c[0] + t0 * (c[1] - c[0]), c[3] + t0 * (c[2] - c[3])
    else:
        start, end = c[0] + t0 * (c[3] - c[0]), c[1] + t0 * (c[2] - c[1])
    p = start + s * (end - start)
    A, B, Q = c[1] - c[0], c[3] - c[0], p - c[0]
    if row:
        C = c[2] - c[3]
        K, L, M = cross(A, C), cross(A, B) + cross(C - A, Q), cross(B, Q)
    else:
        D = c[2] - c[1]
        K, L, M = cross(B, D), cross(B, A) + cross(D - B, Q), cross(A, Q)
    roots = np.roots([K, L, M]) if abs(K) > 1e-10 else np.array([-M / L])
    inside = [r.real for r in np.atleast_1d(roots) if abs(r.imag) < 1e-12 and 0 < r.real < 1]
    if len(inside) != 1:
        continue
    print(" ".join("%.17g" % v for v in list(c.ravel()) + list(p)), 1 if row else 0,
          "%.17g" % inside[0])
    printed += 1
