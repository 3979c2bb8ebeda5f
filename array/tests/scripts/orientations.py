# The eight orientations and rotation operations of a matrix description
# as numpy array operations on the cell indexes of an R x C matrix (the
# arguments, 3 x 4 without them), for the matrix description tests. Prints:
#   L o <matrix index of each logical cell, row by row>      (logical layout)
#   T t <matrix index of the cell now at each place>         (turned matrix)
#   C o v <index in a matrix of orientation v for each cell>  (conversion)
#   O o t <orientation after turning orientation o by t>
import sys
import numpy as np

R, C = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) > 2 else (3, 4)
M = np.arange(R * C).reshape(R, C)


def logical(o, a):
    # Orientation o: where each cell of a matrix appears in logical order.
    return [a, np.flipud(a), np.rot90(a, 1), np.fliplr(np.rot90(a, 1)),
            np.rot90(a, 2), np.fliplr(a), np.rot90(a, -1), a.T][o]


def turned(t, a):
    # Rotation operation t: the matrix after its cells have moved.
    return [a, np.flipud(a), np.rot90(a, -1), a[::-1, ::-1].T,
            np.rot90(a, 2), np.fliplr(a), np.rot90(a, 1), a.T][t]


def line(*items):
    print(" ".join(str(x) for x in items))


for o in range(8):
    print("L", o, " ".join(str(int(x)) for x in logical(o, M).ravel()))
for t in range(8):
    print("T", t, " ".join(str(int(x)) for x in turned(t, M).ravel()))
for o in range(8):
    lo = logical(o, M)
    for v in range(8):
        # A matrix of orientation v with the same logical layout.
        swapped = v in (2, 3, 6, 7)
        shape = (lo.shape[1], lo.shape[0]) if swapped else lo.shape
        other = np.arange(shape[0] * shape[1]).reshape(shape)
        lv = logical(v, other)
        conv = np.zeros(R * C, dtype=int)
        conv[lo.ravel()] = lv.ravel()
        print("C", o, v, " ".join(str(int(x)) for x in conv))
for o in range(8):
    lo = logical(o, M)
    for t in range(8):
        tm = turned(t, M)
        found = [n for n in range(8)
                 if logical(n, tm).shape == lo.shape and (logical(n, tm) == lo).all()]
        line("O", o, t, found[0] if found else -1)
