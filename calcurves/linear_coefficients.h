#pragma once
// The straight line through value pairs by least squares: y = slope * x +
// offset. Returns 0 on success; 1 for fewer than two pairs, vectors of
// different length or values that are not finite, 2 when all x are equal.
// slope and offset are written only on success.

#include <vector>

int LinearCoefficients(const std::vector<double>& x, const std::vector<double>& y, double& slope,
                       double& offset);
