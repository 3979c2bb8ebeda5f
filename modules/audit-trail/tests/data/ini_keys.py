#!/usr/bin/env python3
"""The keys of one group of an ini file as Python's configparser reads it.

  ini_keys.py FILE GROUP
      one line "key=value" per key of the group, in file order, the key
      as written.
"""

import configparser
import sys


def main():
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(sys.argv[1], encoding="latin-1") as f:
        parser.read_file(f)
    for key, value in parser.items(sys.argv[2]):
        print("%s=%s" % (key, value))


if __name__ == "__main__":
    main()
