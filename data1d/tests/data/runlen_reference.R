# Reference values of the run-length calibration of three standard lanes,
# computed by R: the fixture runlen_reference.txt is this script's output,
# and the run-length tests run it again whenever R is installed
# (Rscript runlen_reference.R > runlen_reference.txt).
#
# Each lane's curve is fitted to its own standards (x the fragment size, y
# the position along the lane) by lm, approx or splinefun. The combined table
# holds every value once with the mean position over the lanes, a lane
# lacking a value contributing the position its own curve gives. The grid
# runs from -(height %/% 4) in steps of height %/% d + 1 (d = height %/% 10,
# at least 100); its values are where the combined curve reaches each grid
# position (uniroot), for the positions inside the combined standards. Each
# lane then gives the positions of the combined values and of the grid
# values by its own curve, inside its own standards for interpolations.
#
# Lines:  height <h>
#         lane <i> <n> x1 .. xn y1 .. yn
#         case <equation id>
#         table <value> <position>      (largest value first)
#         grid <k> <value>
#         std <lane> <j> <position>     (position of combined value j)
#         gpos <lane> <k> <position>
#         end

height <- 800
lanes <- list(
  list(x = c(5000, 3000, 2000, 1000, 500, 200), y = c(100, 160, 205, 290, 370, 480)),
  list(x = c(5000, 3000, 1000, 500, 300, 200), y = c(108, 170, 301, 383, 440, 492)),
  list(x = c(5000, 3000, 2000, 1000, 500, 200), y = c(104, 166, 212, 297, 379, 489))
)

num <- function(v) sprintf("%.17g", v)

# The curve of an equation id through the standards, as a function of x.
curve <- function(id, x, y) {
  o <- order(x); x <- x[o]; y <- y[o]
  if (id == 1) return(approxfun(x, y, rule = 2))
  if (id == 2) {
    fit <- lm(y ~ x)
    a <- unname(coef(fit)[1]); b <- unname(coef(fit)[2])
    return(function(v) a + b * v)
  }
  method <- c("8" = "natural", "9" = "monoH.FC", "10" = "fmm")[[as.character(id)]]
  splinefun(x, y, method = method)
}

interpolating <- function(id) id != 2

cat("height", height, "\n")
for (i in seq_along(lanes))
  cat("lane", i - 1, length(lanes[[i]]$x), num(lanes[[i]]$x), num(lanes[[i]]$y), "\n")

for (id in c(1, 2, 8, 9, 10)) {
  f <- lapply(lanes, function(l) curve(id, l$x, l$y))
  values <- sort(unique(unlist(lapply(lanes, function(l) l$x))), decreasing = TRUE)
  mean.pos <- sapply(values, function(v) {
    mean(sapply(seq_along(lanes), function(i) {
      l <- lanes[[i]]
      if (v %in% l$x) l$y[match(v, l$x)] else f[[i]](v)
    }))
  })
  cat("case", id, "\n")
  for (j in seq_along(values)) cat("table", num(values[j]), num(mean.pos[j]), "\n")

  fc <- curve(id, values, mean.pos)
  d <- if (height %/% 10 >= 100) height %/% 10 else 100
  step <- height %/% d + 1
  count <- (height %/% step) * 3 %/% 2 + 1
  grid <- rep(NA, count)
  for (k in 0:(count - 1)) {
    X <- k * step - height %/% 4
    if (X <= min(mean.pos) || X >= max(mean.pos)) next
    root <- if (id == 2) {
      # The regression line's own inverse: it need not reach every position
      # between the extreme standards.
      line <- coef(lm(mean.pos ~ values))
      unname((X - line[1]) / line[2])
    } else {
      uniroot(function(v) fc(v) - X, lower = min(values), upper = max(values), tol = 1e-13)$root
    }
    grid[k + 1] <- root
    cat("grid", k, num(root), "\n")
  }
  for (i in seq_along(lanes)) {
    l <- lanes[[i]]
    inside <- function(v) !interpolating(id) || (v >= min(l$x) && v <= max(l$x))
    for (j in seq_along(values))
      if (inside(values[j])) cat("std", i - 1, j - 1, num(f[[i]](values[j])), "\n")
    for (k in which(!is.na(grid)))
      if (inside(grid[k])) cat("gpos", i - 1, k - 1, num(f[[i]](grid[k])), "\n")
  }
  cat("end\n")
}
