/*
 * Fits models of where positions were measured against where they were expected, and tests further
 * positions against them. An accumulator keeps running weighted sums in Add, so the pairs
 * themselves are not stored; its const methods then solve these sums and return a shared rating,
 * or an empty pointer when the pairs do not suffice. The variance accumulators need a pass of
 * their own over the pairs, because they measure from a finished rating, and they write the result
 * back into it.
 */
#include "array/quantify/array_rating.h"

#include "array/grid/grid_spotting_matrix.h"
#include "base/geometry/rounding.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kZero = 1e-10;

ArrayRating::Point Rounded(const DPoint& p)
{
    return ArrayRating::Point(GeometryRounding::RoundHalfAway(p.X()),
                              GeometryRounding::RoundHalfAway(p.Y()));
}

} // namespace

// ----------------------------------------------------------------- ratings

ArrayRating::RateInfo::~RateInfo() = default;

bool ArrayRating::RateInfo::Within(const DPoint& d, short factor) const
{
    // The bound is inclusive and applies to x and y separately, on squares, so no root is needed:
    // with a variance of 4 and factor 2 the limit is 8, which lets a deviation of 2 pass (4) and
    // stops one of 3 (9).
    return d.X() * d.X() <= m_variance.X() * factor && d.Y() * d.Y() <= m_variance.Y() * factor;
}

bool ArrayRating::RateInfo::IsLinear() const
{
    return false;
}

bool ArrayRating::RateInfo::IsInside(const Point& expected, const Point& measured,
                                     short factor) const
{
    return Within(DPoint(measured) - PredictDouble(expected), factor);
}

ArrayRating::Point ArrayRating::RateInfo::Predict(const Point&) const
{
    return Rounded(m_mean);
}

ArrayRating::Point ArrayRating::RateInfo::Apply(const Point& p) const
{
    return p + Rounded(m_mean);
}

DPoint ArrayRating::RateInfo::PredictDouble(const Point&) const
{
    return m_mean;
}

bool ArrayRating::RateInfo::IsValid(double) const
{
    return true;
}

bool ArrayRating::RateConstSD::IsInside(const Point& expected, const Point& measured,
                                        short factor) const
{
    // PredictDouble gives a shift here, so the expected position is taken off as well before the
    // remainder is tested.
    return Within(DPoint(measured) - DPoint(expected) - PredictDouble(expected), factor);
}

bool ArrayRating::RateLinear::IsLinear() const
{
    return true;
}

ArrayRating::Point ArrayRating::RateLinear::Predict(const Point& p) const
{
    return m_form.Translate(p);
}

ArrayRating::Point ArrayRating::RateLinear::Apply(const Point& p) const
{
    return m_second.Translate(p);
}

DPoint ArrayRating::RateLinear::PredictDouble(const Point& p) const
{
    return m_form.TranslateDouble(p);
}

// The two sums are |P + Q|^2 and |P - Q|^2 for the vectors P and Q named in the header; their
// difference is 4 P.Q and their total 2 (|P|^2 + |Q|^2). The added ones turn shift coefficients
// into position coefficients. A turn with b = -0.1 and d = 0.1 gives 2.02 for both and so a skew
// of 0, while b = d = 0.1 gives 2.42 and 1.62, a skew of about 0.2.
double ArrayRating::RateLinear::Skew(const LinXForm& form)
{
    const double* m = form.GetMatrix();
    const double a = m[0], b = m[1], d = m[3], e = m[4];
    const double u = (d + e + 1) * (d + e + 1) + (b + a + 1) * (b + a + 1);
    const double v = (d - e - 1) * (d - e - 1) + (a + 1 - b) * (a + 1 - b);
    if (u + v < kZero) return 1;
    return (u - v) / (u + v);
}

bool ArrayRating::RateLinear::IsValid(double limit) const
{
    return limit > std::fabs(Skew(m_form));
}

bool ArrayRating::RateLinearSD::IsInside(const Point& expected, const Point& measured,
                                         short factor) const
{
    return Within(DPoint(measured) - DPoint(expected) - PredictDouble(expected), factor);
}

// ------------------------------------------------------------ accumulators

ArrayRating::CalcRatingInfo::~CalcRatingInfo() = default;

