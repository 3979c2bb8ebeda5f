# The spot names of GenePix array lists as limma's readGAL reads them, for
# each list named: one line per spot, tab-separated,
#   <path> <block> <row> <column> <name> <id>
# Usage: Rscript gal_names.R <list.gal>...
suppressMessages(library(limma))
for (path in commandArgs(trailingOnly = TRUE)) {
  gal <- readGAL(path)
  writeLines(paste(path, gal$Block, gal$Row, gal$Column, gal$Name, gal$ID, sep = "\t"))
}
