/*
 * Fits a run of samples to the columns of a view and draws the result. DrawArray gets its points
 * from StretchPoint, which expands when the view is longer than the data and compresses otherwise,
 * the flags choosing the variant. StretchT makes the same choice but gives sample values instead
 * of points. The compressing paths split the samples with ForEachGroup or average them with
 * GroupMean, and both need at least as many samples as columns. Null samples or an undrawable map
 * leave the output empty.
 */
#include "base/geometry/array_map.h"

#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// The casts drop fractions toward zero, so a data edge of 2.7 gives sample index 2.
ArrayMap::ArrayMap(const SV::T_RECTANGLE<short>& view, const DRectangle& data, int32_t flags)
    : XMap(view, data, flags), m_viewStart(view.Left()), m_viewEnd(view.Right()),
      m_dataStart(static_cast<int32_t>(data.Left())), m_dataEnd(static_cast<int32_t>(data.Right()))
{
}

ArrayMap::ArrayMap(const XMap& map)
    : XMap(map), m_viewStart(ViewLeft()), m_viewEnd(ViewRight()),
      m_dataStart(static_cast<int32_t>(DataLeft())), m_dataEnd(static_cast<int32_t>(DataRight()))
{
}

bool ArrayMap::IsDrawable() const
{
    // An empty sample range is refused too: the grouping needs at least one sample.
    return DataRight() - DataLeft() > 0 && ViewRight() != SV::T_RECTANGLE<short>::EMPTY &&
           ViewWidth() > 0 && ViewLength() > 0 && DataLength() > 0;
}

namespace {

// Integer samples are summed in 64 bits, because GroupMean multiplies them by column counts before
// it divides.
template <class T> using Acc = std::conditional_t<std::is_floating_point_v<T>, double, int64_t>;

// Calls emit(first, last) for each of the n column groups of the m samples.
template <class F> void ForEachGroup(int32_t n, int32_t m, F emit)
{
    // Each sample takes n off acc and each finished column adds m back, so the groups need no
    // division; the n / 2 in the start value moves group ends to the nearest sample. For n = 2 and
    // m = 5, acc starts at 4 and the groups are samples 0 to 1 and 2 to 4. With n <= m the last
    // sample closes the last column.
    int64_t acc = m - n / 2;
    int32_t first = 0, columns = 0;
    for (int32_t i = 0; i < m && columns < n; ++i) {
        acc -= n;
        if (acc <= 0) {
            emit(first, i);
            first = i + 1;
            ++columns;
            acc += m;
        }
    }
}

// Overlap-weighted means of m samples over n columns; integral means truncate.
template <class T> void GroupMean(const T* s, int32_t n, int32_t m, std::vector<T>& out)
{
    out.resize(size_t(n));
    // Each sample counts as n wide and each column as m wide; capacity is the room left in the
    // current column. With n = 2, m = 3 and samples 3, 6, 9, the middle sample is shared equally
    // and the means are 4 and 8.
    int64_t capacity = m;
    Acc<T> sum = 0;
    int32_t j = 0;
    for (int32_t i = 0; i < m && j < n; ++i) {
        const Acc<T> v = s[i];
        if (n < capacity) {
            sum += Acc<T>(n) * v;
            capacity -= n;
        } else {
            out[size_t(j++)] = static_cast<T>((Acc<T>(capacity) * v + sum) / Acc<T>(m));
            // The part of the sample that did not fit opens the next column, whose room shrinks by
            // the same amount.
            sum = Acc<T>(n - capacity) * v;
            capacity += m - n;
        }
    }
}

} // namespace

template <class T> void ArrayMapT<T>::StretchPoint(const T* samples, Points& out) const
{
    out.clear();
    if (!samples || !IsDrawable()) return;
    const bool expand = ViewLength() > DataLength();
    const int32_t flags = GetAllFlags();
    // The order of the tests is a priority: MAP_POINTS wins over MAP_INTERPOLATE, and that over
    // MAP_SIMPLE.
    if (flags & MAP_POINTS)
        out = expand ? SimpleExpand(samples) : ExtremCompress(samples);
    else if (flags & MAP_INTERPOLATE)
        out = expand ? InterExpand(samples) : InterCompress(samples);
    else if (flags & MAP_SIMPLE)
        out = expand ? SimpleExpand(samples) : MaximumCompress(samples);
    else
        out = expand ? ExtremExpand(samples) : ExtremCompress(samples);
}

