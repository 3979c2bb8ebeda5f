/*
 * Holds a series of x/y pairs in two vectors, where a coordinate without values is replaced by its
 * index. The flag bits, the count and the two vectors are shared state that resizing, deleting and
 * loading keep in step, while Limit() guards calculations against vectors of different length.
 * YAtX and XAtY run the same interpolation with the roles of the vectors swapped, finding
 * neighbours with Floor and Ceil, which need monotonic keys. MeanDupX and MeanDupY merge adjacent
 * equal keys, so unsorted series go through SortX or SortY first. Write and Read must keep the
 * same item order.
 */
#include "base/geometry/xy_array.h"

#include "base/geometry/interpolation.h"
#include "base/persist/loader.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

// The value bits are masked out, so both coordinates start as the index and Dim(0) gives them the
// empty range 0 to -1 with gap 1.
XYArray::XYArray(int32_t flags) : m_flags(flags & ~(XY_X_VALUES | XY_Y_VALUES))
{
    Dim(0);
}

XYArray::XYArray(unsigned n, int32_t flags) : m_flags(flags)
{
    Dim(n);
}

XYArray::XYArray(const std::vector<double>& ys, int32_t flags)
    : m_y(ys), m_flags((flags & ~XY_X_VALUES) | XY_Y_VALUES), m_count(uint32_t(ys.size())),
      m_xMin(0), m_xMax(double(ys.size()) - 1), m_xGap(1.0)
{
}

// The count follows ys alone; if xs is shorter, Limit() holds calculations to the shorter length
// and Value() uses the index for the missing x.
XYArray::XYArray(const std::vector<double>& xs, const std::vector<double>& ys, int32_t flags)
    : m_x(xs), m_y(ys), m_flags(flags | XY_X_VALUES | XY_Y_VALUES), m_count(uint32_t(ys.size()))
{
}

// Common part of Dim and Redim. Only vectors whose value bit is set are resized; a coordinate
// without the bit gets the range of its indices instead, for example 0 to 4 with gap 1 for n = 5.
// The result is the count actually reached, which callers must compare with n to notice a failed
// allocation.
uint32_t XYArray::DimImpl(uint32_t n, bool keepOnFailure)
{
    const uint32_t old = m_count;
    // A resize that throws leaves its own vector unchanged, but m_x may already have grown when
    // m_y fails. The handler therefore has to bring both back to one length, and m_count is not
    // touched until the end.
    try {
        if (m_flags & XY_X_VALUES) m_x.resize(n, 0.0);
        if (m_flags & XY_Y_VALUES) m_y.resize(n, 0.0);
    } catch (const std::bad_alloc&) {
        if (keepOnFailure) {
            // Shrinking back cannot fail; both vectors keep the old count.
            if (m_x.size() > old) m_x.resize(old);
            if (m_y.size() > old) m_y.resize(old);
            return old;
        }
        // Without keepOnFailure the series becomes empty and the code below still runs, so ranges
        // and count agree with n = 0.
        n = 0;
        if (m_flags & XY_X_VALUES) m_x.clear();
        if (m_flags & XY_Y_VALUES) m_y.clear();
    }
    if (!(m_flags & XY_X_VALUES)) {
        m_xMin = 0;
        // Converting before subtracting matters: for n = 0 this gives -1, whereas n - 1 in
        // unsigned arithmetic would wrap to 4294967295.
        m_xMax = double(n) - 1;
        m_xGap = 1.0;
    }
    if (!(m_flags & XY_Y_VALUES)) {
        m_yMin = 0;
        m_yMax = double(n) - 1;
        m_yGap = 1.0;
    }
    m_count = n;
    return n;
}

uint32_t XYArray::Dim(uint32_t n)
{
    return DimImpl(n, false);
}

uint32_t XYArray::Dim(uint32_t n, int32_t flags)
{
    // Emptied while the old flags still apply, because DimImpl resizes just the vectors whose bit
    // is set; a vector dropped by the new flags would otherwise keep its old values.
    Dim(0);
    m_flags = flags;
    return Dim(n);
}

