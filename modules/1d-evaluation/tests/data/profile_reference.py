#!/usr/bin/env python3
"""Reference profiles of lanes over a grey TIFF, for the profile sampling
tests: reads the image with tifffile and prints one line per lane given as
a JSON list on the command line, each a blank-separated list of values.

A lane is {"kind": "column"|"row"|"line", "nodes": [[x, y], ...], "half": W}.
- "column": a vertical lane from (x, y0) to (x, y1): the sums of the rows
  y0 .. y1 over the columns x - W .. x + W (numpy, exact);
- "row": a horizontal lane from (x0, y) to (x1, y): the sums of the columns
  x0 .. x1 over the rows y - W .. y + W;
- "line": a poly-line lane: skimage.measure.profile_line on each segment
  (linewidth 2 W + 1, summed across, bilinear, zero outside), the segment
  from node a to node b resampled linearly onto the samples from a's to b's
  position along the lane (the rounded cumulative length), one sample per
  position, the shared node once.
"""

import json
import sys

import numpy as np
import tifffile
from skimage.measure import profile_line


def column(a, lane):
    (x, y0), (_, y1) = lane["nodes"]
    w = lane["half"]
    return a[y0 : y1 + 1, x - w : x + w + 1].astype(np.float64).sum(axis=1)


def row(a, lane):
    (x0, y), (x1, _) = lane["nodes"]
    w = lane["half"]
    return a[y - w : y + w + 1, x0 : x1 + 1].astype(np.float64).sum(axis=0)


def line(a, lane):
    nodes = [np.array(n, dtype=np.float64) for n in lane["nodes"]]
    w = lane["half"]
    lengths = [0.0]
    for p, q in zip(nodes, nodes[1:]):
        lengths.append(lengths[-1] + float(np.hypot(*(q - p))))
    positions = [int(np.floor(l + 0.5)) for l in lengths]
    out = np.zeros(int(lengths[-1] + 1.5))
    for i, (p, q) in enumerate(zip(nodes, nodes[1:])):
        prof = profile_line(
            a.astype(np.float64),
            (p[1], p[0]),
            (q[1], q[0]),
            linewidth=2 * w + 1,
            order=1,
            mode="constant",
            cval=0.0,
            reduce_func=np.sum,
        )
        first, last = positions[i], positions[i + 1]
        target = np.linspace(0.0, 1.0, last - first + 1)
        source = np.linspace(0.0, 1.0, len(prof))
        out[first : last + 1] = np.interp(target, source, prof)
    return out


def main():
    a = tifffile.imread(sys.argv[1])
    for lane in json.loads(sys.argv[2]):
        values = {"column": column, "row": row, "line": line}[lane["kind"]](a, lane)
        print(" ".join(repr(float(v)) for v in values))


if __name__ == "__main__":
    main()
