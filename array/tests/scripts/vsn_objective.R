# The objective of the variance-stabilising fit and its gradient on the
# N x C reference values y, as functions of the parameters x = (a, b) of
# the C channels: what the fixture scripts hand to optim(). Sourced by
# vsn_minimum.R and vsn_restart.R.
objective <- function(y) {
  C <- ncol(y)
  N <- nrow(y)
  L <- (C * N) %/% 2
  parts <- function(x) {
    h <- sweep(sweep(y, 2, x[C + 1:C], "*"), 2, x[1:C], "+")
    z <- asinh(h)
    list(h = h, r = z - rowMeans(z))
  }
  fn <- function(x) {
    p <- parts(x)
    L * log(sum(p$r^2)) - sum(sweep(-0.5 * log1p(p$h^2), 2, log(x[C + 1:C]), "+"))
  }
  gr <- function(x) {
    p <- parts(x)
    t <- (2 * L / sum(p$r^2)) * p$r / sqrt(1 + p$h^2) + p$h / (1 + p$h^2)
    c(colSums(t), colSums(y * t) - N / x[C + 1:C])
  }
  list(fn = fn, gr = gr)
}
