#pragma once
// Position ratings: accumulators collect weighted pairs of expected and
// measured positions and turn them into a model (a linear transformation, a
// similarity transformation or a constant shift, each with its variance);
// the model then predicts positions and tells whether a measured position
// lies inside the tolerance. The alignment and the fitting of a field's
// corners to its dots use them. A rating is a shared object; an empty
// pointer means there is none.
//
// The SD kinds model the shift of measured against expected positions
// (measured - expected), the others the measured positions themselves.

#include "base/geometry/d_point.h"
#include "base/geometry/lin_x_form.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>

class GridSpottingMatrix;

class ArrayRating
{
public:
    using Point = SV::T_POINT<int32_t>;

    // A mean position and its variance.
    class RateInfo
    {
    public:
        RateInfo() = default;
        RateInfo(const DPoint& mean, const DPoint& variance) : m_mean(mean), m_variance(variance) {}
        RateInfo(const RateInfo&) = default;
        RateInfo& operator=(const RateInfo&) = default;
        virtual ~RateInfo();

        virtual bool IsLinear() const;
        // (m - P)^2 <= variance x factor in x and in y, P the prediction of
        // the expected position.
        virtual bool IsInside(const Point& expected, const Point& measured, short factor) const;
        // The mean rounded.
        virtual Point Predict(const Point& p) const;
        // p plus the mean rounded.
        virtual Point Apply(const Point& p) const;
        // The mean.
        virtual DPoint PredictDouble(const Point& p) const;
        // True.
        virtual bool IsValid(double limit) const;

        const DPoint& GetMean() const { return m_mean; }
        const DPoint& GetVariance() const { return m_variance; }
        void SetVariance(const DPoint& v) { m_variance = v; }

    protected:
        // Within the variance: (d.x)^2 <= vx x factor and (d.y)^2 <= vy x f.
        bool Within(const DPoint& d, short factor) const;

        DPoint m_mean;
        DPoint m_variance;
    };

    // A constant shift of the measured against the expected positions.
    class RateConstSD : public RateInfo
    {
    public:
        using RateInfo::RateInfo;
        // (m - e - P)^2 <= variance x factor.
        bool IsInside(const Point& expected, const Point& measured, short factor) const override;
    };

    // A linear transformation of the expected positions; Apply uses the
    // second transformation.
    class RateLinear : public RateInfo
    {
    public:
        RateLinear(const LinXForm& form, const LinXForm& second, const DPoint& mean,
                   const DPoint& variance)
            : RateInfo(mean, variance), m_form(form), m_second(second)
        {
        }
        bool IsLinear() const override;
        Point Predict(const Point& p) const override;
        Point Apply(const Point& p) const override;
        DPoint PredictDouble(const Point& p) const override;
        // The skew test: |s| below the limit, s = 2 (P.Q) / (|P|^2 + |Q|^2)
        // with P = (a + 1, d) and Q = (b, e + 1) of x' = a x + b y + c,
        // y' = d x + e y + g.
        bool IsValid(double limit) const override;

        const LinXForm& GetForm() const { return m_form; }
        const LinXForm& GetSecondForm() const { return m_second; }
        // The skew measure of a transformation (1 when degenerate).
        static double Skew(const LinXForm& form);

    protected:
        LinXForm m_form;
        LinXForm m_second;
    };

    // The transformation models the shift of measured against expected
    // positions.
    class RateLinearSD : public RateLinear
    {
    public:
        using RateLinear::RateLinear;
        bool IsInside(const Point& expected, const Point& measured, short factor) const override;
    };

    using Rating = std::shared_ptr<RateInfo>;

    // Base of the accumulators.
    class CalcRatingInfo
    {
    public:
        CalcRatingInfo() = default;
        CalcRatingInfo(const CalcRatingInfo&) = default;
        CalcRatingInfo& operator=(const CalcRatingInfo&) = default;
        virtual ~CalcRatingInfo();

        virtual void Add(const Point& expected, const Point& measured, double weight) = 0;
    };

    // The weighted sums of a least-squares fit of measured x and y on the
    // expected x and y: rows R0 (constant), R1 (x), R2 (y), columns 0 to 2
    // the normal matrix and 3, 4 the right sides for x and y.
    class CalcRatingLinear : public CalcRatingInfo
    {
    public:
        void Add(const Point& expected, const Point& measured, double weight) override;

        int32_t GetCount() const { return m_count; }
        double GetTotalWeight() const { return m_total; }
        // The general transformation: more than 2 pairs, a total weight
        // above 1e-10 and a solvable system; else none.
        Rating GetLinearForm() const;
        // A RateLinearSD (more than minLinear pairs; the similarity takes
        // the general transformation's place when that is too skewed or
        // cannot be solved), else a RateConstSD (more than minConst pairs),
        // else none. A total weight of at most 1e-10 gives none.
        Rating CreateRateInfo(int32_t minLinear, int32_t minConst, double skewLimit) const;
        // The similarity rating: a RateLinear with the similarity as both
        // transformations (more than min pairs), else a RateInfo of the mean
        // shift (at least one pair), else none.
        Rating CreateSimilarityRating(int32_t min) const;

        // Gauss-Jordan elimination of the normal equations; false when a
        // pivot is below 1e-10.
        bool SolveGeneral(LinXForm& form) const;
        // The weighted similarity fit (rotation, uniform scale, shift).
        LinXForm GetSimilarity() const;

    protected:
        DPoint MeasuredMean() const;
        DPoint MeasuredSquares() const;

        double m_total = 0;
        int32_t m_count = 0;
        double m_sums[3][7] = {};
        double m_mx = 0, m_my = 0;
        double m_mxx = 0, m_myy = 0;
    };

    class CalcRatingGrid : public CalcRatingLinear
    {
    };

    class CalcAdjustEdges : public CalcRatingLinear
    {
    };

    // Adds the shift measured - expected.
    class CalcRatingLinearSD : public CalcRatingLinear
    {
    public:
        void Add(const Point& expected, const Point& measured, double weight) override;
    };

    // The weighted variance of measured positions about a rating's
    // prediction.
    class CalcRatingVariance : public CalcRatingInfo
    {
    public:
        explicit CalcRatingVariance(RateInfo* rating) : m_rating(rating) {}
        void Add(const Point& expected, const Point& measured, double weight) override;
        // The sums divided by the total weight (above 1e-10; undivided
        // otherwise), also written into the rating's variance.
        DPoint GetMean();

    protected:
        void AddMeasured(const Point& expected, const DPoint& measured, double weight);

        double m_total = 0;
        int32_t m_count = 0;
        RateInfo* m_rating;
        double m_sx = 0, m_sy = 0;
    };

    // Measures the shift measured - expected.
    class CalcRatingVarianceSD : public CalcRatingVariance
    {
    public:
        using CalcRatingVariance::CalcRatingVariance;
        void Add(const Point& expected, const Point& measured, double weight) override;
    };

    // The expected centre of every dot of the matrix within four corners
    // (top-left, bottom-left, bottom-right, top-right; the cell centres of
    // an even subdivision, rounded) added with the dot's position and weight
    // 1, then the similarity rating of the sums with the minimum (0 when a
    // field's corners are fitted to its dots, 4 in the alignment).
    static Rating InterpolateDotCentres(CalcRatingLinear& accumulator,
                                        const GridSpottingMatrix& matrix, const Point corners[4],
                                        int32_t min = 0);
};
