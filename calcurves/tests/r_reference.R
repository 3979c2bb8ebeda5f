# Reference values of the calibration curves, computed by R: the fixture
# data/r_reference.txt is this script's output, and the calibration tests run
# it again whenever R is installed (Rscript r_reference.R > file).
#
# For each standard set and each equation id with each option it can apply,
# the curve's value at probe points inside the standards' range and, for
# regressions, the coefficient of determination; or "fail" with the error
# the library must give (CaliError: 2 too few standards, 3 standard values
# not above 0, 4 weights impossible).
#
# Lines:  set <name> <n> x1 .. xn y1 .. yn
#         case <set> <id> <flags> <weight>
#         value <x> <y>
#         r2 <value>
#         dev <weighted residual sum of squares>  (nonlinear fits)
#         end
#         fail <set> <id> <flags> <weight> <error>
#         skip <set> <id> <flags> <weight>   (R found no fit to compare with)

sets <- list(
  quantity = list(x = c(0.5, 1, 2, 4, 8, 16), y = c(12.1, 23.5, 45.2, 83.0, 140.5, 212.0)),
  fragment = list(x = c(100, 200, 300, 500, 1000, 1500, 3000),
                  y = c(420, 330, 285, 230, 160, 125, 80)),
  blanks   = list(x = c(0, 0, 1, 1, 2.5, 5, 10), y = c(1.2, 0.8, 10.5, 11.1, 26.0, 49.5, 101.0)),
  three    = list(x = c(1, 2, 4), y = c(2, 3, 9)),
  bumpy    = list(x = c(1, 2, 3, 5, 6, 8), y = c(1, 2.5, 2.0, 4.5, 6.0, 5.5))
)

# id: kind, options (l linear fit, z origin, w weights), minimum standards, degree
pool <- list(
  "1"  = list(kind = "linint", opt = "z",   min = 2),
  "2"  = list(kind = "poly",   opt = "zw",  min = 2, deg = 1),
  "3"  = list(kind = "hypint", opt = "",    min = 2),
  "4"  = list(kind = "hypreg", opt = "w",   min = 2),
  "5"  = list(kind = "poly",   opt = "lzw", min = 3, deg = 2),
  "6"  = list(kind = "hyp3",   opt = "w",   min = 3),
  "7"  = list(kind = "poly",   opt = "lzw", min = 4, deg = 3),
  "8"  = list(kind = "spline", opt = "z",   min = 2, method = "natural"),
  "9"  = list(kind = "spline", opt = "z",   min = 2, method = "monoH.FC"),
  "10" = list(kind = "spline", opt = "z",   min = 2, method = "fmm"),
  "11" = list(kind = "poly",   opt = "lzw", min = 5, deg = 4)
)

num <- function(v) sprintf("%.17g", v)
has <- function(e, o) grepl(o, e$opt, fixed = TRUE)

configs <- function(e) {
  out <- list(c(0, 0))
  if (has(e, "z")) out <- c(out, list(c(2, 0)))
  if (has(e, "l")) out <- c(out, list(c(1, 0), c(3, 0)))
  if (has(e, "w")) {
    out <- c(out, list(c(4, 0), c(4, 1)))
    if (has(e, "z")) out <- c(out, list(c(6, 0), c(6, 1)))
    if (has(e, "l")) out <- c(out, list(c(5, 1)))
  }
  out
}

interpolating <- function(e) e$kind %in% c("linint", "hypint", "spline")

for (name in names(sets)) {
  s <- sets[[name]]
  cat("set", name, length(s$x), num(s$x), num(s$y), "\n")
}

