# References of the variance-stabilising fit: reference values of known
# offsets and scales (y = (sinh(mu + e) - a) / b, h within about -1 ... 2), and
# the fit of the same objective and gradient by optim(method = "L-BFGS-B")
# with the caller's bounds, scales and tuning (maxit 4000 doubled after an
# iteration limit, factr 4e8, pgtol 0, lmm 5, ten rounds), then once more
# with factr 10. Per set: "S C N", "Y" with the N x C values row by row,
# "T a... b..." (the generating values), "F f code", "X a... b..." and the
# same with factr 10 as "F10" and "X10".
set.seed(7910)
f <- function(v) sprintf("%.17g", v)
fit <- function(y, factr) {
  C <- ncol(y)
  N <- nrow(y)
  L <- (C * N) %/% 2
  fn <- function(x) {
    a <- x[1:C]
    b <- x[C + 1:C]
    h <- sweep(sweep(y, 2, b, "*"), 2, a, "+")
    z <- asinh(h)
    r <- z - rowMeans(z)
    S <- sum(r^2)
    L * log(S) - sum(sweep(-0.5 * log1p(h^2), 2, log(b), "+"))
  }
  gr <- function(x) {
    a <- x[1:C]
    b <- x[C + 1:C]
    h <- sweep(sweep(y, 2, b, "*"), 2, a, "+")
    z <- asinh(h)
    r <- z - rowMeans(z)
    S <- sum(r^2)
    t <- (2 * L / S) * r / sqrt(1 + h^2) + h / (1 + h^2)
    c(colSums(t), colSums(y * t) - N / b)
  }
  q <- apply(y, 2, quantile, probs = c(0.25, 0.75))
  b0 <- 1 / (q[2, ] - q[1, ])
  x0 <- c(rep(0, C), b0)
  scale <- c(rep(1, C), b0)
  lower <- c(rep(-Inf, C), b0 / 1e8)
  x <- x0
  maxit <- 4000
  code <- 0
  for (round in 1:10) {
    o <- optim(x, fn, gr, method = "L-BFGS-B", lower = lower,
               control = list(parscale = scale, maxit = maxit, factr = factr, pgtol = 0, lmm = 5))
    x <- o$par
    code <- o$convergence
    if (code == 1) maxit <- maxit * 2
    if (code != 0 && code != 1) break
  }
  list(x = x, f = fn(x), code = code)
}
sets <- list(list(C = 2, N = 40), list(C = 3, N = 25))
for (s in sets) {
  C <- s$C
  N <- s$N
  a <- runif(C, -0.5, 0.5)
  b <- exp(runif(C, log(0.002), log(0.02)))
  mu <- runif(N, -1, 1.5)
  y <- matrix(0, N, C)
  for (c in 1:C) y[, c] <- (sinh(mu + rnorm(N, 0, 0.05)) - a[c]) / b[c]
  cat("S", C, N, "\n")
  cat("Y", f(as.vector(t(y))), "\n")
  cat("T", f(c(a, b)), "\n")
  r <- fit(y, 4e8)
  cat("F", f(r$f), r$code, "\n")
  cat("X", f(r$x), "\n")
  r <- fit(y, 10)
  cat("F10", f(r$f), r$code, "\n")
  cat("X10", f(r$x), "\n")
}
