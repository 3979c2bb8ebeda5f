# The ratio rules of the slide and compare probe tables, written down from
# their description with numpy: reads cases "rule m c master-cut client-cut"
# (rule: ratio, delta, expression, pair) from the file argv[1], the maximum,
# lower and upper ratio from argv[2:5], and prints one result a line: a
# number (%.12g, "*" when marked), "--", "not def.", a text, or for the
# spot pairs "skip" (not counted) and "undef" (no value).
import sys

import numpy as np

R, L, U = (float(a) for a in sys.argv[2:5])
BIG = 1e100


def log2(x):
    return -BIG if x < 1e-10 else float(np.log2(x))


def num(v, marked=False):
    if v <= -BIG:
        return "not def."
    if v >= BIG:
        return "--"
    return ("%.12g" % v) + ("*" if marked else "")


def missing(m, c):
    if m >= BIG or c >= BIG:
        return "--"
    if m <= -BIG or c <= -BIG:
        return "not def."
    return None


def ratio(m, c, mc, cc):
    gone = missing(m, c)
    if gone:
        return gone
    if not mc and not cc:
        return "not def." if abs(m) <= 1e-10 else num(c / m)
    if L * m < c < U * m:
        return num(c / m)
    if mc and cc:
        return num(1.0, True)
    if m > 1e-10 and c > 1e-10 and c / m < R:
        return num(c / m)
    return num(R if mc else 1 / R, True)


def delta(m, c, mc, cc):
    gone = missing(m, c)
    if gone:
        return gone
    d = c - m
    if not mc and not cc:
        return num(d)
    if m + log2(L) < c < m + log2(U):
        return num(d)
    if mc and cc:
        return num(0.0, True)
    if abs(d) < log2(R):
        return num(d)
    return num(log2(R) if mc else -log2(R), True)


def expression_of(r):
    if r >= 1:
        return r
    return -BIG if r <= 1e-10 else -1 / r


def expression(m, c, mc, cc):
    if mc and cc:
        return "NO"
    gone = missing(m, c)
    if gone:
        return gone
    if not mc and not cc:
        return "not def." if abs(m) <= 1e-10 else num(expression_of(c / m))
    if L * m < c < U * m:
        return num(expression_of(c / m))
    return "ON" if mc else "OFF"


def pair(x, y, mc, cc):
    if mc and cc:
        return num(0.0)
    if x >= BIG or y >= BIG:
        return "undef"
    if not mc and not cc:
        if x <= 1e-10 or y <= 1e-10:
            return "skip"
        return num(float(np.log2(y)) - float(np.log2(x)))
    if L * x < y < U * x and x > 0:
        return num(float(np.log2(y / x)))
    if x > 1e-10 and y > 1e-10 and abs(log2(y) - log2(x)) < log2(R):
        return num(log2(y) - log2(x))
    return num(log2(R) if mc else -log2(R))


rules = {"ratio": ratio, "delta": delta, "expression": expression, "pair": pair}
for line in open(sys.argv[1]):
    rule, m, c, mc, cc = line.split()
    print(rules[rule](float(m), float(c), mc == "1", cc == "1"))