uint32_t XYArray::Redim(uint32_t n)
{
    if (n == m_count) return n;
    return DimImpl(n, true);
}

void XYArray::SetInitialData(const double* xs, const double* ys, uint32_t n)
{
    // Handles one coordinate, so x and y follow the same rule. The value bit is set or cleared
    // together with the vector, which keeps m_flags true to what is stored. With a null source and
    // n = 4 the range becomes 0 to 3 with gap 1.
    auto set = [n](const double* src, std::vector<double>& v, int32_t bit, int32_t& flags,
                   double& mn, double& mx, double& gap) {
        if (src) {
            flags |= bit;
            v.assign(src, src + n);
        } else {
            flags &= ~bit;
            v.clear();
            mn = 0;
            mx = double(n) - 1;
            gap = 1.0;
        }
    };
    set(xs, m_x, XY_X_VALUES, m_flags, m_xMin, m_xMax, m_xGap);
    set(ys, m_y, XY_Y_VALUES, m_flags, m_yMin, m_yMax, m_yGap);
    m_count = n;
}

void XYArray::SetX(double min, double max, double gap)
{
    m_xMin = min;
    m_xMax = max;
    m_xGap = gap;
    m_flags |= XY_X_RANGE;
}

void XYArray::SetY(double min, double max, double gap)
{
    m_yMin = min;
    m_yMax = max;
    m_yGap = gap;
    m_flags |= XY_Y_RANGE;
}

// Works on a half-open range: with five pairs, Delete(1, 3) removes indices 1 and 2 and leaves
// three. A last beyond the count is cut back, and an empty or reversed range does nothing.
void XYArray::Delete(uint32_t first, uint32_t last)
{
    last = std::min(last, m_count);
    if (first >= last) return;
    // The size test skips an absent coordinate, whose vector is empty, and keeps the erase
    // iterators inside the vector.
    for (std::vector<double>* v : {&m_x, &m_y})
        if (v->size() >= last) v->erase(v->begin() + first, v->begin() + last);
    m_count -= last - first;
}

DPOINT XYArray::Value(uint32_t i) const
{
    if (i == 0xFFFFFFFFu) i = m_count - 1;
    DPOINT p;
    // The length is tested as well as the flag, so a vector shorter than the count falls back to
    // the index rather than being read past its end.
    p.x = (m_flags & XY_X_VALUES) && i < m_x.size() ? m_x[i] : double(i);
    p.y = (m_flags & XY_Y_VALUES) && i < m_y.size() ? m_y[i] : double(i);
    return p;
}

// Only stored vectors turn round. With an absent x the y values are reversed against indices that
// still run upwards.
void XYArray::Reverse()
{
    std::reverse(m_x.begin(), m_x.end());
    std::reverse(m_y.begin(), m_y.end());
}

