#pragma once
// The lane, band and baseline finders: a parameter set per finder (params),
// which keeps the finder's settings as one text line that begins with its
// id and creates its searcher, and the searchers: the ZD band, baseline and
// lane finders (zd), the QRV finders of thin-layer and crystallography
// plates (qrv) and the XM lane finder of gels and blots (xm). The finders
// keep no state between searches, create no threads and store nothing.
//
// Rules that hold across the library:
// - Parameter texts split at every single blank (two blanks delimit an empty
//   token); numbers are read from the start of a token as atof and strtol
//   read them, integers clamped to 32 bits, 16-bit fields saturated.
//   Values are kept as read; a searcher refuses (XERR_NOTPROCESSED) what it
//   cannot work with: a negative smoothing width (ZD band and baseline
//   finders, the ZD lane finder), a lane width below one pixel (XM and ZD
//   lane finders). The ZD sets read a level as (value + 0.5) truncated, so a
//   negative level moves toward 0 with every reading.
// - Band finders add bands with PeakList::AddPeakCheckingOverlap(start, end,
//   value): the band list keeps the value as the band's threshold and takes
//   (start + end) / 2 as its position.
// - The XM strips' peak ranking (PeakIsBetter) is no strict weak ordering:
//   nothing sorts by it. The best peak of a strip and the best strip of an
//   iteration are found by one scan that takes an element whenever it ranks
//   before the best so far, in list (strip position) order.
// - Other sorts of the XM lane finder (bands by top or left, lanes by left,
//   centres along the lane) are stable: elements of equal key keep their
//   order.
// - Pixels reach the finders as whole runs of a row through the image
//   library's area processors: a row's activities are read once; strip sums
//   come from running sums of the row.
// - A baseline finder clears only the nodes of the line it fills: the line
//   keeps its lane id and channel.
// - Work vectors that every search of a lane list needs again (the ZD
//   finders' smoothed profile and derivatives, the XM strips' peak list)
//   are kept per thread from one search to the next.
// - The QRV finders: a lane search refuses (XERR_NOTPROCESSED) a half lane
//   width that is negative, not a number or wider than the rectangle, and
//   an image without raw data; it finds no lanes (and succeeds) when no
//   strip can be sampled or a strip's lane width is below one display
//   pixel. The baseline finder refuses a flat profile and a disk of no
//   radius, leaving the line without nodes; the band finder refuses a
//   background shorter than the profile and a profile too short for its
//   smoothing and derivative. In every band search the peak recognition
//   factor follows FactorForDeletingMinima (the TLC sensitivity).
// - QRV lane points lie at the strip's sample below the lane centre (the
//   centre truncated): half a sample before the centre on average. Smoothed
//   lanes are matched across strips by lane index; a lane with fewer than
//   three points keeps its straight course.
// - QRV transfers between strips choose only lanes of index below 100; a
//   strip's penalty of a distance beyond two grid constants folds it back
//   between one and two grid constants, and is 0 without a positive grid
//   constant.
