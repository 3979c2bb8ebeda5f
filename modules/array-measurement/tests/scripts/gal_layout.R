# The layout of GenePix array lists as limma reads them, for each list
# named: readGAL's spot lines per block (spot rows and columns, spot
# count), getLayout over the whole list and getLayout2 from the block
# definitions of the header.
#   file <path>
#   layout <ngrid.r> <ngrid.c> <nspot.r> <nspot.c>
#   layout2 <ngrid.r> <ngrid.c> <nspot.r> <nspot.c>
#   block <number> <rows> <columns> <spots>
# Usage: Rscript gal_layout.R <list.gal>...
suppressMessages(library(limma))
for (path in commandArgs(trailingOnly = TRUE)) {
  cat("file", path, "\n")
  gal <- readGAL(path)
  l <- getLayout(gal)
  cat("layout", l$ngrid.r, l$ngrid.c, l$nspot.r, l$nspot.c, "\n")
  l2 <- getLayout2(path)
  cat("layout2", l2$ngrid.r, l2$ngrid.c, l2$nspot.r, l2$nspot.c, "\n")
  for (b in sort(unique(gal$Block))) {
    s <- gal[gal$Block == b, ]
    cat("block", b, max(s$Row), max(s$Column), nrow(s), "\n")
  }
}
