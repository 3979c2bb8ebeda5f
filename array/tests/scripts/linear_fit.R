# Seeded random point pairs (a, b) -> (c, d) near an affine map, and the
# least-squares fits of c ~ a + b and d ~ a + b by lm. Prints the pairs
# ("P a b c d") and the coefficients ("F tx m11 m12 ty m21 m22") of each
# set; the last set has all a equal (each row fitted alone).
set.seed(20240417)
emit <- function(a, b, cc, d) {
  for (i in seq_along(a)) cat("P", sprintf("%.17g", c(a[i], b[i], cc[i], d[i])), "\n")
  fc <- coef(lm(cc ~ a + b))
  fd <- coef(lm(d ~ a + b))
  cat("F", sprintf("%.17g", c(fc[1], fc[2], fc[3], fd[1], fd[2], fd[3])), "\n")
}
for (k in 1:4) {
  n <- 5 + 20 * k
  a <- runif(n, -50, 3000)
  b <- runif(n, -50, 3000)
  m <- runif(6, -2, 2)
  cc <- m[1] * a + m[2] * b + 100 * m[3] + rnorm(n, 0, 0.5)
  d <- m[4] * a + m[5] * b + 100 * m[6] + rnorm(n, 0, 0.5)
  emit(a, b, cc, d)
}
