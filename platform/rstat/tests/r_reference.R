# The reference of the statistics layer's tests: R's quantile() (type 7) and
# optim(method = "L-BFGS-B") on seeded inputs. Its output is stored as
# data/r_reference.txt; the tests check the stored text against a fresh run
# when R is installed.
#   q <stride> <n> <values> <k> <probs> <quantiles>
#   o <function> <n> <x0> <lower> <upper> <parscale> <fnscale> <factr> <pgtol> <lmm> <maxit>
#     <par> <value> <fail>
set.seed(510)
fmt <- function(v) paste(sprintf("%.17g", v), collapse = " ")

probs <- c(0, 0.1, 0.25, 1/3, 0.5, 0.75, 0.9, 0.999, 1)
for (n in c(1, 2, 3, 4, 7, 10, 31, 100)) {
  for (stride in c(1, 3)) {
    v <- round(rnorm(n, 50, 20), if (n %% 2 == 0) 0 else 6)
    if (n > 3) v[2] <- v[1]  # a tie
    cat("q", stride, n, fmt(v), length(probs), fmt(probs), fmt(quantile(v, probs, names = FALSE, type = 7)), "\n")
  }
}

quad <- function(x) sum((x - c(1.5, -2, 3, 0.25)[seq_along(x)])^2)
quad_gr <- function(x) 2 * (x - c(1.5, -2, 3, 0.25)[seq_along(x)])
rosen <- function(x) 100 * (x[2] - x[1]^2)^2 + (1 - x[1])^2
rosen_gr <- function(x) c(-400 * x[1] * (x[2] - x[1]^2) - 2 * (1 - x[1]), 200 * (x[2] - x[1]^2))
flb <- function(x) { p <- length(x); sum(c(1, rep(4, p - 1)) * (x - c(1, x[-p])^2)^2) }
flb_gr <- function(x) {
  p <- length(x); w <- c(1, rep(4, p - 1)); prev <- c(1, x[-p]); d <- x - prev^2
  g <- 2 * w * d
  if (p > 1) g[-p] <- g[-p] - 4 * w[-1] * d[-1] * x[-p]
  g
}
fns <- list(quad = list(quad, quad_gr), rosen = list(rosen, rosen_gr), flb = list(flb, flb_gr))

run <- function(name, x0, lower, upper, parscale = rep(1, length(x0)), fnscale = 1,
                factr = 1e7, pgtol = 0, lmm = 5, maxit = 100) {
  f <- fns[[name]]
  r <- optim(x0, f[[1]], f[[2]], method = "L-BFGS-B", lower = lower, upper = upper,
             control = list(parscale = parscale, fnscale = fnscale, factr = factr, pgtol = pgtol,
                            lmm = lmm, maxit = maxit))
  cat("o", name, length(x0), fmt(x0), fmt(lower), fmt(upper), fmt(parscale), fmt(fnscale),
      fmt(factr), fmt(pgtol), lmm, maxit, fmt(r$par), fmt(r$value), r$convergence, "\n")
}

run("quad", c(0, 0, 0, 0), rep(-Inf, 4), rep(Inf, 4))
run("quad", c(0, 0, 0, 0), c(-1, -1, -1, -1), c(1, 1, 1, 1))
run("quad", c(0.5, 0.5, 0.5, 0.5), c(2, -Inf, -Inf, 0.5), c(Inf, -3, 2, Inf), parscale = c(10, 1, 0.1, 5))
run("rosen", c(-1.2, 1), c(-Inf, -Inf), c(Inf, Inf))
run("rosen", c(-1.2, 1), c(-2, 1.5), c(0.5, 3))
run("rosen", c(-1.2, 1), c(-Inf, -Inf), c(Inf, Inf), parscale = c(2, 0.5), fnscale = 3, factr = 4e8, lmm = 3)
run("rosen", c(-1.2, 1), c(-Inf, -Inf), c(Inf, Inf), maxit = 3)
run("flb", rep(3, 25), rep(2, 25), rep(4, 25))
run("flb", rep(3, 25), rep(2, 25), rep(4, 25), factr = 4e8, lmm = 5, maxit = 4000)