void ArrayRating::CalcRatingLinear::Add(const Point& expected, const Point& measured, double w)
{
    const double ex = expected.X(), ey = expected.Y();
    const double mx = measured.X(), my = measured.Y();
    const double row[3] = {1, ex, ey};
    for (int r = 0; r < 3; ++r) {
        // Each row is the pair's equation multiplied by 1, x or y of the expected position, which
        // builds the normal equations one pair at a time.
        const double f = w * row[r];
        m_sums[r][0] += f;
        m_sums[r][1] += f * ex;
        m_sums[r][2] += f * ey;
        m_sums[r][3] += f * mx;
        m_sums[r][4] += f * my;
    }
    m_mx += w * mx;
    m_my += w * my;
    m_mxx += w * mx * mx;
    m_myy += w * my * my;
    ++m_count;
    m_total += w;
}

void ArrayRating::CalcRatingLinearSD::Add(const Point& expected, const Point& measured, double w)
{
    // The base class then sums shifts throughout, so its mean and squares are those of the shift
    // too.
    CalcRatingLinear::Add(expected, measured - expected, w);
}

DPoint ArrayRating::CalcRatingLinear::MeasuredMean() const
{
    return DPoint(m_mx / m_total, m_my / m_total);
}

DPoint ArrayRating::CalcRatingLinear::MeasuredSquares() const
{
    return DPoint(m_mxx / m_total, m_myy / m_total);
}

