#pragma once
// What the geometry tests share: pi, a point comparison and a file name in
// the test's temporary folder.

#include "base/geometry/d_point.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace geomtest {

constexpr double PI = 3.141592653589793;

inline void ExpectNear(const DPoint& a, const DPoint& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.X(), b.X(), tol);
    EXPECT_NEAR(a.Y(), b.Y(), tol);
}

inline std::string TempFile(const char* name)
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/" + name + std::to_string(getpid());
}

} // namespace geomtest
