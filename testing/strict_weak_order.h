#pragma once
// Whether a three-way comparison (negative, zero or positive as a comes
// before, with or after b) is a strict weak order on a set of items, as
// std::sort and std::stable_sort require of a comparison: a sort with one
// that is not may run past its range or leave the items unordered. Checks
// every pair and triple, so give it a few dozen items (40 items are 64,000
// triples).

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace VexaTest {

// The first rule the comparison breaks on the items, with the positions of
// the items concerned; empty when it is a strict weak order on them.
// Rules: a is equivalent to itself; a before b exactly when b after a;
// before is transitive; equivalence is transitive.
template <class T, class Compare>
std::string StrictWeakOrderViolation(const std::vector<T>& items, Compare compare)
{
    const size_t n = items.size();
    std::vector<int> sign(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            const int c = compare(items[i], items[j]);
            sign[i * n + j] = c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    auto at = [&](size_t i, size_t j) { return sign[i * n + j]; };
    std::ostringstream out;
    for (size_t i = 0; i < n; ++i)
        if (at(i, i) != 0) {
            out << "item " << i << " is not equivalent to itself";
            return out.str();
        }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (at(i, j) != -at(j, i)) {
                out << "items " << i << " and " << j << " compare " << at(i, j) << " and "
                    << at(j, i);
                return out.str();
            }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            for (size_t k = 0; k < n; ++k) {
                if (at(i, j) < 0 && at(j, k) < 0 && at(i, k) >= 0) {
                    out << "item " << i << " before " << j << " before " << k << " but not before "
                        << k;
                    return out.str();
                }
                if (at(i, j) == 0 && at(j, k) == 0 && at(i, k) != 0) {
                    out << "items " << i << ", " << j << ", " << k
                        << ": equivalence is not transitive";
                    return out.str();
                }
            }
    return std::string();
}

} // namespace VexaTest
