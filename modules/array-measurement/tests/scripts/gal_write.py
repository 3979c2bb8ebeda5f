#!/usr/bin/env python3
"""Writes a GenePix array list (ATF 1.0) of a known layout and prints the
layout it wrote, one line per block:

    block <number> <left> <top> <right> <bottom> <rows> <columns>

the outline in micrometres as the block definition gives it (positions and
spacings rounded half away from zero, half spacings whole), then one line
    spots <count>

Usage: gal_write.py <out.gal> <layout> [options]
layouts: raster (2 x 2 blocks), tabs (the same, tab-separated block values),
decimal (the same, positions and spacings with decimals), twofields (4 x 12
blocks as two 4 x 6 rasters side by side, another gap between them), uneven
(2 x 3 blocks, the second column gap wider than the first), big
(12 x 4 blocks of 25 x 50 spots, 60,000 spots).
options: watermark (a correct "Watermark" header), lf (line ends LF, else
CR LF), extra (a further column "Annotation"), url (a URL header naming the
ID column), noquotes (no double quotes around the header records).
"""
import hashlib
import math
import sys


def half_away(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def layout(kind):
    """Blocks as (number, x, y, diameter, columns, hspacing, rows, vspacing)."""
    blocks = []
    if kind in ("raster", "tabs", "decimal"):
        hs, vs = (200.4, 199.6) if kind == "decimal" else (200, 200)
        for r in range(2):
            for c in range(2):
                x = 1000 + c * 1100 + (0.5 if kind == "decimal" else 0)
                y = 2000 + r * 850 + (0.25 if kind == "decimal" else 0)
                blocks.append((len(blocks) + 1, x, y, 100, 4, hs, 3, vs))
    elif kind == "twofields":
        # Blocks of 2 rows x 3 spots, 150 apart: 450 x 300 outlines.
        for r in range(4):
            for c in range(12):
                field, k = divmod(c, 6)
                x = 500 + field * (6 * 450 + 5 * 200 + 700) + k * (450 + 200)
                y = 800 + r * (300 + 180)
                blocks.append((len(blocks) + 1, x, y, 90, 3, 150, 2, 150))
    elif kind == "uneven":
        # 2 x 3 blocks of 2 rows x 3 spots, 100 apart (300 x 200 outlines),
        # the gaps between the columns 100 and 250.
        for r in range(2):
            for x in (1000, 1400, 1950):
                blocks.append((len(blocks) + 1, x, 1000 + r * 350, 80, 3, 100, 2, 100))
    elif kind == "big":
        for r in range(12):
            for c in range(4):
                x = 1500 + c * (50 * 50 + 250)
                y = 1500 + r * (25 * 50 + 250)
                blocks.append((len(blocks) + 1, x, y, 40, 50, 50, 25, 50))
    else:
        raise SystemExit("unknown layout " + kind)
    return blocks


def digest_lines(lines, end):
    """The watermark's MD5: every line as written, the watermark's value
    replaced by X up to the next double quote, each line's end."""
    md5 = hashlib.md5()
    for line in lines:
        raw = line
        parsed = raw.replace('"', "")
        eq = parsed.find("=")
        if eq >= 0 and parsed[:eq] == "Watermark":
            at = raw.find("=") + 1
            stop = raw.find('"', at)
            stop = len(raw) if stop < 0 else stop
            raw = raw[:at] + "X" * (stop - at) + raw[stop:]
        md5.update(raw.encode("cp1252") + end)
    return md5.hexdigest()


def main():
    out, kind = sys.argv[1], sys.argv[2]
    options = set(sys.argv[3:])
    end = b"\n" if "lf" in options else b"\r\n"
    q = "" if "noquotes" in options else '"'
    blocks = layout(kind)
    sep = "\t" if kind == "tabs" else ", "
    columns = ["Block", "Column", "Row", "Name", "ID"]
    if "extra" in options:
        columns.append("Annotation")
    records = [
        "Type=GenePix ArrayList V1.0",
        "BlockCount=%d" % len(blocks),
        "BlockType=0",
        "Supplier=Vexa test spotter",
        "ArrayName=%s layout" % kind,
    ]
    if "url" in options:
        records.append("URL=http://genes.example/find?db=1&id=%22[ID]%22&x=2")
    for b in blocks:
        values = [b[1], b[2], b[3], b[4], b[5], b[6], b[7]]
        records.append("Block%d=%s" % (b[0], sep.join("%g" % v for v in values)))
    if "watermark" in options:
        records.append("Watermark=" + "0" * 32)
    lines = ["ATF\t1.0", "%d\t%d" % (len(records), len(columns))]
    lines += [q + r + q for r in records]
    lines.append("\t".join(q + c + q for c in columns))
    count = 0
    for b in blocks:
        for row in range(1, b[6] + 1):
            for col in range(1, b[4] + 1):
                name = "gene %d-%d-%d" % (b[0], row, col)
                ident = "ID%05d" % (count + 1)
                fields = [str(b[0]), str(col), str(row), '"' + name + '"', ident]
                if "extra" in options:
                    fields.append("note %d" % count)
                lines.append("\t".join(fields))
                count += 1
    if "watermark" in options:
        mark = digest_lines(lines, end)
        lines = [l.replace("Watermark=" + "0" * 32, "Watermark=" + mark) for l in lines]
    with open(out, "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + end)
    for b in blocks:
        number, x, y, d, nc, hs, nr, vs = b
        x, y, hs, vs = half_away(x), half_away(y), half_away(hs), half_away(vs)
        left, top = x - hs // 2, y - vs // 2
        right = x + hs // 2 + (nc - 1) * hs
        bottom = y + vs // 2 + (nr - 1) * vs
        print("block %d %d %d %d %d %d %d" % (number, left, top, right, bottom, nr, nc))
    print("spots %d" % count)


main()
