# The pixels of given colours on the first page of a PDF: argv[1] the PDF,
# argv[2] a scratch stem, then the colours as "#rrggbb". Renders the page
# with poppler's pdftoppm (no anti-aliasing), reads the PPM with numpy and
# prints one count per colour, separated by blanks.
import subprocess
import sys

import numpy

pdf, stem = sys.argv[1], sys.argv[2]
subprocess.run(["pdftoppm", "-r", "100", "-aa", "no", "-aaVector", "no", "-f", "1", "-l", "1",
                "-singlefile", pdf, stem], check=True)
data = open(stem + ".ppm", "rb").read()
parts = data.split(maxsplit=4)
width, height = int(parts[1]), int(parts[2])
pixels = numpy.frombuffer(parts[4][:width * height * 3], dtype=numpy.uint8).reshape(-1, 3)
counts = []
for colour in sys.argv[3:]:
    rgb = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    counts.append(int(numpy.all(pixels == rgb, axis=1).sum()))
print(" ".join(str(c) for c in counts))