template <class T>
typename ArrayMapT<T>::Points ArrayMapT<T>::ExtremCompress(const T* samples) const
{
    const int32_t n = ViewLength(), m = DataLength();
    const T* s = samples + DataStart();
    Points out;
    out.reserve(size_t(2 * n));
    T prevMin = 0, prevMax = 0;
    short x = ViewStart();
    ForEachGroup(n, m, [&](int32_t first, int32_t last) {
        T mn = s[first], mx = s[first];
        for (int32_t i = first + 1; i <= last; ++i) {
            mn = std::min(mn, s[i]);
            mx = std::max(mx, s[i]);
        }
        // A group lying below the previous one is drawn from its top down.
        const bool below = prevMax > mn && !(mx > prevMin);
        // After a group spanning 5 to 8, one spanning 1 to 3 is drawn 3 then 1, while one spanning
        // 4 to 9 starts at its minimum.
        const T a = below ? mx : mn, b = below ? mn : mx;
        out.emplace_back(x, ToViewY(double(a), 1));
        out.emplace_back(x, ToViewY(double(b), 1));
        prevMin = mn;
        prevMax = mx;
        ++x;
    });
    return out;
}

template <class T>
typename ArrayMapT<T>::Points ArrayMapT<T>::MaximumCompress(const T* samples) const
{
    const int32_t n = ViewLength(), m = DataLength();
    const T* s = samples + DataStart();
    Points out;
    out.reserve(size_t(n));
    short x = ViewStart();
    ForEachGroup(n, m, [&](int32_t first, int32_t last) {
        const T mx = *std::max_element(s + first, s + last + 1);
        out.emplace_back(x++, ToViewY(double(mx), 1));
    });
    return out;
}

template <class T> typename ArrayMapT<T>::Points ArrayMapT<T>::InterCompress(const T* samples) const
{
    const int32_t n = ViewLength(), m = DataLength();
    std::vector<T> values;
    GroupMean(samples + DataStart(), n, m, values);
    Points out(values.size());
    ToViewPoints(out.data(), values.data(), int(values.size()), 1);
    return out;
}

template <class T> typename ArrayMapT<T>::Points ArrayMapT<T>::NoneCompress(const T* samples) const
{
    const int32_t n = ViewLength(), m = DataLength();
    const T* s = samples + DataStart();
    std::vector<T> values;
    values.reserve(size_t(n));
    // Keeps the last sample of each group, so a peak earlier in the group does not show.
    ForEachGroup(n, m, [&](int32_t, int32_t last) { values.push_back(s[last]); });
    Points out(values.size());
    ToViewPoints(out.data(), values.data(), int(values.size()), 1);
    return out;
}

template <class T> typename ArrayMapT<T>::Points ArrayMapT<T>::SimpleExpand(const T* samples) const
{
    Points out;
    out.reserve(size_t(std::max(DataLength(), 0)) + 1);
    // DataOffset moves only the drawn position; the sample is read at the plain index.
    for (int32_t i = DataStart(); i <= DataEnd(); ++i)
        out.emplace_back(ToViewX(i + DataOffset()), ToViewY(double(samples[i]), 1));
    return out;
}

template <class T> typename ArrayMapT<T>::Points ArrayMapT<T>::InterExpand(const T* samples) const
{
    Points out = SimpleExpand(samples);
    // Repeats the last value one position past the end, so that the last sample also gets its
    // width.
    if (DataEnd() + 1 > 0 && DataEnd() >= DataStart())
        out.emplace_back(ToViewX(DataEnd() + 1 + DataOffset()),
                         ToViewY(double(samples[DataEnd()]), 1));
    return out;
}

template <class T> typename ArrayMapT<T>::Points ArrayMapT<T>::ExtremExpand(const T* samples) const
{
    Points out;
    if (DataEnd() < DataStart()) return out;
    out.reserve(size_t(2 * DataLength()));
    const int32_t ds = DataStart(), de = DataEnd();
    out.emplace_back(ToViewX(ds + DataOffset()), ToViewY(double(samples[ds]), 1));
    // Builds a staircase: at each border the old and the new value share one x. Samples 4, 7 give
    // the heights 4, 4, 7, 7.
    for (int32_t i = ds + 1; i <= de; ++i) {
        const short x = ToViewX(i + DataOffset());
        out.emplace_back(x, ToViewY(double(samples[i - 1]), 1));
        out.emplace_back(x, ToViewY(double(samples[i]), 1));
    }
    out.emplace_back(ToViewX(de + 1 + DataOffset()), ToViewY(double(samples[de]), 1));
    return out;
}

