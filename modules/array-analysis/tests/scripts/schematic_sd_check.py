#!/usr/bin/python3
# The mean of the values given as arguments and the mean minus and plus
# three sample standard deviations (numpy, divisor n - 1), as the
# schematic's standard-deviation labels at pitch 3.0 show them.
import sys

import numpy

values = numpy.array([float(a) for a in sys.argv[1:]])
mean = values.mean()
sd = values.std(ddof=1)
print("%.12f %.12f %.12f" % (mean, mean - 3 * sd, mean + 3 * sd))
