#include "image/raw/image_tools.h"

#include "base/geometry/rectangle_helpers.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_raw_access.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------- descriptors

ImageToolDescriptor::~ImageToolDescriptor() = default;

ImageMaskFilterDesc::ImageMaskFilterDesc(int width, int height, const int* coefficients,
                                         bool lookUp)
{
    SetSizeAndCoefficients(width, height, coefficients, lookUp);
}

ImageMaskFilterDesc::ImageMaskFilterDesc(int width, int height, std::vector<int32_t>& coefficients,
                                         bool lookUp)
    : m_width(width), m_height(height), m_lookUp(lookUp)
{
    const int64_t n = int64_t(width) * height;
    if (n > 0)
        m_coefficients.assign(coefficients.begin(),
                              coefficients.begin() +
                                  std::min<int64_t>(n, int64_t(coefficients.size())));
}

void ImageMaskFilterDesc::SetSizeAndCoefficients(int width, int height, const int* coefficients,
                                                 bool lookUp)
{
    m_width = width;
    m_height = height;
    m_lookUp = lookUp;
    const int64_t n = int64_t(width) * height;
    if (n > 0 && coefficients)
        m_coefficients.insert(m_coefficients.end(), coefficients, coefficients + n);
}

namespace {

const int kBinomial3x3[] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
const int kBinomial5x5[] = {1,  4, 6, 4,  1,  4,  16, 24, 16, 4, 6, 24, 36,
                            24, 6, 4, 16, 24, 16, 4,  1,  4,  6, 4, 1};
const int kBinomial3x1[] = {1, 2, 1};
const int kBinomial5x1[] = {1, 4, 6, 4, 1};
const int kBox3x3[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const int kBox3x1[] = {1, 1, 1};

} // namespace

ImageStdFilter::ImageStdFilter(Type type, bool lookUp)
{
    switch (type) {
    case Binomial3x3:
        SetSizeAndCoefficients(3, 3, kBinomial3x3, lookUp);
        break;
    case Binomial5x5:
        SetSizeAndCoefficients(5, 5, kBinomial5x5, lookUp);
        break;
    case Binomial3x1:
        SetSizeAndCoefficients(3, 1, kBinomial3x1, lookUp);
        break;
    case Binomial5x1:
        SetSizeAndCoefficients(5, 1, kBinomial5x1, lookUp);
        break;
    case Box3x3:
        SetSizeAndCoefficients(3, 3, kBox3x3, lookUp);
        break;
    case Box3x1:
        SetSizeAndCoefficients(3, 1, kBox3x1, lookUp);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- finders

namespace {

// The source's whole data intersected with the given rectangle (an empty
// given rectangle means the whole data).
SV::T_RECTANGLE<int32_t> SearchRect(const GrayScaleImageRawData& source,
                                    const SV::T_RECTANGLE<int32_t>& rect)
{
    SV::T_RECTANGLE<int32_t> all = source.GetDataRect();
    if (!rect.IsEmpty()) all.Intersection(rect);
    return all;
}

// The levels of columns left..right of a line into out, bounded.
template <class T>
void Levels(const void* line, int32_t left, int32_t right, int32_t maxLevel, int32_t* out)
{
    const T* p = static_cast<const T*>(line);
    for (int32_t x = left; x <= right; ++x) {
        const int32_t v = int32_t(GetGrayValue(p[x]));
        out[x - left] = v < maxLevel ? v : maxLevel;
    }
}

} // namespace

namespace {

// +1 when every entry is greater than the one before, -1 when every one is
// smaller, else 0: a strictly monotone table orders activities as levels.
int Strictness(const SmartActivityLookUp& table, int32_t levels)
{
    if (table.GetCount() < levels || levels < 2) return 0;
    const double* t = table.data();
    bool rising = true, falling = true;
    for (int32_t i = 1; i < levels && (rising || falling); ++i) {
        rising = rising && t[i] > t[i - 1];
        falling = falling && t[i] < t[i - 1];
    }
    return rising ? 1 : falling ? -1 : 0;
}

// The highest (lowest with want -1) bounded level of a row and its first
// column, straight over the stored values of grey pixels.
template <class T>
int32_t RowExtreme(const void* line, int32_t left, int32_t n, int32_t maxLevel, int want,
                   std::vector<int32_t>& levels, int32_t& at)
{
    if constexpr (sizeof(T) <= 2) {
        const T* p = static_cast<const T*>(line) + left;
        T m = p[0];
        if (want > 0)
            for (int32_t i = 1; i < n; ++i)
                m = p[i] > m ? p[i] : m;
        else
            for (int32_t i = 1; i < n; ++i)
                m = p[i] < m ? p[i] : m;
        const int32_t level = std::min(int32_t(m), maxLevel);
        // The first pixel whose bounded level is the extreme.
        for (at = 0; at < n && std::min(int32_t(p[at]), maxLevel) != level; ++at) {
        }
        return level;
    } else {
        Levels<T>(line, left, left + n - 1, maxLevel, levels.data());
        const auto e = want > 0 ? std::max_element(levels.begin(), levels.begin() + n)
                                : std::min_element(levels.begin(), levels.begin() + n);
        at = int32_t(e - levels.begin());
        return *e;
    }
}

} // namespace

template <class T>
void ImageGlobalMaxFinder<T>::Execute(GrayScaleImageRawData2<T>&,
                                      const GrayScaleImageRawData2<T>& source,
                                      const SV::T_RECTANGLE<int32_t>& rect)
{
    const SV::T_RECTANGLE<int32_t> r = SearchRect(source, rect);
    SV::T_POINT<int32_t> best(-1, -1);
    const std::shared_ptr<ImageRawAccess> access = source.GetRawAccess();
    if (!r.IsEmpty() && access) {
        const bool activity = (m_desc->GetType() & ImageLocalMaxFinderDesc::UseActivity) != 0;
        const SmartActivityLookUp& table = source.GetActivityLookUp();
        const int32_t maxLevel = source.GetMaxLevel();
        const bool useTable = activity && table.GetCount() > maxLevel;
        // With a strictly monotone table the brightest activity is the
        // highest (or lowest) level: no look-up per pixel.
        const int order = useTable ? Strictness(table, maxLevel + 1) : 1;
        double bestValue = -1e100;
        const int32_t n = r.GetWidth();
        std::vector<int32_t> levels(static_cast<size_t>(n));
        for (int32_t y = r.Top(); y <= r.Bottom(); ++y) {
            const void* line = access->getLine(y);
            if (!line) continue; // a line that cannot be read is not searched
            if (useTable && order == 0) {
                Levels<T>(line, r.Left(), r.Right(), maxLevel, levels.data());
                const double* t = table.data();
                for (int32_t i = 0; i < n; ++i)
                    if (t[levels[size_t(i)]] > bestValue) {
                        bestValue = t[levels[size_t(i)]];
                        best = SV::T_POINT<int32_t>(r.Left() + i, y);
                    }
                continue;
            }
            int32_t at = 0;
            const int32_t level = RowExtreme<T>(line, r.Left(), n, maxLevel, order, levels, at);
            const double value = useTable ? table[level] : double(level);
            if (value > bestValue) {
                bestValue = value;
                best = SV::T_POINT<int32_t>(r.Left() + at, y);
            }
        }
    }
    m_desc->GetResultPoints().push_back(best);
}

template <class T>
void ImageLocalMaxFinder<T>::Execute(GrayScaleImageRawData2<T>&,
                                     const GrayScaleImageRawData2<T>& source,
                                     const SV::T_RECTANGLE<int32_t>& rect)
{
    const int r = m_desc->GetReach();
    if (r < 0) return; // the arms would leave the image
    const SV::T_RECTANGLE<int32_t> area = SearchRect(source, rect);
    SV::T_RECTANGLE<int32_t> inner = area;
    InflateRectangle(inner, -r, -r);
    if (area.IsEmpty() || inner.IsEmpty() || inner.Left() > inner.Right() ||
        inner.Top() > inner.Bottom())
        return;
    const std::shared_ptr<ImageRawAccess> access = source.GetRawAccess();
    if (!access) return;

    bool minima = (m_desc->GetType() & ImageLocalMaxFinderDesc::Minimum) != 0;
    if ((m_desc->GetType() & ImageLocalMaxFinderDesc::ActivityDirection) &&
        source.GetActivityLookUp().GetMonotony() == SmartActivityLookUp::FALLING)
        minima = !minima;
    // Minima are the maxima of the negated levels.
    const int32_t sign = minima ? -1 : 1;

    const int32_t left = area.Left(), right = area.Right();
    const size_t w = size_t(right - left + 1);
    const int32_t maxLevel = source.GetMaxLevel();
    std::vector<int32_t> previous(w), current(w);
    // Outward steps that do not rise, counted up to r: up the column (ending
    // at this row) and down the column (ending at this row, for the row r
    // above); along the row, running counts of the steps that do.
    std::vector<int32_t> up(w, 0), down(w, 0), zeroLeft(w, 0), zeroRight(w, 0);
    // Rows whose other three arms passed, kept until their down arm is known.
    const size_t ringRows = size_t(r) + 1;
    std::vector<uint8_t> candidates(ringRows * w, 0);
    std::vector<SV::T_POINT<int32_t>>& out = m_desc->GetResultPoints();

    for (int32_t t = area.Top(); t <= area.Bottom(); ++t) {
        const void* line = access->getLine(t);
        if (!line) return;
        Levels<T>(line, left, right, maxLevel, current.data());
        if (sign < 0)
            for (int32_t& v : current)
                v = -v;
        // Counts grow by one while the step does not rise and drop to 0
        // otherwise; written without branches, as noise makes every test a
        // coin toss.
        const int32_t notFirst = t == area.Top() ? 0 : -1;
        for (size_t x = 0; x < w; ++x) {
            const int32_t upOk = -int32_t(previous[x] <= current[x]) & notFirst;
            const int32_t downOk = -int32_t(current[x] <= previous[x]) & notFirst;
            up[x] = std::min(up[x] + 1, r) & upOk;
            down[x] = std::min(down[x] + 1, r) & downOk;
        }
        // The side arms through counts of rising (falling) steps: the r
        // steps left of x pass when the count does not change over them.
        zeroLeft[0] = 1;
        for (size_t x = 1; x < w; ++x)
            zeroLeft[x] = zeroLeft[x - 1] + int32_t(current[x - 1] > current[x]);
        zeroRight[0] = 0;
        for (size_t x = 0; x + 1 < w; ++x)
            zeroRight[x + 1] = zeroRight[x] + int32_t(current[x + 1] > current[x]);

        // This row as a candidate: its up and side arms.
        if (t >= inner.Top() && t <= inner.Bottom()) {
            uint8_t* c = candidates.data() + size_t(t % int32_t(ringRows)) * w;
            std::fill(c, c + w, uint8_t(0));
            // Columns whose whole cross lies in the area; for x there,
            // zeroLeft[x] - zeroLeft[x - r] counts the rising steps
            // x - r -> x - r + 1 ... x - 1 -> x, zeroRight[x + r] -
            // zeroRight[x] those of x -> x + 1 ... x + r - 1 -> x + r.
            const size_t from = size_t(r), to = w - size_t(r);
            for (size_t x = from; x < to; ++x)
                c[x] = uint8_t(int(up[x] >= r) & (zeroLeft[x] == zeroLeft[x - size_t(r)]) &
                               (zeroRight[x + size_t(r)] == zeroRight[x]));
        }
        // The row r above now knows its down arm.
        const int32_t y = t - r;
        if (y >= inner.Top() && y <= inner.Bottom()) {
            const uint8_t* c = candidates.data() + size_t(y % int32_t(ringRows)) * w;
            for (int32_t x = inner.Left(); x <= inner.Right(); ++x) {
                const size_t i = size_t(x - left);
                if (c[i] && down[i] >= r) out.push_back(SV::T_POINT<int32_t>(x, y));
            }
        }
        previous.swap(current);
    }
}

namespace {

// A kernel that is the product of a column and a row of integers (the
// binomial and box kernels are): k[j][m] = column[j] * row[m].
bool SeparateKernel(const std::vector<int32_t>& k, int kw, int kh, std::vector<int64_t>& column,
                    std::vector<int64_t>& row)
{
    size_t first = 0;
    while (first < k.size() && k[first] == 0)
        ++first;
    if (first == k.size()) return false;
    const int r0 = int(first) / kw, c0 = int(first) % kw;
    const int64_t g = k[first];
    row.assign(size_t(kw), 0);
    column.assign(size_t(kh), 0);
    for (int m = 0; m < kw; ++m)
        row[size_t(m)] = k[size_t(r0) * size_t(kw) + size_t(m)];
    for (int j = 0; j < kh; ++j) {
        const int64_t c = k[size_t(j) * size_t(kw) + size_t(c0)];
        if (c % g != 0) return false;
        column[size_t(j)] = c / g;
    }
    for (int j = 0; j < kh; ++j)
        for (int m = 0; m < kw; ++m)
            if (int64_t(k[size_t(j) * size_t(kw) + size_t(m)]) !=
                column[size_t(j)] * row[size_t(m)])
                return false;
    return true;
}

} // namespace

template <class T>
void ImageMaskFilter<T>::Execute(GrayScaleImageRawData2<T>& target,
                                 const GrayScaleImageRawData2<T>& source,
                                 const SV::T_RECTANGLE<int32_t>& rect)
{
    const int kw = m_desc->GetWidth(), kh = m_desc->GetHeight();
    std::vector<int32_t> k;
    m_desc->GetCoefficients(k);
    if (kw <= 0 || kh <= 0 || k.size() < size_t(kw) * size_t(kh)) return;
    int64_t total = 0;
    for (int32_t c : k)
        total += c;
    if (total <= 0) return;
    const SV::T_RECTANGLE<int32_t> r = SearchRect(source, rect);
    const std::shared_ptr<ImageRawAccess> in = source.GetRawAccess();
    const std::shared_ptr<ImageRawAccess> out = target.GetRawAccess();
    if (r.IsEmpty() || !in || !out) return;
    const int32_t w = r.GetWidth(), h = r.GetHeight();
    if (out->getWidth() < w || out->getHeight() < h) return;
    const int32_t last = source.GetDataWidth() - 1, bottom = source.GetDataHeight() - 1;
    const int ox = kw / 2, oy = kh / 2;
    // Only the columns the kernel reaches around the rectangle are read.
    const int32_t lo = std::max(r.Left() - ox, int32_t(0));
    const int32_t hi = std::min(r.Right() + (kw - 1 - ox), last);
    const size_t span = size_t(hi - lo + 1);
    // Each output column's source columns, relative to lo.
    std::vector<int32_t> columns(size_t(w) * size_t(kw));
    for (int32_t i = 0; i < w; ++i)
        for (int j = 0; j < kw; ++j)
            columns[size_t(i) * size_t(kw) + size_t(j)] =
                std::clamp(r.Left() + i + j - ox, int32_t(0), last) - lo;
    // The kernel's rows of the source, kept while the window moves down:
    // each source row is read once, before the target row that replaces it
    // is written (the target may be the source itself).
    std::vector<T> rows(size_t(kh) * span);
    std::vector<T> line(size_t(out->getWidth()));
    auto read = [&](int j, int32_t y) {
        const int32_t sy = std::clamp(r.Top() + y + j - oy, int32_t(0), bottom);
        const T* src = static_cast<const T*>(in->getLine(sy));
        if (!src) return false;
        std::copy(src + lo, src + hi + 1, rows.begin() + std::ptrdiff_t(size_t(j) * span));
        return true;
    };
    // A separable kernel runs as a pass along each row, once per source row,
    // and one down the columns: kw + kh products a pixel instead of kw * kh,
    // with the same integer sums.
    std::vector<int64_t> columnFactors, rowFactors;
    const bool separable = SeparateKernel(k, kw, kh, columnFactors, rowFactors);
    std::vector<int64_t> passed(separable ? size_t(kh) * size_t(w) : 0);
    auto pass = [&](int j) {
        const T* row = &rows[size_t(j) * span];
        int64_t* p = &passed[size_t(j) * size_t(w)];
        for (int32_t i = 0; i < w; ++i) {
            const int32_t* col = &columns[size_t(i) * size_t(kw)];
            int64_t sum = 0;
            for (int m = 0; m < kw; ++m)
                sum += rowFactors[size_t(m)] * row[col[m]];
            p[i] = sum;
        }
    };
    for (int32_t y = 0; y < h; ++y) {
        if (y == 0) {
            for (int j = 0; j < kh; ++j) {
                if (!read(j, 0)) return; // a line that cannot be read ends the filter
                if (separable) pass(j);
            }
        } else {
            std::copy(rows.begin() + std::ptrdiff_t(span), rows.end(), rows.begin());
            if (!read(kh - 1, y)) return;
            if (separable) {
                std::copy(passed.begin() + std::ptrdiff_t(w), passed.end(), passed.begin());
                pass(kh - 1);
            }
        }
        if (separable) {
            for (int32_t i = 0; i < w; ++i) {
                int64_t sum = 0;
                for (int j = 0; j < kh; ++j)
                    sum += columnFactors[size_t(j)] * passed[size_t(j) * size_t(w) + size_t(i)];
                line[size_t(i)] = T((sum + total / 2) / total);
            }
            out->setLine(y, line.data());
            continue;
        }
        for (int32_t i = 0; i < w; ++i) {
            int64_t sum = 0;
            const int32_t* col = &columns[size_t(i) * size_t(kw)];
            for (int j = 0; j < kh; ++j) {
                const T* row = &rows[size_t(j) * span];
                for (int m = 0; m < kw; ++m)
                    sum += int64_t(k[size_t(j) * size_t(kw) + size_t(m)]) * row[col[m]];
            }
            line[size_t(i)] = T((sum + total / 2) / total);
        }
        out->setLine(y, line.data());
    }
}

template class ImageMaskFilter<unsigned char>;
template class ImageMaskFilter<unsigned short>;
template class ImageGlobalMaxFinder<unsigned char>;
template class ImageGlobalMaxFinder<unsigned short>;
template class ImageGlobalMaxFinder<BYTE_RGB>;
template class ImageGlobalMaxFinder<USHORT_RGB>;
template class ImageLocalMaxFinder<unsigned char>;
template class ImageLocalMaxFinder<unsigned short>;
template class ImageLocalMaxFinder<BYTE_RGB>;
template class ImageLocalMaxFinder<USHORT_RGB>;
