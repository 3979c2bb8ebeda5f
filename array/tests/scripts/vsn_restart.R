# Sets drawn from the variance-stabilising fit's model on which L-BFGS-B
# from the normalisation's own start (offsets 0, scales 1 / IQR) runs away
# along the ray t * (a, b) while the objective has an interior minimum:
# optim(method = "L-BFGS-B") from a start taken from the data (each
# channel's robust scale and offset: b = 1 / mad, a = -median / mad, with
# R's mad and median) reaches it, and a second tight fit from the
# generating values agrees with it. Per set C channels of N reference
# values y_kc = (sinh(mu_k + e_kc) - a_c) / b_c with normal, t3 or
# outlier errors e. Per set: "S C N", "Y" with the N x C values row by
# row, "F f" and "X a... b..." of the minimum from the data's start, "P f"
# where the fit from the normalisation's own start ended.
set.seed(122131)
f <- function(v) sprintf("%.17g", v)
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))),
                 "vsn_objective.R"))
tight <- function(y, x, scale, lower) {
  o <- objective(y)
  fx <- o$fn(x)
  for (round in 1:100) {
    r <- tryCatch(optim(x, o$fn, o$gr, method = "L-BFGS-B", lower = lower,
                        control = list(parscale = scale, maxit = 10000, factr = 1,
                                       pgtol = 0, lmm = 5)),
                  error = function(e) NULL)
    if (is.null(r)) break
    better <- r$value < fx
    if (better) x <- r$par
    if (!better || fx - r$value <= 1e-15 * abs(fx)) break
    fx <- r$value
  }
  list(x = x, f = o$fn(x))
}
# The rise of f when every parameter is doubled or halved: above 1e-3 at a
# minimum, not where the parameters ran away along the ray.
rise <- function(y, x) {
  o <- objective(y)
  min(o$fn(2 * x) - o$fn(x), o$fn(0.5 * x) - o$fn(x))
}
draw <- function(N, C, noise) {
  a <- runif(C, -1, 1)
  b <- exp(runif(C, log(1e-4), log(0.05)))
  mu <- runif(N, runif(1, -1.5, -0.5), runif(1, 1.5, 6))
  sd <- runif(1, 0.03, 0.15)
  y <- matrix(0, N, C)
  for (c in 1:C) {
    e <- switch(noise,
                normal = rnorm(N, 0, sd),
                t3 = sd * rt(N, 3),
                outlier = {
                  v <- rnorm(N, 0, sd)
                  i <- sample(N, ceiling(N / 20))
                  v[i] <- v[i] + rnorm(length(i), 0, 1)
                  v
                })
    y[, c] <- (sinh(mu + e) - a[c]) / b[c]
  }
  list(y = y, x = c(a, b))
}
kinds <- list(list(3, 64, "normal"), list(4, 100, "normal"), list(3, 160, "t3"),
              list(4, 64, "outlier"), list(4, 250, "t3"))
for (k in kinds) {
  C <- k[[1]]
  N <- k[[2]]
  repeat {
    s <- draw(N, C, k[[3]])
    y <- s$y
    q <- apply(y, 2, quantile, probs = c(0.25, 0.75))
    b0 <- 1 / (q[2, ] - q[1, ])
    own <- tight(y, c(rep(0, C), b0), c(rep(1, C), b0), c(rep(-Inf, C), b0 / 1e8))
    if (rise(y, own$x) > 1e-3) next
    md <- apply(y, 2, mad)
    bd <- 1 / md
    x0 <- c(-apply(y, 2, median) * bd, bd)
    m <- tight(y, x0, c(rep(1, C), bd), c(rep(-Inf, C), bd / 1e8))
    check <- tight(y, s$x, c(rep(1, C), bd), c(rep(-Inf, C), bd / 1e8))
    if (rise(y, m$x) > 1 && m$f < own$f &&
        abs(m$f - check$f) <= 1e-10 * abs(m$f) &&
        all(abs(m$x - check$x) <= 1e-5 * abs(m$x) + 1e-8)) break
  }
  cat("S", C, N, "\n")
  cat("Y", f(as.vector(t(y))), "\n")
  cat("F", f(m$f), "\n")
  cat("X", f(m$x), "\n")
  cat("P", f(own$f), "\n")
}
