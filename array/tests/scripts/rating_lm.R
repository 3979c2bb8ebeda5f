# The weighted least-squares fit of measured on expected positions by lm
# with a matrix response: lm(cbind(mx, my) ~ ex + ey, weights = w). Reads
# the files given (lines "ex ey mx my w") and prints per file
# "G c a b g d e" for mx = c + a ex + b ey, my = g + d ex + e ey.
for (file in commandArgs(trailingOnly = TRUE)) {
  p <- read.table(file, col.names = c("ex", "ey", "mx", "my", "w"))
  k <- coef(lm(cbind(mx, my) ~ ex + ey, data = p, weights = w))
  cat("G", sprintf("%.17g", c(k[1, 1], k[2, 1], k[3, 1], k[1, 2], k[2, 2], k[3, 2])), "\n")
}