bool ArrayRating::CalcRatingLinear::SolveGeneral(LinXForm& form) const
{
    double a[3][5];
    // Works on a copy, since the elimination overwrites the system and the sums must stay usable
    // for further pairs.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            a[r][c] = m_sums[r][c];
    for (int k = 0; k < 3; ++k) {
        int pivot = k;
        for (int r = k + 1; r < 3; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
        // Expected positions that all lie on one line can lead here, since the x and y
        // coefficients cannot then be told apart; form is left untouched.
        if (std::fabs(a[pivot][k]) < kZero) return false;
        if (pivot != k)
            for (int c = 0; c < 5; ++c)
                std::swap(a[k][c], a[pivot][c]);
        const double p = a[k][k];
        for (int c = 0; c < 5; ++c)
            a[k][c] /= p;
        for (int r = 0; r < 3; ++r) {
            if (r == k) continue;
            const double f = a[r][k];
            for (int c = 0; c < 5; ++c)
                a[r][c] -= f * a[k][c];
        }
    }
    // Row 0 the constant, row 1 the x and row 2 the y coefficient; column 3
    // the fit of measured x, column 4 that of measured y.
    form = LinXForm(a[1][3], a[2][3], a[0][3], a[1][4], a[2][4], a[0][4]);
    return true;
}

LinXForm ArrayRating::CalcRatingLinear::GetSimilarity() const
{
    const double w = m_sums[0][0];
    if (std::fabs(w) < kZero) return LinXForm(0, 0, 0, 0, 0, 0);
    const double ex = m_sums[0][1] / w, ey = m_sums[0][2] / w;
    const double mx = m_sums[0][3] / w, my = m_sums[0][4] / w;
    const double varX = m_sums[1][1] / w - ex * ex;
    const double varY = m_sums[2][2] / w - ey * ey;
    const double d = varX + varY;
    // The expected positions practically coincide, so neither turn nor scale can be found; the
    // form maps every position to the measured mean.
    if (std::fabs(d) < kZero) return LinXForm(0, 0, mx, 0, 0, my);
    const double covXX = m_sums[1][3] / w - ex * mx; // cov(ex, mx)
    const double covYY = m_sums[2][4] / w - ey * my; // cov(ey, my)
    const double covXY = m_sums[1][4] / w - ex * my; // cov(ex, my)
    const double covYX = m_sums[2][3] / w - ey * mx; // cov(ey, mx)
    // alpha is scale times cosine and beta scale times sine. For the pairs (0,0) to (5,5) and
    // (2,0) to (5,7), d is 1, covXY is 1 and the other covariances are 0, which gives alpha 0,
    // beta 1 and a shift of (5,5): a quarter turn.
    const double alpha = (covYY + covXX) / d;
    const double beta = (covXY - covYX) / d;
    return LinXForm(alpha, -beta, mx - alpha * ex + beta * ey, beta, alpha,
                    my - beta * ex - alpha * ey);
}

ArrayRating::Rating ArrayRating::CalcRatingLinear::GetLinearForm() const
{
    if (m_count <= 2 || m_total <= kZero) return nullptr;
    LinXForm form;
    if (!SolveGeneral(form)) return nullptr;
    return std::make_shared<RateLinear>(form, form, MeasuredMean(), MeasuredSquares());
}

ArrayRating::Rating ArrayRating::CalcRatingLinear::CreateRateInfo(int32_t minLinear,
                                                                  int32_t minConst,
                                                                  double skewLimit) const
{
    if (m_total <= kZero) return nullptr;
    const DPoint mean = MeasuredMean();
    if (m_count > minLinear) {
        const LinXForm similarity = GetSimilarity();
        LinXForm general;
        // The skew is looked at only after a successful solve. Whichever form wins serves the
        // prediction, while Apply uses the similarity in both cases.
        if (!SolveGeneral(general) || skewLimit < std::fabs(RateLinear::Skew(general)))
            general = similarity;
        return std::make_shared<RateLinearSD>(general, similarity, mean, MeasuredSquares());
    }
    if (m_count > minConst) {
        const DPoint squares = MeasuredSquares();
        const DPoint variance(squares.X() - mean.X() * mean.X(), squares.Y() - mean.Y() * mean.Y());
        return std::make_shared<RateConstSD>(mean, variance);
    }
    return nullptr;
}

ArrayRating::Rating ArrayRating::CalcRatingLinear::CreateSimilarityRating(int32_t min) const
{
    if (m_total <= kZero || m_count <= 0) return nullptr;
    if (m_count > min) {
        const LinXForm similarity = GetSimilarity();
        return std::make_shared<RateLinear>(similarity, similarity, MeasuredMean(),
                                            MeasuredSquares());
    }
    // The mean of the shifts equals the difference of the two means, so no separate sum is needed.
    const DPoint expected(m_sums[0][1] / m_total, m_sums[0][2] / m_total);
    return std::make_shared<RateInfo>(MeasuredMean() - expected, DPoint(m_mxx, m_myy));
}

void ArrayRating::CalcRatingVariance::AddMeasured(const Point& expected, const DPoint& measured,
                                                  double w)
{
    const DPoint p = m_rating ? m_rating->PredictDouble(expected) : DPoint(0, 0);
    const double dx = measured.X() - p.X(), dy = measured.Y() - p.Y();
    m_sx += w * dx * dx;
    m_sy += w * dy * dy;
    ++m_count;
    m_total += w;
}

void ArrayRating::CalcRatingVariance::Add(const Point& expected, const Point& measured, double w)
{
    AddMeasured(expected, DPoint(measured), w);
}

void ArrayRating::CalcRatingVarianceSD::Add(const Point& expected, const Point& measured, double w)
{
    AddMeasured(expected, DPoint(measured) - DPoint(expected), w);
}

DPoint ArrayRating::CalcRatingVariance::GetMean()
{
    const DPoint mean =
        m_total > kZero ? DPoint(m_sx / m_total, m_sy / m_total) : DPoint(m_sx, m_sy);
    // The sums stay as they are, so further pairs can be added and the method called again.
    if (m_rating) m_rating->SetVariance(mean);
    return mean;
}

ArrayRating::Rating ArrayRating::InterpolateDotCentres(CalcRatingLinear& accumulator,
                                                       const GridSpottingMatrix& matrix,
                                                       const Point corners[4], int32_t min)
{
    const DPoint c0(corners[0]), c1(corners[1]), c2(corners[2]), c3(corners[3]);
    const short rows = matrix.GetRows(), cols = matrix.GetCols();
    for (short i = 0; i < rows; ++i) {
        // Cell centres lie half a cell in from the edges: two rows give u = 0.25 and 0.75. left
        // and right walk down the two sides, and the inner loop crosses from one to the other.
        const double u = (2.0 * i + 1) / (2.0 * rows);
        const DPoint left = c0 + (c1 - c0) * u, right = c3 + (c2 - c3) * u;
        for (short j = 0; j < cols; ++j) {
            const double t = (2.0 * j + 1) / (2.0 * cols);
            const Point expected = Rounded(left + (right - left) * t);
            // The pairs go on top of what the accumulator already holds, since it is not cleared
            // here.
            accumulator.Add(expected, matrix.Dot(i, j)->GetPosition(), 1.0);
        }
    }
    return accumulator.CreateSimilarityRating(min);
}
