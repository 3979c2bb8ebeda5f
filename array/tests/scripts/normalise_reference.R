# References of the normalisation: spots of two channels (integrals) with
# reference marks, the arithmetic and geometric means of the reference
# spots, trimmed means of the data range (counts rounded half away from
# zero, not mean(trim =)), and the VIVA-Zed curve of channel 1 against the
# master channel 0: the pairs from limma's MA.RG (log2, times ln 2) and the
# tricube smoothing with mirrored ends in base R.
# Output: "D k ref x0 x1", "AM r0 r1", "GM g0 g1",
# "DR upper lower mode r0 r1" (NA where the range is empty), "VC A M".
suppressMessages(library(limma))
set.seed(79)
f <- function(v) sprintf("%.17g", v)
rha <- function(v) sign(v) * floor(abs(v) + 0.5)
n <- 24
x0 <- round(exp(runif(n, log(200), log(60000))))
x1 <- round(x0 * exp(0.4 + 0.15 * (log(x0) - 8) + rnorm(n, 0, 0.2)))
ref <- as.integer(runif(n) < 0.5)
ref[1:4] <- 1L
x0[5] <- 0
ref[5] <- 1L
for (k in seq_len(n)) cat("D", k - 1, ref[k], f(x0[k]), f(x1[k]), "\n")
r <- ref == 1
cat("AM", f(mean(x0[r])), f(mean(x1[r])), "\n")
gm <- function(v) { v <- v[v >= 1e-10]; exp(mean(log(v))) }
cat("GM", f(gm(x0[r])), f(gm(x1[r])), "\n")
trimmed <- function(v, upper, lower, mode) {
  v <- sort(v, decreasing = TRUE)
  m <- length(v)
  s <- min(rha(upper * m), m)
  e <- max(0, m - rha(lower * m))
  if (s >= e) return(NA)
  w <- v[(s + 1):e]
  if (mode == 0) mean(w) else gm(w)
}
for (case in list(c(0.1, 0.1), c(0.125, 0.0625), c(0, 0), c(0.6, 0.4), c(0.5, 0.3))) {
  for (mode in 0:1) {
    r0 <- trimmed(x0, case[1], case[2], mode)
    r1 <- trimmed(x1, case[1], case[2], mode)
    cat("DR", f(case[1]), f(case[2]), mode, f(r0), f(r1), "\n")
  }
}
keep <- r & x0 > 1e-10 & x1 > 1e-10
rg <- new("RGList", list(R = matrix(x1[keep]), G = matrix(x0[keep])))
ma <- MA.RG(rg)
A <- as.vector(ma$A) * log(2)
M <- as.vector(ma$M) * log(2)
o <- order(A)
A <- A[o]
M <- M[o]
m <- length(A)
h <- trunc(0.3 * m)
AA <- A
MM <- M
if (h > 0) for (j in 1:h) {
  AA <- c(AA, 2 * A[1] - A[j + 1], 2 * A[m] - A[m - j])
  MM <- c(MM, M[j + 1], M[m - j])
}
o <- order(AA)
AA <- AA[o]
MM <- MM[o]
for (i in seq_len(m)) {
  idx <- i:(i + 2 * h)
  centre <- AA[i + h]
  J <- max(abs(AA[i + 2 * h] - centre), abs(AA[i] - centre))
  w <- if (J > 0) (1 - (abs(AA[idx] - centre) / J)^3)^3 else rep(1, length(idx))
  cat("VC", f(centre), f(sum(w * MM[idx]) / sum(w)), "\n")
}