template <class T>
void ArrayMapT<T>::ToViewPoints(SV::T_POINT<short>* out, const T* values, int count, int clip) const
{
    const bool reverse = GetAllFlags() & MAP_REVERSE_X;
    auto column = [&](int i) {
        return static_cast<short>(reverse ? ViewEnd() - i : ViewStart() + i);
    };
    if (!clip) {
        for (int i = 0; i < count; ++i)
            out[i] = SV::T_POINT<short>(column(i), ToViewY(double(values[i]), 0));
        return;
    }
    auto pinned = [&](int side) {
        return static_cast<short>(side > 0 ? ClipTop() - 3 : ClipBottom() + 3);
    };
    // prev, cur and next hold the side on which three neighbouring values leave the clip range, 0
    // meaning inside. For the sides 0, 1, 1, 1, 0 only the middle value is pinned; the two beside
    // it keep their own mapped height, so the lines crossing the edge keep their slope.
    int prev = 0;
    int cur = count > 0 ? ClipY(double(values[0])) : 0;
    for (int i = 0; i < count; ++i) {
        const int next = i + 1 < count ? ClipY(double(values[i + 1])) : 0;
        // Pinned when outside and every neighbour is outside on the same side;
        // a single value has no neighbour and is pinned when outside.
        const bool leftSame = i == 0 || prev == cur;
        const bool rightSame = i + 1 == count || next == cur;
        const short y =
            cur != 0 && leftSame && rightSame ? pinned(cur) : ToViewY(double(values[i]), 0);
        out[i] = SV::T_POINT<short>(column(i), y);
        prev = cur;
        cur = next;
    }
}

template <class T> void ArrayMapT<T>::StretchT(const T* samples, std::vector<T>& out) const
{
    out.clear();
    if (!samples || !IsDrawable()) return;
    const int32_t n = ViewLength(), m = DataLength();
    if (double(n) > double(m)) {
        // W is the width in columns that the samples cover. Each column takes m from acc and each
        // step to the next sample adds W back: with W = 6, m = 3 and a view offset of 0, each
        // sample fills two columns.
        const int64_t W = int64_t(ToViewX(DataEnd() + 1)) - int64_t(ToViewX(DataStart())) + 1;
        int64_t acc = W - int64_t(ViewOffset()) * m;
        int32_t current = DataStart();
        out.resize(size_t(n));
        for (int32_t k = 0; k + 1 < n; ++k) {
            out[size_t(k)] = samples[current];
            acc -= m;
            // Never beyond data end, whatever view offset the caller set.
            if (acc <= 0 && current < DataEnd()) {
                ++current;
                acc += W;
            }
        }
        out[size_t(n - 1)] = samples[current];
        return;
    }
    GroupMean(samples + DataStart(), n, m, out);
}

template <class T>
void ArrayMapT<T>::DrawArray(SV::OutputDevice* dev, const T* samples, const SV::Pen& pen,
                             bool fill) const
{
    if (!dev) return;
    Points pts;
    StretchPoint(samples, pts);
    if (pts.empty()) return;
    const bool swap = GetAllFlags() & MAP_SWAP_XY;
    if (swap)
        for (SV::T_POINT<short>& p : pts)
            std::swap(p.X(), p.Y());
    const SV::Pen old = dev->ChangePen(pen);
    if (GetAllFlags() & MAP_POINTS) {
        for (const SV::T_POINT<short>& p : pts)
            dev->DrawPoint(p);
    } else {
        // The polygon size is a 16-bit number, and the cap leaves room for the two closing points
        // of a filled shape: 65533 + 2 = 65535.
        const uint16_t count = static_cast<uint16_t>(std::min<size_t>(pts.size(), 0xFFFD));
        SV::Polygon poly(count, pts.data());
        if (!fill) {
            dev->DrawPolyLine(poly);
        } else {
            poly.ChangeSize(static_cast<uint16_t>(count + 2));
            // The last point is taken at count - 1, not at the end of pts, so a shortened shape
            // closes at its last kept point. Both are read after the axis swap.
            const SV::T_POINT<short> first = pts.front(), last = pts[count - 1];
            if (!swap) {
                poly[count] = SV::T_POINT<short>(last.X(), ViewBottom());
                poly[count + 1] = SV::T_POINT<short>(first.X(), ViewBottom());
            } else {
                // Exchanged axes: the values run along screen x; the base line
                // is where the lowest data value maps.
                const short base = ToViewY(DataBottom(), 0);
                poly[count] = SV::T_POINT<short>(base, last.Y());
                poly[count + 1] = SV::T_POINT<short>(base, first.Y());
            }
            dev->DrawPolygon(poly);
        }
    }
    dev->ChangePen(old);
}

// The template bodies stand in this source file, so a further sample type needs its own line here
// to link.
template class ArrayMapT<unsigned char>;
template class ArrayMapT<int32_t>;
template class ArrayMapT<double>;
