# Weighted least-squares fits of measured positions on expected ones, for
# the position-rating tests. Reads lines "ex ey mx my w" from each file named
# by the arguments and prints, after a line "N <index>", from numpy's lstsq
# on the weighted system,
#   G a b c d e g    the general fit mx = a ex + b ey + c, my = d ex + e ey + g
#   S alpha beta tx ty
#                    the similarity mx = alpha ex - beta ey + tx,
#                                   my = beta ex + alpha ey + ty
import sys
import numpy as np

for index, path in enumerate(sys.argv[1:]):
    print("N", index)
    data = np.loadtxt(path, ndmin=2)
    ex, ey, mx, my, w = data.T
    sw = np.sqrt(w)

    A = np.column_stack([ex, ey, np.ones_like(ex)]) * sw[:, None]
    px = np.linalg.lstsq(A, mx * sw, rcond=None)[0]
    py = np.linalg.lstsq(A, my * sw, rcond=None)[0]
    print("G", *("%.12g" % v for v in (px[0], px[1], px[2], py[0], py[1], py[2])))

    # Unknowns alpha, beta, tx, ty; two rows per pair.
    rows = []
    rhs = []
    for i in range(len(ex)):
        rows.append(np.array([ex[i], -ey[i], 1, 0]) * sw[i])
        rhs.append(mx[i] * sw[i])
        rows.append(np.array([ey[i], ex[i], 0, 1]) * sw[i])
        rhs.append(my[i] * sw[i])
    s = np.linalg.lstsq(np.array(rows), np.array(rhs), rcond=None)[0]
    print("S", *("%.12g" % v for v in s))
