# The squared correlation of the duplicate pairs, as R computes it: the
# pairs "x y" one a line in the file commandArgs()[1]; prints cor(x, y)^2.
args <- commandArgs(trailingOnly = TRUE)
pairs <- read.table(args[1])
cat(sprintf("%.15g\n", cor(pairs[[1]], pairs[[2]])^2))
