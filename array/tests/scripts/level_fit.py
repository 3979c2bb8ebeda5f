#!/usr/bin/env python3
"""The binned two-component hard EM of a level histogram, transcribed with
numpy from the fit's description: trimming, start values, memberships
rounded to whole counts, updates with every level a bin from its activity to
the next one's (bins of zero width left out of the deviations), stop when
the six numbers repeat. Input: a file with the counts on line 1 and the
activities on line 2 ("-" for the levels themselves). Output: the iteration
count and weight, mean, deviation of A then B, in repr form.
"""

import math
import sys

import numpy as np


def density(mean, sd, x):
    if not sd > 1e-10:
        return 1.0 if x == mean else 0.0
    t = (x - mean) / sd
    return math.exp(-0.5 * t * t) / (sd * 2.506628274631)


def bin_dev(h, x, centre, lo, hi):
    s = 0.0
    n = 0.0
    for q in range(lo, hi + 1):
        w = x[q + 1] - x[q]
        if w == 0:
            continue
        a = x[q + 1] - centre
        b = x[q] - centre
        s += h[q] * (a * a * a - b * b * b) / (3 * w)
        n += h[q]
    return math.sqrt(s / n if n != 0 else s)


def main():
    lines = open(sys.argv[1]).read().split("\n")
    c = np.array([float(v) for v in lines[0].split()])
    L = len(c)
    x = np.arange(L, dtype=float) if lines[1].strip() == "-" else np.array([float(v) for v in lines[1].split()])
    maximum = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    used = np.nonzero(c > 0)[0]
    first, last = int(used[0]), int(used[-1])
    j = next((i for i in range(first + 1, last) if c[i] > 0), first + 1)
    low = x[j]
    sd_low = bin_dev(c, x, low, first + 1, last - 2)
    k = next((i for i in range(last - 1, first, -1) if c[i] > 0), last - 1)
    high = x[k]
    sd_high = bin_dev(c, x, high, first + 1, last - 1)
    w_low = w_high = 0.0
    for i in range(first, last + 1):
        if x[i] < low + 3 * sd_low:
            w_low += c[i]
        if x[i] > high - 3 * sd_high:
            w_high += c[i]
    A, B = (w_low, low, sd_low), (w_high, high, sd_high)
    if not x[L - 1] > x[0]:
        A, B = B, A
    hA = np.zeros(L)
    hB = np.zeros(L)

    def memberships():
        for i in range(first, last + 1):
            a = A[0] * density(A[1], A[2], x[i])
            b = B[0] * density(B[1], B[2], x[i])
            s = a + b
            sa = a / s if s > 1e-10 else (1.0 if a > b else 0.0)
            sb = b / s if s > 1e-10 else (1.0 if b > a else 0.0)
            hA[i] = math.floor(c[i] * sa + 0.5)
            hB[i] = math.floor(c[i] * sb + 0.5)

    def update(h):
        H = 0.0
        total = 0.0
        for r in range(first + 1, last):
            H += h[r]
            total += h[r] * (x[r] + x[r + 1]) / 2
        mean = total / H if H != 0 else total
        return (h[first] + h[last] + H, mean, bin_dev(h, x, mean, first + 1, last - 1))

    memberships()
    n = maximum
    for i in range(maximum):
        a, b = update(hA), update(hB)
        same = a == A and b == B
        A, B = a, b
        if same:
            n = i
            break
        memberships()
    print(n, " ".join(repr(float(v)) for v in A + B))


if __name__ == "__main__":
    main()