for (name in names(sets)) {
  s <- sets[[name]]
  for (id in names(pool)) {
    e <- pool[[id]]
    for (cf in configs(e)) {
      flags <- cf[1]; weight <- cf[2]
      zero <- bitwAnd(flags, 2) != 0
      linear <- bitwAnd(flags, 1) != 0
      weighted <- bitwAnd(flags, 4) != 0
      x <- s$x; y <- s$y
      tag <- paste(name, id, flags, weight)
      if (e$kind %in% c("hypint", "hypreg") && any(x <= 0)) { cat("fail", tag, 3, "\n"); next }
      w <- rep(1, length(x))
      if (weighted) {
        if (weight == 1) { if (any(x == 0)) { cat("fail", tag, 4, "\n"); next }; w <- 1 / x^2 }
        else { if (any(x <= 0)) { cat("fail", tag, 4, "\n"); next }; w <- 1 / x }
      }
      if (interpolating(e)) {
        px <- sort(unique(x)); py <- sapply(px, function(v) mean(y[x == v]))
        if (zero) { keep <- px != 0; px <- c(0, px[keep]); py <- c(0, py[keep]);
                    o <- order(px); px <- px[o]; py <- py[o] }
        if (length(px) < e$min) { cat("fail", tag, 2, "\n"); next }
        lo <- min(px); hi <- max(px)
      } else {
        need <- if (e$kind == "poly") (if (linear) 1 else e$deg) + 1 - zero else e$min
        if (length(unique(x)) < need) { cat("fail", tag, 2, "\n"); next }
        lo <- min(c(x, if (zero) 0)); hi <- max(c(x, if (zero) 0))
      }
      probe <- sort(unique(c(seq(lo, hi, length.out = 9), x[x >= lo & x <= hi])))
      r2 <- NA
      if (e$kind == "linint") {
        f <- approx(px, py, xout = probe)$y
      } else if (e$kind == "hypint") {
        f <- approx(1 / px, py, xout = 1 / probe)$y
      } else if (e$kind == "spline") {
        f <- splinefun(px, py, method = e$method)(probe)
      } else if (e$kind %in% c("poly", "hypreg")) {
        v <- if (e$kind == "hypreg") 1 / x else x
        vp <- if (e$kind == "hypreg") 1 / probe else probe
        deg <- if (e$kind == "poly" && !linear) e$deg else 1
        # Scaled variable for a well-conditioned fit; the least-squares
        # solution is the same.
        ctr <- if (zero) 0 else mean(v)
        scl <- max(abs(v - ctr))
        t <- (v - ctr) / scl; tp <- (vp - ctr) / scl
        first <- if (zero) 1 else 0
        X <- sapply(first:deg, function(k) t^k)
        Xp <- sapply(first:deg, function(k) tp^k)
        if (is.null(dim(X))) { X <- matrix(X, ncol = 1); Xp <- matrix(Xp, ncol = 1) }
        fit <- lm(y ~ X - 1, weights = w)
        if (any(is.na(coef(fit)))) { cat("fail", tag, 5, "\n"); next }
        f <- as.vector(Xp %*% coef(fit))
        fx <- fitted(fit)
      } else if (e$kind == "hyp3") {
        # Starts: the linearised fit (x y = a x + c y + d) and a pole just
        # beyond each end of the standards; the lowest sum of squares wins,
        # as nls alone may stop in a worse local minimum.
        st <- coef(lm(I(x * y) ~ x + y, weights = w))
        starts <- list(list(a = unname(st["x"]), b = unname(st["(Intercept)"] + st["x"] * st["y"]),
                            c = unname(st["y"])))
        for (c0 in c(lo - (hi - lo), hi + (hi - lo))) {
          ab <- coef(lm(y ~ I(1 / (x - c0)), weights = w))
          starts <- c(starts, list(list(a = unname(ab[1]), b = unname(ab[2]), c = c0)))
        }
        fit <- NULL
        for (start in starts) {
          # The PORT algorithm converges to full precision where Gauss-Newton's
          # relative-offset test stalls on these strongly correlated parameters.
          f1 <- tryCatch(nls(y ~ a + b / (x - c), start = start, weights = w, algorithm = "port",
                             control = nls.control(maxiter = 1000, scaleOffset = 1)),
                         error = function(err) NULL)
          if (!is.null(f1) && (is.null(fit) || deviance(f1) < deviance(fit))) fit <- f1
        }
        if (is.null(fit)) { cat("skip", tag, "\n"); next }
        p <- coef(fit)
        if (p["c"] >= lo && p["c"] <= hi) { cat("fail", tag, 8, "\n"); next }
        f <- p["a"] + p["b"] / (probe - p["c"])
        fx <- p["a"] + p["b"] / (x - p["c"])
      }
      if (!interpolating(e)) {
        m <- sum(w * y) / sum(w)
        r2 <- 1 - sum(w * (y - fx)^2) / sum(w * (y - m)^2)
      }
      cat("case", tag, "\n")
      for (i in seq_along(probe)) cat("value", num(probe[i]), num(f[i]), "\n")
      if (!is.na(r2)) cat("r2", num(r2), "\n")
      if (e$kind == "hyp3") cat("dev", num(deviance(fit)), "\n")
      cat("end\n")
    }
  }
}