namespace {

// Here last is included, unlike in Delete. It is cut to the final element, which lets XMin() pass
// size() for the whole vector; an empty or out-of-range request gives 0.
double VecMin(const std::vector<double>& v, size_t first, size_t last)
{
    if (v.empty() || last < first || first >= v.size()) return 0.0;
    last = std::min(last, v.size() - 1);
    return *std::min_element(v.begin() + first, v.begin() + last + 1);
}

double VecMax(const std::vector<double>& v, size_t first, size_t last)
{
    if (v.empty() || last < first || first >= v.size()) return 0.0;
    last = std::min(last, v.size() - 1);
    return *std::max_element(v.begin() + first, v.begin() + last + 1);
}

// Linear scan for exact equality, so the values need no order and a NaN is not found. The first
// match wins, and i keeps its old value when the result is false.
bool Search(const std::vector<double>& v, uint32_t count, double x, unsigned& i)
{
    const size_t n = std::min<size_t>(count, v.size());
    for (size_t k = 0; k < n; ++k)
        if (v[k] == x) {
            i = unsigned(k);
            return true;
        }
    return false;
}

// Interpolated value at key x; an empty keys or values vector stands for the index.
double Interpolate(const std::vector<double>& keys, const std::vector<double>& vals, uint32_t count,
                   double x, unsigned hint)
{
    auto val = [&](int32_t i) { return vals.empty() ? double(i) : vals[size_t(i)]; };
    if (count == 0) return 0.0;
    // With x = 1.25 and four pairs, i is 1 and j is 2. At the last index, or with a single pair, i
    // equals j and the value is returned directly, which avoids an interval of zero width.
    if (keys.empty()) {
        // The key is the index itself.
        const double pos = std::clamp(x, 0.0, double(count - 1));
        const int32_t i = int32_t(std::floor(pos));
        const int32_t j = std::min<int32_t>(i + 1, int32_t(count) - 1);
        return i == j ? val(i) : LinearDouble(i, j, val(i), val(j), pos);
    }
    if (count == 1) return val(0);
    if (count == 2) {
        // Two pairs (a two-standard calibration): linear between them, the
        // nearer end's value beyond.
        const double k0 = keys[0], k1 = keys[1];
        // Two keys this close give no usable slope, so the mean of both values stands in.
        if (std::fabs(k1 - k0) <= 1e-6) return (val(0) + val(1)) / 2;
        // The product is negative or zero exactly when x lies between the keys, whichever is
        // larger. For keys 10 and 4, x = 6 gives -4 * 2 = -8 and is interpolated; x = 12 gives 2 *
        // 8 = 16 and takes the value at key 10.
        if ((x - k0) * (x - k1) <= 0) return LinearDouble(k0, k1, val(0), val(1), x);
        return std::fabs(x - k0) < std::fabs(x - k1) ? val(0) : val(1);
    }
    // For keys 1, 2, 3, 4 and x = 2.5 this finds indices 1 and 2. Floor may return -1, which turns
    // into a huge unsigned hint for Ceil; StartWalk clamps it back into the vector.
    int32_t i = Floor(keys, x, hint);
    int32_t j = Ceil(keys, x, unsigned(i));
    const int32_t n = int32_t(count);
    // The bounds are checked against count because the searches run over the whole key vector and
    // may also return an index outside it.
    if (i >= 0 && i < n && j >= 0 && j < n && std::fabs(keys[i] - keys[j]) > 1e-6)
        return LinearDouble(keys[i], keys[j], val(i), val(j), x);
    // Reached when x is at or beyond an end, or when both searches hit the same key. Clamping
    // yields the end value beyond the series, and an exact hit averages one value with itself.
    i = std::max(0, std::min(i, n - 1));
    j = std::max(0, std::min(j, n - 1));
    return (val(i) + val(j)) / 2;
}

int Sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

// The range bit, set by SetX(min, max, gap), makes the stored limit win. Otherwise each call scans
// the values, and an absent x gives 0.
double XYArray::XMin() const
{
    return (m_flags & XY_X_RANGE) ? m_xMin : VecMin(m_x, 0, m_x.size());
}
double XYArray::XMax() const
{
    return (m_flags & XY_X_RANGE) ? m_xMax : VecMax(m_x, 0, m_x.size());
}
double XYArray::YMin() const
{
    return (m_flags & XY_Y_RANGE) ? m_yMin : VecMin(m_y, 0, m_y.size());
}
double XYArray::YMax() const
{
    return (m_flags & XY_Y_RANGE) ? m_yMax : VecMax(m_y, 0, m_y.size());
}
double XYArray::XMin(uint32_t first, uint32_t last) const
{
    return VecMin(m_x, first, last);
}
double XYArray::XMax(uint32_t first, uint32_t last) const
{
    return VecMax(m_x, first, last);
}
double XYArray::YMin(uint32_t first, uint32_t last) const
{
    return VecMin(m_y, first, last);
}
double XYArray::YMax(uint32_t first, uint32_t last) const
{
    return VecMax(m_y, first, last);
}

bool XYArray::SearchX(double x, unsigned& i) const
{
    return Search(m_x, m_count, x, i);
}
bool XYArray::SearchY(double y, unsigned& i) const
{
    return Search(m_y, m_count, y, i);
}

double XYArray::YAtX(double x, unsigned hint) const
{
    return Interpolate(m_x, m_y, std::min<uint32_t>(m_count, Limit()), x, hint);
}

double XYArray::XAtY(double y, unsigned hint) const
{
    return Interpolate(m_y, m_x, std::min<uint32_t>(m_count, Limit()), y, hint);
}

uint32_t XYArray::Limit() const
{
    // Never more pairs than a stored vector holds.
    uint32_t n = m_count;
    if (!m_x.empty()) n = std::min<uint32_t>(n, uint32_t(m_x.size()));
    if (!m_y.empty()) n = std::min<uint32_t>(n, uint32_t(m_y.size()));
    return n;
}

// Multiplying the signs of both differences makes the result independent of whether x runs up or
// down. For y = 1, 3, 2 over rising x, g is 1 and h is -1, so the answer is 0. Steps with no
// change in x or y are not compared, and fewer than three pairs count as monotonic.
int XYArray::IsMonoton() const
{
    const uint32_t n = Limit();
    if (n < 3) return 1;
    for (uint32_t i = 1; i + 1 < n; ++i) {
        const DPOINT a = Value(i - 1), b = Value(i), c = Value(i + 1);
        const int g = Sign(b.y - a.y) * Sign(b.x - a.x);
        const int h = Sign(c.x - b.x) * Sign(c.y - b.y);
        if (g != 0 && h != 0 && g != h) return 0;
    }
    return 1;
}

// Plain sum of the y values from first to last inclusive; the x spacing does not enter. An absent
// y adds up the indices.
double XYArray::Integrate(uint32_t first, uint32_t last) const
{
    const uint32_t n = Limit();
    if (last < first || n == 0) return 0.0;
    // Besides bounding the access, this lets the loop end: with last at the largest uint32_t
    // value, i <= last would hold forever.
    last = std::min(last, n - 1);
    double s = 0.0;
    for (uint32_t i = first; i <= last; ++i)
        s += Value(i).y;
    return s;
}

// Subtracts by position without comparing x. Values beyond the shorter y vector stay as they are,
// so an absent y on either side changes nothing.
XYArray& XYArray::operator-=(const XYArray& o)
{
    const size_t n = std::min(m_y.size(), o.m_y.size());
    for (size_t i = 0; i < n; ++i)
        m_y[i] -= o.m_y[i];
    return *this;
}

// Needs both coordinates stored; a series with one of them as index is left in its present order.
void XYArray::SortX(int order)
{
    if (m_count == 0 || m_x.empty() || m_y.empty()) return;
    SortValues(m_x.data(), m_y.data(), int(Limit()), order);
}

void XYArray::SortY(int order)
{
    if (m_count == 0 || m_x.empty() || m_y.empty()) return;
    SortValues(m_y.data(), m_x.data(), int(Limit()), order);
}

// Merges in place, then cuts both vectors to the new count through Redim. Equal x values must be
// adjacent, as they are after SortX. Without both vectors nothing is merged and the result is 0.
uint32_t XYArray::MeanDupX()
{
    if (m_count == 0 || m_x.empty() || m_y.empty()) return 0;
    const uint32_t n = uint32_t(MeanDuplicate(m_x.data(), m_y.data(), int(Limit())));
    return Redim(n);
}

uint32_t XYArray::MeanDupY()
{
    if (m_count == 0 || m_x.empty() || m_y.empty()) return 0;
    const uint32_t n = uint32_t(MeanDuplicate(m_y.data(), m_x.data(), int(Limit())));
    return Redim(n);
}

int XYArray::Write(XLoader* loader, void*)
{
    if (!loader) return 0;
    // The flags are written first and tell the reader which vectors follow, so they must match the
    // stored values before anything goes out.
    if (!m_x.empty()) m_flags |= XY_X_VALUES;
    if (!m_y.empty()) m_flags |= XY_Y_VALUES;
    if (!m_x.empty() && !m_y.empty())
        m_count = uint32_t(std::min(m_x.size(), m_y.size()));
    else if (!m_x.empty())
        m_count = uint32_t(m_x.size());
    else if (!m_y.empty())
        m_count = uint32_t(m_y.size());
    // Maximum comes before minimum; Read takes the six numbers apart in this order.
    const double ranges[6] = {m_xMax, m_xMin, m_xGap, m_yMax, m_yMin, m_yGap};
    const int32_t count = int32_t(m_count);
    if (!loader->WriteLongItem(&m_flags, 1) || !loader->WriteDoubleItem(ranges, 6) ||
        !loader->WriteLongItem(&count, 1))
        return 0;
    // Exactly count values per vector, so that the reader finds the y values
    // where it expects them even when the vectors differed in length.
    for (std::pair<int32_t, std::vector<double>*> v :
         {std::pair(XY_X_VALUES, &m_x), std::pair(XY_Y_VALUES, &m_y)}) {
        if (m_count == 0 || !(m_flags & v.first)) continue;
        // A set bit promises count values to the reader, so a vector that is too short, even an
        // empty one, is padded with zeros.
        if (v.second->size() < m_count) v.second->resize(m_count, 0.0);
        if (!loader->WriteDoubleItem(v.second->data(), count)) return 0;
    }
    return 1;
}

int XYArray::Read(XLoader* loader, void*)
{
    if (!loader) return 0;
    double ranges[6];
    int32_t count = 0;
    if (!loader->ReadLongItem(&m_flags, 1) || !loader->ReadDoubleItem(ranges, 6) ||
        !loader->ReadLongItem(&count, 1))
        return 0;
    m_xMax = ranges[0];
    m_xMin = ranges[1];
    m_xGap = ranges[2];
    m_yMax = ranges[3];
    m_yMin = ranges[4];
    m_yGap = ranges[5];
    // Checked before the conversion, since -1 would become a count of 4294967295.
    if (count < 0) return 0;
    m_count = uint32_t(count);
    // Read in pieces, so that a damaged count cannot demand more memory than
    // the file actually holds.
    auto readValues = [&](std::vector<double>& v) {
        v.clear();
        uint32_t left = m_count;
        while (left) {
            // A count of 150000 is read as 65536, 65536 and 18928 values, and a failing read ends
            // the loop before more memory is requested.
            const uint32_t n = std::min<uint32_t>(left, 65536);
            const size_t old = v.size();
            try {
                v.resize(old + n);
            } catch (const std::bad_alloc&) {
                return false;
            }
            if (!loader->ReadDoubleItem(v.data() + old, int32_t(n))) return false;
            left -= n;
        }
        return true;
    };
    for (std::pair<int32_t, std::vector<double>*> v :
         {std::pair(XY_X_VALUES, &m_x), std::pair(XY_Y_VALUES, &m_y)}) {
        if (m_count != 0 && (m_flags & v.first)) {
            if (!readValues(*v.second)) return 0;
        } else {
            // Drops values left from earlier use of the object, so that an absent coordinate
            // really reads as the index.
            v.second->clear();
        }
    }
    return 1;
}

// Sorts copies of the pairs so that each value moves with its key, then writes both arrays back.
// The sort is stable, so pairs with equal keys keep their relative order.
void SortValues(double* keys, double* others, int count, int order)
{
    if (!keys || !others || count <= 1) return;
    std::vector<std::pair<double, double>> pairs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pairs[size_t(i)] = {keys[i], others[i]};
    // NaN keys go last, so that the comparison stays a strict weak order.
    const bool ascending = order == 1;
    std::stable_sort(pairs.begin(), pairs.end(), [ascending](const auto& a, const auto& b) {
        // Testing a first makes two NaN keys equivalent, as the ordering requires.
        if (std::isnan(a.first)) return false;
        if (std::isnan(b.first)) return true;
        return ascending ? a.first < b.first : a.first > b.first;
    });
    for (int i = 0; i < count; ++i) {
        keys[i] = pairs[size_t(i)].first;
        others[i] = pairs[size_t(i)].second;
    }
}

// Compacts in place: out does not overtake i, so no unread pair is overwritten. Keys 1, 1, 2 with
// values 4, 6, 9 become keys 1, 2 with values 5, 9, and the result is 2. A NaN key equals nothing,
// itself included, and stays a pair of its own.
int MeanDuplicate(double* keys, double* others, int count)
{
    if (count <= 0 || !keys || !others) return 0;
    int out = 0;
    for (int i = 0; i < count;) {
        int j = i + 1;
        double sum = others[i];
        while (j < count && keys[j] == keys[i]) {
            sum += others[j];
            ++j;
        }
        keys[out] = keys[i];
        others[out] = sum / (j - i);
        ++out;
        i = j;
    }
    return out;
}

namespace {

// Start index and direction of a search in a monotonic vector.
struct Walk
{
    int32_t start;
    int32_t toSmaller; // step towards smaller values
};

Walk StartWalk(const std::vector<double>& v, unsigned hint)
{
    const int32_t n = int32_t(v.size());
    int32_t s = 0;
    // The upper bound n - 2 guarantees a right-hand neighbour for the direction test below. The
    // 64-bit type keeps very large unsigned hints positive until they are clamped.
    if (n >= 3) s = int32_t(std::clamp<int64_t>(hint, 1, n - 2));
    const bool rising = n < 2 || v[size_t(s) + 1] >= v[size_t(s)];
    return {s, rising ? -1 : 1};
}

} // namespace

// Walks from the start to the element at or next below x, in rising or falling vectors. A walk
// that runs off either end returns -1 or n, so callers must check the index before use.
int32_t Floor(const std::vector<double>& v, double x, unsigned hint)
{
    const int32_t n = int32_t(v.size());
    if (n == 0) return -1;
    const Walk w = StartWalk(v, hint);
    const double g = v[size_t(w.start)];
    if (x < g) {
        int32_t i = w.start;
        while (i >= 0 && i < n && v[size_t(i)] > x)
            i += w.toSmaller;
        return i;
    }
    if (x > g) {
        const int32_t step = -w.toSmaller;
        int32_t i = w.start;
        for (;;) {
            const int32_t next = i + step;
            if (next < 0 || next >= n) return next;
            if (v[size_t(next)] > x) return i;
            i = next;
        }
    }
    return w.start;
}

// Counterpart of Floor for the element at or next above x. Below all the values it returns an
// index outside the vector; above them it stops at the largest element.
int32_t Ceil(const std::vector<double>& v, double x, unsigned hint)
{
    const int32_t n = int32_t(v.size());
    if (n == 0) return -1;
    const Walk w = StartWalk(v, hint);
    const double g = v[size_t(w.start)];
    if (x < g) {
        int32_t i = w.start;
        for (;;) {
            const int32_t next = i + w.toSmaller;
            if (next < 0 || next >= n) return next;
            if (v[size_t(next)] < x) return i;
            i = next;
        }
    }
    if (x > g) {
        const int32_t step = -w.toSmaller;
        int32_t i = w.start;
        while (v[size_t(i)] < x) {
            const int32_t next = i + step;
            if (next < 0 || next >= n) break;
            i = next;
        }
        return i;
    }
    return w.start;
}

double MinAbove(const std::vector<double>& v, double x)
{
    bool found = false;
    double best = x;
    // The found flag is needed because best starts at x, and no element above x could be smaller
    // than that. For x = 2 and the values 1, 5, 3 the result is 3.
    for (double e : v)
        if (e > x && (!found || e < best)) {
            best = e;
            found = true;
        }
    return best;
}

int32_t FirstAbove(const std::vector<double>& v, double x)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] > x) return int32_t(i);
    return int32_t(v.size());
}

int32_t LastAbove(const std::vector<double>& v, double x)
{
    // The test happens before the decrement, so the unsigned index covers element 0 and the loop
    // ends without using a wrapped value.
    for (size_t i = v.size(); i-- > 0;)
        if (v[i] > x) return int32_t(i);
    return -1;
}
