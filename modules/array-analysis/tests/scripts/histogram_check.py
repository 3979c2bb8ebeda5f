# The elemental histogram against numpy. argv[1] is the mode, argv[2] a
# file whose first line is "<lower> <upper> <classes>" (the histogram's
# rounded range and class count) and whose further lines are the spots in
# walk order, "<code> <value> <excluded>" (code the getter's answer, 0 for
# a value; excluded 1 for a spot the filter leaves out).
#   counts:          the class counts, numpy.histogram of the values that
#                    count (code 0, not excluded), clipped into the range
#                    as the classes take values at its ends.
#   select <lo> <hi>: the indices of the spots a range selection keeps:
#                    code 0, not excluded, lo <= value <= hi.
# Prints the numbers separated by blanks.
import sys

import numpy

mode, path = sys.argv[1], sys.argv[2]
lines = open(path).read().split("\n")
lower, upper, classes = lines[0].split()
lower, upper, classes = float(lower), float(upper), int(classes)
spots = []
for line in lines[1:]:
    if line.strip():
        code, value, excluded = line.split()
        spots.append((int(code), float(value), excluded == "1"))

if mode == "counts":
    values = numpy.array([v for c, v, e in spots if c == 0 and not e], dtype=float)
    counts, edges = numpy.histogram(values, bins=classes, range=(lower, upper))
    assert len(edges) == classes + 1
    print(" ".join(str(int(c)) for c in counts))
elif mode == "select":
    lo, hi = float(sys.argv[3]), float(sys.argv[4])
    values = numpy.array([v for c, v, e in spots], dtype=float)
    keep = numpy.array([c == 0 and not e for c, v, e in spots]) & (lo <= values) & (values <= hi)
    print(" ".join(str(i) for i in numpy.nonzero(keep)[0]))
