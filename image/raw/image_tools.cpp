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
        double bestValue = -1e100;
        std::vector<int32_t> levels(size_t(r.GetWidth()));
        for (int32_t y = r.Top(); y <= r.Bottom(); ++y) {
            const void* line = access->getLine(y);
            if (!line) continue; // a line that cannot be read is not searched
            Levels<T>(line, r.Left(), r.Right(), maxLevel, levels.data());
            if (useTable) {
                const double* t = table.data();
                for (size_t i = 0; i < levels.size(); ++i)
                    if (t[levels[i]] > bestValue) {
                        bestValue = t[levels[i]];
                        best = SV::T_POINT<int32_t>(r.Left() + int32_t(i), y);
                    }
            } else {
                const int32_t rowMax = *std::max_element(levels.begin(), levels.end());
                if (double(rowMax) > bestValue) {
                    bestValue = rowMax;
                    const auto at = std::find(levels.begin(), levels.end(), rowMax);
                    best = SV::T_POINT<int32_t>(r.Left() + int32_t(at - levels.begin()), y);
                }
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
    // above), and along the row to the left and to the right.
    std::vector<int32_t> up(w, 0), down(w, 0), leftRun(w, 0), rightRun(w, 0);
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
        const bool firstRow = t == area.Top();
        for (size_t x = 0; x < w; ++x) {
            up[x] = !firstRow && previous[x] <= current[x] ? std::min(up[x] + 1, r) : 0;
            down[x] = !firstRow && current[x] <= previous[x] ? std::min(down[x] + 1, r) : 0;
        }
        leftRun[0] = 0;
        for (size_t x = 1; x < w; ++x)
            leftRun[x] = current[x - 1] <= current[x] ? std::min(leftRun[x - 1] + 1, r) : 0;
        rightRun[w - 1] = 0;
        for (size_t x = w - 1; x-- > 0;)
            rightRun[x] = current[x + 1] <= current[x] ? std::min(rightRun[x + 1] + 1, r) : 0;

        // This row as a candidate: its up and side arms.
        if (t >= inner.Top() && t <= inner.Bottom()) {
            uint8_t* c = candidates.data() + size_t(t % int32_t(ringRows)) * w;
            for (size_t x = 0; x < w; ++x)
                c[x] = up[x] >= r && leftRun[x] >= r && rightRun[x] >= r;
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

template class ImageGlobalMaxFinder<unsigned char>;
template class ImageGlobalMaxFinder<unsigned short>;
template class ImageGlobalMaxFinder<BYTE_RGB>;
template class ImageGlobalMaxFinder<USHORT_RGB>;
template class ImageLocalMaxFinder<unsigned char>;
template class ImageLocalMaxFinder<unsigned short>;
template class ImageLocalMaxFinder<BYTE_RGB>;
template class ImageLocalMaxFinder<USHORT_RGB>;
