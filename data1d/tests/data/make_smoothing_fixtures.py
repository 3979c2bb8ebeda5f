#!/usr/bin/python3
# Writes smoothing_fixtures.txt: SciPy's results for the smoothing and array
# tools on one synthetic lane profile, which the tests compare against.
# Run from this folder when SciPy is installed (Debian: python3-scipy):
#   ./make_smoothing_fixtures.py > smoothing_fixtures.txt
# Each line is a name and its values; the first line is the input profile.
import numpy as np
from scipy import ndimage, signal
from scipy.special import comb

rng = np.random.default_rng(20261216)
n = 400
i = np.arange(n)
x = 50 + 0.05 * i
for centre, height, sd in ((60, 400, 4), (150, 900, 9), (230, 250, 2.5), (320, 600, 15)):
    x = x + height * np.exp(-0.5 * ((i - centre) / sd) ** 2)
x = x + rng.normal(scale=12.0, size=n)

lines = [("input", x)]


def binomial(fwhm):
    # The library's mask width: 2 + trunc(0.75 fwhm), made odd.
    w = 2 + int(0.75 * fwhm)
    if w % 2 == 0:
        w += 1
    mask = np.array([comb(w - 1, k, exact=True) for k in range(w)], dtype=float)
    return ndimage.convolve1d(x, mask / mask.sum(), mode="reflect")


for fwhm in (4, 20, 133):
    lines.append(("binomial_fwhm%d" % fwhm, binomial(fwhm)))

for width in (5, 41):
    lines.append(("median_width%d" % width, ndimage.median_filter(x, size=width, mode="nearest")))

# Local least squares over 2 trunc(fwhm / 2) + 1 samples, the ends mirrored
# with the edge sample repeated: Savitzky-Golay coefficients convolved in
# SciPy's "reflect" mode.
for fwhm, degree in ((11, 2), (20, 4), (33, 3)):
    h = int(fwhm * 0.5)
    coeffs = signal.savgol_coeffs(2 * h + 1, degree)
    lines.append(("savgol_fwhm%d_degree%d" % (fwhm, degree),
                  ndimage.convolve1d(x, coeffs, mode="reflect")))

# A parabola over each window clamped to the profile, evaluated at its centre.
a = 5
quad = np.empty(n)
for k in range(n):
    lo, hi = max(0, k - a), min(n - 1, k + a)
    c = np.polyfit(np.arange(lo, hi + 1) - k, x[lo:hi + 1], 2)
    quad[k] = c[2]
lines.append(("quadrat_fwhm10", quad))

# The rolling disk: a grey opening with the half circle as non-flat
# element; positions beyond the profile take no part (infinite padding).
for r in (7, 30):
    L = 2 * r
    disk = np.sqrt(np.arange(L) * (2 * r - np.arange(L)))
    padded = np.concatenate([np.full(L, np.inf), x, np.full(L, np.inf)])
    eroded = ndimage.grey_erosion(padded, structure=disk, size=L, mode="constant", cval=np.inf)
    eroded = np.where(np.isfinite(eroded), eroded, -np.inf)
    opened = ndimage.grey_dilation(eroded, structure=disk, size=L, mode="constant", cval=-np.inf)
    lines.append(("disk_radius%d" % r, opened[L:L + n]))

for name, values in lines:
    print(name, " ".join("%.17g" % v for v in values))
