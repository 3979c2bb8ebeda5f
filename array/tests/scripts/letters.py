# Bijective base 26 letter labels (0 -> A, 25 -> Z, 26 -> AA, 702 -> AAA)
# for 0 to the number given, one per line.
import sys


def letters(n):
    s = ""
    n += 1
    while n > 0:
        n, r = divmod(n - 1, 26)
        s = chr(ord("A") + r) + s
    return s


for n in range(int(sys.argv[1]) + 1):
    print(letters(n))
