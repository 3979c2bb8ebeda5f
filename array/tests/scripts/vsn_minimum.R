# The tight minimum of the variance-stabilising fit on a dozen sets drawn
# from its model: per set C channels of N reference values
# y_kc = (sinh(mu_k + e_kc) - a_c) / b_c with e_kc ~ N(0, sd^2), from a low
# (additive) to a high (multiplicative) intensity range. The minimum is
# optim(method = "L-BFGS-B") from the caller's start, scaling and bounds,
# with factr 1 and pgtol 0, repeated until a round no longer lowers f; it is
# checked against a second tight fit from the generating values (the two
# must agree), so that every set has one interior minimum. Per set:
# "S C N", "Y" with the N x C values row by row, "F f" and "X a... b...".
set.seed(27131)
f <- function(v) sprintf("%.17g", v)
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))),
                 "vsn_objective.R"))
tight <- function(y, x, scale, lower) {
  o <- objective(y)
  fx <- o$fn(x)
  for (round in 1:100) {
    r <- optim(x, o$fn, o$gr, method = "L-BFGS-B", lower = lower,
               control = list(parscale = scale, maxit = 10000, factr = 1, pgtol = 0, lmm = 5))
    better <- r$value < fx
    if (better) {
      x <- r$par
    }
    if (!better || fx - r$value <= 1e-15 * abs(fx)) break
    fx <- r$value
  }
  list(x = x, f = o$fn(x))
}
sets <- list(c(2, 64), c(2, 24), c(2, 40), c(2, 100), c(2, 160), c(3, 24),
             c(3, 64), c(3, 100), c(4, 40), c(4, 64), c(2, 64), c(3, 40))
for (s in sets) {
  C <- s[1]
  N <- s[2]
  repeat {
    a <- runif(C, -1, 1)
    b <- exp(runif(C, log(1e-4), log(0.05)))
    mu <- runif(N, runif(1, -1.5, -0.5), runif(1, 1.5, 6))
    sd <- runif(1, 0.03, 0.15)
    y <- matrix(0, N, C)
    for (c in 1:C) y[, c] <- (sinh(mu + rnorm(N, 0, sd)) - a[c]) / b[c]
    q <- apply(y, 2, quantile, probs = c(0.25, 0.75))
    b0 <- 1 / (q[2, ] - q[1, ])
    scale <- c(rep(1, C), b0)
    lower <- c(rep(-Inf, C), b0 / 1e8)
    m <- tight(y, c(rep(0, C), b0), scale, lower)
    check <- tight(y, c(a, b), scale, lower)
    if (abs(m$f - check$f) <= 1e-10 * abs(m$f) &&
        all(abs(m$x - check$x) <= 1e-5 * abs(m$x) + 1e-8) &&
        all(m$x[C + 1:C] < 10 * b)) break
  }
  cat("S", C, N, "\n")
  cat("Y", f(as.vector(t(y))), "\n")
  cat("F", f(m$f), "\n")
  cat("X", f(m$x), "\n")
}
